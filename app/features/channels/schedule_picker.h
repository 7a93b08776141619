#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <optional>

class QWidget;

namespace orvanta::channels {

// The composer's send time: a (Gregorian) day from today to 90 days on and an
// hour and minute. It opens on the time already set, else an hour from now.
class SchedulePicker final
{
public:
    static constexpr qint64 rangeSeconds = 90LL * 24 * 3600;

    // The day the picker opens on, kept within the days it offers.
    static QDate openingDay(const std::optional<QDateTime>& current, const QDateTime& now);
    static QTime openingTime(const std::optional<QDateTime>& current, const QDateTime& now);

    // None when cancelled; the chosen local time with zero seconds otherwise.
    static QCoro::Task<std::optional<QDateTime>> pick(QWidget* parent, std::optional<QDateTime> current);

    SchedulePicker() = delete;
};

} // namespace orvanta::channels
