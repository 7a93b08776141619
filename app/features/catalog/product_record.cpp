/*
 * Reads single facts out of a product's JSON and turns them into the texts a product card shows.
 * Each reader checks the JSON type before using a value and falls back to a neutral result, so a
 * product with odd or absent fields can still be drawn. The readers keep no state; detailsLine and
 * stockLabel build on variantCount and inStock, so the count and the stock rule are each decided
 * in one place.
 */
#include "features/catalog/product_record.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"

#include <QStringList>

namespace orvanta::catalog::product_record {

std::optional<qint64> idOf(const Json& product)
{
    const std::optional<qint64> id = json::wholePart(json::field(product, "id"));
    // Zero and negative ids become none, so a caller needs to test only the optional.
    return id && *id > 0 ? id : std::nullopt;
}

QString name(const Json& product)
{
    return json::text(product, "name");
}

qint64 variantCount(const Json& product)
{
    const Json& count = json::field(product, "variants_count");
    // A numeric count wins over the list even when it is 0; a negative one such as -3 becomes 0.
    if (count.is_number())
        return qMax<qint64>(0, json::wholePart(count).value_or(0));
    const Json& variants = json::field(product, "variants");
    return variants.is_array() ? qint64(variants.size()) : 0;
}

bool inStock(const Json& product)
{
    const Json& value = json::field(product, "in_stock");
    return value.is_boolean() && value.get<bool>();
}

QString stockLabel(const Json& product)
{
    return inStock(product) ? QStringLiteral("موجود") : QStringLiteral("ناموجود");
}

QString priceLine(const Json& product)
{
    const Json& minValue = json::field(product, "min_price");
    const Json& maxValue = json::field(product, "max_price");
    // A price sent as text is not a number here and counts as absent.
    const std::optional<double> min = minValue.is_number() ? json::number(minValue) : std::nullopt;
    const std::optional<double> max = maxValue.is_number() ? json::number(maxValue) : std::nullopt;
    if (!min)
        return QStringLiteral("بدون قیمت");
    // With 770,000 and 900,000 the line is "از" and the lower amount; with equal prices, or no
    // maximum, it is the amount alone.
    if (max && *max > *min)
        // An English amount after the Persian word keeps its own order
        // ("از 770,000 Toman", never "770,000 از Toman").
        return QStringLiteral("از ") + AppFormatters::isolated(AppFormatters::money(*min));
    return AppFormatters::money(*min);
}

QString detailsLine(const Json& product)
{
    const Json& type = json::field(product, "type");
    // A type that is no text is passed on as a null Json, so productType labels it as an absent
    // one.
    QStringList parts{AppLabels::productType(type.is_string() ? type : Json()),
                      AppFormatters::integer(variantCount(product)) + QStringLiteral(" وریانت"), stockLabel(product)};
    // On an English card the Persian words stay beside their own count: each
    // part is one piece of the left-to-right line.
    if (!AppFormatters::isFa()) {
        // Starts at 1 because part 0 is the type label, which has no count or Persian word added
        // here.
        for (qsizetype i = 1; i < parts.size(); ++i)
            parts[i] = AppFormatters::leftToRight(parts[i]);
    }
    return AppFormatters::joined(parts);
}

std::optional<QString> thumbUrl(const Json& product)
{
    const Json& images = json::field(product, "images");
    if (!images.is_array() || images.empty())
        return std::nullopt;
    return json::text(images.front(), "url");
}

bool isFromWordpress(const Json& product)
{
    return json::text(product, "source") == QLatin1String("wordpress");
}

std::optional<QString> categoryName(const Json& categories, std::optional<qint64> id)
{
    if (!id || !categories.is_array())
        return std::nullopt;
    for (const Json& category : categories) {
        // Both sides are optionals. As id holds a value here, a category whose id cannot be read
        // never matches; without the test for an empty id above, two empty ones would compare
        // equal.
        if (json::wholePart(json::field(category, "id")) != id)
            continue;
        const Json& name = json::field(category, "name");
        if (name.is_null())
            return std::nullopt;
        return json::text(name);
    }
    return std::nullopt;
}

} // namespace orvanta::catalog::product_record
