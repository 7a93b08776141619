/*
 * Builds the small outlined tags, icons and status dots of a ticket header, and two widgets that
 * work out their own geometry. StatusPill paints itself from the label and colour that setStatus
 * stores; its size hint and its painting use the same constants, so they must change together.
 * ModeRow picks one line or two from its width on a resize, and its minimum height follows the
 * direction its layout has at that moment.
 */
#include "features/helpdesk/ticket_widgets.h"

#include "core/widgets/app_assets.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace orvanta::helpdesk {

namespace {

constexpr int pillPadding = 12;
constexpr int arrowSize = 18;

} // namespace

// Bare declarations without a selector: tag() and iconTag() each wrap them in a selector of their
// own.
const QString tagBorder = QStringLiteral("border: 1px solid palette(mid); border-radius: 10px;");

QLabel* tag(const QString& text, QWidget* parent)
{
    QLabel* label = ui::faLabel(text, ui::TextStyle::labelMedium, parent);
    label->setWordWrap(false);
    label->setContentsMargins(8, 2, 8, 2);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(tagBorder));
    // Maximum makes the size hint the upper limit, so a layout with room to spare does not stretch
    // the tag.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QLabel* glyph(const QString& icon, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("glyph"));
    label->setPixmap(AppAssets::icon(icon).pixmap(16, 16));
    return label;
}

// `text` is written unconditionally and must not be null; the label it receives starts empty and
// belongs to the frame.
QFrame* iconTag(const QString& icon, QLabel** text, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("iconTag"));
    // QLabel derives from QFrame, so a plain QFrame selector would also put the border around the
    // glyph and the text inside; the object name limits it to the outer frame.
    frame->setStyleSheet(QStringLiteral("QFrame#iconTag { %1 }").arg(tagBorder));
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    row->addWidget(glyph(icon, frame));
    *text = ui::faLabel({}, ui::TextStyle::labelMedium, frame);
    (*text)->setWordWrap(false);
    row->addWidget(*text);
    return frame;
}

QIcon statusDot(const QColor& color)
{
    const qreal ratio = qApp->devicePixelRatio();
    // At a ratio of 2 this holds 24 x 24 pixels, yet it is painted in 12 x 12 logical units once
    // the ratio is set. A new pixmap's content is undefined, hence the transparent fill before
    // drawing.
    QPixmap dot(QSize(12, 12) * ratio);
    dot.setDevicePixelRatio(ratio);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(dot);
}

void StatusPill::setStatus(const QString& label, const QColor& color)
{
    setText(label);
    m_color = color;
    m_arrow = AppAssets::icon(QStringLiteral("arrow_drop_down"), AppAssets::IconStyle::Outlined, color);
    // The hint depends on the label's width, so the layout has to ask for it again; the repaint
    // picks up the colour.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A 50 px label gives 12 + 50 + 4 + 18 + 6 = 90 px. paintEvent then puts the arrow at x = 66
    // and the label from 12 to 62.
    return {pillPadding + metrics.horizontalAdvance(text()) + 4 + arrowSize + pillPadding / 2, std::max(metrics.height(), arrowSize) + 8};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Faded while another ticket action runs.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    QColor tint = m_color;
    tint.setAlphaF(isDown() ? 0.25 : 0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The arrow at the pill's end, after the label.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int arrowX = rtl ? pillPadding / 2 : width() - pillPadding / 2 - arrowSize;
    const QRect arrow(arrowX, (height() - arrowSize) / 2, arrowSize, arrowSize);
    QRect label = rect();
    if (rtl)
        label.setCoords(arrow.right() + 4, 0, width() - pillPadding, height());
    else
        label.setCoords(pillPadding, 0, arrow.left() - 4, height());
    painter.setPen(m_color);
    painter.drawText(label, Qt::AlignCenter, text());
    m_arrow.paint(&painter, arrow);
}

ModeRow::ModeRow(QWidget* modes, QPushButton* end, QWidget* parent)
    : QWidget(parent)
    , m_modes(modes)
    , m_end(end)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    // The row decides its lines from its width: the layout must not hold it
    // at the one-line width.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(modes, 0, Qt::AlignLeading | Qt::AlignVCenter);
    m_layout->addStretch(1);
    m_layout->addWidget(end, 0, Qt::AlignTrailing | Qt::AlignVCenter);
}

bool ModeRow::isWrapped() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

QSize ModeRow::sizeHint() const
{
    return m_layout->sizeHint();
}

// Only the wider child's width is demanded, not the sum, so a parent can shrink the row far enough
// for it to wrap.
QSize ModeRow::minimumSizeHint() const
{
    const QSize modes = m_modes->sizeHint();
    const QSize end = m_end->sizeHint();
    return {std::max(modes.width(), end.width()), isWrapped() ? modes.height() + m_layout->spacing() + end.height()
                                                              : std::max(modes.height(), end.height())};
}

void ModeRow::resizeEvent(QResizeEvent* event)
{
    // Measured from the children's hints and not from the current direction, so the same width
    // gives the same answer in both states: parts of 200 and 120 px need 200 + 16 + 120 = 336 px,
    // and at 335 the row wraps.
    const int oneLine = m_modes->sizeHint().width() + 2 * m_layout->spacing() + m_end->sizeHint().width();
    const auto direction = width() >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != m_layout->direction()) {
        m_layout->setDirection(direction);
        // Comes after setDirection because minimumSizeHint reads the new direction: two 32 px
        // parts ask for 72 px when wrapped, 32 otherwise.
        updateGeometry();
    }
    QWidget::resizeEvent(event);
}

} // namespace orvanta::helpdesk
