#pragma once

#include <QPoint>

class QAbstractScrollArea;

namespace orvanta {

// Keeps where the last mouse press on a list's rows was in *at, and (-1, -1)
// after a key press: activating a row then tells a click on one of its
// painted buttons from Enter on the row. Watches the list and its viewport
// for as long as the list lives; *at must live as long.
void trackPresses(QAbstractScrollArea* list, QPoint* at);

} // namespace orvanta
