/*
 * Checks the theme in layers, from colour arithmetic up to painted pixels. The HCT conversion and
 * tonal palette are compared with reference numbers, the light and dark schemes with fixed
 * colours, tones and contrast limits, and the QPalette and style sheet with the scheme they came
 * from. The last two tests render real widgets off screen and read pixels back, so they show that
 * a token reaches the screen, not that its value is right. Widgets need a QApplication to exist
 * before these tests run.
 */
#include "core/theme/app_theme.h"
#include "core/theme/tonal_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace orvanta;

namespace {

// A Qt message handler is a plain function pointer and can't capture anything, so the messages are
// gathered in a global. The style sheet test clears it on each pass, or a warning from the light
// theme would be counted against the dark one too.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info output doesn't count as a complaint about the sheet; warnings and critical
    // messages do.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
}

// WCAG contrast ratio.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each sRGB channel is made linear, then the three are weighted. The
    // weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The 0.05 keeps the divisor above zero. Black against white gives 1.05 / 0.05 = 21, and since
    // the lighter colour is the numerator, the order of the arguments doesn't matter.
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// Compares channel by channel, so one channel off by more than the tolerance fails even if the
// others match. Alpha is left out, which lets callers write plain 0xRRGGBB values.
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

    // Only the hue and chroma of blue go in. Its own tone of about 32.3 is not passed on, and
    // falls between the 40 and 30 entries of the table. At 100 and 0 the result must be pure white
    // and black, whatever the chroma.
    const TonalPalette palette(blue.hue, blue.chroma);
    const std::pair<int, QRgb> tones[] = {
        {100, 0xffffff}, {95, 0xf1efff}, {90, 0xe0e0ff}, {80, 0xbec2ff}, {70, 0x9da3ff}, {60, 0x7c84ff},
        {50, 0x5a64ff},  {40, 0x343dff}, {30, 0x0000ef}, {20, 0x0001ac}, {10, 0x00006e}, {0, 0x000000},
    };
    for (const auto& [tone, rgb] : tones)
        EXPECT_TRUE(near(palette.tone(tone), rgb)) << tone << " " << palette.tone(tone).name().toStdString();

    // A colour round-trips through HCT.
    const QColor seed = QColor::fromRgb(AppTheme::seed);
    // Exact equality here, not near(): converting there and back may not shift a channel by even
    // one step. QColor also compares the colour spec, so toColor() has to return an RGB colour.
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
    // The two themes fill fields differently: plain white in light, a surface role of the scheme
    // in dark. Widget tests should therefore compare with fieldFill and not with a role.
    EXPECT_EQ(light.fieldFill, QColor(Qt::white));
    EXPECT_EQ(dark.fieldFill, dark.colors.surfaceContainerHighest);
    for (const AppThemeData* theme : {&light, &dark}) {
        EXPECT_EQ(theme->fontFamily, u"Vazirmatn");
        EXPECT_EQ(theme->text.titleLarge.font.family(), u"Vazirmatn");
        // pixelSize() returns -1 for a font sized in points, so this check also requires the theme
        // to set its sizes in pixels.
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
        // Only the hue is taken from the seed here. The chroma is held to 36 and the tone to 40 in
        // light or 80 in dark, whatever the seed has. The margins leave room for rounding to 8-bit
        // channels.
        EXPECT_NEAR(primary.hue, seedHue, 2.0);
        EXPECT_NEAR(primary.chroma, 36.0, 1.5);
        EXPECT_NEAR(primary.tone, isDark ? 80.0 : 40.0, 0.5);
        EXPECT_NEAR(Hct::fromColor(c.surface).tone, isDark ? 6.0 : 98.0, 0.5);
        // The error hue is held to a fixed 25 and not to seedHue, so a new seed must leave errors
        // red.
        EXPECT_NEAR(Hct::fromColor(c.error).hue, 25.0, 2.0);
        // 4.5 is the WCAG AA minimum for normal text and 7 the AAA one, so coloured pairs get the
        // lower limit and the page and surface text the stricter one.
        EXPECT_GE(contrast(c.primary, c.onPrimary), 4.5);
        EXPECT_GE(contrast(c.primaryContainer, c.onPrimaryContainer), 4.5);
        EXPECT_GE(contrast(c.secondaryContainer, c.onSecondaryContainer), 4.5);
        EXPECT_GE(contrast(c.error, c.onError), 4.5);
        EXPECT_GE(contrast(c.surface, c.onSurface), 7.0);
        EXPECT_GE(contrast(c.background, c.text), 7.0);
        // An opaque role paints as itself whatever lies beneath it. The exact pixel comparison for
        // the filled button depends on that.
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
        // The inactive group is checked as well, so that a window keeps its page colour when it
        // loses focus.
        EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Window), theme.colors.background);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::PlaceholderText), theme.colors.onSurfaceVariant);
        EXPECT_LT(p.color(QPalette::Disabled, QPalette::Text).alpha(), 255);
    }
}

// The sheet parses and applies without a warning to every kind of widget it
// styles, and its tokens reach the widgets.
TEST(AppThemeTest, StyleSheetAppliesCleanly)
{
    for (const bool isDark : {false, true}) {
        const AppThemeData theme = AppTheme::forDark(isDark);
        g_warnings.clear();
        // Installed before the sheet is set, because Qt can report problems both when it parses a
        // sheet and when it polishes a widget. Until the previous handler is back, nothing may
        // leave the loop body early, so keep ASSERT checks below that point.
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);

        QWidget root;
        root.setPalette(theme.palette());
        root.setStyleSheet(theme.styleSheet());
        auto* layout = new QVBoxLayout(&root);
        QPushButton* filled = nullptr;
        for (const char* variant : {"", "filled", "tonal", "outlined", "text"}) {
            auto* button = new QPushButton(QStringLiteral("OK"));
            // The empty variant leaves the property unset, which covers a button that no variant
            // selector matches. Properties are set before the widgets are polished, since Qt
            // doesn't re-evaluate property selectors when a dynamic property changes later.
            if (*variant)
                button->setProperty("variant", QString::fromLatin1(variant));
            if (QLatin1String(variant) == QLatin1String("filled"))
                filled = button;
            layout->addWidget(button);
        }
        auto* outlined = new QPushButton(QStringLiteral("OK"));
        outlined->setProperty("variant", QStringLiteral("outlined"));
        auto* disabledOutlined = new QPushButton(QStringLiteral("OK"));
        disabledOutlined->setProperty("variant", QStringLiteral("outlined"));
        disabledOutlined->setEnabled(false);
        layout->addWidget(outlined);
        layout->addWidget(disabledOutlined);
        auto* card = new QFrame;
        card->setProperty("card", true);
        // An empty frame has no content to give it a size; the minimum makes sure its centre pixel
        // lies well inside the fill.
        card->setMinimumSize(80, 40);
        layout->addWidget(card);
        for (const char* flag : {"dialog", "drawer", "listTile", "divider"}) {
            auto* frame = new QFrame;
            frame->setProperty(flag, true);
            layout->addWidget(frame);
        }
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        layout->addWidget(line);
        auto* field = new QLineEdit;
        field->setProperty("error", true);
        layout->addWidget(field);
        layout->addWidget(new QPlainTextEdit);
        layout->addWidget(new QSpinBox);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        layout->addWidget(combo);
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("one"), QStringLiteral("two")});
        layout->addWidget(list);
        for (const char* flag : {"navigationItem", "railItem"}) {
            auto* item = new QToolButton;
            item->setProperty(flag, true);
            // Checkable has to come first, as setChecked() does nothing on a button that isn't
            // checkable. The checked state brings the sheet's rules for a selected item into play.
            item->setCheckable(true);
            item->setChecked(true);
            item->setText(QStringLiteral("Home"));
            layout->addWidget(item);
        }
        auto* title = new QLabel(QStringLiteral("Title"));
        title->setProperty("appBarTitle", true);
        layout->addWidget(title);
        auto* heading = new QLabel(QStringLiteral("Heading"));
        heading->setProperty("textStyle", QStringLiteral("headlineSmall"));
        layout->addWidget(heading);
        root.resize(400, 900);
        root.ensurePolished();
        // grab() lays out and paints the tree without showing a window. The child geometries used
        // below are meaningful only after this call.
        const QImage shot = root.grab().toImage();

        // Restored ahead of the first check, so a failing ASSERT can't leave the collector
        // installed for later tests.
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();

        // The filled button paints the primary colour; the card its container.
        const QPoint inFilled = filled->geometry().topLeft() + QPoint(6, filled->height() / 2);
        // The sample lies 6 pixels in from the left edge at half height, clear of both the rounded
        // corners and the centred label.
        EXPECT_EQ(shot.pixelColor(inFilled), theme.colors.primary);
        EXPECT_EQ(shot.pixelColor(card->geometry().center()), theme.colors.surfaceContainerLow);
        // Translucent tokens keep their alpha: the divider is outline-variant at 50 % over the page.
        ASSERT_EQ(line->height(), 1);
        // At half opacity each channel lands midway between page and ink: a page value of 247 with
        // an ink value of 191 would give 219. The margin of 2 absorbs rounding in the alpha and
        // the blend.
        const QColor divider = shot.pixelColor(line->geometry().center());
        const QColor page = theme.colors.background;
        const QColor ink = theme.colors.outlineVariant;
        EXPECT_NEAR(divider.red(), (page.red() + ink.red()) / 2.0, 2);
        EXPECT_NEAR(divider.green(), (page.green() + ink.green()) / 2.0, 2);
        EXPECT_NEAR(divider.blue(), (page.blue() + ink.blue()) / 2.0, 2);
        // The outline: the variant's colour, the disabled colour when disabled.
        const auto leftEdge = [&shot](QWidget* w) { return shot.pixelColor(w->geometry().topLeft() + QPoint(0, w->height() / 2)); };
        // leftEdge reads the outermost column at half height, where the border runs straight and
        // no corner curve blends it with the page.
        EXPECT_EQ(leftEdge(outlined), theme.colors.outline);
        const QColor disabledOutline = leftEdge(disabledOutlined);
        const QColor onSurface = theme.colors.onSurface;
        // The disabled outline is on-surface at 12 % over the page. A page value of 247 and an
        // on-surface value of 27 would give 247 - 220 * 0.12 = 220.6.
        EXPECT_NEAR(disabledOutline.red(), page.red() + (onSurface.red() - page.red()) * 0.12, 2);
        EXPECT_NEAR(disabledOutline.green(), page.green() + (onSurface.green() - page.green()) * 0.12, 2);
        EXPECT_GE(filled->sizeHint().width(), 64);
        EXPECT_GE(filled->sizeHint().height(), 44);
        // Padding counts twice, above and below one line of text; a sheet that dropped it would
        // leave the field shorter than this.
        EXPECT_GE(field->sizeHint().height(), 2 * AppTheme::fieldPadding + field->fontMetrics().height());
        EXPECT_EQ(heading->font().pixelSize(), 24);
        // The navigation item was added to the layout before the rail item, so it comes first
        // among the tool buttons. Adding another tool button earlier in this test would change
        // which one is checked.
        auto* navigation = root.findChildren<QToolButton*>().front();
        EXPECT_EQ(navigation->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

// A combo box is one rounded field: its arrow is a glyph in the theme's
// on-surface-variant drawn on the field's own fill, with no square segment
// or separator line beside it.
TEST(AppThemeTest, AComboBoxArrowSitsOnTheFieldItself)
{
    for (const bool isDark : {false, true}) {
        SCOPED_TRACE(isDark);
        const AppThemeData theme = AppTheme::forDark(isDark);
        QFile arrow(isDark ? QStringLiteral(":/assets/ui/arrow_drop_down_dark.svg")
                           : QStringLiteral(":/assets/ui/arrow_drop_down_light.svg"));
        // The arrow's colour is written into the SVG itself and can't follow the theme. If
        // on-surface-variant changes, both files need the new value, in the lower-case #rrggbb
        // form that name() returns.
        ASSERT_TRUE(arrow.open(QIODevice::ReadOnly));
        EXPECT_TRUE(arrow.readAll().contains(theme.colors.onSurfaceVariant.name().toLatin1()));

        QWidget root;
        root.setPalette(theme.palette());
        root.setStyleSheet(theme.styleSheet());
        auto* combo = new QComboBox(&root);
        combo->addItems({QStringLiteral("پرداخت در محل"), QStringLiteral("کیف پول")});
        // Placed by hand, without a layout, so the scan below has known coordinates: the right
        // edge is 289 and the middle row 35. That makes the scanned columns 253 to 285 and the
        // fill rows 26 and 44.
        combo->setGeometry(10, 10, 280, 52);
        root.resize(300, 72);
        const QImage shot = root.grab().toImage();
        const int middle = combo->geometry().center().y();
        // Across the arrow's end of the field, above and below the glyph: the fill alone.
        for (const int y : {middle - 9, middle + 9}) {
            // The scan stops 4 pixels short of the right edge to stay off the border. It expects
            // the arrow on the right, as in a left-to-right layout.
            for (int x = combo->geometry().right() - 36; x <= combo->geometry().right() - 4; ++x)
                ASSERT_EQ(shot.pixelColor(x, y), theme.fieldFill) << x << "," << y;
        }
        // The glyph itself, near its own colour.
        bool glyph = false;
        // Stops at the first matching pixel. Without this search the fill checks above would also
        // pass for a combo box that draws no arrow at all.
        for (int x = combo->geometry().right() - 36; x <= combo->geometry().right() - 4 && !glyph; ++x) {
            const QColor c = shot.pixelColor(x, middle - 1);
            // The wide margin of 24 allows for antialiasing, which mixes the thin glyph's pixels
            // with the fill.
            glyph = std::abs(c.red() - theme.colors.onSurfaceVariant.red()) < 24
                 && std::abs(c.blue() - theme.colors.onSurfaceVariant.blue()) < 24;
        }
        EXPECT_TRUE(glyph);
    }
}
