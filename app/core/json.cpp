#include "core/json.h"

#include <QByteArrayView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace orvanta::json {

namespace {

constexpr qint64 kMaxWhole = qint64(kMaxMagnitude);

bool inRange(qint64 n)
{
    return n >= -kMaxWhole && n <= kMaxWhole;
}

char16_t asciiDigit(char16_t c)
{
    if (c >= u'\u06F0' && c <= u'\u06F9')
        return char16_t(u'0' + (c - u'\u06F0'));
    if (c >= u'\u0660' && c <= u'\u0669')
        return char16_t(u'0' + (c - u'\u0660'));
    return c;
}

// Plain decimal digits (Persian and Arabic ones too) after an optional "-",
// white space around them allowed, nothing else: a platform parser would
// stop at a NUL and take "9\0" for 9.
std::optional<qint64> decimal(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    // 19 digits always fit in 64 unsigned bits.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    quint64 n = 0;
    for (const QChar c : text) {
        const char16_t digit = asciiDigit(c.unicode());
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        n = n * 10 + quint64(digit - u'0');
    }
    if (n > quint64(kMaxWhole))
        return std::nullopt;
    return negative ? -qint64(n) : qint64(n);
}

// Decimal notation only: an optional "-", digits, an optional "." and more
// digits (Persian and Arabic digits and decimal separator read as ASCII),
// white space around. None for anything else: no exponent, no "+", no "inf".
std::optional<double> decimalReal(QStringView text)
{
    text = text.trimmed();
    // A longer text is no number a record holds; the bound keeps the copy small.
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = asciiDigit(text[i].unicode());
        if (c >= u'0' && c <= u'9') {
            digits = true;
            ascii.push_back(char(c));
        } else if (c == u'-' && i == 0) {
            ascii.push_back('-');
        } else if ((c == u'.' || c == u'\u066B') && !point) {
            point = true;
            ascii.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double d = QByteArrayView(ascii.data(), qsizetype(ascii.size())).toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Any real a value holds (a number or decimal text) but NaN, however large.
std::optional<double> anyReal(const Json& value)
{
    std::optional<double> d;
    if (value.is_number())
        d = value.get<double>();
    else if (value.is_string())
        d = decimalReal(QString::fromStdString(value.get_ref<const std::string&>()));
    if (!d || std::isnan(*d))
        return std::nullopt;
    return d;
}

// The shortest decimal that reads back as the same double, without an
// exponent; ten fraction digits at most for the tiny ones.
QString plainDecimal(double d)
{
    char buf[64];
    const std::to_chars_result shortest = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (shortest.ec != std::errc() || shortest.ptr - buf > 40) {
        const char* end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 10).ptr;
        std::string_view text(buf, size_t(end - buf));
        while (text.ends_with('0'))
            text.remove_suffix(1);
        if (text.ends_with('.'))
            text.remove_suffix(1);
        if (text == "-0")
            text = "0";
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    return QString::fromLatin1(buf, qsizetype(shortest.ptr - buf));
}

} // namespace

std::optional<qint64> integer(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer: {
        const auto n = value.get<qint64>();
        return inRange(n) ? std::optional<qint64>(n) : std::nullopt;
    }
    case Json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        return u > quint64(kMaxWhole) ? std::nullopt : std::optional<qint64>(qint64(u));
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // NaN fails the comparison, infinities fail truncated().
        if (d != std::trunc(d))
            return std::nullopt;
        return truncated(d);
    }
    case Json::value_t::string:
        return decimal(QString::fromStdString(value.get_ref<const std::string&>()));
    default:
        return std::nullopt;
    }
}

const Json& field(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxMagnitude)
        return std::nullopt;
    return qint64(std::trunc(value));
}

QString decimalText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxMagnitude)
        return {};
    if (value == std::trunc(value))
        return QString::number(qint64(value));
    return plainDecimal(value);
}

std::optional<qint64> wholePart(const Json& value)
{
    if (value.is_number_float())
        return truncated(value.get<double>());
    return integer(value);
}

std::optional<qint64> readId(const Json& value)
{
    const std::optional<qint64> id = integer(value);
    return id && *id > 0 ? id : std::nullopt;
}

std::optional<qint64> count(const Json& value)
{
    const std::optional<qint64> n = integer(value);
    return n && *n >= 0 ? n : std::nullopt;
}

QString text(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude)
            return {};
        if (d == std::trunc(d))
            return QString::number(*truncated(d)) + QStringLiteral(".0");
        return plainDecimal(d);
    }
    default:
        return QString::fromStdString(value.dump());
    }
}

QString text(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it == object.end() ? QString() : text(*it);
}

std::optional<double> number(const Json& value)
{
    // A whole number past 2^53 would come back rounded: it is none as well.
    if (value.is_number_integer() && !integer(value))
        return std::nullopt;
    const std::optional<double> d = anyReal(value);
    if (!d || !std::isfinite(*d) || std::fabs(*d) > kMaxMagnitude)
        return std::nullopt;
    return d;
}

std::optional<double> clamped(const Json& value, double low, double high)
{
    const std::optional<double> d = anyReal(value);
    if (!d)
        return std::nullopt;
    return std::clamp(*d, low, high);
}

std::optional<qint64> clampedInteger(const Json& value, qint64 low, qint64 high)
{
    const std::optional<double> d = clamped(value, double(std::max(low, -kMaxWhole)), double(std::min(high, kMaxWhole)));
    if (!d)
        return std::nullopt;
    // Exact whole numbers past 2^53 are no concern: the bounds keep within it.
    return std::clamp(qint64(std::trunc(*d)), low, high);
}

std::optional<Json> parse(const QByteArray& utf8)
{
    Json j = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

} // namespace orvanta::json
