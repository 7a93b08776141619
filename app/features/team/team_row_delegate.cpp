/*
 * Measures, paints and places the click areas of the team list's rows, where a row is a JSON
 * record told apart by its "kind". The static makers build the records; rowHeight, paintRow,
 * buttons and accessibleText then branch on that kind. For an invitation, height, painting and
 * click areas all come from invitationCard, so they agree by construction. A member row has no
 * such shared layout: paintMember and buttons take the menu box from the same constants and must
 * be changed together.
 */
#include "features/team/team_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/session/store_member.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::team {

namespace {

using row_paint::RowLine;

constexpr int padH = 16;
constexpr int memberPadV = 10;
constexpr int avatar = 40;
constexpr int menuSize = 36;
constexpr int cardPad = 16;
constexpr int lineGap = 4;
constexpr int sectionGap = 10;
constexpr int buttonHeight = 32;
constexpr int buttonGap = 8;
// The height of a heading row in pixels. Fonts::headingHeight is another value, the line height of
// the heading font.
constexpr int headingHeight = 44;
// Odd on purpose of symmetry: the one-pixel line at the centre has 8 pixels above it and 8 below.
constexpr int dividerHeight = 17;
// Caps how tall a long link or token can make its card.
constexpr int maxValueLines = 3;
// Links and tokens read left to right and break anywhere: they have no spaces.
constexpr int valueFlags = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWrapAnywhere;

// A value over the lines its box holds; what does not fit is cut.
void wrappedValue(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color)
{
    // The clip is intersected with the painter's own instead of replacing it, so a partial repaint
    // keeps its bounds. Saving and restoring keeps the clip, font and pen from reaching later
    // draws.
    painter->save();
    painter->setClipRect(box, Qt::IntersectClip);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(box, valueFlags, text);
    painter->restore();
}

QString kindOf(const Json& row)
{
    return json::text(row, "kind");
}

QString textOf(const Json& row, const char* key)
{
    return json::text(row, key);
}

RowButtonLook look(const QString& text, const QString& icon, RowButtonLook::Kind kind, const QColor& accent, const QColor& border = {})
{
    RowButtonLook l;
    l.text = text;
    l.icon = icon;
    l.kind = kind;
    l.accent = accent;
    l.border = border;
    return l;
}

} // namespace

// Where the parts of an invitation card go.
struct TeamRowDelegate::Card
{
    QRect frame;
    QRect title;
    // Stays empty when the invitation has no subtitle; paintInvitation tests for that.
    QRect subtitle;
    // A button's id and box, kept with the look it was measured from, so it is painted with the
    // same text and icon its width was made for.
    QList<std::pair<RowButton, RowButtonLook>> buttons;
    // Left empty when the invitation has no link or no token. Painting and the click areas both go
    // by that, not by the record.
    QRect linkLabel, linkValue, tokenLabel, tokenValue;
    // The whole row's height, with the margins around the frame, as rowHeight returns it.
    int height = 0;
};

TeamRowDelegate::TeamRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

TeamRowDelegate::~TeamRowDelegate() = default;

Json TeamRowDelegate::heading(const QString& text)
{
    return Json{{"kind", "heading"}, {"text", json::toStd(text)}};
}

Json TeamRowDelegate::divider()
{
    return Json{{"kind", "divider"}};
}

Json TeamRowDelegate::memberRow(const Json& member, const QString& line, bool hasMenu)
{
    // The name and line are worked out once here and stored beside the record, so painting just
    // reads them. "menu" must stay a JSON boolean, since buttons and paintMember compare it with
    // true.
    return Json{{"kind", "member"},
                {"record", member},
                {"name", json::toStd(StoreMember::displayName(member))},
                {"line", json::toStd(line)},
                {"menu", hasMenu}};
}

Json TeamRowDelegate::invitationRow(const Json& invitation, const QString& title, const QString& subtitle)
{
    return Json{{"kind", "invitation"}, {"record", invitation}, {"title", json::toStd(title)}, {"subtitle", json::toStd(subtitle)}};
}

TeamRowDelegate::Fonts TeamRowDelegate::makeFonts(const AppTextStyles& text)
{
    // m_fonts is given this function as the maker of its set, so fonts() hands out what is built
    // here, line heights included.
    Fonts f;
    f.set(row_paint::weighted(text.bodyLarge.font, QFont::DemiBold), text.bodyMedium.font, text.bodySmall.font);
    f.heading = text.titleSmall.font;
    f.headingHeight = row_paint::lineHeight(f.heading);
    f.button = text.labelLarge.font;
    return f;
}

// Lays the card out from top to bottom with a running y: title, subtitle, action buttons, then the
// link and the token if there are any. The height depends on the rect's width and not on its
// height, which lets rowHeight pass a rect of arbitrary height.
TeamRowDelegate::Card TeamRowDelegate::invitationCard(const Json& row, const QRect& rect, bool rtl) const
{
    const Fonts& f = fonts();
    // No view is passed in here, so the colours come from the delegate's parent, which has to be a
    // widget for the cast to find it.
    const AppColors& c = AppContext::of(qobject_cast<const QWidget*>(parent())).colors();
    Card card;
    // The 4 pixels above and below leave 8 between the frames of two cards in touching rows.
    card.frame = rect.adjusted(padH, 4, -padH, -4);
    const QRect inner = card.frame.adjusted(cardPad, cardPad, -cardPad, -cardPad);
    int y = inner.top();
    card.title = QRect(inner.left(), y, inner.width(), f.titleHeight);
    y += f.titleHeight + lineGap;
    if (!textOf(row, "subtitle").isEmpty()) {
        card.subtitle = QRect(inner.left(), y, inner.width(), f.smallHeight);
        y += f.smallHeight + lineGap;
    }
    // The part above already added lineGap, so it is taken off again: 4 + (10 - 4) gives the 10
    // pixels of sectionGap before the buttons.
    y += sectionGap - lineGap;
    RowLine actions(QRect(inner.left(), y, inner.width(), buttonHeight), rtl);
    // Takes a box as wide as the look needs from one end of the line, then skips the gap so the
    // next button does not touch it. The id, box and look are recorded together for painting and
    // clicks.
    const auto place = [&](RowLine& line, const QString& id, const RowButtonLook& l, bool atEnd) {
        const QSize size = row_paint::buttonSize(l, f.button);
        const QRect box = atEnd ? line.takeEnd(size.width(), buttonHeight) : line.takeStart(size.width(), buttonHeight);
        atEnd ? line.skipEnd(buttonGap) : line.skipStart(buttonGap);
        card.buttons.append({RowButton{id, box}, l});
    };
    place(actions, showButton, look(QStringLiteral("نمایش لینک و توکن"), QStringLiteral("qr_code_2"), RowButtonLook::Kind::outlined, c.primary, c.outline), false);
    place(actions, revokeButton, look(QStringLiteral("لغو دعوت"), QStringLiteral("close"), RowButtonLook::Kind::text, c.error), false);
    y += buttonHeight;
    const Json& invitation = json::field(row, "record");
    // The link and the token wrap anywhere over up to three lines beside their buttons.
    const auto valueLine = [&](QRect& label, QRect& value, const QString& text, const QList<std::pair<QString, RowButtonLook>>& buttons) {
        y += sectionGap;
        label = QRect(inner.left(), y, inner.width(), f.smallHeight);
        y += f.smallHeight + lineGap;
        RowLine line(QRect(inner.left(), y, inner.width(), buttonHeight), rtl);
        // Boxes are taken from the end inwards, so the list is walked backwards: "open" goes to
        // the very end and "copy" before it, which keeps the listed order in reading direction.
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            place(line, it->first, it->second, true);
        // Must follow the buttons: the value gets the width they leave over.
        value = line.rest();
        // On a very narrow row the buttons can use up the width; measuring with at least 1 keeps
        // the wrap width positive.
        const int wrapped = row_paint::wrappedTextSize(f.body, text, qMax(1, value.width()), valueFlags).height();
        // At least as tall as the buttons, at most three lines. With a body line of 20, one line
        // gives 32, two give 40 and five give 60.
        value.setHeight(qMax(buttonHeight, qMin(wrapped, maxValueLines * f.bodyHeight)));
        y += value.height();
    };
    if (!json::text(invitation, "invite_url").isEmpty())
        valueLine(card.linkLabel, card.linkValue, json::text(invitation, "invite_url"),
                  {{copyLinkButton, look(QStringLiteral("کپی"), QStringLiteral("content_copy"), RowButtonLook::Kind::text, c.primary)},
                   {openLinkButton, look(QStringLiteral("باز کردن"), QStringLiteral("open_in_new"), RowButtonLook::Kind::text, c.primary)}});
    if (!json::text(invitation, "token").isEmpty())
        valueLine(card.tokenLabel, card.tokenValue, json::text(invitation, "token"),
                  {{copyTokenButton, look(QStringLiteral("کپی"), QStringLiteral("content_copy"), RowButtonLook::Kind::text, c.primary)}});
    // y is in the rect's coordinates, so the top is taken off after adding the lower padding and
    // margin. With top 100, title 24, subtitle 16 and no link or token, y ends at 206 and the
    // height is 206 + 16 + 4 - 100 = 126.
    card.height = y + cardPad + 4 - rect.top();
    return card;
}

QList<RowButton> TeamRowDelegate::buttons(const Json& row, const QRect& rect, bool rtl) const
{
    const QString kind = kindOf(row);
    if (kind == QLatin1String("member")) {
        // The same test as in paintMember, so the icon and its click area appear together or not
        // at all.
        if (json::field(row, "menu") != Json(true))
            return {};
        RowLine line(rect.adjusted(padH, 0, -padH, 0), rtl);
        return {{menuButton, line.takeEnd(menuSize, menuSize)}};
    }
    if (kind != QLatin1String("invitation"))
        return {};
    const Card card = invitationCard(row, rect, rtl);
    // The painted buttons come first, then the value areas. One id can therefore appear twice with
    // different boxes, as openLink does for its button and for the link text.
    QList<RowButton> out;
    for (const auto& [button, l] : card.buttons)
        out << button;
    // The link itself opens it, as a link does; the token, which a painted
    // row cannot let the user select, is copied by a click on it.
    if (!card.linkValue.isEmpty())
        out << RowButton{openLinkButton, card.linkValue};
    if (!card.tokenValue.isEmpty())
        out << RowButton{copyTokenButton, card.tokenValue};
    return out;
}

int TeamRowDelegate::rowHeight(const Json& record, int width) const
{
    const Fonts& f = fonts();
    const QString kind = kindOf(record);
    if (kind == QLatin1String("heading"))
        return headingHeight;
    if (kind == QLatin1String("divider"))
        return dividerHeight;
    // The taller of the avatar and the two text lines decides: with a title of 24 and a small line
    // of 16 the text needs 44, so the row is 20 + 44 = 64.
    if (kind == QLatin1String("member"))
        return 2 * memberPadV + qMax(avatar, f.titleHeight + lineGap + f.smallHeight);
    // Any other kind is measured as an invitation, just as paintRow paints it. The direction
    // passed does not matter, since it decides the side the buttons sit on and not the space they
    // take.
    return invitationCard(record, QRect(0, 0, width, 10000), false).height;
}

QString TeamRowDelegate::accessibleText(const Json& record) const
{
    const QString kind = kindOf(record);
    if (kind == QLatin1String("heading"))
        return textOf(record, "text");
    if (kind == QLatin1String("member"))
        return json::text(record, "name") + QStringLiteral("، ") + textOf(record, "line");
    if (kind == QLatin1String("invitation"))
        return textOf(record, "title") + QStringLiteral("، ") + textOf(record, "subtitle");
    // A divider has nothing to read out.
    return {};
}

void TeamRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                               const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const QString kind = kindOf(record);
    if (kind == QLatin1String("heading")) {
        // Taking 12 off the top alone leaves 32 of the 44 pixels for the text and sets the heading
        // closer to the rows below it.
        row_paint::text(painter, rect.adjusted(padH, 12, -padH, 0), textOf(record, "text"), fonts().heading, c.onSurfaceVariant);
        return;
    }
    if (kind == QLatin1String("divider")) {
        painter->fillRect(QRect(rect.left() + padH, rect.center().y(), rect.width() - 2 * padH, 1), c.outlineVariant);
        return;
    }
    if (kind == QLatin1String("member"))
        paintMember(painter, rect, record, state, view);
    else
        paintInvitation(painter, rect, record, state, view);
}

void TeamRowDelegate::paintMember(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state,
                                  const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    // Painted before the content so that it lies under it. A press wins over hover and focus, with
    // twice their tint.
    if (state.hovered || state.pressed || state.focused) {
        QColor tint = c.onSurface;
        tint.setAlphaF(state.pressed ? 0.10 : 0.05);
        painter->fillRect(rect, tint);
    }
    // The order of taking matters: the avatar from the start, the menu from the end if there is
    // one, and the text gets what is left.
    RowLine line(rect.adjusted(padH, memberPadV, -padH, -memberPadV), state.rightToLeft);
    const QRect face = line.takeStart(avatar, avatar);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.secondaryContainer);
    painter->drawEllipse(face);
    painter->restore();
    // An inset of 9 on both sides of the 40-pixel circle leaves the 22 pixels the icon is drawn
    // at.
    row_paint::drawIcon(painter, face.adjusted(9, 9, -9, -9), QStringLiteral("person"), 22, c.onSecondaryContainer);
    line.skipStart(14);
    if (json::field(row, "menu") == Json(true)) {
        const QRect menu = line.takeEnd(menuSize, menuSize);
        row_paint::drawIcon(painter, menu.adjusted(6, 6, -6, -6), QStringLiteral("more_vert"), 24, c.onSurfaceVariant);
        line.skipEnd(8);
    }
    const QRect column = line.rest();
    // Centres the two text lines as one block: in a row of 64 with lines of 24 and 16, (64 - 24 -
    // 4 - 16) / 2 puts the title 10 pixels down.
    const int top = rect.top() + (rect.height() - f.titleHeight - lineGap - f.smallHeight) / 2;
    row_paint::text(painter, QRect(column.left(), top, column.width(), f.titleHeight), json::text(row, "name"), f.title, c.text);
    row_paint::text(painter, QRect(column.left(), top + f.titleHeight + lineGap, column.width(), f.smallHeight),
                    textOf(row, "line"), f.small, c.onSurfaceVariant);
}

void TeamRowDelegate::paintInvitation(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state,
                                      const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    // Laid out anew from the real rect and direction, by the same function buttons uses, so what
    // is painted lies where clicks are taken.
    const Card card = invitationCard(row, rect, state.rightToLeft);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor border = c.outlineVariant;
    border.setAlphaF(0.6);
    painter->setPen(QPen(border, 1));
    painter->setBrush(c.surfaceContainerLow);
    // The half-pixel inset centres the one-pixel border on whole pixels; on the bare edges
    // antialiasing would smear it over two.
    painter->drawRoundedRect(QRectF(card.frame).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::cardRadius, AppTheme::cardRadius);
    painter->restore();
    row_paint::text(painter, card.title, textOf(row, "title"), f.title, c.text);
    if (!card.subtitle.isEmpty())
        row_paint::text(painter, card.subtitle, textOf(row, "subtitle"), f.small, c.onSurfaceVariant);
    for (const auto& [button, l] : card.buttons)
        row_paint::button(painter, button.rect, l, f.button, state.rightToLeft);
    const Json& invitation = json::field(row, "record");
    if (!card.linkLabel.isEmpty()) {
        row_paint::text(painter, card.linkLabel, QStringLiteral("لینک دعوت"), f.small, c.onSurfaceVariant);
        // A copy, so the underline does not get into the cached body font that the token below is
        // drawn with.
        QFont link = f.body;
        link.setUnderline(true);
        wrappedValue(painter, card.linkValue, json::text(invitation, "invite_url"), link, c.primary);
    }
    if (!card.tokenLabel.isEmpty()) {
        row_paint::text(painter, card.tokenLabel, QStringLiteral("توکن"), f.small, c.onSurfaceVariant);
        wrappedValue(painter, card.tokenValue, json::text(invitation, "token"), f.body, c.text);
    }
}

} // namespace orvanta::team
