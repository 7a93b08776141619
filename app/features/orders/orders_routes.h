#pragma once

namespace orvanta::orders {

// The order pages other areas open: the orders tab and one order.
void registerOrdersRoutes();

} // namespace orvanta::orders
