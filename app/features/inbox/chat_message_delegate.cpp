/*
 * Measures, paints and hit-tests one chat message as a bubble holding, from top to bottom, a kind
 * label, a media tile, the text and a usage line, with a receipt action below some bubbles.
 * layoutOf does the measuring, and a zero or empty size in its result means that part is absent.
 * The row height, the rectangles, the hit test and the painting all start from that result, so
 * what is clicked matches what is drawn. A change to a part's size or order has to be made in
 * layoutOf, tileRect and paintRow together.
 */
#include "features/inbox/chat_message_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/chat_bubble.h"
#include "core/widgets/row_image_cache.h"
#include "core/widgets/row_painter.h"
#include "features/inbox/inbox_models.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace orvanta::inbox {

namespace {

constexpr int padding = 12;
// The list's margin at either side of the bubbles.
constexpr int inset = 16;
constexpr int gap = 6;
constexpr int tileRadius = 10;
constexpr int badgeSize = 44;
constexpr int embeddedMax = 480;
constexpr double pageShare = 0.72;
constexpr int receiptLine = 30;

QString receiptText()
{
    return QStringLiteral("ثبت به\u200Cعنوان رسید");
}

bool english()
{
    return !AppLocalizations::current().isFa();
}

chat_bubble::Side sideOf(const Json& message)
{
    return isOutbound(message) ? chat_bubble::Side::end : chat_bubble::Side::start;
}

} // namespace

ChatMessageDelegate::ChatMessageDelegate(QWidget* view)
    : RecordRowDelegate(view)
    , m_images(new RowImageCache(view, 120))
{
    // Makes the cache a child of the delegate, so that it is deleted along with it.
    m_images->setParent(this);
    setRowGap(8);
}

ChatMessageDelegate::~ChatMessageDelegate() = default;

// The preview takes precedence over the message's URL in paintTile for as long as it stays in the
// map; a second one for the same id replaces the first.
void ChatMessageDelegate::setLocalPreview(qint64 messageId, const QImage& image)
{
    m_local.insert(messageId, image);
}

void ChatMessageDelegate::dropLocalPreview(qint64 messageId)
{
    m_local.remove(messageId);
}

QString ChatMessageDelegate::kindLabel(const Json& message)
{
    const QString type = json::text(message, "type");
    // Persian in both languages.
    if (type == QLatin1String("product"))
        return QStringLiteral("🛍 محصول");
    if (type == QLatin1String("vitrine"))
        return QStringLiteral("ویترین چندمحصولی اینستاگرام");
    return {};
}

// Measuring, painting and the accessible text all go through here, so a caption that is left out
// takes up no space and is not read out either.
QString ChatMessageDelegate::shownText(const Json& message)
{
    if (isMedia(message) && !showsCaption(message, english()))
        return {};
    return json::text(message, "body");
}

int ChatMessageDelegate::maxBubbleWidth(int rowWidth) const
{
    // On a page, an 800 px row allows 576 px, and the floor of 120 takes over once 72 % falls
    // below it. Embedded, the bubble may fill the row up to 480 px.
    return m_embedded ? qMin(embeddedMax, rowWidth) : qMax(120, int(rowWidth * pageShare));
}

ChatMessageDelegate::Layout ChatMessageDelegate::layoutOf(const Json& message, int rowWidth) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int maxInner = qMax(40, maxBubbleWidth(rowWidth) - 2 * padding);
    Layout l;
    int inner = 0;
    int height = 0;
    // Adds the gap only between parts, not before the first: a 16 px label and a 40 px text make
    // 16 + 6 + 40 = 62, and the bubble is 86 px high with its padding.
    const auto stack = [&](int h) {
        if (h <= 0)
            return;
        height += (height > 0 ? gap : 0) + h;
    };
    if (const QString label = kindLabel(message); !label.isEmpty()) {
        const QFont font = text.labelMedium.font;
        l.label = row_paint::lineHeight(font);
        // The extra 22 px are the 18 px icon and the 4 px after it that paintRow draws before this
        // label.
        inner = qMax(inner, QFontMetrics(font).horizontalAdvance(label) + (json::text(message, "type") == QLatin1String("vitrine") ? 22 : 0));
        stack(l.label);
    }
    if (isMedia(message)) {
        l.tile = QSize(qMin(tileSize.width(), maxInner), tileSize.height());
        inner = qMax(inner, l.tile.width());
        stack(l.tile.height());
    }
    if (const QString body = shownText(message); !body.isEmpty()) {
        l.text = chat_bubble::textSize(text.bodyMedium.font, body, maxInner);
        inner = qMax(inner, l.text.width());
        stack(l.text.height());
    }
    if (const std::optional<QString> usage = aiUsageLine(message, AppLocalizations::current())) {
        l.usage = row_paint::lineHeight(text.labelSmall.font);
        inner = qMax(inner, QFontMetrics(text.labelSmall.font).horizontalAdvance(*usage) + 2);
        stack(l.usage);
    }
    // A message with nothing to show still gets a bubble one text line high.
    if (height == 0)
        height = row_paint::lineHeight(text.bodyMedium.font);
    // The inner width is kept between 24 and maxInner, so a one-letter message gets a bubble of 48
    // px, and a label or usage line that is too long does not widen the bubble past its limit.
    l.bubble = QSize(qMin(maxInner, qMax(inner, 24)) + 2 * padding, height + 2 * padding);
    return l;
}

// Takes the full row and removes the list's margin itself, as do tileRect and receiptRect; a
// rectangle already narrowed would lose the margin twice.
QRect ChatMessageDelegate::bubbleRect(const Json& message, const QRect& row, bool rightToLeft) const
{
    const QRect inner = row.adjusted(inset, 0, -inset, 0);
    return chat_bubble::place(inner, layoutOf(message, inner.width()).bubble, sideOf(message), rightToLeft);
}

QRect ChatMessageDelegate::tileRect(const Json& message, const QRect& row, bool rightToLeft) const
{
    const QRect inner = row.adjusted(inset, 0, -inset, 0);
    const Layout l = layoutOf(message, inner.width());
    if (l.tile.isEmpty())
        return {};
    const QRect bubble = chat_bubble::place(inner, l.bubble, sideOf(message), rightToLeft);
    // Repeats the first step of the stacking in layoutOf: with a 16 px label the tile starts 12 +
    // 16 + 6 = 34 px below the bubble's top.
    const int top = bubble.top() + padding + (l.label > 0 ? l.label + gap : 0);
    // QRect::right() is the last pixel inside, hence the + 1. A bubble at x = 100, 200 px wide,
    // has right() = 299, and a 150 px tile in it starts at 300 - 12 - 150 = 138.
    const int x = rightToLeft ? bubble.right() + 1 - padding - l.tile.width() : bubble.left() + padding;
    return {x, top, l.tile.width(), l.tile.height()};
}

bool ChatMessageDelegate::offersReceipt(const Json& message)
{
    // A missing id counts as 0, so messages without an id are refused together with those whose id
    // is zero or negative.
    return !isOutbound(message) && isMedia(message) && !isVideo(message) && messageId(message).value_or(0) > 0;
}

QRect ChatMessageDelegate::receiptRect(const Json& message, const QRect& row, bool rightToLeft) const
{
    if (!offersReceipt(message))
        return {};
    const QRect bubble = bubbleRect(message, row, rightToLeft);
    const QFont font = row_paint::textStyles(this).labelMedium.font;
    // Text, 18 px icon, 6 px between them and 8 px at either end, the same figures paintRow uses;
    // a 90 px text gives 130.
    const int width = QFontMetrics(font).horizontalAdvance(receiptText()) + 18 + 6 + 16;
    const int x = rightToLeft ? bubble.right() + 1 - width : bubble.left();
    // bottom() is the bubble's last pixel row, so 2 px stay free above the action, and its 26 px
    // leave another 2 of the 30 that rowHeight adds.
    return {x, bubble.bottom() + 3, width, receiptLine - 4};
}

int ChatMessageDelegate::rowHeight(const Json& record, int width) const
{
    // Uses the same width as bubbleRect does after removing both margins, otherwise the text could
    // wrap differently here and in the painting. The receipt line is reserved even while receipts
    // are off, because it is then still drawn, only dimmed.
    return layoutOf(record, width - 2 * inset).bubble.height() + (offersReceipt(record) ? receiptLine : 0);
}

RecordRowPart ChatMessageDelegate::partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    // While receipts are off, a press on the dimmed action counts as the body. For a message
    // without the action the rectangle is empty and contains no point.
    if (m_receipts && receiptRect(record, rect, rightToLeft).contains(pos))
        return RecordRowPart(receiptPart);
    // Needs a URL, so a tile that shows only a local preview also counts as the body.
    if (mediaUrl(record) && tileRect(record, rect, rightToLeft).contains(pos))
        return RecordRowPart(mediaPart);
    return RecordRowPart::body;
}

QString ChatMessageDelegate::accessibleText(const Json& record) const
{
    const AppLocalizations& l10n = AppLocalizations::current();
    QStringList parts{isOutbound(record) ? l10n.pick(QStringLiteral("فروشگاه"), QStringLiteral("Shop"))
                                         : l10n.pick(QStringLiteral("مشتری"), QStringLiteral("Customer"))};
    if (const QString label = kindLabel(record); !label.isEmpty())
        parts << label;
    if (isMedia(record))
        parts << (isVideo(record) ? l10n.pick(QStringLiteral("ویدئو"), QStringLiteral("Video")) : l10n.pick(QStringLiteral("تصویر"), QStringLiteral("Photo")));
    if (const QString body = shownText(record); !body.isEmpty())
        parts << body;
    // Reads for example "Customer: Photo: " followed by the caption.
    return parts.join(QStringLiteral(": "));
}

void ChatMessageDelegate::paintTile(QPainter* painter, const QRect& tile, const Json& message, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const bool video = isVideo(message);
    QImage picture;
    // Videos get no picture and go straight to the placeholder. For the rest the local preview
    // comes first, then the cache, asked for a width in device pixels: a 200 px tile at a ratio of
    // 2 asks for 400.
    if (!video) {
        if (const std::optional<qint64> id = messageId(message); id && m_local.contains(*id))
            picture = m_local.value(*id);
        else if (const std::optional<QString> url = mediaUrl(message))
            picture = m_images->image(*url, int(tile.width() * view->devicePixelRatioF()));
    }
    QPainterPath frame;
    frame.addRoundedRect(QRectF(tile), tileRadius, tileRadius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(frame);
    if (!picture.isNull()) {
        // Cropped to fill the frame.
        const QSize scaled = picture.size().scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        // Centred on the tile, with the clip cutting the overhang: a 400 x 200 picture in a 200 x
        // 200 tile loses about 100 px on the left and on the right.
        const QRect target(tile.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
    } else {
        painter->fillPath(frame, c.surfaceContainerHighest);
        const AppLocalizations& l10n = AppLocalizations::current();
        const QString word = video ? l10n.pick(QStringLiteral("ویدئو"), QStringLiteral("Video")) : l10n.pick(QStringLiteral("تصویر"), QStringLiteral("Photo"));
        const AppTextStyles& text = row_paint::textStyles(this);
        const int line = row_paint::lineHeight(text.labelMedium.font);
        // A video's play badge takes the middle: its camera and word go above and below it.
        const int side = video ? 24 : 36;
        // For a video the icon's top lies 22 + 6 + 24 = 52 px above the centre and the word starts
        // 28 px below it, which leaves the 44 px badge free.
        const int top = video ? tile.center().y() - badgeSize / 2 - 6 - side : tile.center().y() - side / 2 - line / 2;
        const QRect icon(tile.center().x() - side / 2, top, side, side);
        row_paint::drawIcon(painter, icon, video ? QStringLiteral("videocam") : QStringLiteral("image"), side, c.onSurfaceVariant);
        const int wordTop = video ? tile.center().y() + badgeSize / 2 + 6 : icon.bottom() + 4;
        row_paint::text(painter, QRect(tile.left(), wordTop, tile.width(), line), word, text.labelMedium.font, c.onSurfaceVariant,
                        Qt::AlignHCenter);
    }
    if (video) {
        const QRect badge(tile.center() - QPoint(badgeSize / 2, badgeSize / 2), QSize(badgeSize, badgeSize));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 150));
        painter->drawEllipse(badge);
        const QPointF mid = QRectF(badge).center();
        QPolygonF play;
        // The triangle reaches 10 px to the right but 6 to the left, which puts its centre of
        // gravity, (-6 - 6 + 10) / 3, less than 1 px from the middle of the circle.
        play << QPointF(mid.x() - 6, mid.y() - 9) << QPointF(mid.x() - 6, mid.y() + 9) << QPointF(mid.x() + 10, mid.y());
        painter->setBrush(Qt::white);
        painter->drawPolygon(play);
    }
    // Removes the clip as well, which would otherwise cut off the text and receipt painted after
    // the tile.
    painter->restore();
}

void ChatMessageDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                   const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    const bool rtl = state.rightToLeft;
    const bool outbound = isOutbound(record);
    const QRect row = rect.adjusted(inset, 0, -inset, 0);
    const Layout l = layoutOf(record, row.width());
    const QRect bubble = chat_bubble::place(row, l.bubble, sideOf(record), rtl);
    chat_bubble::paintFrame(painter, bubble, outbound ? c.primaryContainer : c.surfaceContainerHigh, sideOf(record), rtl);
    const QColor foreground = outbound ? c.onPrimaryContainer : c.onSurface;
    const QRect inner = bubble.adjusted(padding, padding, -padding, -padding);
    int y = inner.top();
    // Puts the gap after each part where layoutOf puts it before each but the first; the offsets
    // agree, and the gap after the last part is not used.
    const auto advance = [&](int h) { y += h + gap; };
    if (l.label > 0) {
        row_paint::RowLine line(QRect(inner.left(), y, inner.width(), l.label), rtl);
        if (json::text(record, "type") == QLatin1String("vitrine")) {
            row_paint::drawIcon(painter, line.takeStart(18, 18), QStringLiteral("view_carousel"), 18, c.primary);
            line.skipStart(4);
        }
        QFont font = text.labelMedium.font;
        if (json::text(record, "type") == QLatin1String("vitrine"))
            font.setWeight(QFont::Bold);
        row_paint::text(painter, line.rest(), kindLabel(record), font, c.primary);
        advance(l.label);
    }
    if (!l.tile.isEmpty()) {
        // Given the full rect, not the narrowed row, because tileRect removes the margin itself.
        paintTile(painter, tileRect(record, rect, rtl), record, view);
        advance(l.tile.height());
    }
    if (!l.text.isEmpty()) {
        chat_bubble::paintText(painter, QRect(inner.left(), y, inner.width(), l.text.height()), shownText(record), text.bodyMedium.font,
                               foreground);
        advance(l.text.height());
    }
    if (l.usage > 0) {
        if (const std::optional<QString> usage = aiUsageLine(record, AppLocalizations::current()))
            row_paint::text(painter, QRect(inner.left(), y, inner.width(), l.usage), *usage, text.labelSmall.font, c.primary);
    }
    if (const QRect receipt = receiptRect(record, rect, rtl); !receipt.isEmpty()) {
        QColor ink = c.primary;
        // Dimmed to match partAt, which does not report the receipt part while receipts are off.
        if (!m_receipts)
            ink.setAlphaF(0.38f);
        row_paint::RowLine line(receipt.adjusted(8, 0, -8, 0), rtl);
        row_paint::drawIcon(painter, line.takeStart(18, 18), QStringLiteral("receipt_long"), 18, ink);
        line.skipStart(6);
        row_paint::text(painter, line.rest(), receiptText(), text.labelMedium.font, ink);
    }
}

} // namespace orvanta::inbox
