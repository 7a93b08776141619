/*
 * Shows a warning about the channels' health as one widget that paints its own card, bar, icon and
 * texts. The constructor asks the dashboard model whether there is anything to report; if not, the
 * widget hides itself and builds no items. Otherwise a box layout places items that are not
 * widgets, and paintEvent() draws the card and then those items where the layout put them. The
 * layout's margins and the painted card both derive from the same outer margins and have to stay
 * in step.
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

// The health banner's card draws its parts where its layout puts them, as
// the widgets they were would have been placed: the coloured bar (fixed
// width, full height), the icon (fixed size, centred in the height) and the
// texts.
class HealthBarItem final : public PaintedItem
{
public:
    explicit HealthBarItem(const QColor& color)
        : m_color(color)
    {
    }

    // Asks for no height, so the texts decide how tall the row is; the open maximum height then
    // lets the bar fill it.
    QSize sizeHint() const override { return {width, 0}; }
    QSize minimumSize() const override { return {width, 0}; }
    QSize maximumSize() const override { return {width, QWIDGETSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Keeps the top left corner and cuts the size to the maximum: a cell of 10 by 60 gives a bar
    // of 4 by 60.
    void setGeometry(const QRect& rect) override { m_rect = QRect(rect.topLeft(), rect.size().boundedTo(maximumSize())); }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }

    void paint(QPainter& painter) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(m_rect), 0, 0);
    }

private:
    static constexpr int width = 4;
    QColor m_color;
    QRect m_rect;
};

class HealthIconItem final : public PaintedItem
{
public:
    explicit HealthIconItem(const QPixmap& pixmap)
        : PaintedItem(Qt::AlignVCenter)
        , m_pixmap(pixmap)
    {
    }

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSize() const override { return {side, side}; }
    // The height is left open so that the item accepts a taller cell; setGeometry() does the
    // centring itself.
    QSize maximumSize() const override { return {side, QLAYOUTSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override
    {
        // Centres the square in the cell: with a cell 28 wide and 60 high, the icon starts (60 -
        // 28) / 2 = 16 below its top.
        m_rect = QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }

    void paint(QPainter& painter) const override { painter.drawPixmap(m_rect.topLeft(), m_pixmap); }

private:
    static constexpr int side = 28;
    QPixmap m_pixmap;
    QRect m_rect;
};

} // namespace

// ---- ChannelHealthBanner ----------------------------------------------------

ChannelHealthBanner::ChannelHealthBanner(const Json& health, QMargins margins, QWidget* parent)
    : ItemPanel({}, parent)
    , m_margins(margins)
{
    setObjectName(QStringLiteral("channelHealthBanner"));
    const AppContext& context = AppContext::of(this);
    const std::optional<dashboard::HealthBanner> banner = dashboard::healthBanner(health, context.isFa());
    // Nothing to report: the early return leaves m_shown, m_title and m_body untouched, which is
    // why the text getters test their pointers.
    if (!banner) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(margins);
        setVisible(false);
        return;
    }
    m_shown = true;
    m_down = banner->down;
    const AppColors& colors = context.colors();
    // fromRgba() takes the alpha from the top byte, so the leading FF is what makes these colours
    // opaque. The bar and the icon share the result.
    const QColor style = QColor::fromRgba(m_down ? 0xFFEF4444 : 0xFFF59E0B);
    const QColor background = context.theme().dark ? QColor::fromRgba(0xFF1E2124) : colors.surfaceContainerHighest;
    // One painted card within the margins: its bar, icon and texts were
    // five widgets, the card one more.
    setLook({.fill = background, .border = colors.outlineVariant, .radius = 12});
    setAccessibleName(banner->title);
    setAccessibleDescription(banner->body);
    auto* row = new QHBoxLayout(this);
    // Apart from the extra 16 on the right, these are the margins paintEvent() takes off for the
    // card, so the bar runs from the card's top edge to its bottom edge.
    row->setContentsMargins(margins + QMargins(0, 0, 16, 0));
    row->setSpacing(0);
    row->addItem(new HealthBarItem(style));
    row->addSpacing(12);
    const QString icon = m_down ? QStringLiteral("error") : QStringLiteral("warning");
    // The pixmap is requested at the size HealthIconItem reserves; change both together, as it is
    // drawn from the corner without scaling.
    row->addItem(new HealthIconItem(AppAssets::icon(icon, AppAssets::IconStyle::Outlined, style).pixmap(28, 28)));
    row->addSpacing(16);
    auto* texts = new QVBoxLayout;
    // The vertical padding belongs to the text column rather than to the row; in the row's margins
    // it would shorten the bar as well.
    texts->setContentsMargins(0, 12, 0, 12);
    texts->setSpacing(2);
    // The layout owns both items once they are added; the members only point at them for the
    // getters.
    m_title = new TextItem(this, banner->title, ui::TextStyle::titleSmall);
    m_body = new TextItem(this, banner->body, ui::TextStyle::bodySmall);
    texts->addItem(m_title);
    texts->addItem(m_body);
    row->addLayout(texts, 1);
}

void ChannelHealthBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The card has to come first, or its fill would cover the items. The strip of the outer
    // margins stays unpainted.
    RoundedPanel::paintLook(painter, rect().marginsRemoved(m_margins), look());
    paintItems(painter, layout());
}

// Empty while the banner has nothing to report, as no text item exists then.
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
    // The namespace is spelled out because the bare name would find this member first and call
    // itself without end.
    return dashboard::channelTitle(channel);
}

} // namespace orvanta::dashboard
