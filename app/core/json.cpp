#include "core/json.h"

#include <cmath>

namespace orvanta::json {

namespace {

constexpr qint64 kMaxWhole = qint64(kMaxMagnitude);

bool inRange(qint64 n)
{
    return n >= -kMaxWhole && n <= kMaxWhole;
}

// Plain decimal digits after an optional "-", white space around them
// allowed, nothing else: a platform parser would stop at a NUL and take "9\0"
// for 9.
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
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + quint64(c.unicode() - u'0');
    }
    if (n > quint64(kMaxWhole))
        return std::nullopt;
    return negative ? -qint64(n) : qint64(n);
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
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(*truncated(d)) + QStringLiteral(".0");
        return QString::number(d, 'g', 17);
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
    double d = 0;
    if (value.is_number()) {
        d = value.get<double>();
    } else if (value.is_string()) {
        bool ok = false;
        d = QString::fromStdString(value.get_ref<const std::string&>()).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude)
        return std::nullopt;
    return d;
}

std::optional<Json> parse(const QByteArray& utf8)
{
    Json j = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

} // namespace orvanta::json
