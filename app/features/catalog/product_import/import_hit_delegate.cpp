/*
 * Lays out and paints the rows of a product hit list: check box, thumbnail, title, an optional
 * second line and a chevron. boxes computes the geometry for both paintRow and partAt, so what is
 * drawn and what is hit stay together. rowHeight and paintRow take their fonts and line heights
 * from one cache filled by fonts. The text helpers share wrappedParts in the same way, so
 * measuring and painting break a title at the same places.
 */
#include "features/catalog/product_import/import_hit_delegate.h"

#include "core/catalog/import_remote_image.h"
#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace orvanta::catalog {

namespace {

constexpr int hitPadding = 12;
constexpr int hitGap = 12;
constexpr int chevronSize = 24;
constexpr int thumbRadius = 8;

// Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.5 gives 0.25.
QColor hitFaded(QColor colour, qreal alpha)
{
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

// Splits text into at most the given number of display lines. Blank text or a width of zero or
// less gives an empty list, which callers see as zero lines.
QStringList wrappedParts(const QString& written, const QFont& font, int width, int lines)
{
    QStringList shown;
    // Measured as drawn: a line is drawn as one line with its breaks and tabs
    // as spaces, which a layout of the text as written does not count.
    const QString text = written.simplified();
    if (text.isEmpty() || width <= 0)
        return shown;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks at words where possible, but also inside a word too long for the line, which would
    // otherwise run out of the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, since it decides how much text
        // the line takes and where the next one starts.
        line.setLineWidth(width);
        const int start = line.textStart();
        if (i == lines - 1) {
            // The last permitted line gets all the remaining text, not just its own wrapped part,
            // and is then shortened to the width. With two lines and text that would need three,
            // the second line therefore ends in an ellipsis; text that fits is left unchanged.
            const QString rest = text.mid(start);
            shown << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown << text.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

} // namespace

// Gives the same number paintWrapped returns for the same text, font, width and limit, so a caller
// can position the block before painting it.
int wrappedLines(const QString& text, const QFont& font, int width, int lines)
{
    return int(wrappedParts(text, font, width, lines).size());
}

// Uses the box for its left, top and width; its height does not limit the text, the line count
// does. The returned count lets the caller place what follows.
int paintWrapped(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                 int lines, bool rightToLeft)
{
    const QStringList shown = wrappedParts(text, font, box.width(), lines);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    // AlignLeading follows the painter's layout direction, so this is what moves right-to-left
    // text to the right edge of the box.
    painter->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const int height = row_paint::lineHeight(font);
    for (int i = 0; i < shown.size(); ++i) {
        const QRect lineBox(box.left(), box.top() + i * height, box.width(), height);
        painter->drawText(lineBox, int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), shown.at(i));
    }
    painter->restore();
    return int(shown.size());
}

void paintImportThumb(QPainter* painter, const QRect& box, ImportRemoteImage* images, const QString& url,
                      const QWidget* view, const QString& emptyIcon)
{
    const AppColors& c = AppContext::of(view).colors();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), thumbRadius, thumbRadius);
    // The picture is requested in device pixels, rounded up, so it stays sharp on scaled screens:
    // a 64 px box at a ratio of 1.5 asks for 96.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QImage image = images && !url.isEmpty() ? images->image(url, int(std::ceil(box.width() * ratio))) : QImage();
    if (!image.isNull()) {
        painter->setClipPath(clip);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Fills the whole box and crops what sticks out instead of leaving bands. A 200 by 100
        // picture in a 64 px box becomes 128 by 64, and the clip cuts off about 32 px on either
        // side.
        const QSizeF target = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(box.center().x() + 0.5 - target.width() / 2, box.center().y() + 0.5 - target.height() / 2,
                                  target.width(), target.height()),
                           image);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.surfaceContainerHighest.isValid() ? c.surfaceContainerHighest : c.surface);
        painter->drawPath(clip);
        // The broken picture icon is for an address that was tried and failed. A picture still
        // loading and a missing address both show the caller's icon, as does a null image source.
        const bool failed = images && !url.isEmpty() && images->state(url) == ImportRemoteImage::State::failed;
        row_paint::drawIcon(painter, box, failed ? QStringLiteral("broken_image") : emptyIcon, int(box.width() * 0.4),
                            c.onSurfaceVariant);
    }
    painter->restore();
}

// The image source is kept as a plain pointer and is not deleted here, so it has to outlive the
// painting of rows.
ImportHitDelegate::ImportHitDelegate(ImportRemoteImage* images, QObject* parent)
    : RecordRowDelegate(parent)
    , m_images(images)
{
}

ImportHitDelegate::~ImportHitDelegate() = default;

// Filled on the first call from the view's theme and kept in a mutable member, because the const
// methods that need it run for each row.
const ImportHitDelegate::Fonts& ImportHitDelegate::fonts(const QWidget* view) const
{
    if (!m_fonts) {
        const AppTextStyles& text = AppContext::of(view).theme().text;
        Fonts f;
        f.title = text.titleSmall.font;
        f.meta = text.bodySmall.font;
        f.titleHeight = row_paint::lineHeight(f.title);
        f.metaHeight = row_paint::lineHeight(f.meta);
        m_fonts = f;
    }
    return *m_fonts;
}

// The height is the same for every record: it reserves two title lines and the second line even
// when a row has less. With line heights of 20 and 16 the text needs 60, so the 64 px thumbnail
// wins and the row is 88 high; with 24 and 18 it needs 70 and the row is 94.
int ImportHitDelegate::rowHeight(const Json&, int) const
{
    const QWidget* view = qobject_cast<const QWidget*>(parent());
    const Fonts& f = fonts(view);
    return 2 * hitPadding + qMax(thumbSide, 2 * f.titleHeight + 4 + f.metaHeight);
}

// Takes boxes from the start and end of the row in reading order, so right-to-left rows are
// mirrored without separate code. The text gets what remains and must come last.
ImportHitDelegate::Boxes ImportHitDelegate::boxes(const QRect& rect, bool rightToLeft, const QWidget* view) const
{
    const QSize check = view ? row_paint::checkBoxSize(view) : QSize(18, 18);
    row_paint::RowLine line(rect.adjusted(hitPadding, hitPadding, -hitPadding, -hitPadding), rightToLeft);
    Boxes b;
    // The cell is larger than the box drawn in it, which makes it easier to hit: an 18 px box gets
    // a cell of 30 by 34.
    b.check = line.takeStart(check.width() + 12, check.height() + 16);
    line.skipStart(4);
    b.thumb = line.takeStart(thumbSide, thumbSide);
    line.skipStart(hitGap);
    // In selection mode the chevron's box stays empty and the text gains its 24 px plus the 8 px
    // gap. paintRow checks the same flag before drawing it.
    if (!m_selectionMode) {
        b.chevron = line.takeEnd(chevronSize, chevronSize);
        line.skipEnd(8);
    }
    b.text = line.rest();
    return b;
}

RecordRowPart ImportHitDelegate::partAt(const Json&, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    const Boxes b = boxes(rect, rightToLeft, qobject_cast<const QWidget*>(parent()));
    // Everything outside the check cell counts as the body, the thumbnail and the chevron
    // included.
    return b.check.contains(pos) ? checkPart : RecordRowPart::body;
}

QString ImportHitDelegate::accessibleText(const Json& record) const
{
    QStringList parts{json::text(record, "title")};
    if (const QString meta = json::text(record, "meta"); !meta.isEmpty())
        parts << meta;
    return parts.join(QStringLiteral("، "));
}

void ImportHitDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                 const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const bool enabled = view->isEnabled();
    // Selection is read from the record and overrides the state handed in by the view, so the
    // frame, the tint and the check box agree.
    const bool selected = json::field(record, "selected") == true;
    RecordRowState look = state;
    look.selected = selected;
    row_paint::cardFrame(painter, rect, look, c, 1);
    if (selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hitFaded(c.secondaryContainer, 0.45));
        // Inset by 1 px with a radius 1 px smaller, so the tint stays inside the card's edge and
        // follows its corners.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), AppTheme::cardRadius - 1, AppTheme::cardRadius - 1);
        painter->restore();
    }

    const Boxes b = boxes(rect, state.rightToLeft, view);
    const QSize box = row_paint::checkBoxSize(view);
    row_paint::checkBox(painter,
                        QRect(b.check.center().x() - box.width() / 2, b.check.center().y() - box.height() / 2, box.width(),
                              box.height()),
                        selected, view, enabled);
    paintImportThumb(painter, b.thumb, m_images, json::text(record, "image"), view, QStringLiteral("image"));
    if (!m_selectionMode)
        row_paint::drawIcon(painter, b.chevron,
                            state.rightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), chevronSize,
                            enabled ? c.onSurfaceVariant : hitFaded(c.onSurfaceVariant, 0.38));

    const Fonts& f = fonts(view);
    const QString meta = json::text(record, "meta");
    // The title is measured before it is drawn because the text block is centred vertically. In a
    // 64 px box, one title line of 20, the gap of 4 and a second line of 16 make 40, so the text
    // starts 12 px down. The qMax keeps a taller block from starting above the box.
    const int titleLines = wrappedLines(json::text(record, "title"), f.title, b.text.width(), 2);
    const int height = titleLines * f.titleHeight + (meta.isEmpty() ? 0 : 4 + f.metaHeight);
    int y = b.text.top() + qMax(0, (b.text.height() - height) / 2);
    const QColor text = enabled ? c.text : hitFaded(c.text, 0.5);
    // Moves on by the lines really painted, so the second line sits right below a one-line title
    // instead of leaving room for two.
    y += paintWrapped(painter, QRect(b.text.left(), y, b.text.width(), 2 * f.titleHeight), json::text(record, "title"),
                      f.title, text, 2, state.rightToLeft)
         * f.titleHeight;
    if (!meta.isEmpty())
        row_paint::text(painter, QRect(b.text.left(), y + 4, b.text.width(), f.metaHeight), meta, f.meta, c.onSurfaceVariant);
}

} // namespace orvanta::catalog
