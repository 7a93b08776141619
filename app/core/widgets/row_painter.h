#pragma once

#include "core/widgets/app_assets.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <optional>

class QObject;
class QPainter;
class QWidget;

namespace orvanta {
struct AppColors;
struct AppTextStyles;
struct RecordRowState;
}

// Drawing the parts of a painted list row: the same texts, pills, icons and
// check boxes that rows built of widgets show, without the widgets.
namespace orvanta::row_paint {

// The text styles of the theme of the view a delegate paints for (its parent).
const AppTextStyles& textStyles(const QObject* delegate);
const AppTextStyles& textStylesOf(const QWidget* view);

// A font of another weight.
QFont weighted(QFont font, QFont::Weight weight);

// The three fonts most rows paint with, and their line heights.
struct RowFonts
{
    QFont title, body, small;
    int titleHeight = 0, bodyHeight = 0, smallHeight = 0;

    void set(const QFont& titleFont, const QFont& bodyFont, const QFont& smallFont);
};

// The fonts a delegate paints with, made on first use from its view's text
// styles (a change of theme rebuilds the pages, and their delegates with them).
template<typename Fonts>
class FontCache final
{
public:
    using Make = Fonts (*)(const AppTextStyles& text);
    explicit FontCache(Make make)
        : m_make(make)
    {
    }

    const Fonts& of(const QObject* delegate) const
    {
        if (!m_fonts)
            m_fonts = m_make(textStyles(delegate));
        return *m_fonts;
    }
    const Fonts& forView(const QWidget* view) const
    {
        if (!m_fonts)
            m_fonts = m_make(textStylesOf(view));
        return *m_fonts;
    }

private:
    Make m_make;
    mutable std::optional<Fonts> m_fonts;
};

// Cuts a row into boxes from its start and its end edge: right to left, the
// start is the right edge. Boxes are as high as the line and centred in it
// unless a height is given.
class RowLine final
{
public:
    RowLine(const QRect& line, bool rightToLeft);

    QRect takeStart(int width, int height = -1);
    QRect takeEnd(int width, int height = -1);
    void skipStart(int pixels) { m_start += pixels; }
    void skipEnd(int pixels) { m_end += pixels; }
    // What is left between the two ends.
    QRect rest(int height = -1) const;
    int restWidth() const { return qMax(0, m_line.width() - m_start - m_end); }

private:
    QRect box(int fromStart, int width, int height) const;

    QRect m_line;
    bool m_rtl;
    int m_start = 0;
    int m_end = 0;
};

// One line of text cut with an ellipsis to its box; aligned to the start edge
// unless told (Qt::AlignAbsolute left or right keeps its side in both directions).
void text(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
          Qt::Alignment alignment = {});
// Height of one line of text in a font.
int lineHeight(const QFont& font);
// The room a wrapped text takes when drawText paints it in at most maxWidth:
// a pixel over its measured width (a line painted in exactly its measured
// width can wrap its last word) and its height in that width.
QSize wrappedTextSize(const QFont& font, const QString& text, int maxWidth, int flags);

// A pill: rounded label with 10 px of padding each side and 3 above and below.
struct Pill
{
    QString text;
    QColor background;
    QColor foreground;
    QString icon; // a Material icon before the text, or none
};
QFont pillFont(const QFont& base);
QSize pillSize(const Pill& pill, const QFont& font);
// The height of a one-line pill in a font.
int pillHeight(const QFont& font);
void pill(QPainter* painter, const QRect& box, const Pill& pill, const QFont& font, bool rightToLeft);

// A Material icon tinted and rendered once per size, colour and pixel ratio.
QPixmap icon(const QString& name, int size, const QColor& color, qreal pixelRatio,
             AppAssets::IconStyle style = AppAssets::IconStyle::Outlined);
void drawIcon(QPainter* painter, const QRect& box, const QString& name, int size, const QColor& color,
              AppAssets::IconStyle style = AppAssets::IconStyle::Outlined);

// The style's check box indicator, as a QCheckBox without text draws it.
// A row's card: its fill and outline, the hover or press tint and the focus ring.
void cardFrame(QPainter* painter, const QRect& rect, const RecordRowState& state, const AppColors& colors, int border);

QSize checkBoxSize(const QWidget* widget);
void checkBox(QPainter* painter, const QRect& box, bool checked, const QWidget* widget, bool enabled = true);

} // namespace orvanta::row_paint
