/*
 * Paints a ticket as a card of four stacked lines and tells the list how tall that card is. The
 * list needs the height before it paints, so rowHeight and paintRow work through the same stack
 * separately, sharing the padding constants and subjectLines, and a change to one has to be
 * matched in the other. Inside paintRow a RowLine is used up from its two ends, so the order of
 * the take and skip calls decides where things land. Wording, colours and icons come from the
 * helpdesk label helpers, which accessibleText uses as well.
 */
#include "features/helpdesk/ticket_card_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"
#include "features/helpdesk/helpdesk_labels.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::helpdesk {

namespace {

using row_paint::RowLine;

// Shared by rowHeight and paintRow: padV counts twice in the height, and padH is taken off both
// sides before the subject is measured.
constexpr int padH = 16;
constexpr int padV = 12;
constexpr int gap = 6;
constexpr int iconSize = 18;

// Takes the colour by value, so the caller's status colour stays opaque for the badge's text while
// the copy becomes its pale fill.
QColor tinted(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Measures the subject as one unwrapped run: at a width of 320, a run of 320 gives one line, and
// 321 or 2000 gives two. Both callers must pass the bold subject font and the width inside the
// padding, or the reserved height and the painted text disagree.
int subjectLines(const Json& ticket, const QFont& font, int width)
{
    return QFontMetrics(font).horizontalAdvance(helpdesk::subjectText(ticket)) > width ? 2 : 1;
}

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

TicketCardDelegate::TicketCardDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(8);
}

TicketCardDelegate::~TicketCardDelegate() = default;

// A missing name and an empty one both come out as the unassigned wording. paintRow repeats this
// test to pick the tag's colour, so the two conditions have to stay the same.
QString TicketCardDelegate::assigneeTag(const Json& ticket)
{
    const QString name = json::text(ticket, "assignee_name");
    return name.isEmpty() ? QStringLiteral("بدون مسئول") : QStringLiteral("مسئول: ") + name;
}

// With line heights of 22 for the first line, 24 for the subject, 20 for the customer and 16 for
// the time, a two-line subject gives 24 + 22 + 6 + 48 + 6 + 20 + 6 + 16 = 148, and a one-line
// subject 124.
int TicketCardDelegate::rowHeight(const Json& record, int width) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const QFont subject = bold(text.bodyLarge.font);
    const int first = qMax(row_paint::lineHeight(text.titleSmall.font), row_paint::pillSize({QStringLiteral("x"), {}, {}, {}}, text.labelSmall.font).height());
    return 2 * padV + first + gap + subjectLines(record, subject, width - 2 * padH) * row_paint::lineHeight(subject) + gap
           + row_paint::lineHeight(text.bodyMedium.font) + gap + row_paint::lineHeight(text.labelSmall.font);
}

QString TicketCardDelegate::accessibleText(const Json& record) const
{
    return QStringLiteral("#") + helpdesk::shownNumber(record) + QStringLiteral("، ") + helpdesk::statusLabel(json::field(record, "status"))
           + QStringLiteral("، ") + helpdesk::subjectText(record) + QStringLiteral("، ") + helpdesk::customerLine(record);
}

void TicketCardDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                  const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    // The frame goes first, because what follows is painted over it.
    row_paint::cardFrame(painter, rect, state, c, 1);
    const QRect inner = rect.adjusted(padH, padV, -padH, -padV);
    const bool rtl = state.rightToLeft;

    // "#number", the status badge, and the channel at the far end.
    const QFont numberFont = bold(text.titleSmall.font);
    const row_paint::Pill badge{helpdesk::statusLabel(json::field(record, "status")), {}, {}, {}};
    const QSize badgeSize = row_paint::pillSize(badge, text.labelSmall.font);
    const int firstHeight = qMax(row_paint::lineHeight(numberFont), badgeSize.height());
    RowLine first(QRect(inner.left(), inner.top(), inner.width(), firstHeight), rtl);
    const QString number = QStringLiteral("#") + helpdesk::shownNumber(record);
    // The two extra pixels are slack over the measured advance; the same allowance is made for the
    // channel and the assignee's tag.
    row_paint::text(painter, first.takeStart(QFontMetrics(numberFont).horizontalAdvance(number) + 2), number, numberFont, c.primary);
    first.skipStart(8);
    const QColor statusColor = helpdesk::statusColor(json::text(record, "status"));
    row_paint::pill(painter, first.takeStart(badgeSize.width(), badgeSize.height()),
                    {badge.text, tinted(statusColor, 0.15), statusColor, {}}, text.labelSmall.font, rtl);
    const Json& channel = json::field(record, "channel");
    const QString channelText = helpdesk::channelLabel(channel);
    // The channel's name is taken from the end before its icon, which puts the icon on the inner
    // side of the name.
    row_paint::text(painter, first.takeEnd(QFontMetrics(text.labelMedium.font).horizontalAdvance(channelText) + 2), channelText,
                    text.labelMedium.font, c.onSurfaceVariant);
    first.skipEnd(4);
    row_paint::drawIcon(painter, first.takeEnd(iconSize, iconSize), helpdesk::channelIcon(channel), iconSize, c.onSurfaceVariant);

    // The subject, in at most two lines.
    int y = inner.top() + firstHeight + gap;
    const QFont subjectFont = bold(text.bodyLarge.font);
    const int lines = subjectLines(record, subjectFont, inner.width());
    const int subjectHeight = lines * row_paint::lineHeight(subjectFont);
    painter->setFont(subjectFont);
    painter->setPen(c.text);
    // The text is cut before it is wrapped, against the combined length of its lines less 16 for
    // the space that wrapping leaves at a line's end: two lines of 320 allow 624.
    const QString subject = QFontMetrics(subjectFont).elidedText(helpdesk::subjectText(record), Qt::ElideRight, inner.width() * lines - 16);
    painter->drawText(QRect(inner.left(), y, inner.width(), subjectHeight), int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap), subject);
    y += subjectHeight + gap;

    // The customer, and the assignee's tag at the end.
    const int bodyHeight = row_paint::lineHeight(text.bodyMedium.font);
    RowLine third(QRect(inner.left(), y, inner.width(), bodyHeight), rtl);
    row_paint::drawIcon(painter, third.takeStart(iconSize, iconSize), QStringLiteral("person"), iconSize, c.onSurfaceVariant);
    third.skipStart(6);
    const bool assigned = !json::text(record, "assignee_name").isEmpty();
    const QString tag = assigneeTag(record);
    // The tag may use at most half of what the icon left: of 300, a tag measuring 200 gets 150 and
    // one measuring 80 gets 82. It is taken before the customer's line, which then fills whatever
    // remains.
    const int tagWidth = qMin(QFontMetrics(text.labelMedium.font).horizontalAdvance(tag) + 2, third.restWidth() / 2);
    row_paint::text(painter, third.takeEnd(tagWidth), tag, text.labelMedium.font, assigned ? c.primary : QColor(0xB2, 0x6A, 0x00));
    third.skipEnd(8);
    row_paint::text(painter, third.rest(), helpdesk::customerLine(record), text.bodyMedium.font, c.onSurfaceVariant);
    y += bodyHeight + gap;

    // The time, at the left edge in either direction.
    row_paint::text(painter, QRect(inner.left(), y, inner.width(), row_paint::lineHeight(text.labelSmall.font)), helpdesk::ticketTime(record),
                    text.labelSmall.font, c.outline, Qt::AlignLeft | Qt::AlignAbsolute);
}

} // namespace orvanta::helpdesk
