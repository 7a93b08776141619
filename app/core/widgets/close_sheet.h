#pragma once

#include <QVariant>

class QWidget;

namespace orvanta {

// Closes the sheet or dialog that holds a widget with a result (empty means
// dismissed). False when the widget is not inside one.
bool closeSheet(QWidget* inside, QVariant result = {});

// False once the sheet or dialog that holds the widget has been closed (it
// goes away a moment later); true while it is open or when there is none.
bool isSheetOpen(const QWidget* inside);

} // namespace orvanta
