#pragma once

class QWidget;

namespace orvanta::ui {

// A card that reacts to a click takes it anywhere on it: the labels inside
// it, those it holds now and those added later, let the mouse through to it.
// A rich-text or selectable label would otherwise keep the click for itself
// and the card would only take focus. Buttons and fields inside the card keep
// their own clicks. Called once, from the card's constructor.
void takeClicksAnywhere(QWidget* card);

} // namespace orvanta::ui
