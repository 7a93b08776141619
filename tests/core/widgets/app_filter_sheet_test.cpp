/*
 * Opens the filter sheet over a compact and an expanded window to check the shape it takes, then
 * checks one filter section alone. Each opening returns a task, so a test finds the sheet among
 * the root's children, measures it, closes it and waits for the task.
 */
#include "core/widgets/app_filter_sheet.h"

#include "core/widgets/bottom_sheet.h"
#include "core/widgets/sheet_dialog.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta;

namespace {

// The box is built without a parent, so whoever calls this must take it over.
QWidget* filters(int sections)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < sections; ++i)
        layout->addWidget(new AppFilterSection(QStringLiteral("وضعیت %1").arg(i),
                                               {new QCheckBox(QStringLiteral("جدید")), new QCheckBox(QStringLiteral("ارسال شده"))}));
    return box;
}

} // namespace

TEST(AppFilterSheetTest, CompactSheetFitsItsContentUpTo78Percent)
{
    QWidget root;
    root.resize(400, 800);
    root.show();

    auto small = showAppFilterSheet(&root, QStringLiteral("فیلتر"), [] { return filters(1); });
    auto* sheet = root.findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->options().dragHandle);
    EXPECT_LT(sheet->panel()->height(), 400);
    auto* content = sheet->findChild<AppFilterSheetContent*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->closeButton()->toolTip(), QStringLiteral("بستن"));
    QTest::mouseClick(content->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return small.isReady(); }));
    // Runs pending deleteLater calls, so that the findChild below cannot return the closed first
    // sheet while it is still a child of root.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto tall = showAppFilterSheet(&root, QStringLiteral("فیلتر"), [] { return filters(30); });
    sheet = root.findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Thirty sections ask for more than the cap allows, so the panel stops at 78 percent of 800,
    // which is 624.
    EXPECT_EQ(sheet->panel()->height(), int(800 * 0.78));
    sheet->finish();
    ASSERT_TRUE(test::waitUntil([&] { return tall.isReady(); }));
}

TEST(AppFilterSheetTest, ExpandedWindowGetsADialogOfAtMost420By560)
{
    QWidget root;
    root.resize(1200, 900);
    root.show();
    auto task = showAppFilterSheet(&root, QStringLiteral("فیلتر"), [] { return filters(30); });
    auto* dialog = root.findChild<SheetDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 420);
    EXPECT_EQ(dialog->height(), 560);
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST(AppFilterSectionTest, TitleIsMutedPlainTextAboveTheControls)
{
    auto* a = new QCheckBox(QStringLiteral("a"));
    AppFilterSection section(QStringLiteral("<b>x</b>"), {a});
    section.show();
    EXPECT_EQ(section.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(section.titleLabel()->property("muted").toBool());
    EXPECT_EQ(section.titleLabel()->property("textStyle").toString(), QStringLiteral("titleSmall"));
    // mapTo gives the checkbox's position in the section's own coordinates, however deeply it is
    // nested; it needs the section to be an ancestor of the checkbox.
    EXPECT_GT(a->mapTo(&section, QPoint()).y(), section.titleLabel()->geometry().bottom());
}
