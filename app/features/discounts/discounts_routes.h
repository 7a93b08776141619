#pragma once

namespace orvanta::discounts {

void registerDiscountsRoutes();

} // namespace orvanta::discounts
