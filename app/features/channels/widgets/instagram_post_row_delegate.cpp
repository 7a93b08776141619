/*
 * Turns a post's JSON into short display texts and a thumbnail address, and paints a post as a
 * list row in one of three styles. The free functions read the post's own fields, while the
 * delegate takes its texts and id from the row's record and shares only the thumbnail lookup with
 * them. Row height and painting rely on the same fonts, margins and thumbnail side, so a layout
 * change in one has to be matched in the other. The ticked and selected ids are set from outside
 * and only read while painting; their setters store them without asking for a repaint.
 */
#include "features/channels/widgets/instagram_post_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/row_image_cache.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::channels {

namespace instagram_post {

std::optional<QString> thumbUrl(const Json& post)
{
    // For a video, Instagram's media_url is the video itself, so the still picture is tried first.
    for (const char* key : {"thumbnail_url", "media_url"}) {
        const QString url = json::text(post, key).trimmed();
        if (!url.isEmpty())
            return url;
    }
    return std::nullopt;
}

QString typeLabel(const Json& post, bool otherAsIs)
{
    const bool fa = AppFormatters::isFa();
    const QString type = json::text(post, "media_type").trimmed().toUpper();
    if (type == QLatin1String("VIDEO"))
        return fa ? QStringLiteral("ویدئو") : QStringLiteral("Video");
    if (type == QLatin1String("CAROUSEL_ALBUM"))
        return fa ? QStringLiteral("آلبوم") : QStringLiteral("Album");
    if (type == QLatin1String("IMAGE"))
        return fa ? QStringLiteral("تصویر") : QStringLiteral("Image");
    if (otherAsIs && !type.isEmpty())
        return type;
    return fa ? QStringLiteral("پست") : QStringLiteral("Post");
}

QString cutCaption(const Json& post, int limit)
{
    // The ellipsis comes on top of the limit: with a limit of 5, "Summer sale" gives "Summe…", six
    // characters.
    const QString caption = json::text(post, "caption").trimmed();
    return caption.size() > limit ? caption.left(limit) + QStringLiteral("…") : caption;
}

} // namespace instagram_post

namespace {

constexpr int postMargin = 8;
constexpr int postGap = 10;

// Up to two lines, the second cut with an ellipsis.
void postCaptionLines(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color)
{
    const QFontMetrics metrics(font);
    const int lineHeight = row_paint::lineHeight(font);
    QString first = text;
    QString rest;
    if (metrics.horizontalAdvance(text) > box.width()) {
        // Drops one character at a time until the start of the text fits; in a very narrow box
        // this can reach 0.
        int cut = text.size();
        while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > box.width())
            --cut;
        // The search runs backwards from the cut itself, so a space right after the last fitting
        // character counts and keeps that word whole: "Summer sale now" cut at 11 stays "Summer
        // sale". Without a space past the first character the word is split at the cut.
        const int space = text.lastIndexOf(QLatin1Char(' '), cut);
        if (space > 0)
            cut = space;
        first = text.left(cut);
        // Trimmed so that the second line does not begin with the space of the break.
        rest = text.mid(cut).trimmed();
    }
    // A caption keeps its own direction on either screen: marks of it at both
    // ends hold a leading or trailing "!" or "؟" on its side.
    const QChar mark = text.isRightToLeft() ? QChar(0x200F) : QChar(0x200E);
    row_paint::text(painter, QRect(box.left(), box.top(), box.width(), lineHeight), mark + first + mark, font, color);
    if (!rest.isEmpty())
        row_paint::text(painter, QRect(box.left(), box.top() + lineHeight, box.width(), lineHeight), mark + rest + mark, font, color);
}

} // namespace

InstagramPostRowDelegate::InstagramPostRowDelegate(QWidget* view, Style style)
    : RecordRowDelegate(view)
    , m_style(style)
    , m_images(new RowImageCache(view, 120))
{
}

// In logical pixels; paintRow scales it for the screen. The return after the switch serves only a
// value outside the enum.
int InstagramPostRowDelegate::thumbSide() const
{
    switch (m_style) {
    case Style::tick:
        return 44;
    case Style::compact:
        return 64;
    case Style::wide:
        return 56;
    }
    return 44;
}

// Room for two caption lines is kept even for a short caption, so the height does not depend on
// the record. With line heights of 20 and 16 the texts need 60: a tick row is 76 high, a compact
// one 64 + 16 = 80.
int InstagramPostRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int texts = 2 * row_paint::lineHeight(text.bodyMedium.font) + row_paint::lineHeight(text.bodySmall.font) + 4;
    return qMax(thumbSide(), texts) + 2 * postMargin;
}

void InstagramPostRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                        const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& c = theme.colors;
    const QString id = json::text(record, "id");
    if (m_style == Style::compact) {
        // Without the check for an empty id, a post lacking one would match an empty selection and
        // look chosen.
        const bool chosen = !id.isEmpty() && id == m_selected;
        QColor fill = chosen ? c.primaryContainer : c.surface;
        QColor border = chosen ? c.primary : c.outlineVariant;
        if (chosen)
            fill.setAlphaF(0.45);
        border.setAlphaF(chosen ? 0.45 : 0.5);
        painter->setPen(QPen(border, 1));
        painter->setBrush(fill);
        // Half a pixel inwards centres the one-pixel pen on whole pixels and keeps the border
        // inside the row.
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    } else {
        paintFlatRow(painter, rect, state, c, true);
    }
    const bool rtl = state.rightToLeft;
    // The line is used up from both ends, so the order of the takes and skips below is the layout;
    // the texts get what is left.
    row_paint::RowLine line(rect.adjusted(postMargin, postMargin, -postMargin, -postMargin), rtl);
    const int side = thumbSide();
    const QRect thumb = line.takeStart(side, side);
    line.skipStart(postGap);
    const std::optional<QString> url = instagram_post::thumbUrl(record);
    const qreal ratio = view->devicePixelRatioF();
    // Asked for in device pixels to stay sharp: a side of 56 at a ratio of 1.5 asks for 84, drawn
    // back into the 56 box.
    const QImage image = url ? m_images->image(url, qRound(side * ratio)) : QImage();
    {
        painter->save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(thumb), 6, 6);
        // Intersecting keeps a clip the painter already has; the save and restore around it stop
        // the rounded corners from cutting what is painted next.
        painter->setClipPath(clip, Qt::IntersectClip);
        if (!image.isNull()) {
            painter->drawImage(QRectF(thumb), image);
        } else {
            painter->fillRect(thumb, c.surfaceContainerHighest);
            // A post without an address shows the plain picture icon; the broken one is kept for
            // an address that failed to load.
            const bool failed = url && m_images->state(url) == RowImageCache::State::failed;
            const int glyph = failed ? 18 : 20;
            row_paint::drawIcon(painter, QRect(thumb.center() - QPoint(glyph / 2, glyph / 2), QSize(glyph, glyph)),
                                failed ? QStringLiteral("broken_image") : QStringLiteral("image"), glyph, c.onSurfaceVariant);
        }
        painter->restore();
    }
    if (m_style == Style::tick) {
        const QSize box = row_paint::checkBoxSize(view);
        // Takes 8 more than the box and draws it 4 in, which leaves equal air on both sides.
        const QRect tick = line.takeEnd(box.width() + 8, box.height());
        row_paint::checkBox(painter, QRect(tick.topLeft() + QPoint(4, 0), box), m_ticked.contains(id), view, !id.isEmpty());
        line.skipEnd(postGap);
    } else if (m_style == Style::wide) {
        const QRect chevron = line.takeEnd(24, 24);
        // The icon is swapped by hand so that it points to the row's end in either direction.
        row_paint::drawIcon(painter, chevron, rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 24, c.onSurfaceVariant);
        line.skipEnd(postGap);
    }
    const QRect texts = line.rest();
    const QFont& body = theme.text.bodyMedium.font;
    const QFont& small = theme.text.bodySmall.font;
    const int bodyHeight = 2 * row_paint::lineHeight(body);
    const int smallHeight = row_paint::lineHeight(small);
    // Centres both caption lines and the type line as one block, never starting above the text
    // area. In the 80 high row above, 64 are left for 60, so it starts 2 down.
    const int top = texts.top() + qMax(0, (texts.height() - bodyHeight - 4 - smallHeight) / 2);
    postCaptionLines(painter, QRect(texts.left(), top, texts.width(), bodyHeight), json::text(record, "label"), body, c.text);
    row_paint::text(painter, QRect(texts.left(), top + bodyHeight + 4, texts.width(), smallHeight), json::text(record, "type"), small,
                    c.onSurfaceVariant);
}

// Gives the whole label, also where the painted caption is cut.
QString InstagramPostRowDelegate::accessibleText(const Json& record) const
{
    return json::text(record, "label") + QStringLiteral("، ") + json::text(record, "type");
}

} // namespace orvanta::channels
