#include "core/theme/app_theme.h"
#include "core/theme/tonal_palette.h"

#include <gtest/gtest.h>


#include <cmath>

using namespace orvanta;

namespace {

// WCAG contrast ratio.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

bool near(const QColor& actual, QRgb expected, int tolerance = 1)
{
    const QColor e = QColor::fromRgb(expected);
    return std::abs(actual.red() - e.red()) <= tolerance && std::abs(actual.green() - e.green()) <= tolerance
        && std::abs(actual.blue() - e.blue()) <= tolerance;
}

} // namespace

// Reference values of the CAM16/HCT definitions (sRGB primaries) and the
// Material tonal palette of pure blue.
TEST(TonalPaletteTest, MatchesReferenceValues)
{
    const Hct red = Hct::fromColor(QColor(255, 0, 0));
    EXPECT_NEAR(red.hue, 27.408, 0.01);
    EXPECT_NEAR(red.chroma, 113.357, 0.01);
    EXPECT_NEAR(red.tone, 53.233, 0.01);
    const Hct blue = Hct::fromColor(QColor(0, 0, 255));
    EXPECT_NEAR(blue.hue, 282.788, 0.01);
    EXPECT_NEAR(blue.chroma, 87.230, 0.01);
    EXPECT_NEAR(blue.tone, 32.302, 0.01);

    const TonalPalette palette(blue.hue, blue.chroma);
    const std::pair<int, QRgb> tones[] = {
        {100, 0xffffff}, {95, 0xf1efff}, {90, 0xe0e0ff}, {80, 0xbec2ff}, {70, 0x9da3ff}, {60, 0x7c84ff},
        {50, 0x5a64ff},  {40, 0x343dff}, {30, 0x0000ef}, {20, 0x0001ac}, {10, 0x00006e}, {0, 0x000000},
    };
    for (const auto& [tone, rgb] : tones)
        EXPECT_TRUE(near(palette.tone(tone), rgb)) << tone << " " << palette.tone(tone).name().toStdString();

    // A colour round-trips through HCT.
    const QColor seed = QColor::fromRgb(AppTheme::seed);
    EXPECT_EQ(Hct::fromColor(seed).toColor(), seed);
}

TEST(AppThemeTest, PageAndTextColoursAndFont)
{
    const AppThemeData light = AppTheme::light();
    const AppThemeData dark = AppTheme::dark();
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(light.colors.background, QColor(0xF7, 0xF9, 0xF8));
    EXPECT_EQ(light.colors.text, QColor(0x1A, 0x1F, 0x1D));
    EXPECT_EQ(dark.colors.background, QColor(0x10, 0x14, 0x12));
    EXPECT_EQ(dark.colors.text, QColor(0xE8, 0xED, 0xEA));
    EXPECT_EQ(light.fieldFill, QColor(Qt::white));
    EXPECT_EQ(dark.fieldFill, dark.colors.surfaceContainerHighest);
    for (const AppThemeData* theme : {&light, &dark}) {
        EXPECT_EQ(theme->fontFamily, u"Vazirmatn");
        EXPECT_EQ(theme->text.titleLarge.font.family(), u"Vazirmatn");
        EXPECT_EQ(theme->text.titleLarge.font.pixelSize(), 22);
        EXPECT_EQ(theme->text.bodyMedium.color, theme->colors.text);
        EXPECT_EQ(theme->font().pixelSize(), 14);
    }
}

// The scheme is derived from the seed: the seed's hue, Material tones, and
// readable pairs.
TEST(AppThemeTest, SchemeComesFromTheSeed)
{
    const double seedHue = Hct::fromColor(QColor::fromRgb(AppTheme::seed)).hue;
    for (const bool isDark : {false, true}) {
        const AppColors c = AppTheme::forDark(isDark).colors;
        const Hct primary = Hct::fromColor(c.primary);
        EXPECT_NEAR(primary.hue, seedHue, 2.0);
        EXPECT_NEAR(primary.chroma, 36.0, 1.5);
        EXPECT_NEAR(primary.tone, isDark ? 80.0 : 40.0, 0.5);
        EXPECT_NEAR(Hct::fromColor(c.surface).tone, isDark ? 6.0 : 98.0, 0.5);
        EXPECT_NEAR(Hct::fromColor(c.error).hue, 25.0, 2.0);
        EXPECT_GE(contrast(c.primary, c.onPrimary), 4.5);
        EXPECT_GE(contrast(c.primaryContainer, c.onPrimaryContainer), 4.5);
        EXPECT_GE(contrast(c.secondaryContainer, c.onSecondaryContainer), 4.5);
        EXPECT_GE(contrast(c.error, c.onError), 4.5);
        EXPECT_GE(contrast(c.surface, c.onSurface), 7.0);
        EXPECT_GE(contrast(c.background, c.text), 7.0);
        for (const QColor& color : {c.primary, c.secondaryContainer, c.surfaceContainerHighest, c.outlineVariant})
            EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(AppThemeTest, PaletteCarriesTheRoles)
{
    for (const bool isDark : {false, true}) {
        const AppThemeData theme = AppTheme::forDark(isDark);
        const QPalette p = theme.palette();
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), theme.colors.background);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::WindowText), theme.colors.text);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), theme.colors.text);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), theme.fieldFill);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), theme.colors.primary);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::HighlightedText), theme.colors.onPrimary);
        EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Window), theme.colors.background);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::PlaceholderText), theme.colors.onSurfaceVariant);
        EXPECT_LT(p.color(QPalette::Disabled, QPalette::Text).alpha(), 255);
    }
}

