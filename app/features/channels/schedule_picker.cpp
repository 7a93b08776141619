/*
 * Asks for a send time in a dialog with a calendar and a time field, and gives back one local date
 * and time. The clock is read once per dialog, and the opening values and the calendar's limits
 * come from that one reading. The opening day and time are worked out apart from the dialog, so
 * they depend on their arguments alone.
 */
#include "features/channels/schedule_picker.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_dialog.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Day and time must both come from this moment: at 23:30 with nothing set it is 00:30 on the next
// day.
QDateTime openingMoment(const std::optional<QDateTime>& current, const QDateTime& now)
{
    return current ? current->toLocalTime() : now.addSecs(3600);
}

} // namespace

QDate SchedulePicker::openingDay(const std::optional<QDateTime>& current, const QDateTime& now)
{
    const QDate first = now.toLocalTime().date();
    const QDate last = now.toLocalTime().addSecs(rangeSeconds).date();
    // A set time that has passed opens on today, and one beyond the range on the last day offered.
    return qBound(first, openingMoment(current, now).date(), last);
}

QTime SchedulePicker::openingTime(const std::optional<QDateTime>& current, const QDateTime& now)
{
    const QTime time = openingMoment(current, now).time();
    return QTime(time.hour(), time.minute());
}

QCoro::Task<std::optional<QDateTime>> SchedulePicker::pick(QWidget* parent, std::optional<QDateTime> current)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto* dialog = new AppDialog(parent, QStringLiteral("scheduleDialog"), QStringLiteral("تاریخ و ساعت ارسال"));
    ScopedDialog<AppDialog> scope(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("scheduleCalendar"));
    calendar->setLocale(AppFormatters::isFa() ? QLocale(QLocale::Persian, QLocale::Iran)
                                              : QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumDate(now.date());
    calendar->setMaximumDate(now.addSecs(rangeSeconds).date());
    calendar->setSelectedDate(openingDay(current, now));
    dialog->body()->addWidget(calendar);
    auto* time = new QTimeEdit(openingTime(current, now), dialog);
    time->setObjectName(QStringLiteral("scheduleTime"));
    // A time edit in a right-to-left application lays its sections out in
    // reverse, whatever its own direction: "HH:mm" would show 12:35 as 35:12.
    time->setDisplayFormat(QGuiApplication::isRightToLeft() ? QStringLiteral("mm:HH") : QStringLiteral("HH:mm"));
    time->setLayoutDirection(Qt::LeftToRight);
    dialog->body()->addWidget(time);
    dialog->addConfirmActions(QStringLiteral("تأیید"));
    // The dialog may be destroyed while the coroutine waits, taking both fields with it. The
    // guarded pointers then turn null and the pick counts as cancelled.
    const QPointer<QCalendarWidget> day(calendar);
    const QPointer<QTimeEdit> hour(time);
    if (co_await scope.exec() != QDialog::Accepted || !day || !hour)
        co_return std::nullopt;
    // Hour and minute are read as numbers, so the reversed display format has no effect on the
    // result, and the seconds are zero.
    const QTime chosen(hour->time().hour(), hour->time().minute());
    co_return QDateTime(day->selectedDate(), chosen, Qt::LocalTime);
}

} // namespace orvanta::channels
