#pragma once

namespace orvanta::customers {

// The customer list, the customer page and the loyalty club.
void registerCustomersRoutes();

} // namespace orvanta::customers
