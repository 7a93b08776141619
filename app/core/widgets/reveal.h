#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace orvanta::ui {

struct RevealOptions
{
    // Room kept above and below what is revealed.
    int margin = 8;
    // Only this rectangle of the widget (its own coordinates); an empty one
    // reveals nothing. Unset: the whole widget.
    std::function<QRect()> part = {};
};

// Scrolls the nearest scroll area around `widget` so that it is in view, once
// the layouts have placed it (a widget just added or shown has no place yet).
// What is taller than the view shows its top. When the scroll range grows a
// little later (a list sizing itself to its rows), it is revealed once more.
void revealWhenLaidOut(QWidget* widget, RevealOptions options = {});

} // namespace orvanta::ui
