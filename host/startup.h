#pragma once

#include <QPoint>
#include <QSize>

namespace orvanta::host {

class EngineHostWindow;

inline constexpr char kWindowTitle[] = "orvanta";
// Logical pixels; the window scales them for its monitor.
inline constexpr QPoint kWindowOrigin(10, 10);
inline constexpr QSize kWindowSize(1280, 720);

// Creates the main window with the program's title, origin and size.
bool createMainWindow(EngineHostWindow& window);

// The whole program: returns its exit code.
int runHost(int argc, char** argv);

} // namespace orvanta::host
