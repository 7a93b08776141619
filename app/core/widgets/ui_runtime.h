#pragma once

namespace orvanta {

// What the widget layer plugs into the core once per process: failures of
// launched tasks shown in the owner's snack bars, the system alert sound for
// new orders. The root calls it at start, test fixtures before building pages.
void installUiRuntime();

} // namespace orvanta
