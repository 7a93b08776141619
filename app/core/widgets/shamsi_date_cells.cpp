/*
 * Paints the calendar's day circles and quick-choice chips by hand, with colours from the
 * AppContext theme. Their state lives in dynamic properties that paintEvent reads afresh each
 * time, so whoever changes a property on a live widget must also call update().
 */
#include "core/widgets/shamsi_date_cells.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"

#include <QPainter>

namespace orvanta {

namespace {

QColor faded(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

ShamsiDayCell::ShamsiDayCell(int day, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(AppFormatters::toFaDigits(QString::number(day)));
    setFixedSize(size, size);
    setObjectName(QStringLiteral("day_%1").arg(day));
    setCursor(Qt::PointingHandCursor);
}

void ShamsiDayCell::paintEvent(QPaintEvent*)
{
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 px pen is centred on the outline and reaches 0.75 px beyond it, so the inset keeps
    // the ring from being cut at the edge.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QFont labelFont = font();
    QColor label = colors.text;

    // The order sets the priority: a selected day hides the today ring, and a disabled Friday is
    // faded rather than drawn in the error colour.
    if (property("selected").toBool()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawEllipse(circle);
        labelFont.setBold(true);
        label = colors.onPrimary;
    } else if (property("today").toBool()) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.setBrush(faded(colors.primary, 0.12));
        painter.drawEllipse(circle);
        labelFont.setBold(true);
        label = colors.primary;
    } else if (!isEnabled()) {
        label = faded(colors.text, 0.25);
    } else if (property("friday").toBool()) {
        label = colors.error;
    }
    painter.setFont(labelFont);
    painter.setPen(label);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

ShamsiQuickChip::ShamsiQuickChip(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
}

QSize ShamsiQuickChip::sizeHint() const
{
    // Measured in bold because a highlighted chip is drawn bold; the size then stays the same when
    // the highlight moves.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return {metrics.horizontalAdvance(text()) + 2 * padding, metrics.height() + 12};
}

void ShamsiQuickChip::paintEvent(QPaintEvent*)
{
    const AppColors& colors = AppContext::of(this).colors();
    const bool highlighted = property("highlighted").toBool();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(highlighted ? colors.primary : colors.outlineVariant, 1));
    painter.setBrush(highlighted ? faded(colors.primary, 0.12) : QColor(Qt::transparent));
    // The half-pixel inset centres the 1 px border on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont label = font();
    label.setBold(highlighted);
    painter.setFont(label);
    painter.setPen(colors.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace orvanta
