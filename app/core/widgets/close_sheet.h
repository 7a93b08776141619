#pragma once

#include <QVariant>

class QWidget;

namespace orvanta {

// Closes the sheet or dialog that holds a widget with a result (empty means
// dismissed). False when the widget is not inside one.
bool closeSheet(QWidget* inside, QVariant result = {});

} // namespace orvanta
