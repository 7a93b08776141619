/*
 * Applies the theme's style sheet to real widgets, renders them off screen and compares pixels
 * with the theme's colours, mostly for the light and the dark theme in turn. Each test sets both
 * the palette and the sheet on a root widget, adds children, grabs the root and reads the image at
 * places computed from the children's geometry. Warnings from Qt are gathered through a message
 * handler, since a bad sheet is reported there and not by a return value.
 */
#include "core/theme/app_theme.h"

#include <gtest/gtest.h>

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

using namespace orvanta;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList g_warnings;

// Debug and info messages are dropped; warnings and anything more serious count against the sheet.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
}

} // namespace

// The sheet parses and applies without a warning to every kind of widget it
// styles, and its tokens reach the widgets.
TEST(AppThemeTest, StyleSheetAppliesCleanly)
{
    for (const bool isDark : {false, true}) {
        const AppThemeData theme = AppTheme::forDark(isDark);
        // Cleared for each theme, so that a warning from the light sheet is not reported again for
        // the dark one.
        g_warnings.clear();
        // Installed before the sheet is set, because Qt may complain both while parsing it and
        // later while polishing and painting the widgets.
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);

        QWidget root;
        root.setPalette(theme.palette());
        root.setStyleSheet(theme.styleSheet());
        auto* layout = new QVBoxLayout(&root);
        QPushButton* filled = nullptr;
        for (const char* variant : {"", "filled", "tonal", "outlined", "text"}) {
            auto* button = new QPushButton(QStringLiteral("OK"));
            // The empty variant leaves the property unset, which covers a button that matches no
            // variant rule.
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
        // The root is never shown. Grabbing it runs the pending layout and paints the children, so
        // the geometry read further down is final and matches the image.
        const QImage shot = root.grab().toImage();

        // Put back before the first ASSERT, since a failed ASSERT leaves the test at once and the
        // collector would stay installed.
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();

        // The filled button paints the primary colour; the card its container.
        const QPoint inFilled = filled->geometry().topLeft() + QPoint(6, filled->height() / 2);
        // The sample lies six pixels inside the left edge at half height, away from the rounded
        // corners and the label in the middle.
        EXPECT_EQ(shot.pixelColor(inFilled), theme.colors.primary);
        EXPECT_EQ(shot.pixelColor(card->geometry().center()), theme.colors.surfaceContainerLow);
        // Translucent tokens keep their alpha: the divider is outline-variant at 50 % over the page.
        ASSERT_EQ(line->height(), 1);
        // The line is one pixel high, so its centre is on the line itself and not on the page
        // beside it.
        const QColor divider = shot.pixelColor(line->geometry().center());
        const QColor page = theme.colors.background;
        const QColor ink = theme.colors.outlineVariant;
        // At half opacity each channel is the mean of the two colours: a page value of 250 under
        // an ink of 200 gives 225. The tolerance of 2 allows for rounding.
        EXPECT_NEAR(divider.red(), (page.red() + ink.red()) / 2.0, 2);
        EXPECT_NEAR(divider.green(), (page.green() + ink.green()) / 2.0, 2);
        EXPECT_NEAR(divider.blue(), (page.blue() + ink.blue()) / 2.0, 2);
        // The outline: the variant's colour, the disabled colour when disabled.
        const auto leftEdge = [&shot](QWidget* w) { return shot.pixelColor(w->geometry().topLeft() + QPoint(0, w->height() / 2)); };
        // leftEdge reads the outermost column at half height, where the border is straight and the
        // rounding of the corners does not blend it with the page.
        EXPECT_EQ(leftEdge(outlined), theme.colors.outline);
        const QColor disabledOutline = leftEdge(disabledOutlined);
        const QColor onSurface = theme.colors.onSurface;
        // The disabled outline is on-surface at 12 percent over the page. A page value of 250 and
        // an on-surface value of 30 give 250 - 220 * 0.12 = 223.6.
        EXPECT_NEAR(disabledOutline.red(), page.red() + (onSurface.red() - page.red()) * 0.12, 2);
        EXPECT_NEAR(disabledOutline.green(), page.green() + (onSurface.green() - page.green()) * 0.12, 2);
        EXPECT_GE(filled->sizeHint().width(), 64);
        EXPECT_GE(filled->sizeHint().height(), 44);
        // The field must have room for one line of text and the padding above and below it.
        EXPECT_GE(field->sizeHint().height(), 2 * AppTheme::fieldPadding + field->fontMetrics().height());
        EXPECT_EQ(heading->font().pixelSize(), 24);
        // findChildren follows the order in which children were added, so the first tool button is
        // the navigation item and not the rail item.
        auto* navigation = root.findChildren<QToolButton*>().front();
        // The test never sets this style, so it can only have come from the sheet.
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
        // An SVG file cannot read the theme, so its colour is written into it. Changing
        // on-surface-variant in a theme means changing that theme's arrow file too, in the
        // lower-case form that QColor::name() gives.
        QFile arrow(isDark ? QStringLiteral(":/assets/ui/arrow_drop_down_dark.svg")
                           : QStringLiteral(":/assets/ui/arrow_drop_down_light.svg"));
        ASSERT_TRUE(arrow.open(QIODevice::ReadOnly));
        EXPECT_TRUE(arrow.readAll().contains(theme.colors.onSurfaceVariant.name().toLatin1()));

        QWidget root;
        root.setPalette(theme.palette());
        root.setStyleSheet(theme.styleSheet());
        auto* combo = new QComboBox(&root);
        combo->addItems({QStringLiteral("پرداخت در محل"), QStringLiteral("کیف پول")});
        // These numbers fix the scan below: the right edge is column 289 and the middle is row 35,
        // so columns 253 to 285 are read in rows 26 and 44.
        combo->setGeometry(10, 10, 280, 52);
        root.resize(300, 72);
        const QImage shot = root.grab().toImage();
        const int middle = combo->geometry().center().y();
        // Across the arrow's end of the field, above and below the glyph: the fill alone.
        for (const int y : {middle - 9, middle + 9}) {
            // The match is exact, so even a faint separator or a slightly different segment fails.
            // ASSERT stops at the first wrong pixel instead of reporting each one.
            for (int x = combo->geometry().right() - 36; x <= combo->geometry().right() - 4; ++x)
                ASSERT_EQ(shot.pixelColor(x, y), theme.fieldFill) << x << "," << y;
        }
        // The glyph itself, near its own colour.
        bool glyph = false;
        // Antialiasing blends the thin parts of the arrow with the fill, so one pixel within 24 of
        // the colour is enough.
        for (int x = combo->geometry().right() - 36; x <= combo->geometry().right() - 4 && !glyph; ++x) {
            const QColor c = shot.pixelColor(x, middle - 1);
            glyph = std::abs(c.red() - theme.colors.onSurfaceVariant.red()) < 24
                 && std::abs(c.blue() - theme.colors.onSurfaceVariant.blue()) < 24;
        }
        EXPECT_TRUE(glyph);
    }
}

// A spin box's step buttons show their arrows (an up one over a down one, in
// the field's arrow colour), not empty boxes.
TEST(AppThemeTest, ASpinBoxShowsItsStepArrows)
{
    for (const bool isDark : {false, true}) {
        SCOPED_TRACE(isDark);
        const AppThemeData theme = AppTheme::forDark(isDark);
        QWidget root;
        root.setPalette(theme.palette());
        root.setStyleSheet(theme.styleSheet());
        auto* box = new QSpinBox(&root);
        box->setRange(0, 10);
        // A value inside the range leaves both steps possible. At 0 or 10 Qt would disable one of
        // them, and its arrow could be drawn in another colour.
        box->setValue(5);
        box->setGeometry(10, 10, 200, 52);
        root.resize(220, 72);
        const QImage shot = root.grab().toImage();
        // Searches the strip near the right edge, between two rows, for one pixel close to the
        // arrow colour in all three channels.
        const auto glyphIn = [&](int top, int bottom) {
            for (int y = top; y <= bottom; ++y) {
                for (int x = box->geometry().right() - 26; x <= box->geometry().right() - 2; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (std::abs(c.red() - theme.colors.onSurfaceVariant.red()) < 24
                        && std::abs(c.green() - theme.colors.onSurfaceVariant.green()) < 24
                        && std::abs(c.blue() - theme.colors.onSurfaceVariant.blue()) < 24)
                        return true;
                }
            }
            return false;
        };
        const int middle = box->geometry().center().y();
        // The two searches do not overlap: with the box at rows 10 to 61 the middle is 35, so the
        // up arrow is sought in rows 14 to 34 and the down arrow in 36 to 57. One arrow alone
        // cannot satisfy both.
        EXPECT_TRUE(glyphIn(box->geometry().top() + 4, middle - 1)) << "no up arrow";
        EXPECT_TRUE(glyphIn(middle + 1, box->geometry().bottom() - 4)) << "no down arrow";
    }
}

// Finds the icon by its red and the text by its contrast with the button's fill, then measures the
// gap between them and the centre of the pair.
TEST(AppThemeTest, AWideButtonKeepsItsTextBesideItsIconInBothDirections)
{
    const AppThemeData theme = AppTheme::light();
    QPixmap square(16, 16);
    square.fill(Qt::red);
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction);
        // A window's painter takes the application's direction, as the widget does.
        QGuiApplication::setLayoutDirection(direction);
        QWidget root;
        root.setLayoutDirection(direction);
        root.setPalette(theme.palette());
        root.setStyleSheet(theme.styleSheet());
        auto* button = new QPushButton(QIcon(square), QStringLiteral("انتخاب"), &root);
        button->setProperty("variant", QStringLiteral("filled"));
        button->setGeometry(0, 0, 600, 48);
        root.resize(600, 48);
        const QImage shot = root.grab().toImage();
        // The fill is sampled near the left end, which the centred icon and text leave empty.
        const QColor background = shot.pixelColor(20, 24);
        // The starting values lie outside the scan, so the first matching pixel replaces both
        // ends, and a right end of -1 means that nothing was found.
        int iconLeft = 600, iconRight = -1, textLeft = 600, textRight = -1;
        // The scan leaves out a border of the button, so that its rounded corners and edges are
        // not taken for text.
        for (int x = 4; x < 596; ++x) {
            for (int y = 8; y < 40; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // The icon is tested first, because its red may also differ enough in lightness to
                // count as text.
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                    iconLeft = std::min(iconLeft, x);
                    iconRight = std::max(iconRight, x);
                } else if (std::abs(c.lightness() - background.lightness()) > 60) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
        }
        // Without these checks the gap would be worked out from the starting values when the icon
        // or the text is missing.
        ASSERT_GE(iconRight, 0);
        ASSERT_GE(textRight, 0);
        // The icon leads, the text follows within a few pixels, and the pair sits in the middle.
        const int gap = direction == Qt::RightToLeft ? iconLeft - textRight : textLeft - iconRight;
        // The gap runs from the icon's inner edge to the text's nearest edge. Left to right, an
        // icon ending at 290 and text starting at 297 give 7; right to left, an icon starting at
        // 310 and text ending at 303 also give 7.
        EXPECT_GT(gap, 0);
        EXPECT_LE(gap, 10);
        const int middle = (std::min(iconLeft, textLeft) + std::max(iconRight, textRight)) / 2;
        // The pair is measured as one block: from 262 to 338, its middle is 300, the centre of the
        // 600 wide button.
        EXPECT_NEAR(middle, 300, 12);
    }
    // The direction belongs to the application and outlives the test, so it is set back for tests
    // that expect left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
