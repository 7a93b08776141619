/*
 * Opens the briefing detail sheet against the development server and checks what it shows for a
 * full record, a sparse one, a missing one and an unreadable one. The fixture signs in first,
 * because the sheet loads through the session. Loading is asynchronous, so each test waits for
 * isLoading() to turn false before it reads any widget. Widgets are found by object name, which
 * makes those names part of what the tests rely on.
 */
#include "features/dashboard/briefing_sheet.h"

#include "core/widgets/app_form_sheet.h"
#include "core/widgets/sheet_dialog.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace orvanta::dashboard;

using namespace orvanta;
using devserver::Reply;

namespace {

class BriefingSheetTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
    }

    // Shows the sheet and returns once its first load has ended, whether with a record or an
    // error. A reply scripted for that load must be set before the call. The wait uses EXPECT
    // because gtest's ASSERT macros need a function that returns void.
    BriefingDetailSheet* open(qint64 id)
    {
        sheet = new BriefingDetailSheet(*session, id, root.get());
        sheet->resize(560, 720);
        sheet->show();
        EXPECT_TRUE(test::waitUntil([this] { return !sheet->isLoading(); }));
        return sheet;
    }

    // For labels that must be present. Tests for an absent widget call findChild and compare with
    // nullptr.
    QString label(const char* name) const { return sheet->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // Set by open(), which has to run before label() or any wait that uses it.
    BriefingDetailSheet* sheet = nullptr;
};

TEST_F(BriefingSheetTest, AMorningBrief)
{
    open(1);
    EXPECT_EQ(sentToEither("/coo/briefings/1").size(), 1u);
    EXPECT_EQ(sheet->form()->titleLabel()->text(), QStringLiteral("بریف صبحگاهی امروز"));
    EXPECT_EQ(label("briefingChip"), QStringLiteral("☀️ بریف صبحگاهی"));
    EXPECT_EQ(label("briefingTime"), QStringLiteral("2026-12-14T07:30"));
    // The value is looked up inside its own metric, so another metric's value cannot be picked up.
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("briefingMetric_revenue"))->findChild<QLabel*>(QStringLiteral("briefingMetricValue"))->text(),
              QStringLiteral("12,500,000 تومان"));
    const QList<QWidget*> actions = sheet->findChildren<QWidget*>(QStringLiteral("briefingAction"));
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->property("high").toBool());
    EXPECT_FALSE(actions[2]->property("high").toBool());
}

TEST_F(BriefingSheetTest, ItsDialogIsNamedAfterTheBriefingOnceItLoads)
{
    auto* content = new BriefingDetailSheet(*session, 1);
    SheetDialog dialog(root.get(), content, QSize(formSheetDialogWidth, formSheetDialogHeight), SheetDialog::Sizing::Fill);
    // Until the reply arrives the dialog carries the general title, the same text the sheet falls
    // back to for a briefing without one.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("گزارش تحلیلی هوش مصنوعی"));
    dialog.show();
    ASSERT_TRUE(test::waitUntil([content] { return !content->isLoading(); }));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("بریف صبحگاهی امروز"));
}

TEST_F(BriefingSheetTest, AFridayAuditWithOnlyAnEmptyFigure)
{
    primary->script("GET", "/coo/briefings/2",
                    Reply::json(Json{{"data", nullptr},
                                     {"type", "friday_inventory_audit"},
                                     {"metrics", {{"inventory_alerts", {{"low_stock_count", 0}}}}}}));
    open(2);
    // The reply itself is the record; it has no title.
    EXPECT_EQ(sheet->form()->titleLabel()->text(), QStringLiteral("گزارش تحلیلی هوش مصنوعی"));
    EXPECT_EQ(label("briefingChip"), QStringLiteral("🔍 ممیزی انبار"));
    // A metrics object is enough for the heading, but a count of 0 gets no tile.
    EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("briefingMetricsHeading")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("briefingMetric_lowStock")), nullptr);
}

TEST_F(BriefingSheetTest, MissingAndUnreadableBriefings)
{
    open(99);
    EXPECT_EQ(sheet->error(), QStringLiteral("گزارش یافت نشد."));
    ASSERT_NE(sheet->findChild<QWidget*>(QStringLiteral("briefingError")), nullptr);
    // Retry reads again.
    primary->script("GET", "/coo/briefings/99", Reply::json(Json{{"data", "gone"}}));
    sheet->findChild<QWidget*>(QStringLiteral("briefingError"))->findChild<QPushButton*>()->click();
    EXPECT_TRUE(test::waitUntil([this] { return !sheet->isLoading(); }));
    EXPECT_FALSE(sheet->error().has_value());
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("briefingEmpty")), nullptr);
    // One read from opening and one from the retry.
    EXPECT_EQ(sentToEither("/coo/briefings/99").size(), 2u);
}

} // namespace
