#pragma once

namespace orvanta {

// The products tab, the product editor, the quick import, the categories and the label sheet.
void registerCatalogRoutes();

} // namespace orvanta
