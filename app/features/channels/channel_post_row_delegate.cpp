/*
 * Paints one post as a card in a list and tells the view how tall that card is. From top to bottom
 * it holds a row with badge, target icons and menu, then the picture beside title and body, an
 * optional error line, and the date line. rowHeight(), menuRect() and paintRow() each work out the
 * same geometry from the same constants and fonts, so a change to spacing in one must be made in
 * the others. Record fields are read through channel_post and the small helpers here, while
 * pictures come from the ThumbnailCache.
 */
#include "features/channels/channel_post_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"
#include "features/channels/channel_post_record.h"
#include "features/channels/widgets/thumbnail_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWidget>

namespace orvanta::channels {

namespace {

using row_paint::Pill;
using row_paint::RowLine;

// Pixel sizes shared by measuring, hit testing and painting. The content starts border +
// postMarginH = 15 pixels in from the sides and border + postMarginV = 13 from the top and bottom.
constexpr int border = 1;
constexpr int postMarginH = 14;
constexpr int postMarginV = 12;
constexpr int rowGapV = 10;
constexpr int menuSize = 32;
constexpr int channelIcon = 18;
constexpr int textGap = 4;

const QColor telegramBlue(0x22, 0x9E, 0xD9);
const QColor baleGreen(0x2E, 0x9E, 0x5B);

// Starts from neutral theme colours, which a draft keeps. Published and scheduled use fixed
// colours that don't follow the theme, while failed takes the theme's error pair.
Pill badge(channel_post::Status status, const AppColors& c)
{
    Pill pill{channel_post::badgeLabel(status), c.surfaceContainerHighest, c.onSurfaceVariant, {}};
    switch (status) {
    case channel_post::Status::published:
        pill.background = QColor(0xD8, 0xF3, 0xDC);
        pill.foreground = QColor(0x1B, 0x5E, 0x20);
        break;
    case channel_post::Status::scheduled:
        pill.background = QColor(0xD6, 0xE8, 0xFB);
        pill.foreground = QColor(0x0D, 0x47, 0xA1);
        break;
    case channel_post::Status::failed:
        pill.background = c.errorContainer;
        pill.foreground = c.onErrorContainer;
        break;
    case channel_post::Status::draft:
        break;
    }
    return pill;
}

// An empty result means the row has no picture. rowHeight() and paintRow() both decide by it
// whether to reserve room for the thumbnail.
QString firstMedia(const Json& post)
{
    const Json& media = json::field(post, "media_urls");
    return media.is_array() && !media.empty() ? json::text(media.front()) : QString();
}

// The type check must come first, because get_ref needs a value that really holds a string. A null
// or empty message takes no line.
bool hasError(const Json& post)
{
    const Json& error = json::field(post, "error_message");
    return error.is_string() && !error.get_ref<const std::string&>().empty();
}

// Up to two lines of text in the box, the second cut with an ellipsis.
void twoLines(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
              bool rightToLeft)
{
    // Line breaks typed in the post would use up the two lines, so the text is treated as one run
    // and wrapped by width alone.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // The layout is used just to find where the first line breaks; nothing is drawn with it. If
    // the first line takes 8 characters of "one two three", secondStart is 8 and "three" goes to
    // the second line.
    QTextLine first = layout.createLine();
    // If no line can be created, the whole text counts as the first line and the second stays
    // empty.
    int secondStart = flat.size();
    if (first.isValid()) {
        first.setLineWidth(box.width());
        secondStart = first.textStart() + first.textLength();
    }
    layout.endLayout();
    const int lineHeight = row_paint::lineHeight(font);
    row_paint::text(painter, QRect(box.left(), box.top(), box.width(), lineHeight), flat.left(secondStart).trimmed(), font,
                    color);
    // Everything left over is passed on as a single line, however long, and is cut to the box
    // width when drawn.
    const QString rest = flat.mid(secondStart).trimmed();
    if (!rest.isEmpty())
        row_paint::text(painter, QRect(box.left(), box.top() + lineHeight, box.width(), lineHeight), rest, font, color);
}

// The card under a post: its outline, the hover or press wash and the focus ring.
void paintCard(QPainter* painter, const QRect& rect, const RecordRowState& state, const AppColors& c)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor outline = c.outlineVariant;
    outline.setAlphaF(0.7);
    painter->setPen(QPen(outline, border));
    painter->setBrush(c.surfaceContainerLow);
    // A 1 pixel pen is centred on its path, so insetting by half a pixel keeps the outline sharp
    // and inside the rect.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (state.hovered || state.pressed) {
        QColor wash = c.onSurface;
        // Pressed takes precedence over hovered, giving the stronger of the two washes.
        wash.setAlphaF(state.pressed ? 0.10 : 0.05);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        painter->drawRoundedRect(QRectF(rect), 12, 12);
    }
    if (state.focused) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // The 2 pixel ring is inset by 1 to stay inside the row, and its radius drops from 12 to
        // 11 to follow the card's corner.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 11, 11);
    }
    painter->restore();
}

} // namespace

// The cache may be null; paintThumbnail() then shows the broken-image icon for posts that have a
// picture.
ChannelPostRowDelegate::ChannelPostRowDelegate(ThumbnailCache* thumbnails, QObject* parent)
    : RecordRowDelegate(parent)
    , m_thumbnails(thumbnails)
{
}

ChannelPostRowDelegate::~ChannelPostRowDelegate() = default;

// The pill height is measured from the pill font, so that font has to be set first.
ChannelPostRowDelegate::Fonts ChannelPostRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.set(row_paint::weighted(text.titleSmall.font, QFont::Bold), text.bodyMedium.font, text.bodySmall.font);
    f.pill = row_paint::pillFont(text.bodySmall.font);
    f.pillHeight = row_paint::pillHeight(f.pill);
    return f;
}

// The taller of the badge and the menu button, so that both fit at any font size.
int ChannelPostRowDelegate::firstRowHeight() const
{
    return qMax(fonts().pillHeight, menuSize);
}

// Repeats the insets and first row of paintRow(), so the clickable area lies where the menu icon
// is drawn in both reading directions.
QRect ChannelPostRowDelegate::menuRect(const QRect& rect, bool rightToLeft) const
{
    const QRect content = rect.adjusted(border + postMarginH, border + postMarginV, -(border + postMarginH), -(border + postMarginV));
    RowLine line(QRect(content.left(), content.top(), content.width(), firstRowHeight()), rightToLeft);
    return line.takeEnd(menuSize, menuSize);
}

// Adds up the same blocks paintRow() steps through. With title 20, body 18, small 16 and pill 24,
// a post without picture or error needs 26 + 32 + 10 for the frame and first row, 20 + 4 + 36 for
// the texts and 10 + 16 for the date, 154 in all; an error line adds 4 + 16. Two body lines are
// reserved even for a short text, so the height doesn't depend on the wrapping and the second
// argument goes unused.
int ChannelPostRowDelegate::rowHeight(const Json& record, int) const
{
    const Fonts& f = fonts();
    int height = 2 * (border + postMarginV) + firstRowHeight() + rowGapV;
    const int texts = f.titleHeight + textGap + 2 * f.bodyHeight;
    height += firstMedia(record).isEmpty() ? texts : qMax(texts, thumbSize);
    if (hasError(record))
        height += textGap + f.smallHeight;
    height += rowGapV + qMax(f.smallHeight, 16);
    return height;
}

// Walks down the card with y, moving it past each block by the amount rowHeight() counted for it.
// Within a row, RowLine hands out space from the start or the end, so the order of the take and
// skip calls is the order of the items, and the reading direction is passed in once.
void ChannelPostRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record,
                                      const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    const bool rtl = state.rightToLeft;
    const channel_post::Status status = channel_post::statusOf(record);

    paintCard(painter, rect, state, c);

    const QRect content = rect.adjusted(border + postMarginH, border + postMarginV, -(border + postMarginH), -(border + postMarginV));
    int y = content.top();

    // Badge, target icons, menu button.
    RowLine first(QRect(content.left(), y, content.width(), firstRowHeight()), rtl);
    const Pill pill = badge(status, c);
    const QSize pillSize = row_paint::pillSize(pill, f.pill);
    row_paint::pill(painter, first.takeStart(pillSize.width(), pillSize.height()), pill, f.pill, rtl);
    first.skipStart(10);
    const Json& targets = json::field(record, "target_channels");
    if (targets.is_array()) {
        // Icons follow the order of the record's array. An unknown target is skipped before any
        // space is taken, so it leaves no gap.
        for (const Json& target : targets) {
            if (target == Json("telegram"))
                row_paint::drawIcon(painter, first.takeStart(channelIcon, channelIcon), QStringLiteral("send"), channelIcon,
                                    telegramBlue);
            else if (target == Json("bale"))
                row_paint::drawIcon(painter, first.takeStart(channelIcon, channelIcon), QStringLiteral("chat_bubble"),
                                    channelIcon, baleGreen);
            else
                continue;
            first.skipStart(6);
        }
    }
    const QRect menu = first.takeEnd(menuSize, menuSize);
    // Insetting the 32 pixel button by 5 on each side leaves the 22 pixels the icon is drawn at.
    row_paint::drawIcon(painter, menu.adjusted(5, 5, -5, -5), QStringLiteral("more_vert"), 22, c.onSurfaceVariant);
    y += firstRowHeight() + rowGapV;

    // Picture and texts.
    const QString media = firstMedia(record);
    // Must match the texts and picture heights in rowHeight(), or the rows below would run past
    // the card or leave a hole.
    const int texts = f.titleHeight + textGap + 2 * f.bodyHeight;
    const int middle = media.isEmpty() ? texts : qMax(texts, thumbSize);
    RowLine second(QRect(content.left(), y, content.width(), middle), rtl);
    if (!media.isEmpty()) {
        const QRect thumb = second.takeStart(thumbSize, thumbSize);
        second.skipStart(12);
        paintThumbnail(painter, thumb, media, c);
    }
    const QRect column = second.rest();
    // Centres the texts beside a taller picture: with middle 72 and texts 60 they start 6 pixels
    // lower. Without a picture the two are equal and the offset is 0.
    const int top = column.top() + (middle - texts) / 2;
    row_paint::text(painter, QRect(column.left(), top, column.width(), f.titleHeight), channel_post::title(record), f.title,
                    c.text);
    twoLines(painter, QRect(column.left(), top + f.titleHeight + textGap, column.width(), 2 * f.bodyHeight),
             json::text(record, "body"), f.body, c.onSurfaceVariant, rtl);
    y += middle;

    if (hasError(record)) {
        // The gap belongs to the error line and is added along with it, just as in rowHeight().
        y += textGap;
        row_paint::text(painter, QRect(content.left(), y, content.width(), f.smallHeight),
                        QStringLiteral("خطا: ") + json::text(record, "error_message"), f.small, c.error);
        y += f.smallHeight;
    }
    y += rowGapV;

    // When.
    const int lineHeight = qMax(f.smallHeight, 16);
    RowLine last(QRect(content.left(), y, content.width(), lineHeight), rtl);
    const QColor whenColour = status == channel_post::Status::scheduled ? c.primary : c.onSurfaceVariant;
    row_paint::drawIcon(painter, last.takeStart(16, 16), QStringLiteral("schedule"), 16, whenColour);
    last.skipStart(6);
    row_paint::text(painter, last.rest(), channel_post::dateLine(record), f.small, whenColour);
}

// Fills the rounded box first and then draws over it by load state. The fill stays visible behind
// an image with transparency, and is all that shows while the picture is neither loaded nor
// failed.
void ChannelPostRowDelegate::paintThumbnail(QPainter* painter, const QRect& thumb, const QString& media,
                                            const AppColors& c) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(thumb), 8, 8);
    // Intersecting keeps whatever clip the painter already has, so a partly visible row doesn't
    // paint outside it. The restore at the end removes the rounded clip again.
    painter->setClipPath(clip, Qt::IntersectClip);
    painter->fillRect(thumb, c.surfaceContainerHighest);
    const ThumbnailCache::State loaded = m_thumbnails ? m_thumbnails->state(media) : ThumbnailCache::State::failed;
    if (loaded == ThumbnailCache::State::loaded) {
        const QImage image = m_thumbnails->image(media);
        // Scales the image to cover the box without distortion, and the clip cuts off the excess.
        // A 200 by 100 image in a 50 by 50 box becomes 100 by 50 and loses about 25 pixels on each
        // side.
        const QSizeF cover = QSizeF(image.size()).scaled(QSizeF(thumb.size()), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(thumb.center().x() - cover.width() / 2 + 0.5, thumb.center().y() - cover.height() / 2 + 0.5,
                                  cover.width(), cover.height()),
                           image);
    } else if (loaded == ThumbnailCache::State::failed) {
        row_paint::drawIcon(painter, thumb.adjusted(18, 18, -18, -18), QStringLiteral("broken_image"), 24,
                            c.onSurfaceVariant);
    }
    painter->restore();
}

// Builds the spoken text from the same helpers as the painted row, so badge, title and date read
// the same in both. The body, targets and error message aren't part of it.
QString ChannelPostRowDelegate::accessibleText(const Json& record) const
{
    return channel_post::badgeLabel(channel_post::statusOf(record)) + QStringLiteral("، ") + channel_post::title(record)
        + QStringLiteral("، ") + channel_post::dateLine(record);
}

} // namespace orvanta::channels
