/*
 * Measures, paints and hit-tests one comment row from its JSON record. The work is split between a
 * height pass and a paint pass that walk the same blocks in the same order (author, date, text,
 * likes), so a change to a margin, gap or font in one must be made in the other, or text is cut
 * off or space left over. The reply button's rectangle comes from one function used by both
 * painting and hit-testing, which keeps the clickable area on the drawn icon. No state is kept
 * between calls.
 */
#include "features/channels/widgets/instagram_comment_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QTextOption>
#include <QTextLayout>

namespace orvanta::channels {

namespace {

constexpr int commentMargin = 10;
constexpr int commentGap = 4;
constexpr int commentButtonSize = 36;
constexpr int commentIconSize = 20;

// Moves the leading edge in for a reply: with a 400 px row starting at 0, the tile covers 32 to
// 400 left to right, and 0 to 368 right to left.
QRect tileRect(const QRect& rect, bool rightToLeft, bool indent)
{
    if (!indent)
        return rect;
    const int inset = InstagramCommentRowDelegate::indentWidth;
    return rightToLeft ? rect.adjusted(0, 0, -inset, 0) : rect.adjusted(inset, 0, 0, 0);
}

// Empty text takes no height, which lets the painter skip the block. The floor of 40 px keeps
// wrapping from being asked for a tiny or negative width in a very narrow row.
int textHeight(const QFont& font, const QString& text, int width)
{
    if (text.isEmpty())
        return 0;
    return row_paint::wrappedTextSize(font, text, qMax(40, width), Qt::TextWordWrap).height();
}

} // namespace

// Expects the whole row rectangle, not the tile, because the indent is applied here; passing an
// already indented rectangle would shift the button twice. The sides and top are inset by 5 px,
// half the text margin.
QRect InstagramCommentRowDelegate::replyRect(const QRect& rect, bool rightToLeft, bool indent)
{
    row_paint::RowLine line(tileRect(rect, rightToLeft, indent).adjusted(commentMargin / 2, commentMargin / 2, -commentMargin / 2, 0), rightToLeft);
    return line.takeEnd(commentButtonSize, commentButtonSize);
}

int InstagramCommentRowDelegate::rowHeight(const Json& record, int width) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const bool indent = record.value("indent", false);
    // Must match the text width left in paintRow(), or the body wraps to a different number of
    // lines than was measured. An indented row 400 px wide gives 400 - 20 - 36 - 32 = 312.
    const int textWidth = width - 2 * commentMargin - commentButtonSize - (indent ? indentWidth : 0);
    int height = row_paint::lineHeight(text.titleSmall.font) + commentGap;
    if (!json::text(record, "date").isEmpty())
        height += row_paint::lineHeight(text.bodySmall.font) + commentGap;
    height += textHeight(text.bodyMedium.font, json::text(record, "text"), textWidth);
    if (!json::text(record, "likes").isEmpty())
        height += commentGap + row_paint::lineHeight(text.bodySmall.font);
    // With line heights of 20 for the title and 16 for small text, and a 40 px body, the sum is 20
    // + 4 + 16 + 4 + 40 + 4 + 16 = 104, so the row is 124 high. The button size sets a floor of 36
    // + 20 = 56.
    return qMax(commentButtonSize, height) + 2 * commentMargin;
}

void InstagramCommentRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                           const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& c = theme.colors;
    const bool rtl = state.rightToLeft;
    const bool indent = record.value("indent", false);
    const QRect tile = tileRect(rect, rtl, indent);
    if (record.value("selected", false)) {
        QColor fill = c.primaryContainer;
        fill.setAlphaF(0.45);
        QColor border = c.primary;
        border.setAlphaF(0.45);
        painter->setPen(QPen(border, 1));
        painter->setBrush(fill);
        // The half-pixel inset keeps the 1 px border inside the tile, as a pen is centred on the
        // path it strokes.
        painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    } else {
        paintFlatRow(painter, tile, state, c, true);
    }
    const QRect button = replyRect(rect, rtl, indent);
    row_paint::drawIcon(painter, QRect(button.center() - QPoint(commentIconSize / 2, commentIconSize / 2), QSize(commentIconSize, commentIconSize)),
                        QStringLiteral("reply"), commentIconSize, c.primary);

    row_paint::RowLine line(tile.adjusted(commentMargin, commentMargin, -commentMargin, -commentMargin), rtl);
    line.skipEnd(commentButtonSize);
    const QRect texts = line.rest();
    int y = texts.top();
    const QFont& title = theme.text.titleSmall.font;
    const QFont& small = theme.text.bodySmall.font;
    const QFont& body = theme.text.bodyMedium.font;
    row_paint::text(painter, QRect(texts.left(), y, texts.width(), row_paint::lineHeight(title)), json::text(record, "author"), title, c.text);
    y += row_paint::lineHeight(title) + commentGap;
    const QString date = json::text(record, "date");
    if (!date.isEmpty()) {
        row_paint::text(painter, QRect(texts.left(), y, texts.width(), row_paint::lineHeight(small)), date, small, c.onSurfaceVariant);
        y += row_paint::lineHeight(small) + commentGap;
    }
    const QString text = json::text(record, "text");
    const int bodyHeight = textHeight(body, text, texts.width());
    if (bodyHeight > 0) {
        painter->setFont(body);
        painter->setPen(c.text);
        // A customer's words run in their own direction ("سایز L دارید؟" on an
        // English screen kept its question mark at the wrong end), on the
        // screen's side of the row.
        QTextOption option(Qt::AlignTop | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WordWrap);
        // Qt mirrors left and right alignment for right-to-left text, hence the AlignAbsolute
        // above: a Persian comment in a left-to-right row still sits on the left.
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter->drawText(QRectF(texts.left(), y, texts.width(), bodyHeight), text, option);
        y += bodyHeight + commentGap;
    }
    const QString likes = json::text(record, "likes");
    if (!likes.isEmpty()) {
        row_paint::RowLine likeLine(QRect(texts.left(), y, texts.width(), row_paint::lineHeight(small)), rtl);
        const QRect heart = likeLine.takeStart(16, 16);
        row_paint::drawIcon(painter, heart, QStringLiteral("favorite_border"), 16, c.onSurfaceVariant);
        likeLine.skipStart(4);
        row_paint::text(painter, likeLine.rest(), likes, small, c.onSurfaceVariant);
    }
}

QString InstagramCommentRowDelegate::accessibleText(const Json& record) const
{
    return json::text(record, "author") + QStringLiteral("، ") + json::text(record, "text");
}

RecordRowPart InstagramCommentRowDelegate::partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    // The indent flag has to come from the same record the row was painted from, since it moves
    // the button when the layout runs right to left or left to right alike through the tile's
    // width.
    if (replyRect(rect, rightToLeft, record.value("indent", false)).contains(pos))
        return RecordRowPart(replyPart);
    return RecordRowPart::body;
}

} // namespace orvanta::channels
