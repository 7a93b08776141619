#include "core/l10n/app_formatters.h"

#include "core/l10n/locale_controller.h"

#include <QCalendar>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>

namespace orvanta {

namespace {

constexpr char16_t faZero = u'\u06F0';
constexpr char16_t arZero = u'\u0660';
constexpr char16_t faGroup = u'\u066C';
constexpr char16_t faDecimal = u'\u066B';
constexpr char16_t lrm = u'\u200E';
constexpr char16_t minusSign = u'\u2212';
constexpr char16_t arabicComma = u'\u060C';
constexpr char16_t lri = u'\u2066';
constexpr char16_t pdi = u'\u2069';

constexpr std::u16string_view faCurrency = u" \u062A\u0648\u0645\u0627\u0646"; // " تومان"
constexpr std::u16string_view enCurrency = u" Toman";

const QString& dash()
{
    static const QString text = QStringLiteral("-");
    return text;
}

bool isFaDigit(char16_t c) { return c >= faZero && c <= faZero + 9; }
bool isArDigit(char16_t c) { return c >= arZero && c <= arZero + 9; }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One output buffer filled front to back; the size is known before writing.
class Writer
{
public:
    explicit Writer(qsizetype size)
        : m_text(size, Qt::Uninitialized)
        , m_out(reinterpret_cast<char16_t*>(m_text.data()))
    {
    }

    void put(char16_t c) { *m_out++ = c; }
    void put(std::u16string_view s)
    {
        for (char16_t c : s)
            *m_out++ = c;
    }
    void text(QStringView s)
    {
        for (QChar c : s)
            *m_out++ = c.unicode();
    }
    void digit(int value, bool fa) { *m_out++ = char16_t((fa ? faZero : u'0') + value); }
    // Zero-padded to at least minWidth digits.
    void number(int value, int minWidth, bool fa)
    {
        if (value < 0)
            put(u'-');
        const unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        char buf[16];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
        for (int i = int(end - buf); i < minWidth; ++i)
            digit(0, fa);
        for (const char* p = buf; p != end; ++p)
            digit(*p - '0', fa);
    }
    QString take() { return std::move(m_text); }

private:
    QString m_text;
    char16_t* m_out;
};

int numberWidth(int value, int minWidth)
{
    int width = value < 0 ? 1 : 0;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return width + std::max(digits, minWidth);
}

// Groups the ASCII integer digits by three and maps digits and separators to
// the language in one pass; the caller's suffix is appended.
QString composeNumber(bool negative, std::string_view whole, std::string_view fraction, bool fa,
                      std::u16string_view suffix)
{
    const qsizetype groups = (qsizetype(whole.size()) - 1) / 3;
    const qsizetype sign = negative ? (fa ? 2 : 1) : 0;
    const qsizetype size = sign + qsizetype(whole.size()) + groups
        + (fraction.empty() ? 0 : 1 + qsizetype(fraction.size())) + qsizetype(suffix.size());
    Writer out(size);
    if (negative) {
        if (fa) {
            out.put(lrm);
            out.put(minusSign);
        } else {
            out.put(u'-');
        }
    }
    const char16_t zero = fa ? faZero : u'0';
    const char16_t group = fa ? faGroup : u',';
    qsizetype untilGroup = qsizetype(whole.size()) % 3;
    if (untilGroup == 0)
        untilGroup = 3;
    for (char c : whole) {
        if (untilGroup == 0) {
            out.put(group);
            untilGroup = 3;
        }
        out.put(char16_t(zero + (c - '0')));
        --untilGroup;
    }
    if (!fraction.empty()) {
        out.put(fa ? faDecimal : u'.');
        for (char c : fraction)
            out.put(char16_t(zero + (c - '0')));
    }
    out.put(suffix);
    return out.take();
}

QString formatInteger(qint64 value, bool fa, std::u16string_view suffix)
{
    const bool negative = value < 0;
    const quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    return composeNumber(negative, std::string_view(buf, size_t(end - buf)), {}, fa, suffix);
}

QString formatNonFinite(double value, bool fa, std::u16string_view suffix)
{
    QString text;
    if (std::isnan(value))
        text = QStringLiteral("NaN");
    else if (value < 0)
        text = fa ? QStringLiteral("\u200E\u2212\u221E") : QStringLiteral("-\u221E");
    else
        text = QStringLiteral("\u221E");
    text.append(QStringView(suffix));
    return text;
}

// A real with at most three fraction digits, trailing zeros dropped.
QString formatReal(double value, bool fa, std::u16string_view suffix)
{
    if (!std::isfinite(value))
        return formatNonFinite(value, fa, suffix);
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return formatInteger(qint64(value), fa, suffix);
    char buf[340];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 3);
    std::string_view text(buf, size_t(end - buf));
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && (fraction.size() > 0 || whole.find_first_not_of('0') != std::string_view::npos);
    return composeNumber(negative, whole, fraction, fa, suffix);
}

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
constexpr qint64 unixEpochJulianDay = 2'440'588;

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
        QSet<qint64> transitionDays;
        qint64 expires = 0;
    };
    thread_local Cache cache;
    constexpr qint64 lifetimeMs = 60'000;

    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (now >= cache.expires) {
        cache.offsets.clear();
        cache.transitionDays.clear();
        cache.expires = now + lifetimeMs;
    }
    const qint64 day = floorDiv(msecsSinceEpoch, msecsPerDay);
    if (const auto it = cache.offsets.constFind(day); it != cache.offsets.cend())
        return *it;
    if (!cache.transitionDays.contains(day)) {
        const int start = localOffsetSeconds(day * msecsPerDay);
        const int end = localOffsetSeconds((day + 1) * msecsPerDay - 1);
        if (start == end) {
            cache.offsets.insert(day, start);
            return start;
        }
        cache.transitionDays.insert(day);
    }
    return localOffsetSeconds(msecsSinceEpoch);
}

LocalParts localParts(const QDateTime& value)
{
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
    const qint64 local = msecs + qint64(cachedLocalOffsetSeconds(msecs)) * 1000;
    const qint64 day = floorDiv(local, msecsPerDay);
    const qint64 msecsOfDay = local - day * msecsPerDay;
    return {QDate::fromJulianDay(day + unixEpochJulianDay), int(msecsOfDay / 3'600'000),
            int(msecsOfDay / 60'000 % 60)};
}

std::optional<QString> textOf(const Json& value)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return json::text(value);
}

std::optional<QString> textOf(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

} // namespace

// ---- Jalali calendar ------------------------------------------------------

JalaliDate JalaliDate::fromDate(QDate date)
{
    if (!date.isValid())
        return {};
    const QCalendar::YearMonthDay parts = jalaliCalendar().partsFromDate(date);
    return {parts.year, parts.month, parts.day};
}

QDate JalaliDate::toDate() const
{
    return jalaliCalendar().dateFromParts(year, month, day);
}

int JalaliDate::monthLength(int year, int month)
{
    return jalaliCalendar().daysInMonth(month, year);
}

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

// ---- numbers ----------------------------------------------------------------

bool AppFormatters::isFa()
{
    const LocaleController* controller = LocaleController::current();
    return !controller || controller->isFa();
}

QString AppFormatters::money(double amount)
{
    const bool fa = isFa();
    const auto suffix = fa ? faCurrency : enCurrency;
    // std::round takes halves away from zero.
    const double rounded = std::round(amount);
    if (std::isfinite(rounded) && std::fabs(rounded) < 9.2e18)
        return formatInteger(qint64(rounded), fa, suffix);
    return formatReal(rounded, fa, suffix);
}

QString AppFormatters::money(qint64 amount)
{
    const bool fa = isFa();
    return formatInteger(amount, fa, fa ? faCurrency : enCurrency);
}

QString AppFormatters::integer(double value)
{
    return formatReal(value, isFa(), {});
}

QString AppFormatters::integer(qint64 value)
{
    return formatInteger(value, isFa(), {});
}

QString AppFormatters::plainNumber(qint64 value)
{
    const QString digits = QString::number(value);
    return isFa() ? toFaDigits(digits) : digits;
}

QString AppFormatters::separator()
{
    return isFa() ? QStringLiteral("، ") : QStringLiteral(" · ");
}

QString AppFormatters::joined(const QStringList& parts)
{
    return parts.join(separator());
}

QString AppFormatters::mendSeparators(const QString& text)
{
    if (!isFa())
        return text;
    QString mended = text;
    mended.replace(QStringLiteral(" · "), QStringLiteral("، "));
    return mended;
}

// ---- digits -----------------------------------------------------------------

QString AppFormatters::toEnDigits(const QString& text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !isFaDigit(in[first]) && !isArDigit(in[first]))
        ++first;
    if (first == size)
        return text;

    QString result = text;
    auto* out = reinterpret_cast<char16_t*>(result.data());
    // A digit counts only when it is a whole user-perceived character: a
    // combining mark after it (or a prepended sign before it) keeps it as is.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = in[i];
        const bool fa = isFaDigit(c);
        if (!fa && !isArDigit(c))
            continue;
        graphemes.setPosition(i);
        if (!graphemes.isAtBoundary())
            continue;
        graphemes.setPosition(i + 1);
        if (!graphemes.isAtBoundary())
            continue;
        out[i] = char16_t(u'0' + (c - (fa ? faZero : arZero)));
    }
    return result;
}

QString AppFormatters::toFaDigits(const QString& text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !isAsciiDigit(in[first]))
        ++first;
    if (first == size)
        return text;

    QString result = text;
    auto* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = first; i < size; ++i) {
        if (isAsciiDigit(out[i]))
            out[i] = char16_t(faZero + (out[i] - u'0'));
    }
    return result;
}

// ---- dates ------------------------------------------------------------------

std::optional<QDateTime> AppFormatters::tryParseDate(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == dash())
        return std::nullopt;
    QDateTime value = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!value.isValid()) {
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
    if (!value.isValid())
        return std::nullopt;
    return value;
}

QString AppFormatters::jalaliDate(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return dash();
    const JalaliDate date = JalaliDate::fromDate(localParts(*value).date);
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
    if (weekdayIndex < 0)
        return dash();
    const QString& weekday = jalaliWeekdayNames().at(weekdayIndex);
    const QString& month = jalaliMonthNames().at(date.month - 1);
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
    if (!value)
        return text->isEmpty() ? dash() : *text;
    return withTime ? jalaliDateTime(value) : jalaliDate(value);
}

QString AppFormatters::jalaliFromIso(const QString& text, bool withTime)
{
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
    if (isFa())
        return jalaliFromIso(text, withTime);
    if (!text)
        return dash();
    const auto value = tryParseDate(*text);
    if (!value)
        return text->isEmpty() ? dash() : *text;
    const LocalParts local = localParts(*value);
    const QDate date = local.date;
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

// ---- phone numbers ------------------------------------------------------------

QString AppFormatters::phoneDisplay(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return dash();
    QString digits;
    digits.reserve(text->size());
    for (QChar c : *text) {
        if (isAsciiDigit(c.unicode()))
            digits.append(c);
    }
    QString shown;
    if (digits.size() == 11 && digits.startsWith(QLatin1String("09"))) {
        shown = digits.left(4) + u' ' + digits.mid(4, 3) + u' ' + digits.mid(7);
    } else if (!digits.isEmpty()) {
        shown = digits;
    } else {
        shown = *text;
    }
    if (isFa())
        shown = toFaDigits(shown);
    return QChar(lri) + shown + QChar(pdi);
}

QString AppFormatters::phoneDisplay(const QString& text)
{
    return phoneDisplay(std::optional<QString>(text));
}

QString AppFormatters::phoneDisplay(const char* text)
{
    return phoneDisplay(textOf(text));
}

QString AppFormatters::phoneDisplay(const Json& value)
{
    return phoneDisplay(textOf(value));
}

// ---- names ------------------------------------------------------------------

const QStringList& AppFormatters::jalaliMonthNames()
{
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
    static const QStringList names = {
        QStringLiteral("شنبه"),      QStringLiteral("یک شنبه"),  QStringLiteral("دو شنبه"),
        QStringLiteral("سه شنبه"),   QStringLiteral("چهار شنبه"), QStringLiteral("پنج شنبه"),
        QStringLiteral("جمعه"),
    };
    return names;
}

} // namespace orvanta
