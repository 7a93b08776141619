/*
 * Reads loosely typed JSON values as text or numbers, adding to the shared json helpers a depth
 * guard, plain writing of whole floats and rounding.
 */
#include "core/catalog/import_json.h"

#include "core/l10n/app_formatters.h"

#include <cmath>

namespace orvanta::import_json {

namespace {

// Deeper than this a value is written as nothing: writing it out would recurse
// as deep as an outside answer likes.
constexpr int kMaxWrittenDepth = 16;

// Stops at the limit, so the check itself cannot recurse far: with depth 1, [1] passes and [[1]]
// does not.
bool shallowerThan(const Json& value, int depth)
{
    if (!value.is_structured())
        return true;
    if (depth <= 0)
        return false;
    for (const Json& child : value) {
        if (!shallowerThan(child, depth - 1))
            return false;
    }
    return true;
}

} // namespace

const Json& firstOf(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // Only null moves on to the next key; false, 0 and "" are returned.
        const Json& value = json::field(object, key);
        if (!value.is_null())
            return value;
    }
    return json::field(Json(), "");
}

QString text(const Json& value)
{
    if (value.is_structured())
        return shallowerThan(value, kMaxWrittenDepth) ? QString::fromStdString(value.dump()) : QString();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Writes 12.0 as "12"; the bound keeps the cast well within qint64.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return json::text(value);
}

std::optional<double> number(const Json& value)
{
    return json::number(value);
}

std::optional<qint64> rounded(double value)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return json::truncated(std::round(value));
}

std::optional<qint64> rounded(std::optional<double> value)
{
    return value ? rounded(*value) : std::nullopt;
}

QString tomanLabel(double amount)
{
    return AppFormatters::money(amount);
}

} // namespace orvanta::import_json
