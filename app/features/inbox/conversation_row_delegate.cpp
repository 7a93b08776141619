/*
 * Lays out, paints and hit-tests one inbox conversation row. Painting works inwards from both
 * edges: the menu icon and the unread count or closed-window note come off the end, the avatar off
 * the start, and the title and preview get what is left. The height is worked out from the same
 * paddings, line heights and density that painting uses, so a change to one must be made in the
 * other. Density and selected id are the state set from outside, and pictures come from an image
 * cache that this delegate owns.
 */
#include "features/inbox/conversation_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/row_image_cache.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/text_direction.h"
#include "features/inbox/inbox_models.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace orvanta::inbox {

namespace {

constexpr int avatarSize = 40;
constexpr int menuSize = 20;
// The icon is drawn 20 wide but answers clicks in a box of 32, so there are 6 pixels of touch area
// on each side of it.
constexpr int menuTouch = 32;
constexpr int spacing = 12;
constexpr int lineGap = 2;

int sidePadding(bool dense)
{
    return dense ? 12 : 16;
}

int verticalPadding(bool dense)
{
    return dense ? 10 : 12;
}

// The isolates still open at the end of the text, in the order they opened:
// a line that starts inside a link or a phone number opens them again.
QString openIsolates(QStringView text)
{
    // Works as a stack: an opening mark is added, and a closing mark takes the last one off. A
    // closing mark with nothing open is ignored. For "LRI a PDI RLI b" the result is the RLI
    // alone.
    QString open;
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI)
            open += c;
        else if (direction == QChar::DirPDI && !open.isEmpty())
            open.chop(1);
    }
    return open;
}

// At most `lines` lines of the text in the width, the last one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int lines)
{
    QStringList out;
    QString flat = text;
    // One character is swapped for one, so the text becomes a single flowing paragraph and the
    // positions reported by the layout stay valid in flat.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Each line is later drawn as a string of its own, so an isolate opened on an earlier line
        // would otherwise be lost. The marks take no width, so the wrapping stays right.
        const QString reopened = openIsolates(QStringView(flat).left(line.textStart()));
        const QString part = flat.mid(line.textStart(), line.textLength());
        if (out.size() == lines - 1 && line.textStart() + line.textLength() < flat.size())
            out << metrics.elidedText(reopened + flat.mid(line.textStart()), Qt::ElideRight, width);
        else
            out << reopened + part.trimmed();
    }
    layout.endLayout();
    return out;
}

// A customer's text at the row's start edge, read in its own direction (a
// Persian message keeps its full stop at its end in an English list). What
// reads left to right in it is already isolated; a cut inside such a run
// puts the ellipsis inside it, where the run was cut.
void customerText(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color, bool rightToLeft,
                  std::optional<Qt::LayoutDirection> direction = std::nullopt)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    // Elided before drawing, as wrapping is off below and a longer text would run out of the box.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    // AlignAbsolute keeps left and right literal. Without it Qt mirrors them for right-to-left
    // text, and a Persian message in an English list would move to the far edge.
    QTextOption option(Qt::AlignAbsolute | Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    // The caller's direction wins, then the one found in the whole text, and the row's own
    // direction is the last resort. It is taken from text rather than shown, so the cut cannot
    // change it.
    option.setTextDirection(direction.value_or(typedDirection(text).value_or(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight)));
    option.setWrapMode(QTextOption::NoWrap);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(QRectF(box), shown, option);
}

} // namespace

ConversationRowDelegate::ConversationRowDelegate(QWidget* view)
    : RecordRowDelegate(view)
    , m_images(new RowImageCache(view, 200))
{
    // Ties the cache's lifetime to the delegate, which therefore needs no delete in its
    // destructor.
    m_images->setParent(this);
}

ConversationRowDelegate::~ConversationRowDelegate() = default;

QStringList ConversationRowDelegate::previewLines(const Json& conversation, const QFont& font, int width, int lines)
{
    // The isolates go in before wrapping, so that the measured text is the drawn text and
    // wrappedLines can reopen a run that a line break splits.
    return wrappedLines(AppFormatters::isolateLeftToRightRuns(json::text(conversation, "preview")), font, width, lines);
}

QString ConversationRowDelegate::endText(const Json& conversation)
{
    // Unread messages take precedence: an Instagram chat with 3 unread and a closed window shows
    // 3, and the closed window only shows once nothing is unread.
    const qint64 unread = unreadCount(conversation);
    if (unread > 0)
        return AppFormatters::integer(unread);
    if (isInstagram(conversation) && !canReply(conversation))
        return AppLocalizations::current().pick(QStringLiteral("پنجره بسته"), QStringLiteral("Window closed"));
    return {};
}

int ConversationRowDelegate::rowHeight(const Json&, int) const
{
    // Neither the record nor the width matters, so all rows of one density are equally high, even
    // when a preview is empty or fills one line. With small fonts the avatar sets the height: 2 *
    // 10 + 40 = 60 when dense, 2 * 12 + 40 = 64 otherwise.
    const AppTextStyles& text = row_paint::textStyles(this);
    const int lines = m_dense ? 1 : 2;
    const int content = row_paint::lineHeight(text.titleSmall.font) + lineGap + lines * row_paint::lineHeight(text.bodySmall.font);
    return 2 * verticalPadding(m_dense) + qMax(avatarSize, content);
}

QRect ConversationRowDelegate::menuRect(const QRect& row, bool rightToLeft) const
{
    // Reaches 8 pixels into the side padding, so the larger touch box does not push the icon
    // inwards. Dense, the box ends 12 - 8 = 4 pixels from the row's edge. Painting and hit-testing
    // both use this rectangle, which keeps the icon and its click area together.
    row_paint::RowLine line(row.adjusted(sidePadding(m_dense) - 8, 0, -(sidePadding(m_dense) - 8), 0), rightToLeft);
    return line.takeEnd(menuTouch, menuTouch);
}

RecordRowPart ConversationRowDelegate::partAt(const Json&, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    return menuRect(rect, rightToLeft).contains(pos) ? RecordRowPart::menu : RecordRowPart::body;
}

QString ConversationRowDelegate::accessibleText(const Json& record) const
{
    QStringList parts{listTitle(record, AppLocalizations::current()), json::text(record, "preview")};
    if (const QString end = endText(record); !end.isEmpty())
        parts << end;
    return parts.join(QStringLiteral("، "));
}

void ConversationRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                       const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    const bool rtl = state.rightToLeft;
    // While no id is set, no row is highlighted.
    const bool selected = m_selected && conversationId(record) == m_selected;
    if (selected || state.hovered || state.pressed || state.focused) {
        QColor fill = selected ? c.secondaryContainer : c.onSurface;
        // A selected row keeps its solid colour under the mouse; the others get a faint tint,
        // stronger while pressed.
        if (!selected)
            fill.setAlphaF(state.pressed ? 0.10f : 0.05f);
        painter->fillRect(rect, fill);
    }

    row_paint::RowLine line(rect.adjusted(sidePadding(m_dense), 0, -sidePadding(m_dense), 0), rtl);
    const QRect menu = menuRect(rect, rtl);
    row_paint::drawIcon(painter, QRect(menu.center() - QPoint(menuSize / 2, menuSize / 2), QSize(menuSize, menuSize)),
                        QStringLiteral("more_vert"), menuSize, c.onSurfaceVariant);
    // The touch box takes 32 pixels, of which 8 lie in the side padding, so 24 are skipped here
    // plus a gap of 4.
    line.skipEnd(menuTouch - 8 + 4);

    const QString end = endText(record);
    if (!end.isEmpty()) {
        if (unreadCount(record) > 0) {
            const row_paint::Pill pill{end, c.primary, c.onPrimary, {}};
            const QFont font = row_paint::pillFont(text.labelSmall.font);
            const QSize size = row_paint::pillSize(pill, font);
            row_paint::pill(painter, line.takeEnd(size.width(), size.height()), pill, font, rtl);
        } else {
            const int width = QFontMetrics(text.labelSmall.font).horizontalAdvance(end) + 2;
            row_paint::text(painter, line.takeEnd(width), end, text.labelSmall.font, c.tertiary);
        }
        line.skipEnd(spacing);
    }

    const QRect avatar = line.takeStart(avatarSize, avatarSize);
    line.skipStart(spacing);
    const QString title = listTitle(record, AppLocalizations::current());
    const QString picture = profilePicture(record);
    const qreal ratio = view->devicePixelRatioF();
    // Asked for in device pixels to stay sharp: at a ratio of 1.5 the 40 pixel avatar needs 60. A
    // null image, as before the picture has arrived, falls through to the letter.
    const QImage image = picture.isEmpty() ? QImage() : m_images->image(picture, int(avatarSize * ratio));
    // The clip and the pen set below must not reach the texts or the next rows, hence the save and
    // restore pair.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(avatar));
    if (!image.isNull()) {
        painter->setClipPath(circle);
        painter->drawImage(QRectF(avatar), image);
    } else {
        painter->fillPath(circle, selected ? c.primary : c.primaryContainer);
        painter->setPen(selected ? c.onPrimary : c.onPrimaryContainer);
        painter->setFont(text.titleMedium.font);
        painter->drawText(avatar, Qt::AlignCenter, avatarLetter(title));
    }
    painter->restore();

    const QRect texts = line.rest();
    const int titleHeight = row_paint::lineHeight(text.titleSmall.font);
    const int bodyHeight = row_paint::lineHeight(text.bodySmall.font);
    const int lines = m_dense ? 1 : 2;
    const int blockHeight = titleHeight + lineGap + lines * bodyHeight;
    int y = texts.top() + (texts.height() - blockHeight) / 2;
    QFont titleFont = text.titleSmall.font;
    // Only the weight changes; the heights stay those of the regular title font, so a row does not
    // move when it is read.
    if (unreadCount(record) > 0)
        titleFont.setWeight(QFont::Bold);
    customerText(painter, QRect(texts.left(), y, texts.width(), titleHeight), title, titleFont, c.onSurface, rtl);
    y += titleHeight + lineGap;
    // Every line of the preview reads in the direction of the whole message.
    const std::optional<Qt::LayoutDirection> direction
        = typedDirection(AppFormatters::isolateLeftToRightRuns(json::text(record, "preview")));
    // Asks for the same number of lines that rowHeight reserved. A shorter preview leaves the rest
    // of the block blank, and the title keeps its place.
    for (const QString& part : previewLines(record, text.bodySmall.font, texts.width(), lines)) {
        customerText(painter, QRect(texts.left(), y, texts.width(), bodyHeight), part, text.bodySmall.font, c.onSurfaceVariant, rtl,
                     direction);
        y += bodyHeight;
    }
}

} // namespace orvanta::inbox
