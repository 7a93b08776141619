#pragma once

namespace orvanta {

void registerDiscountsRoutes();

} // namespace orvanta
