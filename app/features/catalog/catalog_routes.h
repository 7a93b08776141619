#pragma once

namespace orvanta::catalog {

// The products tab, the product editor, the quick import, the categories and the label sheet.
void registerCatalogRoutes();

} // namespace orvanta::catalog
