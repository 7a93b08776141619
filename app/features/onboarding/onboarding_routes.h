#pragma once

namespace orvanta {

// The quick-setup wizard, which the shell opens when the user or the store
// still needs setup.
void registerOnboardingRoutes();

} // namespace orvanta
