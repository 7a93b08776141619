#pragma once

#include "core/widgets/ui.h"

class QLabel;

namespace orvanta::onboarding {

// The tours' and quick setup's texts are Persian in either language: they
// start at the right edge whatever the app's language, and a Latin "@name"
// keeps its sign beside the name.
enum class Tone { normal, muted };
QLabel* persianLabel(const QString& text, ui::TextStyle style, Tone tone = Tone::normal);

} // namespace orvanta::onboarding
