// The import page's source selector: one row at every width, each source
// with its whole label, scrolling sideways when the window is narrow.
#include "import_page_fixture.h"

#include "features/catalog/app_theme_scope.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace orvanta;
using namespace orvanta::test;
using catalog::ImportSource;

namespace {

using ImportSourceStripTest = ImportPageTest;

} // namespace

TEST_F(ImportSourceStripTest, TheSourcesStayOnOneRowThatScrollsSidewaysWhenNarrow)
{
    const AppThemeScope themed(root.get());
    resizeRoot(500, 900);
    openImport();
    auto* strip = importPage->findChild<QWidget*>(QStringLiteral("importSources"));
    ASSERT_NE(strip, nullptr);
    QList<QPushButton*> buttons;
    for (const catalog::ImportSourceInfo& info : catalog::importSources())
        buttons << importPage->sourceButton(info.source);

    for (const int width : {500, 1380, 500}) {
        SCOPED_TRACE(width);
        resizeRoot(width, 900);
        for (QPushButton* button : std::as_const(buttons)) {
            EXPECT_EQ(button->y(), buttons.front()->y()) << button->text().toStdString() << ": one row";
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString() << ": its whole label";
        }
        EXPECT_LT(strip->height(), 2 * buttons.front()->height()) << "as high as one row";
        auto* area = qobject_cast<QScrollArea*>(strip);
        ASSERT_NE(area, nullptr) << "a row that can scroll";
        QScrollBar* sideways = area->horizontalScrollBar();
        if (width == 500) {
            EXPECT_GT(sideways->maximum(), 0);
            EXPECT_TRUE(sideways->isVisibleTo(area));
            // The last source, reached with the keyboard, comes into view whole.
            const auto inView = [&](QWidget* button) {
                return area->viewport()->rect().contains(QRect(button->mapTo(area->viewport(), QPoint()), button->size()));
            };
            EXPECT_TRUE(inView(buttons.front()));
            EXPECT_FALSE(inView(buttons.back()));
            QApplication::setActiveWindow(root.get());
            buttons.back()->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([&] { return inView(buttons.back()); }));
            buttons.front()->setFocus(Qt::BacktabFocusReason);
            ASSERT_TRUE(waitUntil([&] { return inView(buttons.front()); }));
            EXPECT_GE(strip->height(), buttons.front()->height() + sideways->height()) << "the bar does not cover the row";
            // A mouse wheel turned over the row moves it: down toward its end, up back to its start.
            const auto turn = [&](int delta) {
                const QPoint at = area->viewport()->rect().center();
                QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &event);
            };
            for (int i = 0; i < 10 && !inView(buttons.back()); ++i)
                turn(-120);
            EXPECT_TRUE(inView(buttons.back())) << "the wheel reaches the last source";
            for (int i = 0; i < 10 && !inView(buttons.front()); ++i)
                turn(120);
            EXPECT_TRUE(inView(buttons.front())) << "and back to the first";
        } else {
            EXPECT_EQ(sideways->maximum(), 0) << "nothing to scroll on a wide window";
            // At the start of the line: the first source at the right in Persian.
            const QRect first(buttons.front()->mapTo(strip, QPoint()), buttons.front()->size());
            if (strip->layoutDirection() == Qt::RightToLeft)
                EXPECT_GE(first.right(), strip->width() - 2);
            else
                EXPECT_LE(first.left(), 1);
        }
    }
    // A source chosen from the scrolled row works as any other.
    importPage->sourceButton(ImportSource::basalam)->click();
    EXPECT_EQ(importPage->source(), ImportSource::basalam);
}
