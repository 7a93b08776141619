/*
 * Lays out and paints one task row: a tick box at the start edge, a priority flag at the end edge,
 * and between them the title, up to two lines of description and a wrapping flow of facts. items()
 * measures the facts and flow() places them; rowHeight() and paintRow() both go through these two,
 * so the reserved height fits what is drawn. buttons() gives the tap areas for the same tick and
 * flag positions. The three share the constants below and no stored layout, so a change to the
 * geometry has to be made in each of them.
 */
#include "features/todos/todo_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/row_painter.h"
#include "features/todos/todo_records.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::todos {

namespace {

using row_paint::RowLine;

// The middle column is what these leave over: width - 2 * 16 - 24 - 36 - 2 * 12, so a row 400 wide
// has a column of 284.
constexpr int padH = 16;
constexpr int padV = 10;
constexpr int tickSize = 24;
constexpr int flagSize = 36;
constexpr int gap = 12;
constexpr int lineGap = 4;
constexpr int itemGap = 6;
constexpr int flowRowGap = 4;
constexpr int clockSize = 14;

bool isDone(const Json& task)
{
    // Compares the JSON value itself, so a missing or null status counts as not done.
    return json::field(task, "status") == Json("done");
}

QString description(const Json& task)
{
    return json::text(task, "description").trimmed();
}

QString deadlineText(const Json& task)
{
    const Json& due = json::field(task, "due_at");
    if (json::text(due).isEmpty())
        return {};
    // Lateness is taken from the record's own flag and not worked out from the clock, so the
    // wording changes only when the record does.
    const bool overdue = json::field(task, "is_overdue") == Json(true);
    return (overdue ? QStringLiteral("گذشته: ") : QStringLiteral("مهلت: ")) + AppFormatters::jalaliFromIso(due);
}

} // namespace

// One fact of the row, placed by flow().
struct TodoRowDelegate::Item
{
    // The kind picks the branch in paintRow(). The two colours and bold matter only for a badge,
    // overdue only for a deadline; text and size are set for each kind before flow() runs.
    enum class Kind { badge, text, ticket, deadline };
    Kind kind;
    QString text;
    QColor background, foreground;
    bool bold = false;
    bool overdue = false;
    QSize size;
    QPoint at; // from the start edge and the top of the facts
};

TodoRowDelegate::TodoRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

TodoRowDelegate::~TodoRowDelegate() = default;

TodoRowDelegate::Fonts TodoRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.set(row_paint::weighted(text.bodyLarge.font, QFont::DemiBold), text.bodySmall.font, text.bodySmall.font);
    // A done title is lighter as well as struck through; paintRow() picks between this font and
    // the normal title font.
    f.done = row_paint::weighted(text.bodyLarge.font, QFont::Normal);
    f.done.setStrikeOut(true);
    f.badge = text.bodySmall.font;
    f.badge.setPixelSize(11);
    f.priorityBadge = row_paint::weighted(f.badge, QFont::Bold);
    // Taken from the plain badge font. items() also uses it as the least height of the text facts,
    // so that they are not lower than this beside a pill.
    f.badgeHeight = row_paint::pillHeight(f.badge);
    return f;
}

// The spoken counterpart of items(): the same facts under the same conditions and in the same
// order. A fact added to one has to be added to the other, or the accessible text and the painted
// row drift apart.
QStringList TodoRowDelegate::factsOf(const Json& task)
{
    QStringList facts;
    facts << todoPriorityBadge(json::field(task, "priority")).label;
    if (const auto status = todoStatusBadge(json::field(task, "status")))
        facts << status->label;
    const QString assignee = json::text(task, "assignee_name").trimmed();
    if (!assignee.isEmpty())
        facts << assignee;
    const QString ticket = json::text(task, "support_ticket_number");
    if (!ticket.isEmpty())
        facts << QStringLiteral("تیکت #") + ticket;
    const QString deadline = deadlineText(task);
    if (!deadline.isEmpty())
        facts << deadline;
    return facts;
}

QList<TodoRowDelegate::Item> TodoRowDelegate::items(const Json& task) const
{
    const Fonts& f = fonts();
    QList<Item> out;
    const auto badge = [&](const TodoOption& option, bool bold) {
        Item item{Item::Kind::badge, option.label, option.background, option.foreground, bold, false, {}, {}};
        // Measured with the font paintRow() will use, since the bold priority text needs more room
        // than the plain status text.
        item.size = row_paint::pillSize(row_paint::Pill{option.label, {}, {}, {}}, bold ? f.priorityBadge : f.badge);
        out << item;
    };
    badge(todoPriorityBadge(json::field(task, "priority")), true);
    if (const auto status = todoStatusBadge(json::field(task, "status")))
        badge(*status, false);
    const QFontMetrics small(f.small);
    const auto text = [&](Item::Kind kind, const QString& value, int extra = 0) {
        Item item{kind, value, {}, {}, false, false, {}, {}};
        item.size = QSize(small.horizontalAdvance(value) + 2 + extra, qMax(f.smallHeight, f.badgeHeight));
        out << item;
        // The pointer is good only until the next append to the list, which may move the items.
        // The deadline branch uses it at once, as the last fact added.
        return &out.last();
    };
    const QString assignee = json::text(task, "assignee_name").trimmed();
    if (!assignee.isEmpty())
        text(Item::Kind::text, assignee);
    const QString ticket = json::text(task, "support_ticket_number");
    if (!ticket.isEmpty())
        text(Item::Kind::ticket, QStringLiteral("تیکت #") + ticket);
    const QString deadline = deadlineText(task);
    if (!deadline.isEmpty()) {
        // The extra width is the clock icon and the 4 pixels after it, the same amounts paintRow()
        // takes off before drawing the text.
        Item* item = text(Item::Kind::deadline, deadline, clockSize + 4);
        item->overdue = json::field(task, "is_overdue") == Json(true);
        if (item->overdue) {
            QFont bold = f.small;
            bold.setWeight(QFont::Bold);
            // Measured again because an overdue deadline is painted bold, and the width from the
            // regular font could be too narrow for it.
            item->size.setWidth(QFontMetrics(bold).horizontalAdvance(deadline) + 2 + clockSize + 4);
        }
    }
    return out;
}

// Places the items from the start edge, wraps when the next one would not fit, and returns the
// total height. With a width of 284 and items 100, 120 and 80 wide, the first two go to x 0 and
// 106; the third would end at 232 + 80 = 312, so it starts a new line.
int TodoRowDelegate::flow(QList<Item>& list, int width) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (Item& item : list) {
        // An item wider than the whole column stays on its line when it is the first there;
        // without x > 0 it would leave an empty line above itself.
        if (x > 0 && x + item.size.width() > width) {
            x = 0;
            y += lineHeight + flowRowGap;
            lineHeight = 0;
        }
        item.at = QPoint(x, y);
        x += item.size.width() + itemGap;
        lineHeight = qMax(lineHeight, item.size.height());
    }
    return list.isEmpty() ? 0 : y + lineHeight;
}

int TodoRowDelegate::descriptionLines(const QString& text, int width) const
{
    if (text.isEmpty())
        return 0;
    // The text is measured as one unbroken line. In a column of 284 a width of 284 gives one line,
    // while 300 and 900 both give two; paintRow() elides what goes beyond that.
    return QFontMetrics(fonts().body).horizontalAdvance(text) > width ? 2 : 1;
}

int TodoRowDelegate::rowHeight(const Json& record, int width) const
{
    const Fonts& f = fonts();
    // Has to equal the column width that paintRow() gets from its RowLine, or the text would wrap
    // differently from the height reserved here.
    const int column = width - 2 * padH - tickSize - flagSize - 2 * gap;
    QList<Item> facts = items(record);
    const int lines = descriptionLines(description(record), column);
    // The last pixel is for the separator at the bottom of the row.
    int height = 2 * padV + f.titleHeight + lineGap + flow(facts, column) + 1;
    if (lines > 0)
        height += lines * f.bodyHeight + lineGap;
    return height;
}

QList<RowButton> TodoRowDelegate::buttons(const Json&, const QRect& rect, bool rightToLeft) const
{
    RowLine line(rect.adjusted(padH, padV, -padH, -padV - 1), rightToLeft);
    // The tap area is 8 pixels larger each way than the nominal tick size.
    const QRect tick = line.takeStart(tickSize + 8, tickSize + 8);
    const QRect flag = line.takeEnd(flagSize, flagSize);
    return {{tickButton, tick}, {priorityButton, flag}};
}

QString TodoRowDelegate::accessibleText(const Json& record) const
{
    QStringList parts{json::text(record, "title")};
    if (const QString d = description(record); !d.isEmpty())
        parts << d;
    parts << factsOf(record);
    return parts.join(QStringLiteral("، "));
}

void TodoRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                               const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    const bool rtl = state.rightToLeft;
    if (state.hovered || state.pressed || state.focused) {
        QColor tint = c.onSurface;
        // Pressed wins over hover and focus, which share the weaker tint.
        tint.setAlphaF(state.pressed ? 0.10 : 0.05);
        painter->fillRect(rect, tint);
    }
    // Drawn after the tint so that the line stays visible on a highlighted row.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c.outlineVariant);

    RowLine line(rect.adjusted(padH, padV, -padH, -padV - 1), rtl);
    const QRect tickBox = line.takeStart(tickSize + 8, tickSize + 8);
    const QSize check = row_paint::checkBoxSize(view);
    row_paint::checkBox(painter, QRect(tickBox.center() - QPoint(check.width() / 2, check.height() / 2), check),
                        isDone(record), view);
    // The tick area already took 8 pixels of the gap: 32 + 4 is the same 36 as tickSize + gap in
    // rowHeight().
    line.skipStart(gap - 8);
    const QRect flag = line.takeEnd(flagSize, flagSize);
    row_paint::drawIcon(painter, flag.adjusted(8, 8, -8, -8), QStringLiteral("flag"), 20,
                        todoPriorityBadge(json::field(record, "priority")).foreground);
    line.skipEnd(gap);

    // Only the horizontal extent of this rectangle is used; y below tracks the vertical position.
    const QRect column = line.rest(rect.height());
    int y = rect.top() + padV;
    row_paint::text(painter, QRect(column.left(), y, column.width(), f.titleHeight), json::text(record, "title"),
                    isDone(record) ? f.done : f.title, c.text);
    y += f.titleHeight + lineGap;
    const QString desc = description(record);
    if (const int lines = descriptionLines(desc, column.width()); lines > 0) {
        const QFontMetrics metrics(f.body);
        painter->setFont(f.body);
        painter->setPen(c.onSurfaceVariant);
        const QRect box(column.left(), y, column.width(), lines * f.bodyHeight);
        painter->drawText(box, int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap),
                          lines == 1 ? desc : metrics.elidedText(desc, Qt::ElideRight, column.width() * 2 - metrics.averageCharWidth() * 4));
        y += lines * f.bodyHeight + lineGap;
    }
    QList<Item> facts = items(record);
    flow(facts, column.width());
    for (const Item& item : facts) {
        // flow() counts from the start edge, so right-to-left mirrors it here. QRect::right() is
        // the last pixel inside, hence the + 1: a column from 0 to 283 puts a first item 100 wide
        // at 184.
        const int x = rtl ? column.right() + 1 - item.at.x() - item.size.width() : column.left() + item.at.x();
        const QRect box(QPoint(x, y + item.at.y()), item.size);
        switch (item.kind) {
        case Item::Kind::badge:
            row_paint::pill(painter, box, row_paint::Pill{item.text, item.background, item.foreground, {}},
                            item.bold ? f.priorityBadge : f.badge, rtl);
            break;
        case Item::Kind::text:
            row_paint::text(painter, box, item.text, f.small, c.onSurfaceVariant);
            break;
        case Item::Kind::ticket:
            row_paint::text(painter, box, item.text, f.small, c.primary);
            break;
        case Item::Kind::deadline: {
            // The icon is taken from the start side, so the clock comes before the text in either
            // direction.
            RowLine deadline(box, rtl);
            const QColor colour = item.overdue ? c.error : c.onSurfaceVariant;
            row_paint::drawIcon(painter, deadline.takeStart(clockSize, clockSize), QStringLiteral("schedule"), clockSize, colour);
            deadline.skipStart(4);
            QFont font = f.small;
            if (item.overdue)
                font.setWeight(QFont::Bold);
            row_paint::text(painter, deadline.rest(), item.text, font, colour);
            break;
        }
        }
    }
}

} // namespace orvanta::todos
