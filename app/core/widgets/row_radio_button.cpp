/*
 * Accepts presses over the button's full rectangle, including its blank space.
 */
#include "core/widgets/row_radio_button.h"

namespace orvanta::ui {

RowRadioButton::~RowRadioButton() = default;

bool RowRadioButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

} // namespace orvanta::ui
