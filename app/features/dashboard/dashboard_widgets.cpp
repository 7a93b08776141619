#include "features/dashboard/dashboard_widgets.h"
#include "core/widgets/app_icon_view.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppAssets::icon(name, AppAssets::IconStyle::Outlined, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QColor accentFor(const QWidget* widget)
{
    return AppContext::of(widget).theme().dark ? QColor::fromRgba(0xFF34D399) : QColor::fromRgba(dashboardAccent);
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
constexpr int kpiWrap = Qt::TextWordWrap;

} // namespace

PaintedCard::PaintedCard(std::function<void()> onTap, QWidget* parent)
    : RoundedPanel(parent)
    , m_onTap(std::move(onTap))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

int PaintedCard::heightForWidth(int width) const
{
    for (const Kept& kept : m_kept) {
        if (kept.width == width)
            return kept.height;
    }
    const int height = measureHeight(width);
    m_kept[m_nextKept] = {width, height};
    m_nextKept = (m_nextKept + 1) % m_kept.size();
    return height;
}

int PaintedCard::textHeight(const QFont& font, const QString& text, int width) const
{
    // A card has a few texts: a short list beats hashing a font's key.
    auto oneLine = std::find_if(m_oneLines.begin(), m_oneLines.end(),
                                [&](const OneLine& kept) { return kept.text == text && kept.font == font; });
    if (oneLine == m_oneLines.end()) {
        const QFontMetrics metrics(font);
        m_oneLines.push_back({text, font, text.isEmpty() ? 0 : metrics.horizontalAdvance(text), metrics.height()});
        oneLine = m_oneLines.end() - 1;
    }
    // A pixel to spare: a line drawn in exactly its measured width can wrap its last word.
    if (oneLine->width + 1 <= width)
        return oneLine->height;
    return QFontMetrics(font).boundingRect(QRect(0, 0, qMax(1, width), 1 << 20), Qt::TextWordWrap, text).height();
}

// As a wrapped label's: the height is that of the texts on one line each; a
// layout asks the height of the width it gives.
QSize PaintedCard::sizeHint() const
{
    if (m_oneLineHeight < 0)
        m_oneLineHeight = measureHeight(QWIDGETSIZE_MAX);
    return {220, m_oneLineHeight};
}

QSize PaintedCard::minimumSizeHint() const
{
    return {narrowestWidth(), sizeHint().height()};
}

void PaintedCard::changeEvent(QEvent* event)
{
    RoundedPanel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_kept.fill(Kept{});
        m_oneLines.clear();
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
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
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
    setLook(look.highlight ? RoundedPanel::Look{.fill = tint, .border = accent, .borderWidth = 1.5, .radius = 14}
                           : RoundedPanel::Look{.border = colors.outlineVariant, .radius = 14});
    setAccessibleName(QStringList{title, value, subtitle}.join(QStringLiteral("، ")));
}

QFont KpiCard::titleFont() const
{
    return AppContext::of(this).theme().text.titleSmall.font;
}

QFont KpiCard::valueFont() const
{
    QFont font = AppContext::of(this).theme().text.headlineSmall.font;
    font.setBold(true);
    return font;
}

QFont KpiCard::subtitleFont() const
{
    return AppContext::of(this).theme().text.bodySmall.font;
}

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
    const int titleHeight = textHeight(titleFont(), m_title, titleWidth);
    const int head = qMax(kpiIcon, titleHeight);
    int y = kpiTopBottom;
    parts.icon = place(kpiSide, y + (head - kpiIcon) / 2, kpiIcon, kpiIcon);
    parts.title = place(kpiSide + kpiIcon + kpiHeadGap, y + (head - titleHeight) / 2, titleWidth, titleHeight);
    if (isTappable())
        parts.chevron = place(kpiSide + inner - kpiChevron, y + (head - kpiChevron) / 2, kpiChevron, kpiChevron);
    y += head + kpiSpacing;
    const int valueHeight = textHeight(valueFont(), m_value, inner);
    parts.value = place(kpiSide, y, inner, valueHeight);
    y += valueHeight;
    if (!m_subtitle.isEmpty()) {
        y += kpiSpacing;
        const int subtitleHeight = textHeight(subtitleFont(), m_subtitle, inner);
        parts.subtitle = place(kpiSide, y, inner, subtitleHeight);
        y += subtitleHeight;
    }
    parts.height = y + kpiTopBottom;
    return parts;
}

int KpiCard::narrowestWidth() const
{
    return 2 * kpiSide + kpiIcon + kpiHeadGap + 48 + (isTappable() ? kpiHeadGap + kpiChevron : 0);
}

void KpiCard::paintEvent(QPaintEvent* event)
{
    PaintedCard::paintEvent(event);
    const AppThemeData& theme = AppContext::of(this).theme();
    const AppColors& colors = theme.colors;
    const QColor accent = accentFor(this);
    const Parts parts = partsAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const int start = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    row_paint::drawIcon(&painter, parts.icon, m_icon, kpiIcon, m_look.highlight ? accent : colors.primary);
    if (isTappable()) {
        // The chevron points onwards, the way the text reads.
        row_paint::drawIcon(&painter, parts.chevron,
                            layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                            kpiChevron, colors.onSurfaceVariant);
    }
    painter.setFont(titleFont());
    painter.setPen(colors.onSurface);
    painter.drawText(parts.title, start | Qt::AlignVCenter | kpiWrap, m_title);
    painter.setFont(valueFont());
    painter.setPen(m_look.highlight ? accent : m_look.emphasise ? colors.primary : colors.onSurface);
    painter.drawText(parts.value, start | Qt::AlignTop | kpiWrap, m_value);
    if (!parts.subtitle.isEmpty()) {
        painter.setFont(subtitleFont());
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(parts.subtitle, start | Qt::AlignTop | kpiWrap, m_subtitle);
    }
}

// ---- BarRow -----------------------------------------------------------------

namespace {

constexpr int barHeight = 8;
constexpr int barSpacing = 4;
constexpr int barGap = 8;

} // namespace

BarRow::BarRow(const QString& label, const QString& value, double fraction, const QString& caption, QWidget* parent)
    : PaintedCard({}, parent)
    , m_label(label)
    , m_value(value)
    , m_caption(caption)
    , m_fraction(std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0)
{
    setObjectName(QStringLiteral("barRow"));
    setAccessibleName(QStringList{label, value, caption}.join(QStringLiteral("، ")));
}

BarRow::Parts BarRow::partsAt(int width) const
{
    const AppTextStyles& text = AppContext::of(this).theme().text;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto place = [&](int x, int y, int w, int h) { return rtl ? QRect(width - x - w, y, w, h) : QRect(x, y, w, h); };
    Parts parts;
    const QFontMetrics body(text.bodyMedium.font);
    const int valueWidth = qMin(width / 2, body.horizontalAdvance(m_value) + 1);
    const int labelWidth = qMax(1, width - valueWidth - barGap);
    const int lineHeight = qMax(textHeight(text.bodyMedium.font, m_label, labelWidth), body.height());
    parts.label = place(0, 0, labelWidth, lineHeight);
    parts.value = place(width - valueWidth, 0, valueWidth, lineHeight);
    int y = lineHeight + barSpacing;
    if (!m_caption.isEmpty()) {
        const int captionHeight = textHeight(text.bodySmall.font, m_caption, width);
        parts.caption = place(0, y, width, captionHeight);
        y += captionHeight + barSpacing;
    }
    parts.track = place(0, y, width, barHeight);
    parts.fill = place(0, y, int(std::lround(width * m_fraction)), barHeight);
    parts.height = y + barHeight;
    return parts;
}

void BarRow::paintEvent(QPaintEvent*)
{
    const AppThemeData& theme = AppContext::of(this).theme();
    const Parts parts = partsAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const int start = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    const int end = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignRight));
    painter.setFont(theme.text.bodyMedium.font);
    painter.setPen(theme.colors.onSurface);
    painter.drawText(parts.label, start | Qt::AlignVCenter | Qt::TextWordWrap, m_label);
    painter.drawText(parts.value, end | Qt::AlignVCenter | Qt::TextSingleLine, m_value);
    if (!parts.caption.isEmpty()) {
        painter.setFont(theme.text.bodySmall.font);
        painter.setPen(theme.colors.onSurfaceVariant);
        painter.drawText(parts.caption, start | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.surfaceContainerHighest);
    painter.drawRoundedRect(parts.track, barHeight / 2.0, barHeight / 2.0);
    if (parts.fill.width() > 0) {
        painter.setBrush(theme.colors.primary);
        painter.drawRoundedRect(parts.fill, barHeight / 2.0, barHeight / 2.0);
    }
}

// ---- MetricChip -------------------------------------------------------------

MetricChip::MetricChip(const QString& caption, const QString& value, QWidget* parent)
    : PaintedCard({}, parent)
    , m_caption(caption)
    , m_value(value)
{
    setObjectName(QStringLiteral("metricChip"));
    setLook({.border = AppContext::of(this).colors().outlineVariant, .radius = 14});
    setAccessibleName(caption + QStringLiteral(": ") + value);
}

QFont MetricChip::valueFont() const
{
    QFont font = AppContext::of(this).theme().text.titleMedium.font;
    font.setBold(true);
    return font;
}

MetricChip::Parts MetricChip::partsAt(int width) const
{
    constexpr int side = 12;
    constexpr int topBottom = 10;
    constexpr int spacing = 4;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int inner = qMax(1, width - 2 * side);
    const auto place = [&](int y, int h) { return rtl ? QRect(width - side - inner, y, inner, h) : QRect(side, y, inner, h); };
    Parts parts;
    int y = topBottom;
    const int captionHeight = textHeight(AppContext::of(this).theme().text.bodySmall.font, m_caption, inner);
    parts.caption = place(y, captionHeight);
    y += captionHeight + spacing;
    const int valueHeight = textHeight(valueFont(), m_value, inner);
    parts.value = place(y, valueHeight);
    parts.height = y + valueHeight + topBottom;
    return parts;
}

void MetricChip::paintEvent(QPaintEvent* event)
{
    PaintedCard::paintEvent(event);
    const AppThemeData& theme = AppContext::of(this).theme();
    const Parts parts = partsAt(width());
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    const int start = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    painter.setFont(theme.text.bodySmall.font);
    painter.setPen(theme.colors.onSurfaceVariant);
    painter.drawText(parts.caption, start | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    painter.setFont(valueFont());
    painter.setPen(theme.colors.onSurface);
    painter.drawText(parts.value, start | Qt::AlignTop | Qt::TextWordWrap, m_value);
}

// ---- InsightTile ------------------------------------------------------------

namespace {

constexpr int insightSide = 14;
constexpr int insightTopBottom = 12;
constexpr int insightIcon = 22;
constexpr int insightGap = 12;

} // namespace

InsightTile::InsightTile(const QString& title, const QString& message, const QString& icon, const QColor& fill,
                         const QColor& text, QWidget* parent)
    : PaintedCard({}, parent)
    , m_title(title)
    , m_message(message)
    , m_icon(icon)
    , m_text(text)
{
    setObjectName(QStringLiteral("insightTile"));
    setLook({.fill = fill, .radius = 12});
    setAccessibleName(title + QStringLiteral(": ") + message);
}

QFont InsightTile::titleFont() const
{
    QFont font = AppContext::of(this).theme().text.titleSmall.font;
    font.setBold(true);
    return font;
}

InsightTile::Parts InsightTile::partsAt(int width) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto place = [&](int x, int y, int w, int h) { return rtl ? QRect(width - x - w, y, w, h) : QRect(x, y, w, h); };
    const int textX = insightSide + insightIcon + insightGap;
    const int textWidth = qMax(1, width - textX - insightSide);
    Parts parts;
    int y = insightTopBottom;
    parts.icon = place(insightSide, y, insightIcon, insightIcon);
    const int titleHeight = textHeight(titleFont(), m_title, textWidth);
    parts.title = place(textX, y, textWidth, titleHeight);
    y += titleHeight + 4;
    const int messageHeight = textHeight(AppContext::of(this).theme().text.bodySmall.font, m_message, textWidth);
    parts.message = place(textX, y, textWidth, messageHeight);
    y += messageHeight;
    parts.height = qMax(y, insightTopBottom + insightIcon) + insightTopBottom;
    return parts;
}

void InsightTile::paintEvent(QPaintEvent* event)
{
    PaintedCard::paintEvent(event);
    const AppThemeData& theme = AppContext::of(this).theme();
    const Parts parts = partsAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const int start = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    row_paint::drawIcon(&painter, parts.icon, m_icon, insightIcon, m_text);
    painter.setPen(m_text);
    painter.setFont(titleFont());
    painter.drawText(parts.title, start | Qt::AlignTop | Qt::TextWordWrap, m_title);
    painter.setFont(theme.text.bodySmall.font);
    painter.drawText(parts.message, start | Qt::AlignTop | Qt::TextWordWrap, m_message);
}

// ---- DesktopGrid ------------------------------------------------------------

DesktopGrid::DesktopGrid(QList<QWidget*> cards, QWidget* parent)
    : QWidget(parent)
    , m_cards(std::move(cards))
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dashboardGrid"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(16);
    for (QWidget* card : m_cards)
        card->setParent(this);
    arrange(dashboard::gridColumns(width()));
}

void DesktopGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int columns = dashboard::gridColumns(width());
    if (columns != m_columns)
        arrange(columns);
}

void DesktopGrid::arrange(int columns)
{
    m_columns = columns;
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
        if (i % columns == 0) {
            row = new QHBoxLayout;
            row->setSpacing(16);
            m_rows->addLayout(row);
        }
        row->addWidget(m_cards[i], 1);
    }
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    QLabel* label = ui::label(text, ui::TextStyle::titleMedium, parent);
    label->setObjectName(QStringLiteral("dashboardSectionTitle"));
    return label;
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
    setAccessibleName(m_countText + QStringLiteral(" ") + title);
}

WorkTile::Parts WorkTile::partsAt(int width) const
{
    const AppTextStyles& text = AppContext::of(this).theme().text;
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
    return 2 * tileSide + 48;
}

void WorkTile::paintEvent(QPaintEvent* event)
{
    PaintedCard::paintEvent(event);
    const AppThemeData& theme = AppContext::of(this).theme();
    const Parts parts = partsAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const int start = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    row_paint::drawIcon(&painter, parts.icon, m_icon, tileIcon, theme.colors.primary);
    painter.setFont(theme.text.titleLarge.font);
    painter.setPen(theme.colors.onSurface);
    painter.drawText(parts.count, start | Qt::AlignTop | kpiWrap, m_countText);
    painter.setFont(theme.text.bodySmall.font);
    painter.setPen(theme.colors.onSurfaceVariant);
    painter.drawText(parts.title, start | Qt::AlignTop | kpiWrap, m_titleText);
}

// ---- ChannelHealthBanner ----------------------------------------------------

namespace dashboard {

ChannelHealthBanner::ChannelHealthBanner(const Json& health, QMargins margins, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("channelHealthBanner"));
    const AppContext& context = AppContext::of(this);
    const std::optional<dashboard::HealthBanner> banner = dashboard::healthBanner(health, context.isFa());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margins);
    if (!banner) {
        setVisible(false);
        return;
    }
    m_shown = true;
    m_down = banner->down;
    const AppColors& colors = context.colors();
    const QColor style = QColor::fromRgba(m_down ? 0xFFEF4444 : 0xFFF59E0B);
    const QColor background = context.theme().dark ? QColor::fromRgba(0xFF1E2124) : colors.surfaceContainerHighest;
    auto* card = new RoundedPanel({.fill = background, .border = colors.outlineVariant, .radius = 12}, this);
    card->setObjectName(QStringLiteral("channelHealthCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 16, 0);
    row->setSpacing(0);
    auto* bar = new RoundedPanel({.fill = style, .radius = 0}, card);
    bar->setFixedWidth(4);
    row->addWidget(bar);
    row->addSpacing(12);
    row->addWidget(iconLabel(m_down ? QStringLiteral("error") : QStringLiteral("warning"), style, 28, card), 0,
                   Qt::AlignVCenter);
    row->addSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 12, 0, 12);
    texts->setSpacing(2);
    m_title = ui::label(banner->title, ui::TextStyle::titleSmall, card);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setObjectName(QStringLiteral("channelHealthTitle"));
    m_body = ui::label(banner->body, ui::TextStyle::bodySmall, card);
    m_body->setObjectName(QStringLiteral("channelHealthBody"));
    m_body->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    row->addLayout(texts, 1);
    outer->addWidget(card);
}

QString ChannelHealthBanner::titleText() const
{
    return m_title ? m_title->text() : QString();
}

QString ChannelHealthBanner::bodyText() const
{
    return m_body ? m_body->text() : QString();
}

QString ChannelHealthBanner::channelTitle(const Json& channel)
{
    return dashboard::channelTitle(channel);
}

} // namespace dashboard

} // namespace orvanta
