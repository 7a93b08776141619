/*
 * Keeps one shared set of hooks, created on first use.
 */
#include "features/orders/order_hooks.h"

namespace orvanta {

OrderHooks& OrderHooks::current()
{
    static OrderHooks hooks;
    return hooks;
}

} // namespace orvanta
