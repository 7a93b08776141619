#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QSize>
#include <QString>

namespace orvanta {

// The colour roles of the Material 3 scheme generated from the brand seed,
// plus the page background and the body text colour of the app.
struct AppColors
{
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor outline, outlineVariant;
    QColor shadow, scrim;
    // The page behind everything, and body and display text.
    QColor background;
    QColor text;
};

struct AppTextStyle
{
    QFont font;
    QColor color;
    int lineHeight = 0; // logical pixels
};

// The Material 3 type scale in the app's font family and text colour.
struct AppTextStyles
{
    AppTextStyle displayLarge, displayMedium, displaySmall;
    AppTextStyle headlineLarge, headlineMedium, headlineSmall;
    AppTextStyle titleLarge, titleMedium, titleSmall;
    AppTextStyle bodyLarge, bodyMedium, bodySmall;
    AppTextStyle labelLarge, labelMedium, labelSmall;
};

struct AppThemeData
{
    bool dark = false;
    QString fontFamily;
    AppColors colors;
    AppTextStyles text;
    // Filled text fields: white in light, the highest surface container in dark.
    QColor fieldFill;

    QPalette palette() const;
    // One style sheet from the tokens. Components opt in through dynamic
    // properties: QPushButton[variant="filled" | "tonal" | "outlined" | "text"],
    // QFrame[card="true"], QFrame[dialog="true"], QFrame[drawer="true"],
    // QFrame[listTile="true"], QFrame[divider="true" | "vertical"],
    // [appBar="true"] (with [scrolledUnder="true"]), QLabel[appBarTitle="true"],
    // [navigationBar="true"] with QToolButton[navigationItem="true"],
    // [navigationRail="true"] with QToolButton[railItem="true"], QToolButton[iconButton="true"],
    // [textStyle="titleLarge" …], QLabel[muted="true"], [error="true"], QPushButton[chip="true"].
    // A property changed after the widget is shown takes effect once the
    // widget is polished again (style()->unpolish(w); style()->polish(w)).
    QString styleSheet() const;
    // The application font: body medium.
    QFont font() const;
};

// The app's light and dark themes and their shape tokens. The colour scheme
// is generated from the seed #0078F5 by the Material 3 "tonal spot" method
// in HCT (CAM16 hue and chroma, L* tone); see TonalPalette.
class AppTheme final
{
public:
    static AppThemeData light();
    static AppThemeData dark();
    static AppThemeData forDark(bool dark) { return dark ? AppTheme::dark() : light(); }

    static constexpr QRgb seed = 0xFF0078F5;
    static constexpr const char* fontFamily = "Vazirmatn";

    static constexpr int cardRadius = 12;
    static constexpr int fieldRadius = 8;
    static constexpr int fieldPadding = 14;
    static constexpr QSize buttonMinimumSize{64, 44};
    static constexpr int buttonPaddingHorizontal = 20;
    static constexpr int buttonPaddingVertical = 12;
    static constexpr int buttonRadius = 8;
    static constexpr int dialogRadius = 16;
    // Start, top, end, bottom: dialogs lay out their actions with these.
    static constexpr QMargins dialogActionsPadding{16, 0, 16, 16};
    static constexpr int drawerRadius = 16;
    static constexpr int listTileRadius = 8;
    static constexpr int listTilePaddingHorizontal = 16;
    static constexpr int dividerThickness = 1;
    static constexpr int appBarScrolledElevation = 1;
    // How long a theme change animates.
    static constexpr int changeDurationMs = 200;

    AppTheme() = delete;
};

} // namespace orvanta
