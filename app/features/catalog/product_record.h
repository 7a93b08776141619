#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Reading a product of the product list (and its categories) the way the
// list shows it; each reader takes what the backend sent as it is.
namespace orvanta::catalog::product_record {

// "id": an integer as it is, another number cut toward zero, decimal text
// read; none for anything else and for ids not above zero.
std::optional<qint64> idOf(const Json& product);
// "name" as text, empty when absent.
QString name(const Json& product);
// "variants_count" (cut to a whole number) when it is a number, else the
// length of a "variants" list, else 0.
qint64 variantCount(const Json& product);
// Only true counts as in stock.
bool inStock(const Json& product);
// "موجود" or "ناموجود".
QString stockLabel(const Json& product);
// "بدون قیمت" without a minimum; "از " and the minimum when the maximum is
// higher; the minimum otherwise.
QString priceLine(const Json& product);
// The one-column card's line: the type, the variant count and the stock.
QString detailsLine(const Json& product);
// The first image's "url", none without one.
std::optional<QString> thumbUrl(const Json& product);
// "source" is "wordpress".
bool isFromWordpress(const Json& product);

// The name of the loaded category with this id; none when the id is none,
// no loaded category matches or the one that does has no name.
std::optional<QString> categoryName(const Json& categories, std::optional<qint64> id);

} // namespace orvanta::catalog::product_record
