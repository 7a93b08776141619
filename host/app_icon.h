#pragma once

#include <QImage>

namespace orvanta::host {

// The program's icon, drawn rather than shipped: a ring on a rounded tile.
QImage drawAppIcon(int size);

} // namespace orvanta::host
