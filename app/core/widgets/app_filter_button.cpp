#include "core/widgets/app_filter_button.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"

#include <QPainter>

namespace orvanta {

namespace {
constexpr int badgeHeight = 16;
} // namespace

AppFilterButton::AppFilterButton(int activeCount, std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent)
    , m_count(qMax(0, activeCount))
{
    setObjectName(QStringLiteral("appFilterButton"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setToolTip(QStringLiteral("فیلترها"));
    setAccessibleName(QStringLiteral("فیلترها"));
    if (onPressed)
        connect(this, &QToolButton::clicked, this, std::move(onPressed));
    updateIcon();
}

void AppFilterButton::setActiveCount(int count)
{
    count = qMax(0, count);
    if (count == m_count)
        return;
    m_count = count;
    updateIcon();
    update();
}

QString AppFilterButton::badgeText() const
{
    return m_count > 0 ? AppFormatters::integer(qint64(m_count)) : QString();
}

QSize AppFilterButton::sizeHint() const
{
    return QToolButton::sizeHint().expandedTo(QSize(40, 40));
}

void AppFilterButton::updateIcon()
{
    const AppColors& colors = AppContext::of(this).colors();
    if (m_count > 0)
        setIcon(AppAssets::icon(QStringLiteral("filter_alt"), AppAssets::IconStyle::Filled, colors.primary));
    else
        setIcon(AppAssets::icon(QStringLiteral("filter_alt"), AppAssets::IconStyle::Outlined));
    if (icon().isNull())
        setText(QStringLiteral("⏷"));
}

void AppFilterButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const int width = qMax(badgeHeight, painter.fontMetrics().horizontalAdvance(text) + 8);
    // Over the icon's top end corner.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect iconBox(QPoint((this->width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2), iconSize());
    const int x = rtl ? iconBox.left() - width / 2 : iconBox.right() - width / 2;
    const QRectF badge(qBound(0, x, this->width() - width), qMax(0, iconBox.top() - 6), width, badgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(colors.onPrimary);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace orvanta
