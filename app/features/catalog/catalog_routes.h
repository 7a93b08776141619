#pragma once

namespace orvanta {

// The products tab and the label sheet.
void registerCatalogRoutes();

} // namespace orvanta
