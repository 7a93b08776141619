/*
 * Measures, paints and describes three kinds of inventory card from Json records; the kind, fixed
 * at construction, picks the branch in each step. Row height, painting and button areas are worked
 * out separately from shared padding constants and cached fonts, so a change to a label, size or
 * gap in one has to be carried over to the others. Painting cuts pieces off the ends of a RowLine
 * and gives the text what is left. The writable flag decides whether a stock or low-stock card has
 * its button drawn, clickable and named.
 */
#include "features/inventory/inventory_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/row_painter.h"
#include "features/inventory/inventory_records.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::inventory {

namespace {

using row_paint::RowLine;

constexpr int padH = 16;
constexpr int padV = 12;
constexpr int lineGap = 6;
constexpr int chipHeight = 26;
constexpr int buttonSize = 36;

// Falls back to one shared empty object when the value under the key is not an object, so callers
// can read a name from the result without checking first. The static keeps the returned reference
// valid after the call.
const Json& rowObjectAt(const Json& record, const char* key)
{
    static const Json empty = Json::object();
    const Json& value = json::field(record, key);
    return value.is_object() ? value : empty;
}

// Works on its own copy, so the theme colour passed in keeps its alpha. The alpha runs from 0
// (clear) to 1 (opaque).
QColor tinted(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Only the primary case follows the theme; the other colours are fixed and look the same in light
// and dark themes. Grey leaves the switch and shares the final return with values outside the
// enum.
QColor movementColour(inventory::MovementColour colour, const AppColors& c)
{
    switch (colour) {
    case inventory::MovementColour::green:
        return QColor(0x4C, 0xAF, 0x50);
    case inventory::MovementColour::orange:
        return QColor(0xFF, 0x98, 0x00);
    case inventory::MovementColour::purple:
        return QColor(0x9C, 0x27, 0xB0);
    case inventory::MovementColour::blue:
        return QColor(0x21, 0x96, 0xF3);
    case inventory::MovementColour::primary:
        return c.primary;
    case inventory::MovementColour::amber:
        return QColor(0xFF, 0x8F, 0x00);
    case inventory::MovementColour::teal:
        return QColor(0x00, 0x96, 0x88);
    case inventory::MovementColour::grey:
        break;
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

// A small rounded figure ("موجود: 12") painted at the start of the line.
QRect paintChip(QPainter* painter, RowLine& line, const QString& text, const QColor& background, const QColor& foreground,
                const QFont& font, bool rtl)
{
    const row_paint::Pill pill{text, background, foreground, {}};
    const QSize size = row_paint::pillSize(pill, font);
    // Taking the box moves the start of the line forward, and the extra 8 pixels separate it from
    // the next piece. Calls on the same line therefore place chips one after another in call
    // order, from the right in a right-to-left layout.
    const QRect box = line.takeStart(size.width(), chipHeight);
    line.skipStart(8);
    row_paint::pill(painter, box, pill, font, rtl);
    return box;
}

} // namespace

InventoryRowDelegate::InventoryRowDelegate(Kind kind, QObject* parent)
    : RecordRowDelegate(parent)
    , m_kind(kind)
{
}

InventoryRowDelegate::~InventoryRowDelegate() = default;

// Runs through the font cache declared in the header. Height calculation, painting and button
// sizing read the same cached set, which keeps their measurements in step.
InventoryRowDelegate::Fonts InventoryRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.set(row_paint::weighted(text.bodyLarge.font, QFont::Bold), text.bodyMedium.font, text.bodySmall.font);
    f.badge = row_paint::pillFont(text.labelSmall.font);
    f.button = text.labelLarge.font;
    return f;
}

QList<RowButton> InventoryRowDelegate::buttons(const Json&, const QRect& rect, bool rightToLeft) const
{
    // An empty list also silences partText, which looks for its hit among these buttons. Movements
    // have no button whatever the role.
    if (!m_writable || m_kind == Kind::movement)
        return {};
    RowLine line(rect.adjusted(padH, padV, -padH, -padV), rightToLeft);
    if (m_kind == Kind::stock)
        return {{actionButton, line.takeEnd(buttonSize, buttonSize).translated(0, 0)}};
    // The label, the button font and the height of 32 repeat those in paintLowStock, which cuts
    // its button from the end of the same padded rectangle. Change them together, or clicks will
    // miss the painted button.
    const QSize size = row_paint::buttonSize(RowButtonLook{QStringLiteral("شارژ انبار (+)"), {}, RowButtonLook::Kind::filled, {}, {}, {}},
                                             fonts().button);
    return {{actionButton, line.takeEnd(size.width(), 32)}};
}

// The width plays no part because each text has a single line of fixed height. With a title height
// of 24 and a small height of 18, a stock card needs 24 + 48 + 6 + 26 = 104, a low-stock card 24 +
// 48 = 72, and a movement 24 + 26 + 6 + 18 = 74.
int InventoryRowDelegate::rowHeight(const Json& record, int) const
{
    const Fonts& f = fonts();
    switch (m_kind) {
    case Kind::stock:
        return 2 * padV + qMax(48, f.titleHeight + lineGap + f.smallHeight) + lineGap + chipHeight;
    case Kind::lowStock:
        return 2 * padV + qMax(40, f.titleHeight + lineGap + f.smallHeight);
    case Kind::movement: {
        int height = 2 * padV + qMax(f.titleHeight, chipHeight) + lineGap + f.smallHeight;
        // The note adds a line only when there is one, under the same test as in paintMovement. In
        // the example above the height grows by 6 + 18, from 74 to 98.
        if (!json::text(record, "note").isEmpty())
            height += lineGap + f.smallHeight;
        return height;
    }
    }
    // Reached only by a kind outside the enum; a new kind needs its own case here, or its rows get
    // no height.
    return 0;
}

namespace {

// The stock card's button is an icon alone; the low-stock card's has its words.
QString actionText(InventoryRowDelegate::Kind kind)
{
    switch (kind) {
    case InventoryRowDelegate::Kind::stock:
        return QStringLiteral("تغییر یا شمارش موجودی");
    case InventoryRowDelegate::Kind::lowStock:
        return QStringLiteral("شارژ انبار (+)");
    case InventoryRowDelegate::Kind::movement:
        break;
    }
    return {};
}

} // namespace

// Gives the words for the icon button under the pointer. A low-stock button can be hit too, but
// its label is already painted, so it yields an empty text.
QString InventoryRowDelegate::partText(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    for (const RowButton& button : buttons(record, rect, rightToLeft)) {
        if (button.rect.contains(pos) && m_kind == Kind::stock)
            return actionText(m_kind);
    }
    return {};
}

// Answers from the writable flag and the kind alone, in line with buttons(): a read-only card and
// a movement name no action.
QStringList InventoryRowDelegate::partNames(const Json&) const
{
    const QString action = m_writable ? actionText(m_kind) : QString();
    return action.isEmpty() ? QStringList() : QStringList{action};
}

// Puts into words what the card shows by position and colour. The tabs hand this function to their
// list models, so it has to work from the record alone, without a view or a rectangle.
QString InventoryRowDelegate::accessibleText(const Json& record) const
{
    switch (m_kind) {
    case Kind::stock: {
        const inventory::StockCard card = inventory::stockCard(record);
        return card.title + QStringLiteral("، موجود: ") + AppFormatters::integer(card.onHand) + QStringLiteral("، قابل فروش: ")
               + AppFormatters::integer(card.available);
    }
    case Kind::lowStock:
        return json::text(record, "product_name");
    case Kind::movement:
        return inventory::movementTypeLabel(json::field(record, "type")) + QStringLiteral("، ") + inventory::movementTitle(record)
               + QStringLiteral("، ") + inventory::movementQuantityText(record);
    }
    return {};
}

void InventoryRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                    const QWidget* view) const
{
    switch (m_kind) {
    case Kind::stock:
        paintStock(painter, rect, record, state, view);
        return;
    case Kind::lowStock:
        paintLowStock(painter, rect, record, state, view);
        return;
    case Kind::movement:
        paintMovement(painter, rect, record, state, view);
        return;
    }
}

void InventoryRowDelegate::paintStock(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state,
                                      const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    const inventory::StockCard card = inventory::stockCard(row);
    // The frame goes first because everything after it is painted on top, including the red
    // outline of a low row.
    row_paint::cardFrame(painter, rect, state, c, 1);
    if (card.low) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(tinted(c.error, 0.5), 1));
        painter->setBrush(Qt::NoBrush);
        // Moving the outline in by half a pixel centres the 1-pixel pen on the edge pixels. On a
        // card spanning 0 to 100 the line runs at 0.5 and 99.5 and covers 0–1 and 99–100, so
        // nothing spills outside the row.
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::cardRadius, AppTheme::cardRadius);
        painter->restore();
    }
    const QRect inner = rect.adjusted(padH, padV, -padH, -padV);
    // The height of this band is the same expression as in rowHeight; the chips below it rely on
    // that for their gap.
    RowLine top(QRect(inner.left(), inner.top(), inner.width(), qMax(48, f.titleHeight + lineGap + f.smallHeight)), state.rightToLeft);
    if (m_writable) {
        // The button is taken before the texts are measured, so that the remaining width ends
        // short of it. Read-only cards skip this and give the texts the full width.
        const QRect button = top.takeEnd(buttonSize, buttonSize);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.secondaryContainer);
        painter->drawRoundedRect(button, 10, 10);
        painter->restore();
        row_paint::drawIcon(painter, button.adjusted(8, 8, -8, -8), QStringLiteral("tune"), 20, c.onSecondaryContainer);
        top.skipEnd(8);
    }
    const QRect texts = top.rest();
    row_paint::text(painter, QRect(texts.left(), texts.top(), texts.width(), f.titleHeight), card.title, f.title, c.text);
    // A dash stands in for a missing value, so the SKU and barcode labels never appear with
    // nothing after them.
    const auto orDash = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    const QString sub = AppFormatters::joined({orDash(card.warehouseName), QStringLiteral("SKU: ") + orDash(card.sku), QStringLiteral("بارکد: ") + orDash(card.barcode)});
    row_paint::text(painter, QRect(texts.left(), texts.top() + f.titleHeight + lineGap, texts.width(), f.smallHeight), sub, f.small,
                    c.onSurfaceVariant);

    // Chips are placed from the bottom edge. QRect::bottom() is top + height - 1, hence the + 1:
    // with the content at 12 and 80 high, bottom is 91 and the chips cover 66 to 91. The upper
    // band of 48 ends at 59, which leaves the 6 pixels of lineGap.
    RowLine chips(QRect(inner.left(), inner.bottom() - chipHeight + 1, inner.width(), chipHeight), state.rightToLeft);
    const QColor plain = c.surfaceContainerHighest;
    paintChip(painter, chips, QStringLiteral("موجود: ") + AppFormatters::integer(card.onHand),
              card.low ? QColor(0xFF, 0xEB, 0xEE) : plain, card.low ? QColor(0xB7, 0x1C, 0x1C) : c.text, f.badge, state.rightToLeft);
    paintChip(painter, chips, QStringLiteral("رزرو: ") + AppFormatters::integer(card.reserved), plain, c.text, f.badge, state.rightToLeft);
    QFont bold = f.badge;
    bold.setWeight(QFont::Bold);
    paintChip(painter, chips, QStringLiteral("قابل فروش: ") + AppFormatters::integer(card.available), c.primaryContainer,
              c.onPrimaryContainer, bold, state.rightToLeft);
    // The threshold is optional, so it is tested before being read. A low row without one still
    // has its red outline and red first chip, but no chip naming the limit.
    if (card.low && card.threshold) {
        paintChip(painter, chips, QStringLiteral("کم\u200Cموجود (زیر ") + AppFormatters::integer(*card.threshold) + QStringLiteral(")"),
                  tinted(c.error, 0.12), c.error, bold, state.rightToLeft);
    }
}

void InventoryRowDelegate::paintLowStock(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state,
                                         const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    // This card draws its own tinted background and border instead of the common card frame, so of
    // the row state only the layout direction is used.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(c.error, 1));
    painter->setBrush(tinted(c.errorContainer, 0.35));
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::cardRadius, AppTheme::cardRadius);
    painter->restore();
    RowLine line(rect.adjusted(padH, padV, -padH, -padV), state.rightToLeft);
    const QRect avatar = line.takeStart(40, 40);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.errorContainer);
    painter->drawEllipse(avatar);
    painter->restore();
    row_paint::drawIcon(painter, avatar.adjusted(9, 9, -9, -9), QStringLiteral("warning"), 22, c.error);
    line.skipStart(12);
    // The avatar has taken the start of the line and the button now takes the end; the texts get
    // the width between them.
    if (m_writable) {
        const RowButtonLook look{QStringLiteral("شارژ انبار (+)"), {}, RowButtonLook::Kind::filled, c.secondaryContainer,
                                 c.onSecondaryContainer, {}};
        const QSize size = row_paint::buttonSize(look, f.button);
        row_paint::button(painter, line.takeEnd(size.width(), 32), look, f.button, state.rightToLeft);
        line.skipEnd(8);
    }
    const QRect texts = line.rest();
    // Centres the two text lines in the card. With heights of 24 and 18 in a row of 72 the top is
    // (72 - 24 - 6 - 18) / 2 = 12; with smaller fonts the 40-pixel avatar sets the row height and
    // the texts sit a little lower than the padding.
    const int top = rect.top() + (rect.height() - f.titleHeight - lineGap - f.smallHeight) / 2;
    const QString name = json::text(row, "product_name");
    row_paint::text(painter, QRect(texts.left(), top, texts.width(), f.titleHeight), name.isEmpty() ? QStringLiteral("کالا") : name,
                    f.title, c.text);
    const QString warehouse = json::text(rowObjectAt(row, "warehouse"), "name");
    const QString sub = AppFormatters::joined({warehouse.isEmpty() ? QStringLiteral("-") : warehouse,
                                               QStringLiteral("موجود: ") + AppFormatters::integer(inventory::wholeOf(row, "on_hand"))
                                                   + QStringLiteral(" عدد / آستانه هشدار: ")
                                                   + AppFormatters::integer(inventory::wholeOf(row, "threshold"))});
    row_paint::text(painter, QRect(texts.left(), top + f.titleHeight + lineGap, texts.width(), f.smallHeight), sub, f.small,
                    c.onSurfaceVariant);
}

void InventoryRowDelegate::paintMovement(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state,
                                         const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    row_paint::cardFrame(painter, rect, state, c, 1);
    const QRect inner = rect.adjusted(padH, padV, -padH, -padV);
    const int firstHeight = qMax(f.titleHeight, chipHeight);
    RowLine first(QRect(inner.left(), inner.top(), inner.width(), firstHeight), state.rightToLeft);
    const QColor colour = movementColour(inventory::movementTypeColour(json::field(row, "type")), c);
    QFont badge = f.badge;
    badge.setWeight(QFont::Bold);
    paintChip(painter, first, inventory::movementTypeLabel(json::field(row, "type")), tinted(colour, 0.12), colour, badge,
              state.rightToLeft);
    // The quantity is measured and taken from the end before the title is painted, so a long title
    // gives way and the figure keeps its full width. The 4 extra pixels are slack for the measured
    // text.
    const QString quantity = inventory::movementQuantityText(row);
    const int quantityWidth = QFontMetrics(f.title).horizontalAdvance(quantity) + 4;
    const QRect quantityBox = first.takeEnd(quantityWidth);
    row_paint::text(painter, quantityBox, quantity, f.title,
                    inventory::movementQuantityNegative(row) ? QColor(0xF4, 0x43, 0x36) : QColor(0x4C, 0xAF, 0x50));
    first.skipEnd(8);
    row_paint::text(painter, first.rest(f.titleHeight), inventory::movementTitle(row), f.title, c.text);

    int y = inner.top() + firstHeight + lineGap;
    RowLine second(QRect(inner.left(), y, inner.width(), f.smallHeight), state.rightToLeft);
    // A record without a creation time shows a dash and never reaches the date formatter.
    const QString time = json::field(row, "created_at").is_null() ? QStringLiteral("-")
                                                                    : AppFormatters::jalaliFromIso(json::field(row, "created_at"), true);
    const int timeWidth = QFontMetrics(f.small).horizontalAdvance(time) + 4;
    row_paint::text(painter, second.takeEnd(timeWidth), time, f.small, c.onSurfaceVariant);
    const QString warehouse = json::text(rowObjectAt(row, "warehouse"), "name");
    QString where = QStringLiteral("انبار: ") + (warehouse.isEmpty() ? QStringLiteral("-") : warehouse);
    const QString user = json::text(rowObjectAt(row, "user"), "name");
    // The user is optional and is left out altogether, whereas a missing warehouse is shown as a
    // dash.
    if (!user.isEmpty())
        where += QStringLiteral("   توسط: ") + user;
    row_paint::text(painter, second.rest(), where, f.small, c.onSurfaceVariant);
    const QString note = json::text(row, "note");
    if (!note.isEmpty()) {
        // Moves down by the second line and a gap, the same amount rowHeight adds for a note. Both
        // depend on the note being non-empty; if only one test changed, the note would fall
        // outside the card or leave a blank strip.
        y += f.smallHeight + lineGap;
        QFont italic = f.small;
        italic.setItalic(true);
        row_paint::text(painter, QRect(inner.left(), y, inner.width(), f.smallHeight), QStringLiteral("شرح: ") + note, italic,
                        c.onSurfaceVariant);
    }
}

} // namespace orvanta::inventory
