#pragma once

#include "core/json.h"

#include <QMetaType>
#include <QVariant>

#include <optional>

namespace orvanta {

// The variant a barcode lookup found, with its product: both maps exactly as
// the lookup answered them (an empty object for a missing one), so every
// caller reads the keys it knows.
struct BarcodeLookupResult
{
    Json variant = Json::object();
    Json product = Json::object();

    // From the lookup answer's "data"; none when it holds no match.
    static std::optional<BarcodeLookupResult> fromData(const Json& data);
    // What a lookup route completed with: the typed value, or a map with
    // "variant" and "product" (as a stand-in registered by a test gives);
    // none for an empty result.
    static std::optional<BarcodeLookupResult> fromVariant(const QVariant& value);
    QVariant toVariant() const;
};

} // namespace orvanta

Q_DECLARE_METATYPE(orvanta::BarcodeLookupResult)
