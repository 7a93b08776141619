/*
 * Turns an activity log entry into display texts, then measures, paints and describes it as a
 * card. rowHeight and paintRow work out the layout separately from the same constants and fonts,
 * so a change to spacing or wrapping in one has to be made in the other, or text is cut off or
 * leaves a gap. activityTexts supplies both the painted and the accessible text, so the two show
 * the same fallbacks.
 */
#include "features/activity/activity_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QTextLayout>
#include <QWidget>

namespace orvanta::activity {

namespace {

using row_paint::RowLine;

constexpr int padding = 16;
constexpr int actorColumn = 140;
constexpr int timeColumn = 150;
constexpr int gap = 16;
constexpr int columnGap = 8;
constexpr int lineGap = 4;
constexpr int maxSummaryLines = 3;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

void paintCard(QPainter* painter, const QRect& rect, const RecordRowState& state, const AppColors& c)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path; moved in by 0.5, the outline covers exactly the
    // outermost pixel and is not clipped or blurred.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = AppTheme::cardRadius;
    painter->setPen(QPen(withAlpha(c.outlineVariant, 0.6), 1));
    painter->setBrush(c.surfaceContainerLow);
    painter->drawRoundedRect(box, radius, radius);
    if (state.focused) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // The focus ring is 2 wide, so it moves in by 1 and covers the plain outline. Its radius
        // shrinks by the same 1 to follow the card's corners.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter->restore();
}

// Lays the text out in lines of the width, up to maxLines; the last line
// shown takes the rest, elided.
QList<QString> wrapped(const QString& text, const QFont& font, int width, int maxLines)
{
    QList<QString> lines;
    if (width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before textLength is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        // With maxLines 3, the first two lines keep their natural breaks and the third takes all
        // the remaining text. It is elided only if that rest is wider than the line.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

ActivityTexts activityTexts(const Json& entry)
{
    ActivityTexts t;
    // Trimmed before the test, so a name made of spaces counts as missing too.
    t.actor = json::text(json::field(entry, "actor"), "name").trimmed();
    if (t.actor.isEmpty())
        t.actor = QStringLiteral("سیستم");
    t.summary = json::text(entry, "summary");
    if (t.summary.isEmpty())
        t.summary = QStringLiteral("—");
    t.time = AppFormatters::jalaliFromIso(json::field(entry, "created_at"), true);
    return t;
}

ActivityRowDelegate::ActivityRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

ActivityRowDelegate::~ActivityRowDelegate() = default;

ActivityRowDelegate::Fonts ActivityRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.actor = text.titleSmall.font;
    f.summary = text.bodyMedium.font;
    f.time = text.bodySmall.font;
    // Heights are measured together with the fonts, so that rowHeight and paintRow work with the
    // same numbers.
    f.actorHeight = row_paint::lineHeight(f.actor);
    f.summaryHeight = row_paint::lineHeight(f.summary);
    f.timeHeight = row_paint::lineHeight(f.time);
    return f;
}

int ActivityRowDelegate::summaryLines(const QString& summary, int width) const
{
    const Fonts& f = fonts();
    // Most summaries fit one line; only the others are laid out.
    if (QFontMetrics(f.summary).horizontalAdvance(summary) <= width)
        return 1;
    // wrapped returns no lines for a width of zero or less; a card still counts one.
    return qMax(1, int(wrapped(summary, f.summary, width, maxSummaryLines).size()));
}

int ActivityRowDelegate::rowHeight(const Json& record, int width) const
{
    const Fonts& f = fonts();
    if (m_desktop)
        return 2 * padding + qMax(f.summaryHeight, m_showsActor ? f.actorHeight : 0);
    const QString summary = json::text(record, "summary");
    // An empty summary counts as one line because paintRow draws a dash in its place.
    const int lines = summary.isEmpty() ? 1 : summaryLines(summary, width - 2 * padding);
    // With heights of 18 for the actor, 20 for the summary and 16 for the time, two summary lines
    // give 32 + 40 + 4 + 8 + 16 = 100, and the actor adds 18 + 4 for 122.
    int height = 2 * padding + lines * f.summaryHeight + (lines - 1) * lineGap + columnGap + f.timeHeight;
    if (m_showsActor)
        height += f.actorHeight + lineGap;
    return height;
}

QString ActivityRowDelegate::accessibleText(const Json& record) const
{
    const ActivityTexts t = activityTexts(record);
    QStringList parts;
    if (m_showsActor)
        parts << t.actor;
    parts << t.summary << t.time;
    return parts.join(QStringLiteral("، "));
}

void ActivityRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                   const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    paintCard(painter, rect, state, c);
    const QRect content = rect.adjusted(padding, padding, -padding, -padding);
    const ActivityTexts t = activityTexts(record);
    const bool rtl = state.rightToLeft;
    if (m_desktop) {
        RowLine line(content, rtl);
        if (m_showsActor) {
            row_paint::text(painter, line.takeStart(actorColumn), t.actor, f.actor, c.text);
            line.skipStart(gap);
        }
        // The time takes its own width plus 4, up to 150, and the summary gets what is left. In a
        // content width of 800 with the actor shown and a time 96 wide, that is 800 - 140 - 16 -
        // 100 - 16 = 528.
        const int timeWidth = qMin(timeColumn, QFontMetrics(f.time).horizontalAdvance(t.time) + 4);
        row_paint::text(painter, line.takeEnd(timeWidth), t.time, f.time, c.onSurfaceVariant);
        line.skipEnd(gap);
        row_paint::text(painter, line.rest(), t.summary, f.summary, c.text);
        return;
    }
    int y = content.top();
    if (m_showsActor) {
        row_paint::text(painter, QRect(content.left(), y, content.width(), f.actorHeight), t.actor, f.actor, c.text);
        y += f.actorHeight + lineGap;
    }
    // The same one-line test and line limit as in summaryLines, so the lines drawn match the
    // height reserved by rowHeight.
    const QList<QString> lines = QFontMetrics(f.summary).horizontalAdvance(t.summary) <= content.width()
                                     ? QList<QString>{t.summary}
                                     : wrapped(t.summary, f.summary, content.width(), maxSummaryLines);
    for (const QString& line : lines) {
        row_paint::text(painter, QRect(content.left(), y, content.width(), f.summaryHeight), line, f.summary, c.text);
        y += f.summaryHeight + lineGap;
    }
    // The loop has already added lineGap after the last line; adding the difference, 8 - 4, makes
    // the gap before the time columnGap in full.
    y += columnGap - lineGap;
    row_paint::text(painter, QRect(content.left(), y, content.width(), f.timeHeight), t.time, f.time, c.onSurfaceVariant);
}

} // namespace orvanta::activity
