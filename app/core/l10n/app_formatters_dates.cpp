/*
 * Parses ISO dates and writes them as Jalali or Gregorian text. The overloads reduce their
 * argument to an optional string, tryParseDate makes a QDateTime of it, and localParts turns that
 * into a local day, hour and minute. JalaliDate converts the day through Qt's calendar, and a
 * Writer, given the length worked out beforehand, receives the digits and separators. State kept
 * between calls is a per-thread cache of zone offsets, the calendar and the two name lists;
 * callers need no order of calls.
 */
#include "core/l10n/app_formatters.h"

#include "core/l10n/formatting_buffer.h"

#include <QCalendar>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace orvanta {

namespace {

using formatting::dash;
using formatting::textOf;
using formatting::Writer;

constexpr char16_t arabicComma = u'\u060C';

// Characters a number takes when padded to minWidth digits. The sign comes on top of the padding:
// 1403 at width 4 takes 4, -5 at width 4 takes 1 + 4 = 5.
int numberWidth(int value, int minWidth)
{
    int width = value < 0 ? 1 : 0;
    // Negated as unsigned, because negating the smallest int as an int would overflow.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return width + std::max(digits, minWidth);
}

// One calendar object serves all conversions; it is built on first use, which C++ makes
// thread-safe for a local static.
const QCalendar& jalaliCalendar()
{
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar;
}

// Local calendar day and time of day of a moment.
struct LocalParts
{
    QDate date;
    int hour = 0;
    int minute = 0;
};

constexpr qint64 msecsPerDay = 86'400'000;
// Julian day number of 1970-01-01, which moves a day count since the epoch onto the scale of
// QDate::fromJulianDay.
constexpr qint64 unixEpochJulianDay = 2'440'588;

// Division rounding down, where C++ rounds toward zero. One millisecond before 1970 must fall in
// day -1: -1 / 86'400'000 is 0 with a remainder and differing signs, so 0 - 1 = -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int localOffsetSeconds(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toLocalTime().offsetFromUtc();
}

// Moving a moment to local time asks the C library about the zone, which
// costs about ten times the rest of a date's formatting. Lists show many
// moments of the same days, so the offset is kept per UTC day (when it is
// the same at both ends of the day), per thread, and forgotten after a
// minute so that a change of the system's zone shows up.
int cachedLocalOffsetSeconds(qint64 msecsSinceEpoch)
{
    struct Cache
    {
        QHash<qint64, int> offsets; // by UTC day; a day with a transition is absent
        // Days whose two ends have different offsets, remembered so that the two probes below are
        // not repeated for them.
        QSet<qint64> transitionDays;
        // Measured on the steady clock, so setting the system's time neither lengthens nor
        // shortens the minute.
        qint64 expires = 0;
    };
    thread_local Cache cache;
    constexpr qint64 lifetimeMs = 60'000;

    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // Both sets are dropped together: a day's verdict, constant or transition, is stale as soon as
    // the zone may have changed.
    if (now >= cache.expires) {
        cache.offsets.clear();
        cache.transitionDays.clear();
        cache.expires = now + lifetimeMs;
    }
    const qint64 day = floorDiv(msecsSinceEpoch, msecsPerDay);
    if (const auto it = cache.offsets.constFind(day); it != cache.offsets.cend())
        return *it;
    if (!cache.transitionDays.contains(day)) {
        // Probes the first and last millisecond of the UTC day; for day 0 these are 0 and
        // 86'399'999.
        const int start = localOffsetSeconds(day * msecsPerDay);
        const int end = localOffsetSeconds((day + 1) * msecsPerDay - 1);
        if (start == end) {
            cache.offsets.insert(day, start);
            return start;
        }
        cache.transitionDays.insert(day);
    }
    // On a transition day the offset depends on the moment itself, so it is asked for afresh and
    // not stored.
    return localOffsetSeconds(msecsSinceEpoch);
}

LocalParts localParts(const QDateTime& value)
{
    // Local values already hold the wall-clock day and time, so they skip the offset lookup.
    if (value.timeSpec() == Qt::LocalTime) {
        const QTime time = value.time();
        return {value.date(), time.hour(), time.minute()};
    }
    const qint64 msecs = value.toMSecsSinceEpoch();
    // Beyond a few thousand centuries the day arithmetic could overflow.
    constexpr qint64 cachedRange = qint64(1) << 53;
    if (msecs <= -cachedRange || msecs >= cachedRange) {
        const QDateTime local = value.toLocalTime();
        return {local.date(), local.time().hour(), local.time().minute()};
    }
    // Adding the offset first lets plain division give local fields. With +03:30, 20:45 UTC on
    // 1970-01-01 is 74'700'000 + 12'600'000 = 87'300'000 ms: day 1 with 900'000 ms left, that is
    // 1970-01-02 00:15.
    const qint64 local = msecs + qint64(cachedLocalOffsetSeconds(msecs)) * 1000;
    const qint64 day = floorDiv(local, msecsPerDay);
    const qint64 msecsOfDay = local - day * msecsPerDay;
    return {QDate::fromJulianDay(day + unixEpochJulianDay), int(msecsOfDay / 3'600'000),
            int(msecsOfDay / 60'000 % 60)};
}

} // namespace

// ---- Jalali calendar ------------------------------------------------------

JalaliDate JalaliDate::fromDate(QDate date)
{
    // An invalid day becomes 0/0/0, which toDate turns back into an invalid QDate, so isValid
    // reports false.
    if (!date.isValid())
        return {};
    const QCalendar::YearMonthDay parts = jalaliCalendar().partsFromDate(date);
    return {parts.year, parts.month, parts.day};
}

// Parts that name no real day, such as day 31 of month 7, give an invalid QDate; isValid and
// weekdayFromSaturday rest on that.
QDate JalaliDate::toDate() const
{
    return jalaliCalendar().dateFromParts(year, month, day);
}

int JalaliDate::monthLength(int year, int month)
{
    // QCalendar takes the month before the year, the reverse of this method's parameters.
    return jalaliCalendar().daysInMonth(month, year);
}

// In a leap year month 12 has 30 days instead of 29, which monthLength reports as well.
bool JalaliDate::isLeap(int year)
{
    return jalaliCalendar().isLeapYear(year);
}

int JalaliDate::weekdayFromSaturday() const
{
    const QDate date = toDate();
    if (!date.isValid())
        return -1;
    // Qt counts Monday as 1 and Sunday as 7; Saturday (6) becomes 0.
    return (date.dayOfWeek() + 1) % 7;
}

// ---- dates ------------------------------------------------------------------

std::optional<QDateTime> AppFormatters::tryParseDate(const QString& text)
{
    QString trimmed = text.trimmed();
    // The dash is what the formatters show for nothing, so such text reads back as nothing.
    if (trimmed.isEmpty() || trimmed == dash())
        return std::nullopt;
    QDateTime value = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!value.isValid()) {
        // Second try, with the first space turned into "T". Without a space there is nothing to
        // change, so the text is rejected.
        const qsizetype space = trimmed.indexOf(u' ');
        if (space < 0)
            return std::nullopt;
        trimmed[space] = u'T';
        value = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (!value.isValid())
            return std::nullopt;
    }
    // A numeric offset names a moment; keep it as UTC like "Z".
    if (value.timeSpec() == Qt::OffsetFromUTC)
        value = value.toUTC();
    // The result is either local or UTC, and localParts relies on the difference.
    // "2024-03-20T00:00:00+03:30" becomes 2024-03-19 20:30 UTC and is shifted back for display,
    // while the same text without an offset is shown unshifted.
    return value;
}

std::optional<QDateTime> AppFormatters::tryParseDate(const char* text)
{
    const auto value = textOf(text);
    return value ? tryParseDate(*value) : std::nullopt;
}

std::optional<QDateTime> AppFormatters::tryParseDate(const Json& value)
{
    const auto text = textOf(value);
    return text ? tryParseDate(*text) : std::nullopt;
}

std::optional<QDateTime> AppFormatters::tryParseDate(const std::optional<QString>& text)
{
    return text ? tryParseDate(*text) : std::nullopt;
}

std::optional<QDateTime> AppFormatters::tryParseDate(const QDateTime& value)
{
    // Turns an invalid QDateTime into nothing, so that callers need test just the optional.
    if (!value.isValid())
        return std::nullopt;
    return value;
}

QString AppFormatters::jalaliDate(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return dash();
    const JalaliDate date = JalaliDate::fromDate(localParts(*value).date);
    // The 6 counts two slashes and a two-digit month and day, so a four-digit year gives 10. Keep
    // it in step with the writes below.
    Writer out(numberWidth(date.year, 4) + 6);
    out.number(date.year, 4, true);
    out.put(u'/');
    out.number(date.month, 2, true);
    out.put(u'/');
    out.number(date.day, 2, true);
    return out.take();
}

QString AppFormatters::jalaliDateTime(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return dash();
    const LocalParts local = localParts(*value);
    const JalaliDate date = JalaliDate::fromDate(local.date);
    // The date's 10 characters, 2 for comma and space, 5 for "HH:mm": 17 with a four-digit year.
    Writer out(numberWidth(date.year, 4) + 6 + 2 + 5);
    out.number(date.year, 4, true);
    out.put(u'/');
    out.number(date.month, 2, true);
    out.put(u'/');
    out.number(date.day, 2, true);
    out.put(arabicComma);
    out.put(u' ');
    out.number(local.hour, 2, true);
    out.put(u':');
    out.number(local.minute, 2, true);
    return out.take();
}

QString AppFormatters::jalaliLong(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return dash();
    const JalaliDate date = JalaliDate::fromDate(localParts(*value).date);
    const int weekdayIndex = date.weekdayFromSaturday();
    // Also protects the list lookups below: a day that failed to convert has weekday -1 and month
    // 0, and both would index before the start.
    if (weekdayIndex < 0)
        return dash();
    const QString& weekday = jalaliWeekdayNames().at(weekdayIndex);
    const QString& month = jalaliMonthNames().at(date.month - 1);
    // For "چهار شنبه، ۱ فروردین ۱۴۰۳" this is 9 + 2 + 1 + 1 + 7 + 1 + 4 = 25. Day and year are not
    // padded here, hence the minimum width of 1.
    Writer out(weekday.size() + 2 + numberWidth(date.day, 1) + 1 + month.size() + 1 + numberWidth(date.year, 1));
    out.text(weekday);
    out.put(arabicComma);
    out.put(u' ');
    out.number(date.day, 1, true);
    out.put(u' ');
    out.text(month);
    out.put(u' ');
    out.number(date.year, 1, true);
    return out.take();
}

QString AppFormatters::jalaliFromIso(const std::optional<QString>& text, bool withTime)
{
    if (!text)
        return dash();
    const auto value = tryParseDate(*text);
    // The original text is returned, not the trimmed copy that was parsed, so surrounding blanks
    // survive.
    if (!value)
        return text->isEmpty() ? dash() : *text;
    return withTime ? jalaliDateTime(value) : jalaliDate(value);
}

QString AppFormatters::jalaliFromIso(const QString& text, bool withTime)
{
    // The explicit optional selects the overload above; passing the QString itself would call this
    // method again without end.
    return jalaliFromIso(std::optional<QString>(text), withTime);
}

QString AppFormatters::jalaliFromIso(const char* text, bool withTime)
{
    return jalaliFromIso(textOf(text), withTime);
}

QString AppFormatters::jalaliFromIso(const Json& value, bool withTime)
{
    return jalaliFromIso(textOf(value), withTime);
}

QString AppFormatters::dateFromIso(const std::optional<QString>& text, bool withTime)
{
    // The language is asked on each call, so a switch shows at the next formatting. The Persian
    // path leaves before parsing, since jalaliFromIso parses for itself.
    if (isFa())
        return jalaliFromIso(text, withTime);
    if (!text)
        return dash();
    const auto value = tryParseDate(*text);
    if (!value)
        return text->isEmpty() ? dash() : *text;
    const LocalParts local = localParts(*value);
    const QDate date = local.date;
    // "yyyy-MM-dd" takes 10 characters with a four-digit year; the time adds 6 for a space and
    // "HH:mm".
    Writer out(numberWidth(date.year(), 4) + 6 + (withTime ? 6 : 0));
    out.number(date.year(), 4, false);
    out.put(u'-');
    out.number(date.month(), 2, false);
    out.put(u'-');
    out.number(date.day(), 2, false);
    if (withTime) {
        out.put(u' ');
        out.number(local.hour, 2, false);
        out.put(u':');
        out.number(local.minute, 2, false);
    }
    return out.take();
}

QString AppFormatters::dateFromIso(const QString& text, bool withTime)
{
    // Wrapped for the same reason as in jalaliFromIso: the bare QString would select this overload
    // again.
    return dateFromIso(std::optional<QString>(text), withTime);
}

QString AppFormatters::dateFromIso(const char* text, bool withTime)
{
    return dateFromIso(textOf(text), withTime);
}

QString AppFormatters::dateFromIso(const Json& value, bool withTime)
{
    return dateFromIso(textOf(value), withTime);
}

// ---- names ------------------------------------------------------------------

const QStringList& AppFormatters::jalaliMonthNames()
{
    // The order is the calendar's, as jalaliLong reads index month - 1. The list lives as long as
    // the program, so references into it stay valid.
    static const QStringList names = {
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تیر"),     QStringLiteral("مرداد"),    QStringLiteral("شهریور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دی"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
    };
    return names;
}

const QStringList& AppFormatters::jalaliWeekdayNames()
{
    // The positions must match weekdayFromSaturday, whose 0 to 6 index this list directly.
    static const QStringList names = {
        QStringLiteral("شنبه"),      QStringLiteral("یک شنبه"),  QStringLiteral("دو شنبه"),
        QStringLiteral("سه شنبه"),   QStringLiteral("چهار شنبه"), QStringLiteral("پنج شنبه"),
        QStringLiteral("جمعه"),
    };
    return names;
}

} // namespace orvanta
