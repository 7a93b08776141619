#include "core/widgets/shamsi_date_picker.h"

#include "support/coro.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QWindow>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

QDateTime local(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms));
}

QDateTime jalali(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0)
{
    return QDateTime(JalaliDate{y, m, d}.toDate(), QTime(hh, mm, ss));
}

const QDateTime kFar = local(2000, 1, 1);
const QDateTime kFarAhead = local(2060, 1, 1);

class ShamsiDatePickerTest : public ::testing::Test
{
protected:
    ShamsiDatePickerDialog& open(const QDateTime& initial, const QDateTime& first = kFar,
                                 const QDateTime& last = kFarAhead)
    {
        dialog = std::make_unique<ShamsiDatePickerDialog>(initial, first, last, ShamsiDatePickerDialog::defaultTitle());
        dialog->open();
        return *dialog;
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    static JalaliDate j(int y, int m, int d) { return {y, m, d}; }

    QWidget parent;
    std::unique_ptr<ShamsiDatePickerDialog> dialog;
};

TEST_F(ShamsiDatePickerTest, Farvardin1403StartsOnWednesday)
{
    auto& d = open(local(2024, 3, 20));
    EXPECT_EQ(d.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(d.state().selectedDate(), j(1403, 1, 1));
    EXPECT_EQ(d.state().viewDate(), j(1403, 1, 1));
    EXPECT_EQ(d.emptyCellCount(), 4);
    ASSERT_EQ(d.dayCells().size(), 31);
    EXPECT_EQ(d.dayCell(1)->text(), QStringLiteral("۱"));
    EXPECT_EQ(d.dayCell(31)->text(), QStringLiteral("۳۱"));
    EXPECT_EQ(d.headerDateLabel()->text(), QStringLiteral("چهار شنبه، ۱ فروردین ۱۴۰۳"));
    EXPECT_EQ(d.viewToggle()->text().left(12), QStringLiteral("فروردین ۱۴۰۳"));

    QStringList heads;
    for (QLabel* head : d.weekdayHeads())
        heads << head->text();
    EXPECT_EQ(heads, (QStringList{"ش", "ی", "د", "س", "چ", "پ", "ج"}));

    // Cell 4 + k - 1 holds day k: day 3 falls on the Friday column, and so does day 10.
    for (int day : {3, 10, 17, 24, 31})
        EXPECT_TRUE(d.dayCell(day)->property("friday").toBool()) << day;
    for (int day : {1, 2, 4, 9})
        EXPECT_FALSE(d.dayCell(day)->property("friday").toBool()) << day;
    EXPECT_TRUE(d.dayCell(1)->property("selected").toBool());

    // Right to left: Saturday's column is on the right, so day 1 (Wednesday) sits
    // left of day 4 (Saturday of the next row's column 0) and day 2 left of day 1.
    ASSERT_TRUE(test::waitUntil([&] { return d.dayCell(1)->isVisible(); }));
    EXPECT_LT(d.dayCell(2)->x(), d.dayCell(1)->x());
    EXPECT_GT(d.dayCell(4)->x(), d.dayCell(1)->x());
    EXPECT_GT(d.dayCell(4)->y(), d.dayCell(1)->y());
    EXPECT_GT(d.weekdayHeads().front()->x(), d.weekdayHeads().back()->x());
}

TEST_F(ShamsiDatePickerTest, EsfandHasThirtyDaysOnlyInALeapYear)
{
    ASSERT_FALSE(JalaliDate::isLeap(1402));
    ASSERT_TRUE(JalaliDate::isLeap(1403));

    auto& d = open(local(2024, 3, 20)); // 1 Farvardin 1403
    click(d.prevMonthButton());
    EXPECT_EQ(d.state().viewDate(), j(1402, 12, 1));
    EXPECT_EQ(d.dayCells().size(), 29);

    click(d.viewToggle());
    EXPECT_EQ(d.state().view(), ShamsiPickerView::yearMonth);
    click(d.nextYearButton());
    EXPECT_EQ(d.state().viewDate(), j(1403, 12, 1));
    EXPECT_EQ(d.yearLabel()->text(), QStringLiteral("۱۴۰۳"));
    click(d.viewToggle());
    EXPECT_EQ(d.dayCells().size(), 30);

    // Wrapping forward: Esfand leads to Farvardin of the next year.
    click(d.nextMonthButton());
    EXPECT_EQ(d.state().viewDate(), j(1404, 1, 1));
    EXPECT_EQ(d.dayCells().size(), 31);
    // Months 7 to 11 have 30 days.
    for (int i = 0; i < 7; ++i)
        click(d.nextMonthButton());
    EXPECT_EQ(d.state().viewDate(), j(1404, 8, 1));
    EXPECT_EQ(d.dayCells().size(), 30);
}

TEST_F(ShamsiDatePickerTest, ChoosingAMonthKeepsTheDayWithinItsLength)
{
    struct Case
    {
        JalaliDate selected;
        int displayYearStep; // years to move in the year view before choosing
        int month;
        JalaliDate expected;
    };
    const Case cases[] = {
        {{1403, 1, 31}, 0, 8, {1403, 8, 30}},
        {{1402, 6, 31}, 0, 12, {1402, 12, 29}}, // common year
        {{1403, 6, 31}, 0, 12, {1403, 12, 30}}, // leap year
        {{1403, 2, 15}, -1, 5, {1402, 5, 15}},  // the year on display decides
    };
    for (const Case& c : cases) {
        auto& d = open(QDateTime(c.selected.toDate(), QTime(9, 0)));
        click(d.viewToggle());
        for (int i = 0; i < -c.displayYearStep; ++i)
            click(d.prevYearButton());
        click(d.monthCell(c.month));
        EXPECT_EQ(d.state().selectedDate(), c.expected) << c.month;
        EXPECT_EQ(d.state().viewDate(), (JalaliDate{c.expected.year, c.month, 1}));
        EXPECT_EQ(d.state().view(), ShamsiPickerView::days);
        EXPECT_TRUE(d.dayCell(c.expected.day)->property("selected").toBool());
    }
}

TEST_F(ShamsiDatePickerTest, MonthOfTheViewIsHighlightedOnlyInTheSelectedYear)
{
    auto& d = open(local(2024, 3, 20));
    click(d.viewToggle());
    EXPECT_TRUE(d.monthCell(1)->property("highlighted").toBool());
    EXPECT_FALSE(d.monthCell(2)->property("highlighted").toBool());
    click(d.nextYearButton());
    EXPECT_FALSE(d.monthCell(1)->property("highlighted").toBool());
}

TEST_F(ShamsiDatePickerTest, DaysOutsideTheRangeDoNotReact)
{
    auto& d = open(jalali(1403, 1, 15), jalali(1403, 1, 10, 23, 59), jalali(1403, 1, 20, 0, 1));
    for (int day : {1, 9, 21, 31}) {
        EXPECT_FALSE(d.dayCell(day)->isEnabled()) << day;
        click(d.dayCell(day));
        EXPECT_EQ(d.state().selectedDate(), j(1403, 1, 15)) << day;
    }
    // Both ends count by day, whatever their time.
    EXPECT_TRUE(d.dayCell(10)->isEnabled());
    click(d.dayCell(20));
    EXPECT_EQ(d.state().selectedDate(), j(1403, 1, 20));
    EXPECT_TRUE(d.dayCell(20)->property("selected").toBool());
    EXPECT_EQ(d.headerDateLabel()->text(), QStringLiteral("دو شنبه، ۲۰ فروردین ۱۴۰۳"));

    // A whole month outside the range is dimmed.
    click(d.nextMonthButton());
    for (QAbstractButton* cell : d.dayCells())
        EXPECT_FALSE(cell->isEnabled());
}

TEST_F(ShamsiDatePickerTest, QuickChoicesOutsideTheRangeDoNothing)
{
    const QDateTime now = QDateTime::currentDateTime();
    const JalaliDate today = JalaliDate::fromDate(now.date());
    auto& d = open(now.addDays(-5), now.addDays(-10), now);
    ASSERT_EQ(d.quickChoices().size(), 5);
    EXPECT_EQ(d.quickChoices().at(0)->text(), QStringLiteral("امروز"));
    EXPECT_EQ(d.quickChoices().at(4)->text(), QStringLiteral("۱ ماه بعد"));

    for (int i : {1, 2, 3, 4}) {
        click(d.quickChoices().at(i));
        EXPECT_EQ(d.state().selectedDate(), JalaliDate::fromDate(now.addDays(-5).date())) << i;
    }
    click(d.quickChoices().at(0));
    EXPECT_EQ(d.state().selectedDate(), today);
    EXPECT_TRUE(d.quickChoices().at(0)->property("highlighted").toBool());
    EXPECT_FALSE(d.quickChoices().at(1)->property("highlighted").toBool());
    EXPECT_TRUE(d.dayCell(today.day)->property("today").toBool());

    // In range, a choice selects its day and shows its month.
    auto& wide = open(now, now, now.addDays(40));
    click(wide.quickChoices().at(4));
    const JalaliDate inAMonth = JalaliDate::fromDate(now.addDays(30).date());
    EXPECT_EQ(wide.state().selectedDate(), inAMonth);
    EXPECT_EQ(wide.state().viewDate(), (JalaliDate{inAMonth.year, inAMonth.month, 1}));
    EXPECT_TRUE(wide.quickChoices().at(4)->property("highlighted").toBool());
}

TEST_F(ShamsiDatePickerTest, MovingTheViewNeverChangesTheSelection)
{
    auto& d = open(local(2024, 3, 20));
    const QString header = d.headerDateLabel()->text();
    click(d.nextMonthButton());
    click(d.nextMonthButton());
    click(d.prevMonthButton());
    EXPECT_EQ(d.state().viewDate(), j(1403, 2, 1));
    for (QAbstractButton* cell : d.dayCells())
        EXPECT_FALSE(cell->property("selected").toBool());
    click(d.viewToggle());
    click(d.prevYearButton());
    click(d.prevYearButton());
    click(d.nextMonthButton()); // works in the year view too
    EXPECT_EQ(d.state().viewDate(), j(1401, 3, 1));
    EXPECT_EQ(d.state().view(), ShamsiPickerView::yearMonth);
    EXPECT_EQ(d.state().selectedDate(), j(1403, 1, 1));
    EXPECT_EQ(d.headerDateLabel()->text(), header);
    // Month 1 wraps back to month 12 of the year before.
    click(d.viewToggle());
    for (int i = 0; i < 3; ++i)
        click(d.prevMonthButton());
    EXPECT_EQ(d.state().viewDate(), j(1400, 12, 1));
    EXPECT_EQ(d.state().selectedDate(), j(1403, 1, 1));
}

// Runs the awaited picker; act presses things in the open dialog.
std::optional<QDateTime> pick(QWidget* parent, const QDateTime& initial, std::optional<QDateTime> first,
                              std::optional<QDateTime> last, const std::function<void(ShamsiDatePickerDialog&)>& act)
{
    if (!parent->isVisible()) {
        parent->resize(900, 700);
        parent->show();
    }
    auto task = showShamsiDatePicker(parent, initial, first, last);
    ShamsiDatePickerDialog* dialog = nullptr;
    for (auto* candidate : parent->findChildren<ShamsiDatePickerDialog*>()) {
        if (candidate->isVisible())
            dialog = candidate; // an earlier one may await its deletion
    }
    EXPECT_TRUE(dialog);
    if (dialog)
        act(*dialog);
    return test::run(std::move(task));
}

TEST_F(ShamsiDatePickerTest, ConfirmKeepsTheInitialTimeOfDay)
{
    const auto result = pick(&parent, local(2024, 3, 20, 14, 35, 20, 456), kFar, kFarAhead, [](auto& d) {
        click(d.dayCell(10));
        click(d.confirmButton());
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, local(2024, 3, 29, 14, 35, 20, 0));
    EXPECT_EQ(result->timeSpec(), Qt::LocalTime);
}

TEST_F(ShamsiDatePickerTest, InitialDateOutsideTheRangeIsReturnedAsIs)
{
    const auto result = pick(&parent, local(2020, 1, 1, 10, 5, 0), local(2024, 1, 1), local(2025, 1, 1), [](auto& d) {
        EXPECT_EQ(d.state().selectedDate(), JalaliDate::fromDate(QDate(2020, 1, 1)));
        EXPECT_TRUE(d.dayCell(d.state().selectedDate().day)->property("selected").toBool());
        EXPECT_FALSE(d.dayCell(d.state().selectedDate().day)->isEnabled());
        click(d.confirmButton());
    });
    EXPECT_EQ(result, local(2020, 1, 1, 10, 5, 0));
}

TEST_F(ShamsiDatePickerTest, CancelAndEscapeGiveNothing)
{
    EXPECT_FALSE(pick(&parent, local(2024, 3, 20), std::nullopt, std::nullopt, [](auto& d) {
        click(d.dayCell(5));
        click(d.cancelButton());
    }));
    EXPECT_FALSE(pick(&parent, local(2024, 3, 20), std::nullopt, std::nullopt,
                      [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }));
}

// The shown picker over a window: its card and the dimmed layer under it.
ShamsiDatePickerDialog* shownPicker(QWidget& window)
{
    ShamsiDatePickerDialog* found = nullptr;
    test::waitUntil([&] {
        for (auto* candidate : window.findChildren<ShamsiDatePickerDialog*>())
            if (candidate->isVisible())
                found = candidate;
        return found != nullptr;
    });
    return found;
}

// The picker is a card with rounded corners laid over the page's window, so
// its corners show the dimmed page rather than a window's own background
// (black without a compositor); a press anywhere outside dismisses it as
// "انصراف" does.
TEST_F(ShamsiDatePickerTest, AClickOutsideGivesNothingAndTheCornersAreRound)
{
    parent.resize(900, 700);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto task = showShamsiDatePicker(&parent, local(2024, 3, 20));
    ShamsiDatePickerDialog* d = shownPicker(parent);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isWindow());
    EXPECT_EQ(d->window(), &parent);

    // What the card paints itself, over nothing.
    QImage card(d->size(), QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    d->render(&card, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(card.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(card.pixel(card.width() - 1, card.height() - 1)), 0);
    EXPECT_EQ(qAlpha(card.pixel(card.width() / 2, 4)), 255); // the header band
    EXPECT_EQ(qAlpha(card.pixel(card.width() / 2, card.height() - 4)), 255);

    ASSERT_FALSE(d->rect().contains(d->mapFrom(&parent, QPoint(5, 5))));
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(test::run(std::move(task)));
    EXPECT_TRUE(test::drainEvents());
    EXPECT_TRUE(parent.findChildren<ShamsiDatePickerDialog*>().isEmpty());
}

// The card sits inside its window at most 360 wide with every quick choice
// whole (none cut at the edge), and its height follows the month shown:
// taller for a month of six rows, back again after it.
TEST_F(ShamsiDatePickerTest, TheCardFitsItsWindowAndFollowsTheMonthsHeight)
{
    parent.resize(900, 700);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Khordad 1403 takes five rows, Tir 1403 six (it starts on a Friday).
    auto task = showShamsiDatePicker(&parent, jalali(1403, 3, 10));
    ShamsiDatePickerDialog* d = shownPicker(parent);
    ASSERT_TRUE(d);
    ASSERT_TRUE(test::waitUntil([&] { return d->height() == d->heightAt(d->width()); }));
    const QRect inWindow(d->mapTo(&parent, QPoint(0, 0)), d->size());
    EXPECT_LE(d->width(), 360);
    EXPECT_TRUE(parent.rect().contains(inWindow));
    EXPECT_NEAR(inWindow.center().x(), parent.rect().center().x(), 1);
    for (QAbstractButton* chip : d->quickChoices()) {
        const QRect chipRect(chip->mapTo(d, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(d->rect().contains(chipRect)) << chip->text().toStdString();
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
    }

    const int fiveRows = d->height();
    const QPoint button = d->nextMonthButton()->mapTo(&parent, QPoint(0, 0));
    click(d->nextMonthButton());
    // The new grid's size reaches the card through a chain of layout requests.
    ASSERT_TRUE(test::waitUntil([&] { return d->height() > fiveRows; }));
    EXPECT_EQ(d->emptyCellCount() + d->dayCells().size(), 37);
    // It grows downwards: the month buttons stay under the pointer.
    EXPECT_EQ(d->nextMonthButton()->mapTo(&parent, QPoint(0, 0)), button);
    EXPECT_EQ(d->height(), d->heightAt(d->width()));
    click(d->prevMonthButton());
    EXPECT_TRUE(test::waitUntil([&] { return d->height() == fiveRows; })) << d->height() << " against " << fiveRows;

    click(d->cancelButton());
    EXPECT_FALSE(test::run(std::move(task)));
}

// Opened from a page while a modal window is over it (the order list's
// filter sheet), the picker goes over that window, not behind it; a window
// too small for the card grows to hold it.
TEST_F(ShamsiDatePickerTest, OpensOverTheModalWindowAboveItsPageAndGrowsIt)
{
    parent.resize(900, 700);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QDialog sheet(&parent);
    sheet.resize(300, 240);
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    auto task = showShamsiDatePicker(&parent, local(2024, 3, 20));
    ShamsiDatePickerDialog* d = shownPicker(sheet);
    ASSERT_TRUE(d);
    ASSERT_TRUE(test::drainEvents());
    EXPECT_EQ(d->window(), &sheet);
    const QRect inSheet(d->mapTo(&sheet, QPoint(0, 0)), d->size());
    EXPECT_TRUE(sheet.rect().contains(inSheet));
    EXPECT_GE(d->height(), d->heightAt(d->width()));

    // Escape from inside the card, not the sheet's own Escape.
    QTest::keyClick(d->dayCell(3), Qt::Key_Escape);
    EXPECT_FALSE(test::run(std::move(task)));
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(ShamsiDatePickerTest, DefaultRangeIsTenYearsBackAndTwentyAhead)
{
    const QDateTime now = QDateTime::currentDateTime();
    pick(&parent, now, std::nullopt, std::nullopt, [&](auto& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("انتخاب تاریخ"));
        EXPECT_EQ(d.state().firstJalali(), JalaliDate::fromDate(now.addSecs(-3650LL * 86400).date()));
        EXPECT_EQ(d.state().lastJalali(), JalaliDate::fromDate(now.addSecs(7300LL * 86400).date()));
        EXPECT_EQ(d.state().todayJalali(), JalaliDate::fromDate(QDate::currentDate()));
        d.reject();
    });
}

} // namespace
} // namespace orvanta
