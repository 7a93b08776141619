#pragma once

namespace orvanta::onboarding {

// The quick-setup wizard, which the shell opens when the user or the store
// still needs setup.
void registerOnboardingRoutes();

} // namespace orvanta::onboarding
