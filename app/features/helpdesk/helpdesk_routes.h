#pragma once

namespace orvanta::helpdesk {

// The help desk's pages: the customer tickets and the FAQ.
void registerHelpdeskRoutes();

} // namespace orvanta::helpdesk
