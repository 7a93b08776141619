#include "core/widgets/app_style.h"

#include "core/widgets/app_assets.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>

namespace orvanta {

namespace {

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Qt's own wrapping of plain text sets each wrapped right-to-left line a
// space's width too far left (it keeps the space a line broke at on the line's
// left end), so a line that nearly fills the rectangle loses the end of its
// last word at the left edge. The text layout aligns those lines itself and
// breaks them where Qt measured them (a label's height stays right). Mnemonics
// keep Qt's path.
bool drawsWrappedRightToLeft(const QPainter* painter, int flags, const QString& text)
{
    if (!(flags & Qt::TextWordWrap) || (flags & Qt::TextShowMnemonic && text.contains(QLatin1Char('&'))))
        return false;
    const Qt::LayoutDirection direction = painter->layoutDirection();
    return direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && text.isRightToLeft());
}

void drawWrappedRightToLeft(QPainter* painter, const QRect& rect, int flags, const QString& text)
{
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::RightToLeft);
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, painter->font(), painter->device());
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(painter->font(), painter->device()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        // On whole pixels, as Qt places the lines it measured.
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    qreal top = rect.y();
    if (flags & Qt::AlignBottom)
        top += rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    layout.draw(painter, QPointF(rect.x(), top));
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
    if (!text.isEmpty() && drawsWrappedRightToLeft(painter, flags, text)) {
        painter->save();
        if (textRole != QPalette::NoRole)
            painter->setPen(QPen(palette.brush(textRole), painter->pen().widthF()));
        drawWrappedRightToLeft(painter, rect, flags, text);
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
