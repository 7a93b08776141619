/*
 * Holds the single mutable timings object that every caller shares.
 */
#include "core/timings.h"

namespace orvanta {

AppTimings& AppTimings::current()
{
    static AppTimings timings;
    return timings;
}

} // namespace orvanta
