/*
 * Measures, paints, hit-maps and describes one reply card. A single geometry routine, layout(),
 * stacks the parts from the top edge down, and rowHeight(), buttons() and paintRow() call it
 * afresh, so height, click targets and pixels agree as long as they get the same record, width and
 * direction. No geometry is kept between calls; what lasts is the font cache and the flag that
 * enables the actions. That flag changes what can be clicked and how it is coloured, but not the
 * layout.
 */
#include "features/engage/pending_reply_delegate.h"

#include "core/widgets/app_context.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::engage {

namespace {

using row_paint::RowLine;

constexpr int pad = 12;
constexpr int boxPad = 10;
constexpr int gap = 8;
constexpr int buttonHeight = 36;
constexpr int buttonGap = 8;
// Caps that keep a long message from growing the row without limit; wrapped() clips the lines past
// them, and no ellipsis is added.
constexpr int maxInboundLines = 6;
constexpr int maxDraftLines = 4;
// Measuring in wrappedHeight() and painting in wrapped() share this flag. If one wrapped
// differently, the reserved box would no longer fit the text.
constexpr int textFlags = Qt::TextWordWrap;

const QString& customerLabel()
{
    static const QString text = QStringLiteral("پیام مشتری:");
    return text;
}

const QString& draftLabel()
{
    static const QString text = QStringLiteral("پیش‌نویس پاسخ دستیار (قابل ویرایش):");
    return text;
}

// An empty result is the sign that there is no persona: layout() then reserves no pill and
// accessibleText() adds no part.
QString personaText(const Json& record)
{
    const QString persona = json::text(record, "persona_id");
    return persona.isEmpty() ? QString() : QStringLiteral("شخصیت: ") + persona;
}

// Keeps the height between one line and maxLines lines. With a line height of 20 and 4 lines, a
// text 130 high gives 80, and an empty one, measured as a single space, still gives at least 20.
// The width is raised to 1 for rows narrower than their padding.
int wrappedHeight(const QFont& font, const QString& text, int width, int lineHeight, int maxLines)
{
    const int height = row_paint::wrappedTextSize(font, text.isEmpty() ? QStringLiteral(" ") : text, qMax(1, width), textFlags).height();
    return qBound(lineHeight, height, lineHeight * maxLines);
}

void wrapped(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color, bool rtl)
{
    painter->save();
    // Intersecting keeps whatever clip the painter already has, and restore() below lifts this one
    // again.
    painter->setClipRect(box, Qt::IntersectClip);
    painter->setFont(font);
    painter->setPen(color);
    // AlignAbsolute stops Qt from swapping left and right by layout direction, since rtl has
    // already picked the side.
    painter->drawText(box, textFlags | Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);
    painter->restore();
}

RowButtonLook look(const QString& text, RowButtonLook::Kind kind, const QColor& accent, const QColor& onAccent, const QColor& border)
{
    RowButtonLook l;
    l.text = text;
    l.kind = kind;
    l.accent = accent;
    l.onAccent = onAccent;
    l.border = border;
    return l;
}

QColor faded(QColor color, bool enabled)
{
    // The alpha is replaced, not multiplied, so a colour that was already translucent also ends at
    // 0.38.
    if (!enabled)
        color.setAlphaF(0.38);
    return color;
}

} // namespace

// Rectangles share the coordinates of the rect given to layout(). The inbound and persona ones
// stay empty when the record lacks that part, and paintRow() tests for this before drawing. The
// height counts the padding at both ends.
struct PendingReplyDelegate::Card
{
    QRect frame;
    QRect inboundBox, inboundLabel, inboundText;
    QRect draftLabel, draftBox, draftText;
    QRect persona;
    RowButton reject, approve;
    RowButtonLook rejectLook, approveLook;
    int height = 0;
};

PendingReplyDelegate::PendingReplyDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(16);
}

PendingReplyDelegate::~PendingReplyDelegate() = default;

PendingReplyDelegate::Fonts PendingReplyDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.label = row_paint::weighted(text.labelMedium.font, QFont::Bold);
    f.body = text.bodyMedium.font;
    f.button = text.labelLarge.font;
    f.labelHeight = row_paint::lineHeight(f.label);
    f.bodyHeight = row_paint::lineHeight(f.body);
    return f;
}

// Moves y down the card as each part is placed. The height of rect is not used for placing
// anything, which lets rowHeight() pass zero and read the needed height from the result.
PendingReplyDelegate::Card PendingReplyDelegate::layout(const Json& record, const QRect& rect, bool rtl) const
{
    const Fonts& f = fonts();
    // No view is passed in here, so the button colours come from the parent widget's context,
    // while paintRow() takes the other colours from the view it is given.
    const auto* view = qobject_cast<const QWidget*>(parent());
    const AppColors& c = AppContext::of(view).colors();
    Card card;
    card.frame = rect;
    const QRect inner = rect.adjusted(pad, pad, -pad, -pad);
    int y = inner.top();
    const QString inbound = json::text(record, "inbound_text");
    // Without a customer message the box and its gap are both left out, and the draft label moves
    // up to the top padding.
    if (!inbound.isEmpty()) {
        const int textWidth = inner.width() - 2 * boxPad;
        const int textHeight = wrappedHeight(f.body, inbound, textWidth, f.bodyHeight, maxInboundLines);
        card.inboundBox = QRect(inner.left(), y, inner.width(), 2 * boxPad + f.labelHeight + 4 + textHeight);
        card.inboundLabel = QRect(inner.left() + boxPad, y + boxPad, textWidth, f.labelHeight);
        // QRect::bottom() is the last pixel inside, hence the + 1. A label at y 22 with height 16
        // has bottom 37, so the text starts at 42, four pixels below it.
        card.inboundText = QRect(inner.left() + boxPad, card.inboundLabel.bottom() + 1 + 4, textWidth, textHeight);
        y = card.inboundBox.bottom() + 1 + gap;
    }
    card.draftLabel = QRect(inner.left(), y, inner.width(), f.labelHeight);
    y += f.labelHeight + 4;
    const int draftWidth = inner.width() - 2 * boxPad;
    const int draftHeight = wrappedHeight(f.body, json::text(record, "draft"), draftWidth, f.bodyHeight, maxDraftLines);
    card.draftBox = QRect(inner.left(), y, inner.width(), draftHeight + 2 * boxPad);
    card.draftText = card.draftBox.adjusted(boxPad, boxPad, -boxPad, -boxPad);
    y = card.draftBox.bottom() + 1 + gap;

    // The order of the takes sets the order on screen: approve gets the end of the line, reject
    // the space before it, and the persona what is left.
    RowLine line(QRect(inner.left(), y, inner.width(), buttonHeight), rtl);
    card.approveLook = look(QStringLiteral("تأیید و ارسال"), RowButtonLook::Kind::filled, c.primary, c.onPrimary, {});
    card.rejectLook = look(QStringLiteral("رد"), RowButtonLook::Kind::outlined, c.error, {}, c.error);
    const QSize approveSize = row_paint::buttonSize(card.approveLook, f.button);
    const QSize rejectSize = row_paint::buttonSize(card.rejectLook, f.button);
    card.approve = RowButton{approveButton, line.takeEnd(approveSize.width(), buttonHeight)};
    line.skipEnd(buttonGap);
    card.reject = RowButton{rejectButton, line.takeEnd(rejectSize.width(), buttonHeight)};
    line.skipEnd(buttonGap);
    if (!personaText(record).isEmpty())
        card.persona = line.rest(row_paint::pillHeight(row_paint::pillFont(f.body)));
    y += buttonHeight;
    // y is in the coordinates of rect, so its top is taken off. A card starting at 300 whose
    // buttons end at 488 is 488 + 12 - 300 = 200 high.
    card.height = y + pad - rect.top();
    return card;
}

int PendingReplyDelegate::rowHeight(const Json& record, int width) const
{
    // Direction only moves parts sideways, so measuring left to right gives the height for both
    // directions.
    return layout(record, QRect(0, 0, width, 0), false).height;
}

// Gives the click targets, the draft box among them, and none at all while actions are disabled.
// rect and direction must be those the row is painted with, or clicks land beside what is shown.
QList<RowButton> PendingReplyDelegate::buttons(const Json& record, const QRect& rect, bool rightToLeft) const
{
    if (!m_actionsEnabled)
        return {};
    const Card card = layout(record, rect, rightToLeft);
    return {card.reject, card.approve, RowButton{draftButton, card.draftBox}};
}

void PendingReplyDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                    const QWidget* view) const
{
    const Fonts& f = fonts();
    const AppColors& c = AppContext::of(view).colors();
    const bool rtl = state.rightToLeft;
    const Card card = layout(record, rect, rtl);
    RecordRowState frameState = state;
    // The frame is drawn at rest because the card as a whole does not react; the draft box below
    // still reads the hover flag from the untouched state.
    frameState.hovered = frameState.pressed = false;
    row_paint::cardFrame(painter, card.frame, frameState, c, 1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!card.inboundBox.isEmpty()) {
        painter->setPen(Qt::NoPen);
        QColor tint = c.primaryContainer;
        tint.setAlphaF(0.45);
        painter->setBrush(tint);
        painter->drawRoundedRect(QRectF(card.inboundBox), 8, 8);
        row_paint::text(painter, card.inboundLabel, customerLabel(), f.label, c.primary);
        wrapped(painter, card.inboundText, json::text(record, "inbound_text"), f.body, c.onSurface, rtl);
    }
    row_paint::text(painter, card.draftLabel, draftLabel(), f.label, c.onSurface);
    // The draft looks like the field it opens: outlined, brighter while hovered.
    painter->setBrush(c.surfaceContainerLowest);
    // The hover colour also needs the actions enabled, since buttons() offers no draft target
    // while they are off.
    painter->setPen(QPen(state.hovered && m_actionsEnabled ? c.primary : c.outline, 1));
    // A one-pixel pen is centred on its path, so moving the path in by half a pixel keeps the
    // whole stroke inside the box and sharp.
    painter->drawRoundedRect(QRectF(card.draftBox).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->restore();
    const QString draft = json::text(record, "draft");
    wrapped(painter, card.draftText, draft, f.body, faded(draft.trimmed().isEmpty() ? c.onSurfaceVariant : c.onSurface, m_actionsEnabled), rtl);

    if (!card.persona.isEmpty()) {
        const row_paint::Pill pill{personaText(record), c.secondaryContainer, c.onSecondaryContainer, QStringLiteral("face")};
        const QFont pillFont = row_paint::pillFont(f.body);
        QRect box = card.persona;
        // The reserved space is usually wider than the pill, and setWidth() keeps the left edge.
        // With space from 12 to 211 and a pill of 80, it covers 12 to 91, and right to left it is
        // moved to 132 to 211.
        box.setWidth(qMin(box.width(), row_paint::pillSize(pill, pillFont).width()));
        if (rtl)
            box.moveRight(card.persona.right());
        row_paint::pill(painter, box, pill, pillFont, rtl);
    }
    RowButtonLook reject = card.rejectLook;
    RowButtonLook approve = card.approveLook;
    // layout() hands out the looks at full strength, so copies are faded here. Approve is given no
    // border colour, which leaves only its accent to fade.
    reject.accent = faded(reject.accent, m_actionsEnabled);
    reject.border = faded(reject.border, m_actionsEnabled);
    approve.accent = faded(approve.accent, m_actionsEnabled);
    row_paint::button(painter, card.reject.rect, reject, f.button, rtl);
    row_paint::button(painter, card.approve.rect, approve, f.button, rtl);
}

// Follows the painted order but uses the full texts, without the line caps of the card. The draft
// part is added even when the draft is empty.
QString PendingReplyDelegate::accessibleText(const Json& record) const
{
    QStringList parts;
    if (const QString inbound = json::text(record, "inbound_text"); !inbound.isEmpty())
        parts << customerLabel() + QLatin1Char(' ') + inbound;
    parts << draftLabel() + QLatin1Char(' ') + json::text(record, "draft");
    if (const QString persona = personaText(record); !persona.isEmpty())
        parts << persona;
    return parts.join(QStringLiteral("، "));
}

QStringList PendingReplyDelegate::partNames(const Json&) const
{
    return {QStringLiteral("ویرایش پیش‌نویس"), QStringLiteral("رد"), QStringLiteral("تأیید و ارسال")};
}

} // namespace orvanta::engage
