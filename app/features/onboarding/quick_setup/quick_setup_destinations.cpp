/*
 * Provides one shared instance, built on the first call to current().
 */
#include "features/onboarding/quick_setup/quick_setup_destinations.h"

namespace orvanta {

QuickSetupDestinations& QuickSetupDestinations::current()
{
    static QuickSetupDestinations destinations;
    return destinations;
}

} // namespace orvanta
