/*
 * Keeps the picker's choice and its view apart: the chosen Jalali day, the month on display, the
 * allowed range and the time of day. Stepping by month or year moves only the displayed month,
 * while selectDate and chooseMonth move the choice along with it. confirmedDateTime joins the
 * chosen day with the kept time.
 */
#include "core/widgets/shamsi_date_picker.h"

namespace orvanta {

namespace {

bool before(const JalaliDate& a, const JalaliDate& b)
{
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

} // namespace

// The displayed month is read from m_selectedDate, so that member has to be declared before
// m_viewDate. Milliseconds of the initial time are dropped.
ShamsiDatePickerState::ShamsiDatePickerState(const QDateTime& initial, const QDateTime& firstDate,
                                             const QDateTime& lastDate, QDate today)
    : m_selectedDate(JalaliDate::fromDate(initial.date()))
    , m_viewDate{m_selectedDate.year, m_selectedDate.month, 1}
    , m_firstJalali(JalaliDate::fromDate(firstDate.date()))
    , m_lastJalali(JalaliDate::fromDate(lastDate.date()))
    , m_todayJalali(JalaliDate::fromDate(today))
    , m_timeOfDay(initial.time().hour(), initial.time().minute(), initial.time().second())
{
}

// Both ends of the range count as inside it.
bool ShamsiDatePickerState::isInRange(const JalaliDate& day) const
{
    return !before(day, m_firstJalali) && !before(m_lastJalali, day);
}

// A day outside the range returns false and leaves the choice and the displayed month as they
// were.
bool ShamsiDatePickerState::selectDate(const JalaliDate& day)
{
    if (!isInRange(day))
        return false;
    m_selectedDate = day;
    m_viewDate = {day.year, day.month, 1};
    return true;
}

void ShamsiDatePickerState::nextMonth()
{
    m_viewDate = m_viewDate.month >= 12 ? JalaliDate{m_viewDate.year + 1, 1, 1}
                                        : JalaliDate{m_viewDate.year, m_viewDate.month + 1, 1};
}

void ShamsiDatePickerState::prevMonth()
{
    m_viewDate = m_viewDate.month <= 1 ? JalaliDate{m_viewDate.year - 1, 12, 1}
                                       : JalaliDate{m_viewDate.year, m_viewDate.month - 1, 1};
}

void ShamsiDatePickerState::nextYear()
{
    m_viewDate = {m_viewDate.year + 1, m_viewDate.month, 1};
}

void ShamsiDatePickerState::prevYear()
{
    m_viewDate = {m_viewDate.year - 1, m_viewDate.month, 1};
}

// The chosen day is cut to the new month's length: day 31 moved to month 7, which has 30 days,
// becomes 30.
void ShamsiDatePickerState::chooseMonth(int month)
{
    const int year = m_viewDate.year;
    m_viewDate = {year, month, 1};
    m_selectedDate = {year, month, std::min(m_selectedDate.day, JalaliDate::monthLength(year, month))};
    m_view = ShamsiPickerView::days;
}

void ShamsiDatePickerState::toggleView()
{
    m_view = m_view == ShamsiPickerView::days ? ShamsiPickerView::yearMonth : ShamsiPickerView::days;
}

int ShamsiDatePickerState::viewMonthLength() const
{
    return JalaliDate::monthLength(m_viewDate.year, m_viewDate.month);
}

int ShamsiDatePickerState::viewLeadingEmptyCells() const
{
    return m_viewDate.weekdayFromSaturday();
}

QDateTime ShamsiDatePickerState::confirmedDateTime() const
{
    return QDateTime(m_selectedDate.toDate(), m_timeOfDay);
}

} // namespace orvanta
