#pragma once

namespace orvanta {

// The customer list, the customer page and the loyalty club.
void registerCustomersRoutes();

} // namespace orvanta
