#pragma once

#include "core/catalog/product_import_draft.h"
#include "core/json.h"

namespace orvanta {

// A draft as a route argument carries it: "name", "description", "type",
// "price", "compare_at_price", "sku", "attributes" ({"name", "options",
// "used_for_variations"}), "variants" ({"attributes", "price",
// "compare_at_price", "stock"}), "image_urls" and "source_label".
Json productImportDraftToJson(const ProductImportDraft& draft);
// Fields of the wrong type are left at their defaults.
ProductImportDraft productImportDraftFromJson(const Json& record);

} // namespace orvanta
