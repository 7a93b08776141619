#pragma once

namespace orvanta {

// The help desk's pages: the customer tickets and the FAQ.
void registerHelpdeskRoutes();

} // namespace orvanta
