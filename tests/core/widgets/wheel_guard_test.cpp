/*
 * Checks a mouse wheel guard, installed on the application, by sending synthetic wheel events to
 * real widgets and reading back values and scroll positions. A parameterised fixture puts one
 * value widget half way down a tall form, and the same test body runs for each kind of widget,
 * first without and then with the focus. The separate tests cover a row that scrolls only sideways
 * and the choice of widgets that count as guarded. Each test installs the guard itself, which
 * works because a repeated install adds nothing, and the form test needs a window that can become
 * active, since focus decides its outcome.
 */
#include "core/widgets/wheel_guard.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace orvanta {
namespace {

// One kind of value widget and how to read its value.
struct WheelCase
{
    const char* name;
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> value;
    // A choice list never takes the wheel: its chosen value would change
    // unseen while the user scrolls on to the save button.
    bool focusedTakesWheel = true;
};

class WheelGuardTest : public ::testing::TestWithParam<WheelCase>
{
protected:
    void SetUp() override
    {
        WheelGuard::install();
        // A form taller than its window, the value widget half way down.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // The field being typed in holds the focus, as in a form.
        typing = new QLineEdit;
        column->addWidget(typing);
        // The two gaps make 1200 pixels in a window 400 high, so the page can scroll by at least
        // 800 whatever the widget's own height.
        column->addSpacing(600);
        widget = GetParam().make();
        column->addWidget(widget);
        column->addSpacing(600);
        scroll.setWidget(content);
        scroll.setWidgetResizable(true);
        scroll.resize(300, 400);
        scroll.show();
        scroll.activateWindow();
        // A widget has the focus only while its window is active, so the focus checks below mean
        // nothing before this wait succeeds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
        typing->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(typing->hasFocus());
        // Starting between the ends leaves room for a notch down to move the page. The value is
        // read back because a scroll bar silently clamps what lies beyond its range.
        scroll.verticalScrollBar()->setValue(500);
        ASSERT_EQ(scroll.verticalScrollBar()->value(), 500);
    }

    // One notch down over the middle of the widget.
    void wheelDown()
    {
        const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
        // The pixel delta is empty, as with a plain notched wheel; the angle delta of -120 is one
        // notch, and its sign turns the page down.
        QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent is synchronous, so values can be read as soon as it returns. It also passes
        // through the application's event filters, which a direct call of the widget's handler
        // would bypass.
        QApplication::sendEvent(widget, &wheel);
    }

    // Owns the content widget after setWidget, and through it the two widgets below, so those
    // pointers are only borrowed and are never deleted here.
    QScrollArea scroll;
    QLineEdit* typing = nullptr;
    QWidget* widget = nullptr;
};

TEST_P(WheelGuardTest, UnfocusedTheWheelScrollsThePageFocusedOnlyASpinBoxOrSliderTakesIt)
{
    const WheelCase& c = GetParam();
    // Under Qt::WheelFocus a notch alone would hand the widget the focus, and the unfocused half
    // of this test could not hold.
    EXPECT_NE(widget->focusPolicy(), Qt::WheelFocus);
    const QString before = c.value(widget);

    wheelDown();
    EXPECT_EQ(c.value(widget), before);
    // Only the direction is checked, since the distance of a notch depends on the scroll bar's
    // step.
    EXPECT_GT(scroll.verticalScrollBar()->value(), 500);
    EXPECT_FALSE(widget->hasFocus());

    // A click gives the focus; from then on the wheel is the widget's, but a choice list's.
    widget->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(widget->hasFocus());
    // The first notch has already moved the page, so the second is measured from here and not from
    // 500.
    const int scrolled = scroll.verticalScrollBar()->value();
    wheelDown();
    if (c.focusedTakesWheel) {
        EXPECT_NE(c.value(widget), before);
        EXPECT_EQ(scroll.verticalScrollBar()->value(), scrolled);
    } else {
        EXPECT_EQ(c.value(widget), before);
        EXPECT_GT(scroll.verticalScrollBar()->value(), scrolled);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, WheelGuardTest,
    ::testing::Values(
        WheelCase{"ComboBox",
                  [] {
                      // The first of three entries is current, so a notch down could change the
                      // choice; an unchanged text therefore shows that the wheel was kept from it.
                      auto* combo = new QComboBox;
                      combo->addItems({QStringLiteral("پرداخت در محل"), QStringLiteral("کارت به کارت"),
                                       QStringLiteral("کیف پول")});
                      return combo;
                  },
                  [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }, false},
        WheelCase{"SpinBox",
                  [] {
                      auto* spin = new QSpinBox;
                      // From 5 in a range of 0 to 10 a step either way shows. At 0 a notch down
                      // would be clamped and look like an ignored wheel.
                      spin->setRange(0, 10);
                      spin->setValue(5);
                      return spin;
                  },
                  [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
        WheelCase{"DateEdit", [] { return new QDateEdit(QDate(2024, 3, 20)); },
                  [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
        WheelCase{"Slider",
                  [] {
                      auto* slider = new QSlider(Qt::Horizontal);
                      slider->setRange(0, 100);
                      slider->setValue(50);
                      return slider;
                  },
                  [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A row that scrolls only sideways, as the chip and source rows are: the
// wheel moves it toward its end, back to its start, and hands the turn on at
// either end; in both directions of writing.
TEST(WheelGuardRules, ARowThatScrollsOnlySidewaysMovesUnderTheWheel)
{
    WheelGuard::install();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QScrollArea row;
        row.setLayoutDirection(direction);
        row.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* chips = new QWidget;
        auto* line = new QHBoxLayout(chips);
        QList<QWidget*> all;
        // Twelve chips of 80 pixels need at least 960 across a row 300 wide, so there is something
        // to scroll in both directions of writing.
        for (int i = 0; i < 12; ++i) {
            auto* chip = new QLineEdit(QString::number(i));
            chip->setFixedWidth(80);
            line->addWidget(chip);
            all << chip;
        }
        row.setWidget(chips);
        row.setWidgetResizable(true);
        row.resize(300, 60);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        QScrollBar* sideways = row.horizontalScrollBar();
        ASSERT_GT(sideways->maximum(), 0);
        const auto inView = [&](QWidget* chip) {
            return row.viewport()->rect().contains(QRect(chip->mapTo(row.viewport(), QPoint()), chip->size()));
        };
        // Sends one turn to the viewport and returns whether it was accepted. An accepted turn is
        // used up by the row; an unaccepted one is left for whatever surrounds it.
        const auto turn = [&](int delta) {
            const QPointF at = QRectF(row.viewport()->rect()).center();
            QWheelEvent event(at, row.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(row.viewport(), &event);
            return event.isAccepted();
        };
        ASSERT_TRUE(inView(all.front()));
        // The limit of 40 turns stops the loop if the row never moves, and the check after it then
        // reports the failure. Each turn made on the way has to be accepted.
        for (int i = 0; i < 40 && !inView(all.back()); ++i)
            EXPECT_TRUE(turn(-120));
        EXPECT_TRUE(inView(all.back())) << "down reaches the row's end";
        EXPECT_FALSE(turn(-120)) << "at the end the turn is the page's";
        for (int i = 0; i < 40 && !inView(all.front()); ++i)
            EXPECT_TRUE(turn(120));
        EXPECT_TRUE(inView(all.front())) << "up comes back to its start";
        EXPECT_FALSE(turn(120));
    }
}

TEST(WheelGuardRules, ScrollBarsAndPlainWidgetsAreLeftAlone)
{
    WheelGuard::install();
    QScrollBar bar(Qt::Vertical);
    QWidget plain;
    QComboBox combo;
    QSpinBox spin;
    EXPECT_FALSE(WheelGuard::isGuarded(&bar));
    EXPECT_FALSE(WheelGuard::isGuarded(&plain));
    EXPECT_TRUE(WheelGuard::isGuarded(&combo));
    EXPECT_TRUE(WheelGuard::isGuarded(&spin));
    // Installing again adds no second filter.
    WheelGuard::install();
    EXPECT_TRUE(WheelGuard::isInstalled());
    // The guard is looked up as a child of the application object, so a second install that
    // created another would make this 2.
    EXPECT_EQ(qApp->findChildren<WheelGuard*>().size(), 1);
}

} // namespace
} // namespace orvanta
