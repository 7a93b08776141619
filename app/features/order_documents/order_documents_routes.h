#pragma once

namespace orvanta::order_documents {

// The print sheets and the order settings pages other areas open: the
// invoice and label sheets, both layout pages, shipping methods and the
// store's payment methods.
void registerOrderDocumentsRoutes();

} // namespace orvanta::order_documents
