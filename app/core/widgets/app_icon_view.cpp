/*
 * Draws a named icon centred in a fixed square. The icon is looked up once at construction, while
 * mirroring is decided at each paint from the current layout direction.
 */
#include "core/widgets/app_icon_view.h"

#include <QPainter>

namespace orvanta {

bool AppIconView::mirrorsInRightToLeft(const QString& name)
{
    static const QStringList directional = {
        QStringLiteral("chevron_right"),      QStringLiteral("chevron_left"),  QStringLiteral("arrow_forward"),
        QStringLiteral("arrow_back"),         QStringLiteral("navigate_next"), QStringLiteral("navigate_before"),
        QStringLiteral("arrow_forward_ios"),  QStringLiteral("arrow_back_ios"), QStringLiteral("keyboard_arrow_right"),
        QStringLiteral("keyboard_arrow_left"), QStringLiteral("send"),
    };
    return directional.contains(name);
}

AppIconView::AppIconView(const QString& name, int size, const QColor& color, AppAssets::IconStyle style, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color)
    , m_icon(AppAssets::icon(name, style, color))
{
    setFixedSize(size, size);
    // Mouse events pass to the widget beneath, so an icon laid over a button doesn't swallow its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconView::paintEvent(QPaintEvent*)
{
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    if (layoutDirection() == Qt::RightToLeft && mirrorsInRightToLeft(m_name)) {
        // Together the two calls map x to width - x: at 24 px wide, 0 lands on 24 and 24 on 0.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    m_icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace orvanta
