/*
 * Turns mouse events on a list's viewport into clicks on buttons that exist only as painted boxes,
 * and measures and paints such buttons. The boxes are not kept here: the finder is asked for them
 * again at each lookup, so it must return the same boxes that the delegate paints. What lasts from
 * one event to the next is the button under the last left press, which the release compares and
 * clears. Measuring and painting share their paddings, so a box of the measured size has room for
 * its text.
 */
#include "core/widgets/row_buttons.h"

#include "core/widgets/record_list_view.h"
#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvanta {

namespace {

// Both buttonSize() and button() count with these widths; a change made in only one of them would
// cut the text or leave it off centre.
constexpr int padH = 12;
constexpr int iconSize = 18;
constexpr int iconGap = 6;
constexpr int height = 32;
constexpr int iconOnly = 32;

} // namespace

RowButtons::RowButtons(RecordListView* list, Finder finder)
    : QObject(list)
    , m_list(list)
    , m_viewport(list->viewport())
    , m_finder(std::move(finder))
{
    list->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a mouse button is held, and the cursor would not
    // change on a plain hover.
    list->viewport()->setMouseTracking(true);
}

RowButtons::~RowButtons() = default;

QList<RowButton> RowButtons::buttonsOf(int row) const
{
    if (!m_list || row < 0 || !m_finder)
        return {};
    // The gap belongs to the row's rectangle but is not painted as part of it: with a gap of 8, a
    // row 72 high reaches the finder as 64.
    const int gap = m_list->rowDelegate() ? m_list->rowDelegate()->rowGap() : 0;
    const QRect rect = m_list->rowRect(row).adjusted(0, 0, 0, -gap);
    if (!rect.isValid())
        return {};
    return m_finder(row, rect);
}

std::optional<std::pair<int, QString>> RowButtons::buttonAt(const QPoint& viewportPos) const
{
    if (!m_list)
        return std::nullopt;
    const int row = m_list->indexAt(viewportPos).row();
    if (row < 0)
        return std::nullopt;
    // Where boxes overlap, the first one the finder lists wins.
    for (const RowButton& button : buttonsOf(row)) {
        if (button.rect.contains(viewportPos))
            return std::pair{row, button.id};
    }
    return std::nullopt;
}

QRect RowButtons::buttonRect(int row, const QString& id) const
{
    for (const RowButton& button : buttonsOf(row)) {
        if (button.id == id)
            return button.rect;
    }
    return {};
}

bool RowButtons::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport first: while the list is being destroyed its viewport
    // still sends events, and the list is no list any more.
    if (watched != m_viewport || m_viewport.isNull())
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick
        && event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseMove)
        return false;
    if (!m_list)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click; taking it as a press lets both
    // clicks be reported.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Assigned also when nothing is hit, so a press beside the buttons forgets one left from
        // before.
        m_pressed = buttonAt(mouse->position().toPoint());
        // A press on a button is the button's, not the row's.
        return m_pressed.has_value();
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        // Cleared before the signal goes out, so a slot that runs an event loop of its own finds
        // no press pending.
        const auto pressed = std::exchange(m_pressed, std::nullopt);
        if (buttonAt(mouse->position().toPoint()) == pressed)
            emit clicked(pressed->first, pressed->second);
        // Consumed even when the pointer has left the button and no click is reported: the list
        // never saw the press, so it must not get the release alone.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool over = buttonAt(mouse->position().toPoint()).has_value();
        m_list->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // A drag that began on a button is kept from the list as well; plain hover moves go on to
        // it.
        return m_pressed.has_value();
    }
    default:
        return false;
    }
}

namespace row_paint {

// With a text 40.2 px wide the width is 24 + 41 + 1 = 66, and an icon adds 18 + 6 for 90. The icon
// kind ignores the text.
QSize buttonSize(const RowButtonLook& look, const QFont& font)
{
    if (look.kind == RowButtonLook::Kind::icon)
        return {iconOnly, iconOnly};
    // Rounded up, with a pixel to spare: a text measured to the pixel would be elided when painted.
    int width = 2 * padH + int(std::ceil(QFontMetricsF(font).horizontalAdvance(look.text))) + 1;
    if (!look.icon.isEmpty())
        width += iconSize + iconGap;
    return {width, height};
}

void button(QPainter* painter, const QRect& box, const RowButtonLook& look, const QFont& font, bool rightToLeft)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px outline covers whole pixels instead of being smeared over two.
    const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMin<qreal>(8, box.height() / 2.0);
    const QColor foreground = look.kind == RowButtonLook::Kind::filled ? look.onAccent : look.accent;
    if (look.kind == RowButtonLook::Kind::filled) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(look.accent);
        painter->drawRoundedRect(frame, radius, radius);
    } else if (look.kind == RowButtonLook::Kind::outlined) {
        painter->setPen(QPen(look.border.isValid() ? look.border : look.accent, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(frame, radius, radius);
    }
    if (look.kind == RowButtonLook::Kind::icon) {
        // QRect::center() rounds down for an even size, hence the + 1: in a 32 px box at 0 the
        // centre is 15, and 15 - 9 + 1 = 7 leaves 7 px on both sides.
        const QRect icon(box.center().x() - iconSize / 2 + 1, box.center().y() - iconSize / 2 + 1, iconSize, iconSize);
        drawIcon(painter, icon, look.icon, iconSize, foreground);
        painter->restore();
        return;
    }
    RowLine line(box.adjusted(padH, 0, -padH, 0), rightToLeft);
    if (!look.icon.isEmpty()) {
        drawIcon(painter, line.takeStart(iconSize, iconSize), look.icon, iconSize, foreground);
        line.skipStart(iconGap);
    }
    text(painter, line.rest(), look.text, font, foreground, Qt::AlignCenter);
    painter->restore();
}

} // namespace row_paint

} // namespace orvanta
