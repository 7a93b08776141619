/*
 * Turns a barcode lookup's answer, or the QVariant it was passed in, into a variant and product
 * pair and back. fromVariant takes the typed value first, then a map, which it hands on to
 * fromData. A half that is missing or no object becomes an empty object, so readers need no type
 * check.
 */
#include "core/catalog/barcode_lookup_result.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvanta {

namespace {

Json objectOr(const Json& record, const char* key)
{
    const Json& value = json::field(record, key);
    return value.is_object() ? value : Json::object();
}

// An empty map still gives a result, with two empty halves, not none.
Json fromVariantMap(const QVariant& value)
{
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact);
    const std::optional<Json> parsed = json::parse(text);
    return parsed && parsed->is_object() ? *parsed : Json::object();
}

} // namespace

std::optional<BarcodeLookupResult> BarcodeLookupResult::fromData(const Json& data)
{
    if (!data.is_object())
        return std::nullopt;
    return BarcodeLookupResult{objectOr(data, "variant"), objectOr(data, "product")};
}

std::optional<BarcodeLookupResult> BarcodeLookupResult::fromVariant(const QVariant& value)
{
    if (value.canConvert<BarcodeLookupResult>() && value.metaType() == QMetaType::fromType<BarcodeLookupResult>())
        return value.value<BarcodeLookupResult>();
    if (value.metaType().id() == QMetaType::QVariantMap)
        return fromData(fromVariantMap(value));
    return std::nullopt;
}

QVariant BarcodeLookupResult::toVariant() const
{
    return QVariant::fromValue(*this);
}

} // namespace orvanta
