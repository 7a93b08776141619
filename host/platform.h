#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QPoint>

class QWidget;

// What the host needs from the operating system. Windows has its own
// implementation; every other system uses the portable one.
namespace orvanta::host::platform {

// Output goes to the console the program was started from, when there is one.
void attachConsole();

void initializeCom();
void uninitializeCom();

// The program's arguments without its own name, as UTF-8 texts in order.
QList<QByteArray> commandLineArguments(int argc, char** argv);

// Dots per inch of the monitor nearest the point, relative to the host's logical pixels.
qreal dpiNearestPoint(QPoint point);

// Draws the window's title bar dark or light, where the system lets the program choose.
void useDarkTitleBar(QWidget* window, bool dark);

// The program's own icon (icon group 101 on Windows).
QIcon applicationIcon();

// Loads the system's font configuration ahead of the toolkit's first use of
// it, from any thread; nothing where the toolkit reads none of its own.
void preloadFontConfiguration();

} // namespace orvanta::host::platform
