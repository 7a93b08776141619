#pragma once

namespace orvanta::engage {

// The start menu and showcase page and the smart assistant page.
void registerEngageRoutes();

} // namespace orvanta::engage
