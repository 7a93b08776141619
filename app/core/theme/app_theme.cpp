/*
 * Derives a complete light and a complete dark theme from one seed colour. build() turns the
 * seed's hue into tonal palettes, picks a tone from them for each colour role, and then adds the
 * text styles and the field fill, which depend on those colours. light() and dark() each build
 * their theme once and hand out copies. From a theme, palette() fills a QPalette, while
 * styleSheet() turns the same values into named tokens and puts them into one fixed sheet, so both
 * themes share the rules and differ only in values.
 */
#include "core/theme/app_theme.h"

#include "core/theme/tonal_palette.h"

#include <QHash>

#include <cctype>
#include <cmath>
#include <utility>

namespace orvanta {

namespace {

// Material 3 "tonal spot": the seed's hue at fixed chromas for each palette.
struct SchemePalettes
{
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    // Almost grey: the surfaces and the text on them come from this palette, while outlines and
    // quieter text come from neutralVariant.
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    // Only the hue of the seed is used, so a paler or darker seed of the same hue gives the same
    // palettes. The error palette ignores the seed and stays red in any theme.
    static SchemePalettes fromSeed(QRgb seed)
    {
        const double hue = Hct::fromColor(QColor::fromRgb(seed)).hue;
        // The second argument is the chroma. The tertiary hue is turned by 60 degrees and wrapped
        // into one circle: a hue of 330 gives 390, which becomes 30.
        return {TonalPalette(hue, 36.0),
                TonalPalette(hue, 16.0),
                TonalPalette(std::fmod(hue + 60.0, 360.0), 24.0),
                TonalPalette(hue, 6.0),
                TonalPalette(hue, 8.0),
                TonalPalette(25.0, 84.0)};
    }
};

AppColors buildColors(bool dark)
{
    // The palettes are the same for both themes; only the tones picked from them below differ.
    const SchemePalettes p = SchemePalettes::fromSeed(AppTheme::seed);
    // Tone for light, tone for dark.
    const auto t = [dark](double light, double darkTone) { return dark ? darkTone : light; };
    AppColors c;
    // Tones run from 0, black, to 100, white. Each accent uses the same four pairs, which keep a
    // colour and its "on" colour at least 60 tones apart in both themes: 40 under 100 in light, 80
    // under 20 in dark, and for containers 90 under 10 and 30 under 90. A change to one tone
    // should keep that distance, or text on it becomes hard to read.
    c.primary = p.primary.tone(t(40, 80));
    c.onPrimary = p.primary.tone(t(100, 20));
    c.primaryContainer = p.primary.tone(t(90, 30));
    c.onPrimaryContainer = p.primary.tone(t(10, 90));
    c.secondary = p.secondary.tone(t(40, 80));
    c.onSecondary = p.secondary.tone(t(100, 20));
    c.secondaryContainer = p.secondary.tone(t(90, 30));
    c.onSecondaryContainer = p.secondary.tone(t(10, 90));
    c.tertiary = p.tertiary.tone(t(40, 80));
    c.onTertiary = p.tertiary.tone(t(100, 20));
    c.tertiaryContainer = p.tertiary.tone(t(90, 30));
    c.onTertiaryContainer = p.tertiary.tone(t(10, 90));
    c.error = p.error.tone(t(40, 80));
    c.onError = p.error.tone(t(100, 20));
    c.errorContainer = p.error.tone(t(90, 30));
    c.onErrorContainer = p.error.tone(t(10, 90));
    c.surface = p.neutral.tone(t(98, 6));
    c.onSurface = p.neutral.tone(t(10, 90));
    c.onSurfaceVariant = p.neutralVariant.tone(t(30, 80));
    c.surfaceDim = p.neutral.tone(t(87, 6));
    c.surfaceBright = p.neutral.tone(t(98, 24));
    // From Lowest to Highest the containers get darker in light (100, 96, 94, 92, 90) and lighter
    // in dark (4, 10, 12, 17, 22), so a higher container stands out more from the surface in
    // either theme.
    c.surfaceContainerLowest = p.neutral.tone(t(100, 4));
    c.surfaceContainerLow = p.neutral.tone(t(96, 10));
    c.surfaceContainer = p.neutral.tone(t(94, 12));
    c.surfaceContainerHigh = p.neutral.tone(t(92, 17));
    c.surfaceContainerHighest = p.neutral.tone(t(90, 22));
    // The inverse roles take tones near the other theme's surface and text, for things that must
    // stand out from the page, such as tool tips.
    c.inverseSurface = p.neutral.tone(t(20, 90));
    c.onInverseSurface = p.neutral.tone(t(95, 20));
    c.inversePrimary = p.primary.tone(t(80, 40));
    c.outline = p.neutralVariant.tone(t(50, 60));
    c.outlineVariant = p.neutralVariant.tone(t(80, 30));
    c.shadow = QColor(0, 0, 0);
    c.scrim = QColor(0, 0, 0);
    // Background and text are fixed values and not tones, so a new seed does not change them; they
    // have to be adjusted by hand to match it.
    c.background = dark ? QColor(0x10, 0x14, 0x12) : QColor(0xF7, 0xF9, 0xF8);
    c.text = dark ? QColor(0xE8, 0xED, 0xEA) : QColor(0x1A, 0x1F, 0x1D);
    return c;
}

AppTextStyle textStyle(int pixelSize, int lineHeight, QFont::Weight weight, const QColor& color)
{
    QFont font(QString::fromLatin1(AppTheme::fontFamily));
    // The size has to be set in pixels: the style sheet reads it back with pixelSize(), which
    // returns -1 for a font sized in points.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // QFont has no line height, so it travels beside the font for code that lays out text itself.
    return {font, color, lineHeight};
}

AppTextStyles buildTextStyles(const QColor& color)
{
    constexpr auto regular = QFont::Normal;
    constexpr auto medium = QFont::Medium;
    AppTextStyles s;
    // Each call gives size, line height and weight. Medium weight is kept for the smaller titles
    // and the labels, which share their sizes with body text: titleSmall and bodyMedium are both
    // 14 on 20 and differ only in weight.
    s.displayLarge = textStyle(57, 64, regular, color);
    s.displayMedium = textStyle(45, 52, regular, color);
    s.displaySmall = textStyle(36, 44, regular, color);
    s.headlineLarge = textStyle(32, 40, regular, color);
    s.headlineMedium = textStyle(28, 36, regular, color);
    s.headlineSmall = textStyle(24, 32, regular, color);
    s.titleLarge = textStyle(22, 28, regular, color);
    s.titleMedium = textStyle(16, 24, medium, color);
    s.titleSmall = textStyle(14, 20, medium, color);
    s.bodyLarge = textStyle(16, 24, regular, color);
    s.bodyMedium = textStyle(14, 20, regular, color);
    s.bodySmall = textStyle(12, 16, regular, color);
    s.labelLarge = textStyle(14, 20, medium, color);
    s.labelMedium = textStyle(12, 16, medium, color);
    s.labelSmall = textStyle(11, 16, medium, color);
    return s;
}

AppThemeData build(bool dark)
{
    AppThemeData theme;
    theme.dark = dark;
    theme.fontFamily = QString::fromLatin1(AppTheme::fontFamily);
    theme.colors = buildColors(dark);
    // The text styles take their colour from the line above, so the colours must be built first.
    theme.text = buildTextStyles(theme.colors.text);
    // Light fields are pure white, a little brighter than the page, while dark fields use the
    // lightest container tone so that they stand out from the dark page.
    theme.fieldFill = dark ? theme.colors.surfaceContainerHighest : QColor(Qt::white);
    return theme;
}

// The colour is taken by value, so the theme's own entry stays opaque.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// Paints `overlay` at `opacity` over `base`: Material's state layers.
QColor blend(const QColor& base, const QColor& overlay, double opacity)
{
    // At opacity 0.08 a channel going from 100 towards 200 becomes 108, and one going from 200
    // towards 100 becomes 192. The result is opaque, so a filled button keeps its full colour on
    // hover, where a translucent one would let the page show through.
    const auto mix = [opacity](int a, int b) { return int(std::lround(a + (b - a) * opacity)); };
    return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()),
                  mix(base.blue(), overlay.blue()));
}

QString css(const QColor& color)
{
    // Opaque colours are written as #rrggbb. Others carry their alpha as a whole number from 0 to
    // 255, not as a fraction, so black at half strength reads rgba(0, 0, 0, 128).
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Replaces every @name by its value; a name is the longest run of letters
// that names a token, so "@cardRadiuspx" is the token cardRadius and "px".
QString fillTokens(QLatin1String source, const QHash<QString, QString>& tokens)
{
    QString result;
    result.reserve(source.size() * 2);
    qsizetype i = 0;
    while (i < source.size()) {
        const char ch = source[i].toLatin1();
        if (ch != '@') {
            result += QLatin1Char(ch);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // Only letters extend the run, so a token name must not hold digits, hyphens or
        // underscores. The cast is needed because isalpha() is undefined for negative char values.
        while (end < source.size() && std::isalpha(static_cast<unsigned char>(source[end].toLatin1())))
            ++end;
        // Longest token first: "surfaceContainerLow" before "surfaceContainer".
        bool found = false;
        // For "@cardRadiuspx" the run has 12 letters; lengths 12 and 11 miss, length 10 finds
        // cardRadius, and "px" is then copied as ordinary text. A new token must therefore not be
        // named like an existing one plus the start of a unit, such as cardRadiusp, or it would
        // take the match.
        for (qsizetype len = end - i - 1; len > 0 && !found; --len) {
            const auto it = tokens.constFind(QString(source.sliced(i + 1, len)));
            if (it != tokens.cend()) {
                result += *it;
                // Steps over the "@" and the name. The position moves only on a hit, and found
                // ends the loop before it is used again.
                i += 1 + len;
                found = true;
            }
        }
        if (!found) {
            // Debug builds stop here. In release builds the assertion is compiled out, the "@" is
            // copied as it is and the name follows as plain text. Moving on by one character keeps
            // the outer loop from standing still.
            Q_ASSERT_X(false, "fillTokens", "unknown style sheet token");
            result += QLatin1Char('@');
            ++i;
        }
    }
    return result;
}

} // namespace

AppThemeData AppTheme::light()
{
    // Built on the first call and kept for the rest of the run; callers get a copy and cannot
    // change the shared theme.
    static const AppThemeData theme = build(false);
    return theme;
}

AppThemeData AppTheme::dark()
{
    static const AppThemeData theme = build(true);
    return theme;
}

QPalette AppThemeData::palette() const
{
    const AppColors& c = colors;
    QPalette p;
    // All three groups get the normal colours first. The Disabled overrides below must stay after
    // this loop, which would otherwise overwrite them.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c.background);
        p.setColor(group, QPalette::WindowText, c.text);
        // The same fill the style sheet gives to fields, so that views and fields drawn from the
        // palette match the styled ones.
        p.setColor(group, QPalette::Base, fieldFill);
        p.setColor(group, QPalette::AlternateBase, c.surfaceContainerLow);
        p.setColor(group, QPalette::Text, c.text);
        p.setColor(group, QPalette::Button, c.surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, c.text);
        p.setColor(group, QPalette::BrightText, c.error);
        p.setColor(group, QPalette::Highlight, c.primary);
        p.setColor(group, QPalette::HighlightedText, c.onPrimary);
        p.setColor(group, QPalette::Link, c.primary);
        p.setColor(group, QPalette::LinkVisited, c.tertiary);
        p.setColor(group, QPalette::ToolTipBase, c.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, c.onInverseSurface);
        p.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
        // Light to Dark are the roles Qt styles use for bevels and frames. In the light theme they
        // fall through tones 100, 92, 80 and 50; in the dark theme they rise through 4, 17, 30 and
        // 60.
        p.setColor(group, QPalette::Light, c.surfaceContainerLowest);
        p.setColor(group, QPalette::Midlight, c.surfaceContainerHigh);
        p.setColor(group, QPalette::Mid, c.outlineVariant);
        p.setColor(group, QPalette::Dark, c.outline);
        p.setColor(group, QPalette::Shadow, c.shadow);
    }
    // Material's disabled content: on-surface at 38 %, containers at 12 %.
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    // Translucent rather than mixed, so a disabled button takes on the colour of whatever surface
    // it lies on.
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(c.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}

QFont AppThemeData::font() const
{
    // Body text is the default font; other sizes are chosen per widget by the textStyle property.
    return text.bodyMedium.font;
}

namespace {

// The values of the style sheet's @tokens in a theme.
QHash<QString, QString> sheetTokens(const AppThemeData& theme)
{
    const AppColors& c = theme.colors;
    // Must match the border width written in the sheet, as the paddings and minimum sizes below
    // are reduced by it. With a field padding of 16, a normal field has 1 px of border and 15 of
    // padding and a focused one 2 and 14, so the text stays in place when the focus arrives.
    constexpr int border = 1;
    // Must match the 12px side padding that the sheet writes out for text buttons, which has no
    // token of its own.
    constexpr int textButtonPadding = 12;
    // The theme gives the whole button's size, but the sheet sets the content box, so padding and
    // border are taken off twice, once for each side. A minimum width of 64 with 24 of padding
    // would leave 64 - 48 - 2 = 14.
    const QSize buttonMin = AppTheme::buttonMinimumSize;
    // Each name used with "@" in the sheet needs an entry here. Sizes are bare numbers, and the
    // sheet adds the unit. Hover adds 8 % of the content colour and pressed 10 %: as a translucent
    // layer where the widget has no fill of its own, and mixed into the fill by blend() for
    // filled, tonal and danger buttons.
    return {
        {QStringLiteral("primary"), css(c.primary)},
        {QStringLiteral("onPrimary"), css(c.onPrimary)},
        {QStringLiteral("secondaryContainer"), css(c.secondaryContainer)},
        {QStringLiteral("onSecondaryContainer"), css(c.onSecondaryContainer)},
        {QStringLiteral("error"), css(c.error)},
        {QStringLiteral("surface"), css(c.surface)},
        {QStringLiteral("onSurface"), css(c.onSurface)},
        {QStringLiteral("onSurfaceVariant"), css(c.onSurfaceVariant)},
        {QStringLiteral("surfaceContainerLow"), css(c.surfaceContainerLow)},
        {QStringLiteral("surfaceContainer"), css(c.surfaceContainer)},
        {QStringLiteral("surfaceContainerHigh"), css(c.surfaceContainerHigh)},
        {QStringLiteral("inverseSurface"), css(c.inverseSurface)},
        {QStringLiteral("onInverseSurface"), css(c.onInverseSurface)},
        {QStringLiteral("outline"), css(c.outline)},
        {QStringLiteral("outlineVariant"), css(c.outlineVariant)},
        // The arrow drawn in on-surface-variant of each theme (the file's only colour).
        {QStringLiteral("comboArrow"), theme.dark ? QStringLiteral(":/assets/ui/arrow_drop_down_dark.svg")
                                            : QStringLiteral(":/assets/ui/arrow_drop_down_light.svg")},
        {QStringLiteral("spinUpArrow"), theme.dark ? QStringLiteral(":/assets/ui/arrow_drop_up_dark.svg")
                                             : QStringLiteral(":/assets/ui/arrow_drop_up_light.svg")},
        {QStringLiteral("text"), css(c.text)},
        {QStringLiteral("fieldFill"), css(theme.fieldFill)},
        {QStringLiteral("cardBorder"), css(withAlpha(c.outlineVariant, 0.6))},
        {QStringLiteral("divider"), css(withAlpha(c.outlineVariant, 0.5))},
        {QStringLiteral("disabledContent"), css(withAlpha(c.onSurface, 0.38))},
        {QStringLiteral("disabledContainer"), css(withAlpha(c.onSurface, 0.12))},
        {QStringLiteral("surfaceHover"), css(withAlpha(c.onSurface, 0.08))},
        {QStringLiteral("primaryHover"), css(withAlpha(c.primary, 0.08))},
        {QStringLiteral("primaryPressed"), css(withAlpha(c.primary, 0.10))},
        {QStringLiteral("filledHover"), css(blend(c.primary, c.onPrimary, 0.08))},
        {QStringLiteral("onError"), css(c.onError)},
        {QStringLiteral("dangerHover"), css(blend(c.error, c.onError, 0.08))},
        {QStringLiteral("filledPressed"), css(blend(c.primary, c.onPrimary, 0.10))},
        {QStringLiteral("tonalHover"), css(blend(c.secondaryContainer, c.onSecondaryContainer, 0.08))},
        {QStringLiteral("tonalPressed"), css(blend(c.secondaryContainer, c.onSecondaryContainer, 0.10))},
        {QStringLiteral("dialogRadius"), QString::number(AppTheme::dialogRadius)},
        {QStringLiteral("cardRadius"), QString::number(AppTheme::cardRadius)},
        {QStringLiteral("drawerRadius"), QString::number(AppTheme::drawerRadius)},
        {QStringLiteral("titleLargeSize"), QString::number(theme.text.titleLarge.font.pixelSize())},
        {QStringLiteral("fieldRadius"), QString::number(AppTheme::fieldRadius)},
        {QStringLiteral("fieldPadding"), QString::number(AppTheme::fieldPadding - border)},
        {QStringLiteral("fieldFocusPadding"), QString::number(AppTheme::fieldPadding - 2 * border)},
        {QStringLiteral("buttonMinWidth"), QString::number(buttonMin.width() - 2 * AppTheme::buttonPaddingHorizontal - 2 * border)},
        {QStringLiteral("buttonMinHeight"), QString::number(buttonMin.height() - 2 * AppTheme::buttonPaddingVertical - 2 * border)},
        {QStringLiteral("buttonPaddingV"), QString::number(AppTheme::buttonPaddingVertical)},
        {QStringLiteral("buttonPaddingH"), QString::number(AppTheme::buttonPaddingHorizontal)},
        {QStringLiteral("buttonRadius"), QString::number(AppTheme::buttonRadius)},
        {QStringLiteral("textButtonMinWidth"), QString::number(buttonMin.width() - 2 * textButtonPadding - 2 * border)},
        {QStringLiteral("textButtonMinHeight"), QString::number(buttonMin.height() - 2 * border)},
        {QStringLiteral("listTileRadius"), QString::number(AppTheme::listTileRadius)},
        {QStringLiteral("listTilePadding"), QString::number(AppTheme::listTilePaddingHorizontal)},
    };
}

// The type scale roles that labels and buttons opt into ([textStyle="…"]).
QString textStyleRules(const AppTextStyles& text)
{
    QString result;
    // Pairs the property value with the style it selects. The pointers refer to the caller's
    // styles, which outlive this function, so nothing is copied.
    const std::pair<const char*, const AppTextStyle*> styles[] = {
        {"displayLarge", &text.displayLarge},     {"displayMedium", &text.displayMedium},
        {"displaySmall", &text.displaySmall},     {"headlineLarge", &text.headlineLarge},
        {"headlineMedium", &text.headlineMedium}, {"headlineSmall", &text.headlineSmall},
        {"titleLarge", &text.titleLarge},         {"titleMedium", &text.titleMedium},
        {"titleSmall", &text.titleSmall},         {"bodyLarge", &text.bodyLarge},
        {"bodyMedium", &text.bodyMedium},         {"bodySmall", &text.bodySmall},
        {"labelLarge", &text.labelLarge},         {"labelMedium", &text.labelMedium},
        {"labelSmall", &text.labelSmall},
    };
    for (const auto& [name, style] : styles) {
        // For bodyMedium this gives font-size 14px and font-weight 400. Colour and line height are
        // left out: the widget keeps its own colour, and Qt style sheets have no line height.
        result += QStringLiteral("*[textStyle=\"%1\"] { font-size: %2px; font-weight: %3; }\n")
                      .arg(QLatin1String(name))
                      .arg(style->font.pixelSize())
                      .arg(style->font.weight());
    }
    return result;
}

} // namespace

// Many rules select by dynamic property, such as variant, tone or error. Qt does not look at these
// again when a property changes on a widget that is already styled, so code that changes one has
// to unpolish and polish the widget. The text is put together anew on each call.
QString AppThemeData::styleSheet() const
{
    // @name is a token below. Every field and button has a 1 px border,
    // transparent where the variant shows none, so all variants keep one
    // geometry; QSS minimum sizes count the content box, inside padding and
    // border. A field's outline is drawn over its padding, so the padding
    // counts from the outer edge; the 2 px focus outline takes one pixel more.
    // States follow the variants: of two rules as specific, the later wins.
    static constexpr char sheet[] = R"(
QDialog { background-color: @surfaceContainerHigh; }
QFrame[dialog="true"] { background-color: @surfaceContainerHigh; border: none; border-radius: @dialogRadiuspx; }
QFrame[card="true"] { background-color: @surfaceContainerLow; border: 1px solid @cardBorder; border-radius: @cardRadiuspx; }
QFrame[drawer="true"] { background-color: @surfaceContainerLow; border: none;
    border-top-left-radius: @drawerRadiuspx; border-bottom-left-radius: @drawerRadiuspx;
    border-top-right-radius: 0px; border-bottom-right-radius: 0px; }
QFrame[divider="true"], QFrame[frameShape="4"] { border: none; background-color: @divider; min-height: 1px; max-height: 1px; }
QFrame[divider="vertical"], QFrame[frameShape="5"] { border: none; background-color: @divider; min-width: 1px; max-width: 1px; }

*[appBar="true"] { background-color: @surface; border: none; }
*[appBar="true"][scrolledUnder="true"] { background-color: @surfaceContainer; }
QLabel[appBarTitle="true"] { font-size: @titleLargeSizepx; font-weight: 400; color: @text; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background-color: @fieldFill; color: @text; border: 1px solid @outline; border-radius: @fieldRadiuspx;
    padding: @fieldPaddingpx; selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QAbstractSpinBox:hover, QComboBox:hover { border-color: @onSurface; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid @primary; padding: @fieldFocusPaddingpx; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"], QAbstractSpinBox[error="true"],
QComboBox[error="true"] { border-color: @error; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
    color: @disabledContent; border-color: @disabledContainer; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none; background: transparent; }
QComboBox::down-arrow { image: url(@comboArrow); width: 24px; height: 24px; }
QComboBox QAbstractItemView { background-color: @surfaceContainer; color: @onSurface; border: 1px solid @outlineVariant;
    padding: 4px 0px; outline: 0px; selection-background-color: @secondaryContainer; selection-color: @onSecondaryContainer; }
QComboBox QAbstractItemView::item { min-height: 36px; padding: 0px 12px; border-radius: 0px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 24px; border: none;
    background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-arrow { image: url(@spinUpArrow); width: 20px; height: 20px; }
QAbstractSpinBox::down-arrow { image: url(@comboArrow); width: 20px; height: 20px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled { image: none; }

QPushButton { min-width: @buttonMinWidthpx; min-height: @buttonMinHeightpx; padding: @buttonPaddingVpx @buttonPaddingHpx;
    border-radius: @buttonRadiuspx; border: 1px solid @outline; background-color: transparent; color: @primary;
    text-align: center; } /* Qt's own centring leaves a wide right-to-left button's text at its far end, away from its icon. */
QPushButton[variant="filled"] { background-color: @primary; color: @onPrimary; border-color: transparent; }
QPushButton[variant="tonal"] { background-color: @secondaryContainer; color: @onSecondaryContainer; border-color: transparent; }
QPushButton[variant="outlined"] { background-color: transparent; color: @primary; border-color: @outline; }
QPushButton[variant="text"] { min-width: @textButtonMinWidthpx; min-height: @textButtonMinHeightpx; padding: 0px 12px;
    background-color: transparent; color: @primary; border-color: transparent; }
QPushButton:hover { background-color: @primaryHover; }
QPushButton:pressed { background-color: @primaryPressed; }
QPushButton:disabled { color: @disabledContent; border-color: @disabledContainer; background-color: transparent; }
QPushButton[variant="text"]:disabled { border-color: transparent; }
QPushButton[variant="filled"]:hover { background-color: @filledHover; }
QPushButton[variant="filled"]:pressed { background-color: @filledPressed; }
QPushButton[variant="tonal"]:hover { background-color: @tonalHover; }
QPushButton[variant="tonal"]:pressed { background-color: @tonalPressed; }
QPushButton[variant="outlined"]:checked { background-color: @secondaryContainer; color: @onSecondaryContainer;
    border-color: @secondaryContainer; }
QPushButton[variant="outlined"]:checked:hover { background-color: @tonalHover; }
QPushButton[tone="danger"][variant="filled"] { background-color: @error; color: @onError; }
QPushButton[tone="danger"][variant="filled"]:hover { background-color: @dangerHover; }
QPushButton[tone="danger"][variant="text"], QPushButton[tone="danger"][variant="outlined"] { color: @error; }
QPushButton[variant="filled"]:disabled, QPushButton[variant="tonal"]:disabled {
    background-color: @disabledContainer; color: @disabledContent; border-color: transparent; }

*[navigationBar="true"] { background-color: @surfaceContainer; }
*[navigationRail="true"] { background-color: @surface; }
QToolButton[iconButton="true"]::menu-indicator { image: none; width: 0px; }
QToolButton[navigationItem="true"], QToolButton[railItem="true"] { qproperty-toolButtonStyle: ToolButtonTextUnderIcon;
    border: none; border-radius: 16px; padding: 4px 12px; background-color: transparent; color: @onSurfaceVariant; }
QToolButton[navigationItem="true"]:checked, QToolButton[railItem="true"]:checked {
    background-color: @secondaryContainer; color: @onSecondaryContainer; }

QFrame[listTile="true"] { border: none; border-radius: @listTileRadiuspx; padding: 0px @listTilePaddingpx; }
QFrame[listTile="true"]:hover { background-color: @surfaceHover; }
QListView::item { border-radius: @listTileRadiuspx; padding: 0px @listTilePaddingpx; }
QListView::item:hover { background-color: @surfaceHover; }
QListView::item:selected { background-color: @secondaryContainer; color: @onSecondaryContainer; }

QToolTip { background-color: @inverseSurface; color: @onInverseSurface; border: none; border-radius: 4px; padding: 4px 8px; }
QMenu { background-color: @surfaceContainer; color: @onSurface; }
QMenu::item:selected { background-color: @surfaceHover; }

QLabel[muted="true"] { color: @onSurfaceVariant; }
QLabel[error="true"] { color: @error; }
QPushButton[chip="true"] { min-height: 32px; min-width: 0px; padding: 0px 16px; border-radius: 8px; }
)";

    // The text style rules hold no tokens and are added after the filling. Coming last, they win
    // against earlier rules that are as specific, but a rule that also names a widget type, such
    // as the one for the app bar title, still beats them.
    return fillTokens(QLatin1String(sheet), sheetTokens(*this)) + textStyleRules(text);
}

} // namespace orvanta
