#pragma once

#include "core/widgets/ui.h"

#include <QLabel>
#include <QString>

class QWidget;

// The order screens' own pieces; the general ones come from core/widgets.
namespace orvanta::orders::orders_ui {

// The status of an order as a coloured pill.
QLabel* statusBadge(const QString& statusCode, QWidget* parent = nullptr);

} // namespace orvanta::orders::orders_ui
