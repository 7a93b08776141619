#pragma once

class QApplication;

namespace orvanta {

struct AppThemeData;

// Puts the theme on the whole application: palette, font and style sheet.
void applyTheme(const AppThemeData& theme, QApplication& app);

} // namespace orvanta
