/*
 * Registers a factory for the discount codes page; it dereferences the session, which must
 * therefore be set.
 */
#include "features/discounts/discounts_routes.h"

#include "core/widgets/routes.h"
#include "features/discounts/discount_codes_page.h"

namespace orvanta::discounts {

void registerDiscountsRoutes()
{
    Routes::addPage(RouteId::discountCodes, [](const RouteArgs& a) -> QWidget* { return new DiscountCodesPage(*a.session); });
}

} // namespace orvanta::discounts
