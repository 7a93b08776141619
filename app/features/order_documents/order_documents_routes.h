#pragma once

namespace orvanta {

// The print sheets and the order settings pages other areas open: the
// invoice and label sheets, both layout pages, shipping methods and the
// store's payment methods.
void registerOrderDocumentsRoutes();

} // namespace orvanta
