#include "core/widgets/app_icon_view.h"

#include <QPainter>

namespace orvanta {

AppIconView::AppIconView(const QString& name, int size, const QColor& color, AppAssets::IconStyle style, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color)
    , m_icon(AppAssets::icon(name, style, color))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconView::paintEvent(QPaintEvent*)
{
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    m_icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace orvanta
