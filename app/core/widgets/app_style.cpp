#include "core/widgets/app_style.h"

#include "core/widgets/app_assets.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>

namespace orvanta {

namespace {

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle()
{
    setObjectName(QStringLiteral("appStyle"));
}

void AppStyle::install()
{
    static QPointer<AppStyle> installed;
    if (installed || !qApp)
        return;
    installed = new AppStyle;
    // The application's style sheet wraps it as it wrapped the platform's.
    QApplication::setStyle(installed);
}

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_LineEditClearButton) {
        if (QIcon icon = AppAssets::icon(QStringLiteral("cancel")); !icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void AppStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                            const QString& text, QPalette::ColorRole textRole) const
{
    // The style sheet lays a button's icon and text out in the button's own
    // direction but paints the text with a painter in the application's: a
    // right-to-left button on an English screen (the pages whose texts are
    // Persian in every language) had its text at the far end, away from its icon.
    const auto* button = dynamic_cast<const QPushButton*>(painter->device());
    if (button && button->layoutDirection() != painter->layoutDirection()) {
        painter->save();
        painter->setLayoutDirection(button->layoutDirection());
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        painter->restore();
        return;
    }
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == PE_IndicatorRadioButton) {
        // A ring in the text colour, or in the primary colour with a dot when chosen.
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        QColor color = on ? option->palette.color(QPalette::Active, QPalette::Highlight)
                          : option->palette.color(QPalette::Active, QPalette::Text);
        if (!on)
            color = faded(color, 0.72);
        if (!enabled)
            color = faded(color, 0.38);
        const qreal side = qMin(option->rect.width(), option->rect.height());
        const QRectF box(QPointF(option->rect.center()) - QPointF(side / 2 - 0.5, side / 2 - 0.5), QSizeF(side - 1, side - 1));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(color, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box.adjusted(1, 1, -1, -1));
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            const qreal inset = side * 0.27;
            painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        }
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace orvanta
