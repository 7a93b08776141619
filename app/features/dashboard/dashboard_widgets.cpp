#include "features/dashboard/dashboard_widgets.h"
#include "core/widgets/app_icon_view.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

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

KpiCard::KpiCard(const QString& title, const QString& value, const QString& subtitle, const QString& icon, Look look,
                 std::function<void()> onTap, QWidget* parent)
    : RoundedPanel(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("kpiCard"));
    const AppColors& colors = AppContext::of(this).colors();
    const QColor accent = accentFor(this);
    QColor tint = accent;
    tint.setAlphaF(0.08);
    setLook(look.highlight ? RoundedPanel::Look{.fill = tint, .border = accent, .borderWidth = 1.5, .radius = 14}
                           : RoundedPanel::Look{.border = colors.outlineVariant, .radius = 14});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    const QColor iconColor = look.highlight ? accent : colors.primary;
    head->addWidget(iconLabel(icon, iconColor, 20, this));
    m_title = ui::label(title, ui::TextStyle::titleSmall, this);
    head->addWidget(m_title, 1);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        head->addWidget(new AppIconView(QStringLiteral("chevron_right"), 18, colors.onSurfaceVariant, AppAssets::IconStyle::Outlined, this));
    }
    column->addLayout(head);
    m_value = ui::label(value, ui::TextStyle::headlineSmall, this);
    m_value->setObjectName(QStringLiteral("kpiValue"));
    QFont bold = m_value->font();
    bold.setBold(true);
    m_value->setFont(bold);
    if (look.highlight || look.emphasise) {
        QPalette palette = m_value->palette();
        palette.setColor(QPalette::WindowText, look.highlight ? accent : colors.primary);
        m_value->setPalette(palette);
    }
    column->addWidget(m_value);
    m_subtitle = ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, this);
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
}

QString KpiCard::title() const
{
    return m_title->text();
}

QString KpiCard::value() const
{
    return m_value->text();
}

QString KpiCard::subtitle() const
{
    return m_subtitle->text();
}

void KpiCard::tap()
{
    if (m_onTap)
        m_onTap();
}

void KpiCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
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

WorkTile::WorkTile(const QString& title, qint64 count, const QString& icon, std::function<void()> onTap, QWidget* parent)
    : RoundedPanel(parent)
    , m_titleText(title)
    , m_count(count)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("workTile"));
    const AppColors& colors = AppContext::of(this).colors();
    QColor tint = colors.primary;
    tint.setAlphaF(0.08);
    setLook({.fill = tint, .radius = 12});
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addWidget(iconLabel(icon, colors.primary, 20, this));
    QLabel* value = ui::label(AppFormatters::integer(count), ui::TextStyle::titleLarge, this);
    value->setObjectName(QStringLiteral("workTileCount"));
    column->addWidget(value);
    column->addWidget(ui::mutedLabel(title, ui::TextStyle::bodySmall, this));
}

void WorkTile::tap()
{
    if (m_onTap)
        m_onTap();
}

void WorkTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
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
