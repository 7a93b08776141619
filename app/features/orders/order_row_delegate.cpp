/*
 * Measures, paints and describes one order in a list, as a table row or a card. orderRowTexts()
 * turns the record into finished strings, which both painters and the accessible text share.
 * rowHeight() works from the raw record and font heights without building those strings, so its
 * sum must agree with the lines paintCard() lays out. Both painters carve the row with RowLine,
 * taking pieces from the two ends; the order of the takes is therefore the layout itself, and the
 * flexible text comes after the fixed pieces.
 */
#include "features/orders/order_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/row_painter.h"
#include "features/orders/order_record.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::orders {

namespace {

using row_paint::Pill;
using row_paint::RowLine;

// The card's frame: a 1 px border, then the row's margins.
constexpr int border = 1;
constexpr int marginH = 12;
constexpr int marginV = 10;
constexpr int spacing = 12;
// Holds whatever the fonts are: less the border and margin of 11 on both sides, 38 is left for the
// content.
constexpr int desktopHeight = 60;
constexpr int cardLineGap = 4;
constexpr int tagGap = 6;
constexpr int chevronSize = 20;
constexpr int truckSize = 18;

// Whether a field reads as text that is not blank, as order_record::text
// reads it; plain ASCII is checked without making a QString, since every
// layout asks this of every row.
bool hasText(const Json& value)
{
    if (value.is_null())
        return false;
    // Strings get the quick check; values of other types, such as numbers, go to the full
    // conversion at the end.
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const size_t first = text.find_first_not_of(" \t\r\n\v\f");
        if (first == std::string::npos)
            return false;
        // The cast matters where char is signed: a UTF-8 lead byte would be negative and pass as
        // ASCII. For "  AB" the first byte kept is "A", so the answer is true at once. A byte of
        // 0x80 or more may begin a Unicode space, which trimmed() removes, so that case is left to
        // the full conversion.
        if (static_cast<unsigned char>(text[first]) < 0x80)
            return true;
    }
    return !json::text(value).trimmed().isEmpty();
}

// Whether any field is there that the card shows as a tag.
bool hasTags(const Json& order)
{
    // Must stay in step with the condition for the tag line in paintCard(); if they differ, the
    // card is a line too short or has an empty strip.
    const Json& items = json::field(order, "items");
    return (items.is_array() && !items.empty()) || hasText(json::field(order, "shipping_method_name"))
        || hasText(json::field(order, "tracking_code"));
}

Pill statusPill(const QString& code, const QString& label, const AppColors& c)
{
    // Starts from the neutral colours, which a code not listed below keeps. A fulfilled order
    // changes the text colour alone.
    Pill pill{label, c.surfaceContainerHighest, c.onSurfaceVariant, {}};
    if (code == QLatin1String("pending")) {
        pill.background = c.tertiaryContainer;
        pill.foreground = c.onTertiaryContainer;
    } else if (code == QLatin1String("confirmed")) {
        pill.background = c.secondaryContainer;
        pill.foreground = c.onSecondaryContainer;
    } else if (code == QLatin1String("paid")) {
        pill.background = c.primaryContainer;
        pill.foreground = c.onPrimaryContainer;
    } else if (code == QLatin1String("cancelled")) {
        pill.background = c.errorContainer;
        pill.foreground = c.onErrorContainer;
    } else if (code == QLatin1String("fulfilled")) {
        pill.foreground = c.onSurface;
    }
    return pill;
}

Pill tag(const QString& text, const AppColors& c, const QString& icon = {})
{
    return Pill{text, c.surfaceContainerHigh, c.onSurfaceVariant, icon};
}

// The card behind a row, with its hover, pressed and keyboard states.
// The check box at the start in select mode, else the chevron at the end.
void paintEnds(QPainter* painter, RowLine& line, const RecordRowState& state, const AppColors& c, const QWidget* view)
{
    // Moves the line's ends inward, so it has to run before anything else is taken from the line.
    // The check box replaces the chevron: a row shows one or the other.
    if (state.checkable) {
        const QSize size = row_paint::checkBoxSize(view);
        row_paint::checkBox(painter, line.takeStart(size.width(), size.height()), state.selected, view);
        line.skipStart(spacing);
        return;
    }
    // Points to the end edge in both directions.
    row_paint::drawIcon(painter, line.takeEnd(chevronSize, chevronSize),
                        state.rightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), chevronSize,
                        c.onSurfaceVariant);
    line.skipEnd(spacing);
}

} // namespace

OrderRowTexts orderRowTexts(const Json& order)
{
    OrderRowTexts t;
    t.number = AppFormatters::plainNumber(order_record::displayId(order));
    t.customer = order_record::text(order_record::object(order, "customer"), "name");
    if (t.customer.isEmpty())
        t.customer = QStringLiteral("مشتری");
    // The code is kept beside its label because statusPill() picks the colours by code, whatever
    // the label says.
    t.statusCode = order_record::status(order);
    t.status = AppLabels::orderStatus(t.statusCode);
    t.channel = AppLabels::orderChannel(json::field(order, "channel"));
    t.created = AppFormatters::jalaliFromIso(json::field(order, "created_at"));
    t.total = AppFormatters::money(order_record::amount(order, "total"));
    t.shipping = order_record::text(order, "shipping_method_name");
    t.tracked = !order_record::text(order, "tracking_code").isEmpty();
    const Json& items = json::field(order, "items");
    if (items.is_array() && !items.empty())
        t.items = AppFormatters::integer(qint64(items.size())) + QStringLiteral(" قلم");
    return t;
}

OrderRowDelegate::OrderRowDelegate(QObject* parent)
    : RowOrCardDelegate(parent)
{
}

OrderRowDelegate::~OrderRowDelegate() = default;

OrderRowDelegate::Fonts OrderRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    // Comes first because the pill and total fonts are both derived from f.body.
    f.set(text.titleSmall.font, text.bodyMedium.font, text.bodySmall.font);
    f.pill = row_paint::pillFont(f.body);
    f.pillHeight = row_paint::pillHeight(f.pill);
    f.total = row_paint::weighted(f.body, QFont::Bold);
    f.totalHeight = row_paint::lineHeight(f.total);
    return f;
}

// The width is ignored because no text is given a second line, so a narrower card is not a taller
// one.
int OrderRowDelegate::rowHeight(const Json& record, int) const
{
    if (layout() == Layout::DesktopRow)
        return desktopHeight;
    const Fonts& f = fonts();
    // Four lines with three gaps between them, inside the border and margin. With heights of 20
    // for the title, 22 for a pill, 18 for the body, 16 for small and 18 for the total, that is 22
    // + 22 + 18 + 16 + 18 + 12 = 108; a tag line adds 4 + 22 and makes it 134.
    int height = 2 * (border + marginV) + qMax(f.titleHeight, f.pillHeight) + f.bodyHeight + f.smallHeight
                 + f.totalHeight + 3 * cardLineGap;
    if (hasTags(record))
        height += cardLineGap + f.pillHeight;
    return height;
}

QString OrderRowDelegate::accessibleText(const Json& record) const
{
    const OrderRowTexts t = orderRowTexts(record);
    // Tells more than a desktop row shows: the item count is not drawn there, and tracking is just
    // an icon. The optional parts are left out when empty, so they leave no stray separators.
    QStringList parts{QStringLiteral("سفارش #") + t.number, t.customer, t.status, t.channel, t.created, t.total};
    if (!t.shipping.isEmpty())
        parts << t.shipping;
    if (t.tracked)
        parts << QStringLiteral("رهگیری پستی");
    if (!t.items.isEmpty())
        parts << t.items;
    return parts.join(QStringLiteral("، "));
}

void OrderRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                const QWidget* view) const
{
    const AppColors& colors = AppContext::of(view).colors();
    row_paint::cardFrame(painter, rect, state, colors, border);
    // The same insets rowHeight() adds, 11 above and below, so the card's lines fit exactly; at
    // the sides it is 13.
    const QRect content = rect.adjusted(border + marginH, border + marginV, -(border + marginH), -(border + marginV));
    const OrderRowTexts texts = orderRowTexts(record);
    if (layout() == Layout::DesktopRow)
        paintDesktop(painter, content, texts, state, view);
    else
        paintCard(painter, content, texts, state, view);
}

void OrderRowDelegate::paintDesktop(QPainter* painter, const QRect& content, const OrderRowTexts& t,
                                    const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    const bool rtl = state.rightToLeft;
    RowLine line(content, rtl);
    paintEnds(painter, line, state, c, view);

    // Fixed widths at both ends keep the columns aligned from row to row. With the chevron, 20 +
    // 12 goes first at the end, then 140 + 12 for the total, 120 + 12 for the date and 100 + 12
    // for the channel: 428 before the status pill.
    row_paint::text(painter, line.takeStart(110), QStringLiteral("#") + t.number, f.title, c.text);
    line.skipStart(spacing);
    // From the end: total, date, channel, status; the name cell takes the rest.
    row_paint::text(painter, line.takeEnd(140), t.total, f.total, c.primary, Qt::AlignLeft | Qt::AlignAbsolute);
    line.skipEnd(spacing);
    row_paint::text(painter, line.takeEnd(120), t.created, f.body, c.text);
    line.skipEnd(spacing);
    row_paint::text(painter, line.takeEnd(100), t.channel, f.body, c.text);
    line.skipEnd(spacing);
    // Sized by its label, so the name cell after it is wider or narrower from row to row.
    const Pill status = statusPill(t.statusCode, t.status, c);
    const QSize statusSize = row_paint::pillSize(status, f.pill);
    row_paint::pill(painter, line.takeEnd(statusSize.width(), statusSize.height()), status, f.pill, rtl);
    line.skipEnd(spacing);

    // A line of its own over what is left, so the icon and the shipping tag take space from the
    // name and not from the columns.
    RowLine name(line.rest(), rtl);
    if (t.tracked) {
        row_paint::drawIcon(painter, name.takeEnd(truckSize, truckSize), QStringLiteral("local_shipping"), truckSize,
                            c.onSurfaceVariant);
        name.skipEnd(8);
    }
    if (!t.shipping.isEmpty()) {
        const Pill shipping = tag(t.shipping, c);
        const QSize size = row_paint::pillSize(shipping, f.pill);
        // At most half of what is left, so a long method name cannot push out the customer. A cell
        // of 226 with the truck has 200 left after 18 + 8; a tag of 130 is cut to 100, and after
        // the gap the name gets 92.
        row_paint::pill(painter, name.takeEnd(qMin(size.width(), name.restWidth() / 2), size.height()), shipping, f.pill, rtl);
        name.skipEnd(8);
    }
    row_paint::text(painter, name.rest(), t.customer, f.body, c.text);
}

void OrderRowDelegate::paintCard(QPainter* painter, const QRect& content, const OrderRowTexts& t,
                                 const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    const bool rtl = state.rightToLeft;
    RowLine outer(content, rtl);
    paintEnds(painter, outer, state, c, view);
    // Taken after the ends, so the check box or chevron has its own strip over the card's full
    // height and no line runs under it.
    const QRect column = outer.rest();
    int y = column.top();
    // Each call moves y down, so calls must come in top to bottom order, once per line, with the
    // heights rowHeight() sums. A line at 11 that is 22 high puts the next at 37. The gap added
    // after the last line is never drawn into.
    auto nextLine = [&](int height) {
        const QRect r(column.left(), y, column.width(), height);
        y += height + cardLineGap;
        return r;
    };

    // As high as the taller of title and pill, since the two share this line.
    RowLine first(nextLine(qMax(f.titleHeight, f.pillHeight)), rtl);
    const Pill status = statusPill(t.statusCode, t.status, c);
    const QSize statusSize = row_paint::pillSize(status, f.pill);
    row_paint::pill(painter, first.takeEnd(statusSize.width(), statusSize.height()), status, f.pill, rtl);
    first.skipEnd(spacing);
    row_paint::text(painter, first.rest(), QStringLiteral("سفارش #") + t.number, f.title, c.text);

    row_paint::text(painter, nextLine(f.bodyHeight), t.customer, f.body, c.text);
    row_paint::text(painter, nextLine(f.smallHeight), AppFormatters::joined({t.channel, t.created}), f.small,
                    c.onSurfaceVariant);

    // The tag line is claimed just when there is a tag; otherwise the total moves up into its
    // place.
    if (!t.shipping.isEmpty() || t.tracked || !t.items.isEmpty()) {
        RowLine tags(nextLine(f.pillHeight), rtl);
        QList<Pill> pills;
        if (!t.shipping.isEmpty())
            pills << tag(t.shipping, c);
        if (t.tracked)
            pills << tag(QStringLiteral("رهگیری پستی"), c, QStringLiteral("sell"));
        if (!t.items.isEmpty())
            pills << tag(t.items, c);
        for (const Pill& pill : pills) {
            // Tags go in by order of the list, so when the width runs out the later ones are
            // dropped, the item count before the others.
            if (tags.restWidth() <= 0)
                break;
            const QSize size = row_paint::pillSize(pill, f.pill);
            row_paint::pill(painter, tags.takeStart(size.width(), size.height()), pill, f.pill, rtl);
            tags.skipStart(tagGap);
        }
    }
    row_paint::text(painter, nextLine(f.totalHeight), t.total, f.total, c.primary);
}

} // namespace orvanta::orders
