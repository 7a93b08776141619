/*
 * Draws the dashboard's metric and counter cards by hand. Each card works out the rectangles of
 * its parts for a given width, and that one calculation serves both measuring and painting, so the
 * two agree. A layout's question about height goes through a small store of heights per width to
 * the card's measuring, and from there to a store of text measures; both are emptied when the
 * font, style or direction changes. Layout items drawn by a host widget follow the same scheme
 * without being widgets. A grid sorts card widgets into rows by its own width.
 */
#include "features/dashboard/dashboard_widgets.h"
#include "core/widgets/app_icon_view.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/painted_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard {

namespace {

// A dark theme takes a lighter green in place of dashboardAccent. Both constants carry their alpha
// in the top byte.
QColor accentFor(const QWidget* widget)
{
    return AppContext::of(widget).theme().dark ? QColor::fromRgba(0xFF34D399) : QColor::fromRgba(dashboardAccent);
}

// A text runs in its own script's direction, so a Persian caption on an
// English screen keeps its figure at its end.
int textDirection(const QString& text)
{
    // A text of digits alone has no strong direction and counts as left to right.
    return text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

} // namespace

// ---- KpiCard ----------------------------------------------------------------

namespace {

constexpr int kpiSide = 16;
constexpr int kpiTopBottom = 14;
constexpr int kpiSpacing = 6;
constexpr int kpiIcon = 20;
constexpr int kpiChevron = 18;
constexpr int kpiHeadGap = 8;

} // namespace

PaintedCard::PaintedCard(std::function<void()> onTap, QWidget* parent)
    : RoundedPanel(parent)
    , m_onTap(std::move(onTap))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A card without an action keeps the normal cursor, and tap() does nothing on it.
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

// ---- TextMeasures -----------------------------------------------------------

TextMeasures::Line& TextMeasures::line(const QFont& font, const QString& text) const
{
    // The font is part of the key, since a card may measure the same text both plain and bold.
    auto kept = std::find_if(m_lines.begin(), m_lines.end(),
                             [&](const Line& line) { return line.text == text && line.font == font; });
    if (kept != m_lines.end())
        return *kept;
    const QFontMetrics metrics(font);
    // Height and widest glyph come from the font alone, without shaping the text. The width keeps
    // its default of -1, so it is measured only if width() is asked.
    m_lines.push_back({.text = text, .font = font, .height = metrics.height(), .longest = metrics.maxWidth()});
    return m_lines.back();
}

int TextMeasures::width(const QFont& font, const QString& text) const
{
    Line& kept = line(font, text);
    // Below zero means not measured yet; zero is a real result, that of an empty text.
    if (kept.width < 0)
        kept.width = text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text);
    return kept.width;
}

int TextMeasures::height(const QFont& font, const QString& text, int width) const
{
    // The reference stays good across the width() call below: that call finds this same entry and
    // adds none, so the vector does not move its elements. For a text of 10 characters and a
    // widest glyph of 20 px, the first test needs 240 px. At 200 px the text is shaped, and an
    // advance of 120 still makes it one line.
    Line& line = this->line(font, text);
    // No glyph is wider than the font's widest: a text that fits at that
    // width per character fits however it shapes, and need not be shaped
    // to tell. (Two characters to spare, as for a pixel below.)
    if ((qint64(text.size()) + 2) * line.longest <= width)
        return line.height;
    // A pixel to spare: a line drawn in exactly its measured width can wrap its last word.
    if (this->width(font, text) + 1 <= width)
        return line.height;
    // Only a text that really wraps gets here, and its height is kept for the last few widths. The
    // box is made far taller than a text would need, and at least 1 px wide, so that the width
    // alone decides the wrapping.
    return line.wrapped.get(width, [&](int w) {
        return QFontMetrics(font).boundingRect(QRect(0, 0, qMax(1, w), 1 << 20), Qt::TextWordWrap, text).height();
    });
}

// ---- PaintedCard ------------------------------------------------------------

int PaintedCard::heightForWidth(int width) const
{
    // The store holds four widths and overwrites the oldest, so measureHeight() must depend on
    // nothing but the width and what changeEvent() watches.
    return m_heights.get(width, [this](int w) { return measureHeight(w); });
}

int PaintedCard::textHeight(const QFont& font, const QString& text, int width) const
{
    return m_texts.height(font, text, width);
}

int PaintedCard::textWidth(const QFont& font, const QString& text) const
{
    return m_texts.width(font, text);
}

const AppThemeData& PaintedCard::theme() const
{
    return AppContext::of(this).theme();
}

// Works on its own copy, so the theme's font is left as it was.
QFont PaintedCard::bold(QFont font)
{
    font.setBold(true);
    return font;
}

void PaintedCard::preparePainter(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
}

void PaintedCard::drawText(QPainter& painter, const QRect& box, const QFont& font, const QColor& color,
                           const QString& text, Qt::Alignment vertical) const
{
    painter.setFont(font);
    painter.setPen(color);
    // visualAlignment() turns the start edge into an absolute side by the card's direction, so the
    // direction forced for the text's script does not flip it again. A Latin name in a
    // right-to-left card reads left to right but sits at the right edge.
    painter.drawText(box, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | vertical) | Qt::TextWordWrap | textDirection(text),
                     text);
}

// As a wrapped label's: the height is that of the texts on one line each; a
// layout asks the height of the width it gives.
QSize PaintedCard::sizeHint() const
{
    // At the largest width a widget may have the texts do not wrap. The result is kept until
    // changeEvent() sets it back to -1.
    if (m_oneLineHeight < 0)
        m_oneLineHeight = measureHeight(QWIDGETSIZE_MAX);
    return {220, m_oneLineHeight};
}

QSize PaintedCard::minimumSizeHint() const
{
    // The height here is that of unwrapped texts, although they may wrap at the narrowest width;
    // the true height for a width comes from heightForWidth().
    return {narrowestWidth(), sizeHint().height()};
}

void PaintedCard::changeEvent(QEvent* event)
{
    RoundedPanel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // The kept heights are known by width alone and would be wrong with another font. They are
        // dropped before updateGeometry(), which makes the layout ask again.
        m_heights.clear();
        m_texts.clear();
        m_oneLineHeight = -1;
        updateGeometry();
        update();
        break;
    default:
        break;
    }
}

void PaintedCard::tap()
{
    if (m_onTap)
        m_onTap();
}

void PaintedCard::mouseReleaseEvent(QMouseEvent* event)
{
    RoundedPanel::mouseReleaseEvent(event);
    // The release reaches the card that was pressed even when the pointer has left it, so the
    // position is checked: dragging off the card before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

// ---- CardItem ---------------------------------------------------------------

CardItem::CardItem(const QWidget* host, const RoundedPanel::Look& look)
    : m_host(host)
    , m_look(look)
{
}

// As a painted card widget's in a layout: its preferred width or its
// narrowest, the height of its texts on one line each.
QSize CardItem::sizeHint() const
{
    if (m_oneLineHeight < 0)
        m_oneLineHeight = measureHeight(QWIDGETSIZE_MAX);
    return {qMax(220, narrowestWidth()), m_oneLineHeight};
}

QSize CardItem::minimumSize() const
{
    return {narrowestWidth(), sizeHint().height()};
}

int CardItem::heightForWidth(int width) const
{
    return m_heights.get(width, [this](int w) { return measureHeight(w); });
}

// An item is not a widget and gets no change events, so whoever holds it has to call this when the
// host's font, style or direction changes.
void CardItem::forget()
{
    m_heights.clear();
    m_texts.clear();
    m_oneLineHeight = -1;
}

const AppThemeData& CardItem::theme() const
{
    // The host is held as a plain pointer, so it must still exist whenever the item is measured or
    // painted.
    return AppContext::of(m_host).theme();
}

Qt::LayoutDirection CardItem::direction() const
{
    return m_host->layoutDirection();
}

void CardItem::drawText(QPainter& painter, const QRect& box, const QFont& font, const QColor& color, const QString& text,
                        Qt::Alignment vertical) const
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, int(QStyle::visualAlignment(direction(), Qt::AlignLeft) | vertical) | Qt::TextWordWrap | textDirection(text),
                     text);
}

// As the widget it stands for: clipped to its place, its look under its
// parts, the parts antialiased in its direction.
void CardItem::paint(QPainter& painter) const
{
    // An item not yet placed by its layout, or given no room, draws nothing.
    if (!m_rect.isValid())
        return;
    // The clip is set in the host's coordinates, so it has to come before the translation. Neither
    // is undone on return: a caller that paints several items with one painter must save and
    // restore it around each.
    painter.setClipRect(m_rect, Qt::IntersectClip);
    painter.translate(m_rect.topLeft());
    RoundedPanel::paintLook(painter, QRect(QPoint(), m_rect.size()), m_look);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(direction());
    paintParts(painter, m_rect.width());
}

KpiCard::KpiCard(const QString& title, const QString& value, const QString& subtitle, const QString& icon, Look look,
                 std::function<void()> onTap, QWidget* parent)
    : PaintedCard(std::move(onTap), parent)
    , m_title(title)
    , m_value(value)
    , m_subtitle(subtitle)
    , m_icon(icon)
    , m_look(look)
{
    setObjectName(QStringLiteral("kpiCard"));
    const AppColors& colors = AppContext::of(this).colors();
    const QColor accent = accentFor(this);
    QColor tint = accent;
    tint.setAlphaF(0.08);
    // A highlighted card has the accent as its border, over a fill of the same colour at 8%
    // opacity. An emphasised one keeps the plain look, and only its value changes colour when
    // painted.
    setLook(look.highlight ? RoundedPanel::Look{.fill = tint, .border = accent, .borderWidth = 1.5, .radius = 14}
                           : RoundedPanel::Look{.border = colors.outlineVariant, .radius = 14});
    // The texts are painted, not held in labels, so this name is what assistive tools have to
    // read.
    setAccessibleName(QStringList{title, value, subtitle}.join(QStringLiteral("، ")));
}

// At 220 px the inner width is 188. The icon starts at 16 and the title at 44, with 160 px, or 134
// when a chevron follows at 186. Mirrored, the icon starts at 220 - 16 - 20 = 184.
KpiCard::Parts KpiCard::partsAt(int width) const
{
    Parts parts;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int inner = qMax(1, width - 2 * kpiSide);
    // Laid out left to right, then mirrored.
    const auto place = [&](int x, int y, int w, int h) {
        return rtl ? QRect(width - x - w, y, w, h) : QRect(x, y, w, h);
    };
    int titleWidth = inner - kpiIcon - kpiHeadGap;
    if (isTappable())
        titleWidth -= kpiHeadGap + kpiChevron;
    titleWidth = qMax(1, titleWidth);
    const int titleHeight = textHeight(theme().text.titleSmall.font, m_title, titleWidth);
    // The taller of icon and title sets the height of the head, and the others are centred in it,
    // so the icon stays level with the middle of a wrapped title.
    const int head = qMax(kpiIcon, titleHeight);
    int y = kpiTopBottom;
    parts.icon = place(kpiSide, y + (head - kpiIcon) / 2, kpiIcon, kpiIcon);
    parts.title = place(kpiSide + kpiIcon + kpiHeadGap, y + (head - titleHeight) / 2, titleWidth, titleHeight);
    if (isTappable())
        parts.chevron = place(kpiSide + inner - kpiChevron, y + (head - kpiChevron) / 2, kpiChevron, kpiChevron);
    y += head + kpiSpacing;
    const int valueHeight = textHeight(bold(theme().text.headlineSmall.font), m_value, inner);
    parts.value = place(kpiSide, y, inner, valueHeight);
    y += valueHeight;
    // Without a subtitle neither its line nor the gap before it is counted, and its rectangle
    // stays empty, which paintEvent() tests. With heights of 20, 32 and 16 for title, value and
    // subtitle the card is 108 px high, and 86 without the last.
    if (!m_subtitle.isEmpty()) {
        y += kpiSpacing;
        const int subtitleHeight = textHeight(theme().text.bodySmall.font, m_subtitle, inner);
        parts.subtitle = place(kpiSide, y, inner, subtitleHeight);
        y += subtitleHeight;
    }
    parts.height = y + kpiTopBottom;
    return parts;
}

int KpiCard::narrowestWidth() const
{
    // Leaves the title 48 px: 32 + 20 + 8 + 48 = 108, and 26 more for the chevron and its gap
    // makes 134. It has to follow the sums of partsAt().
    return 2 * kpiSide + kpiIcon + kpiHeadGap + 48 + (isTappable() ? kpiHeadGap + kpiChevron : 0);
}

void KpiCard::paintEvent(QPaintEvent* event)
{
    // The base paints first, so the icon and texts land on top of the panel.
    PaintedCard::paintEvent(event);
    const AppColors& colors = theme().colors;
    const QColor accent = accentFor(this);
    const Parts parts = partsAt(width());
    QPainter painter(this);
    preparePainter(painter);
    row_paint::drawIcon(&painter, parts.icon, m_icon, kpiIcon, m_look.highlight ? accent : colors.primary);
    if (isTappable()) {
        // The chevron points onwards, the way the text reads.
        row_paint::drawIcon(&painter, parts.chevron,
                            layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                            kpiChevron, colors.onSurfaceVariant);
    }
    drawText(painter, parts.title, theme().text.titleSmall.font, colors.onSurface, m_title, Qt::AlignVCenter);
    drawText(painter, parts.value, bold(theme().text.headlineSmall.font),
             m_look.highlight ? accent : m_look.emphasise ? colors.primary : colors.onSurface, m_value);
    if (!parts.subtitle.isEmpty())
        drawText(painter, parts.subtitle, theme().text.bodySmall.font, colors.onSurfaceVariant, m_subtitle);
}

// ---- DesktopGrid ------------------------------------------------------------

DesktopGrid::DesktopGrid(QWidget* parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dashboardGrid"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(16);
}

void DesktopGrid::setCards(QList<QWidget*> cards)
{
    m_cards = std::move(cards);
    for (QWidget* card : m_cards) {
        // Cards already made in the grid are left alone, as setting a parent again would cost a
        // restyling.
        if (card->parentWidget() != this)
            card->setParent(this);
    }
    // The width may still be a provisional one if the grid has not been laid out; resizeEvent()
    // arranges again once the real width gives another count.
    arrange(dashboard::gridColumns(width()));
}

void DesktopGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int columns = dashboard::gridColumns(width());
    // Going from 1190 to 1210 px passes from 3 columns to 4 and rebuilds the rows. Between two
    // thresholds the stretches alone adapt the cards.
    if (columns != m_columns)
        arrange(columns);
}

void DesktopGrid::arrange(int columns)
{
    m_columns = columns;
    // takeAt() hands over ownership, so each item is deleted here. Deleting a cell removes only
    // the layout's wrapper: the card stays a child of the grid and goes into a new row below.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* cell = row->takeAt(0))
                delete cell;
        }
        delete item;
    }
    // Equal stretches give the widths of gridWidths(): full rows share the
    // width by the column count, the last row by its own count.
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < m_cards.size(); ++i) {
        // Five cards in 3 columns give a row of three, then a row of two that take half the width
        // each. The count must not be zero, as it divides here.
        if (i % columns == 0) {
            row = new QHBoxLayout;
            row->setSpacing(16);
            m_rows->addLayout(row);
        }
        row->addWidget(m_cards[i], 1);
    }
}

TextItem* sectionTitle(const QString& text, const QWidget* host)
{
    // The item has no owner yet; the layout it is added to takes it over.
    return new TextItem(host, text, ui::TextStyle::titleMedium);
}

// ---- WorkTile ---------------------------------------------------------------

namespace {

constexpr int tileSide = 14;
constexpr int tileTopBottom = 12;
constexpr int tileSpacing = 4;
constexpr int tileIcon = 20;

} // namespace

WorkTile::WorkTile(const QString& title, qint64 count, const QString& icon, std::function<void()> onTap, QWidget* parent)
    : PaintedCard(std::move(onTap), parent)
    , m_titleText(title)
    , m_countText(AppFormatters::integer(count))
    , m_icon(icon)
    , m_count(count)
{
    setObjectName(QStringLiteral("workTile"));
    QColor tint = AppContext::of(this).colors().primary;
    tint.setAlphaF(0.08);
    setLook({.fill = tint, .radius = 12});
    // The count is read out before the title, in the order the tile shows them.
    setAccessibleName(m_countText + QStringLiteral(" ") + title);
}

// Icon, count and title stand one under another from the start edge. At 120 px the texts have 92,
// and the icon starts at 14, or at 86 from right to left. A count 28 px high and a title of 16
// make 12 + 20 + 4 + 28 + 4 + 16 + 12 = 96.
WorkTile::Parts WorkTile::partsAt(int width) const
{
    const AppTextStyles& text = theme().text;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int inner = qMax(1, width - 2 * tileSide);
    const auto place = [&](int y, int w, int h) { return rtl ? QRect(width - tileSide - w, y, w, h) : QRect(tileSide, y, w, h); };
    Parts parts;
    int y = tileTopBottom;
    parts.icon = place(y, tileIcon, tileIcon);
    y += tileIcon + tileSpacing;
    const int countHeight = textHeight(text.titleLarge.font, m_countText, inner);
    parts.count = place(y, inner, countHeight);
    y += countHeight + tileSpacing;
    const int titleHeight = textHeight(text.bodySmall.font, m_titleText, inner);
    parts.title = place(y, inner, titleHeight);
    parts.height = y + titleHeight + tileTopBottom;
    return parts;
}

int WorkTile::narrowestWidth() const
{
    // Leaves 48 px for the texts between the side margins, 76 in all.
    return 2 * tileSide + 48;
}

void WorkTile::paintEvent(QPaintEvent* event)
{
    PaintedCard::paintEvent(event);
    const AppThemeData& look = theme();
    // The same sums as for measuring, at the actual width; the text measures are kept, so a
    // repaint at the same width measures nothing anew.
    const Parts parts = partsAt(width());
    QPainter painter(this);
    preparePainter(painter);
    row_paint::drawIcon(&painter, parts.icon, m_icon, tileIcon, look.colors.primary);
    drawText(painter, parts.count, look.text.titleLarge.font, look.colors.onSurface, m_countText);
    drawText(painter, parts.title, look.text.bodySmall.font, look.colors.onSurfaceVariant, m_titleText);
}

} // namespace orvanta::dashboard
