#pragma once

namespace orvanta {

// What the widget layer sets up once per process: the wheel rule and the
// app's style, failures of launched tasks shown in the owner's snack bars, the
// system alert sound for new orders. The root calls it at start, test fixtures before building pages.
void installUiRuntime();

} // namespace orvanta
