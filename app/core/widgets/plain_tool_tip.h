#pragma once

#include <QString>

namespace orvanta::ui {

// A tooltip that shows the text as it is. Qt renders a tooltip that looks
// like markup as rich text, so text from the backend or a customer ("<b>",
// "<img src=…>") goes through this, as its labels are plain text.
QString plainToolTip(const QString& text);

} // namespace orvanta::ui
