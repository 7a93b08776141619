/*
 * Draws one customer record as a list row, in a desktop or a card layout. The JSON is first turned
 * into display texts, which both the painting and the accessible text use, so what is seen and
 * what is read out come from the same values. Fonts and their heights are built once per cache
 * entry and shared by measuring and painting. The card height is a sum of the same line heights
 * and gaps that painting steps through, so the two have to change together.
 */
#include "features/customers/customer_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/row_painter.h"
#include "features/customers/customer_record.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::customers {

namespace {

using row_paint::Pill;
using row_paint::RowLine;

constexpr int border = 1;
constexpr int margin = 16;
constexpr int spacing = 12;
constexpr int badgeGap = 4;
constexpr int desktopHeight = 60;
constexpr int lineGap = 4;
constexpr int chevronSize = 20;

// An empty code falls through channelBadgeColors to its last case, so the "-" badge gets the muted
// colours of an unknown channel.
QList<Pill> badges(const QStringList& codes, const AppColors& c)
{
    QList<Pill> pills;
    // A customer without a channel still shows one badge, "-".
    const QStringList shown = codes.isEmpty() ? QStringList{QString()} : codes;
    for (const QString& code : shown) {
        const auto [background, foreground] = channelBadgeColors(code, c);
        pills.append(Pill{code.isEmpty() ? QStringLiteral("-") : AppLabels::orderChannel(code), background, foreground, {}});
    }
    return pills;
}

// Badges from the end of the line, as many as fit.
void paintBadges(QPainter* painter, RowLine& line, const QList<Pill>& pills, const QFont& font, bool rtl)
{
    // A pill may take at most half of the width still free, which keeps room for what is drawn
    // after or beside it: with 200 left, a pill of 100 is drawn and one of 101 is not. The first
    // pill that is too wide ends the loop, so codes earlier in the list are left out even if they
    // are narrower.
    for (int i = pills.size() - 1; i >= 0; --i) {
        const QSize size = row_paint::pillSize(pills[i], font);
        if (size.width() > line.restWidth() / 2)
            break;
        row_paint::pill(painter, line.takeEnd(size.width(), size.height()), pills[i], font, rtl);
        line.skipEnd(badgeGap);
    }
}

} // namespace

// Codes are compared exactly, case included. A code not listed here gets the same background as
// "manual" but the variant text colour, so a new channel shows muted until it has a case of its
// own.
std::pair<QColor, QColor> channelBadgeColors(const QString& code, const AppColors& c)
{
    if (code == QLatin1String("telegram"))
        return {c.primaryContainer, c.onPrimaryContainer};
    if (code == QLatin1String("bale") || code == QLatin1String("wordpress"))
        return {c.secondaryContainer, c.onSecondaryContainer};
    if (code == QLatin1String("instagram"))
        return {c.tertiaryContainer, c.onTertiaryContainer};
    if (code == QLatin1String("manual"))
        return {c.surfaceContainerHighest, c.onSurface};
    return {c.surfaceContainerHighest, c.onSurfaceVariant};
}

CustomerRowTexts customerRowTexts(const Json& customer)
{
    CustomerRowTexts t;
    t.name = customer_record::displayName(customer);
    t.phone = AppFormatters::phoneDisplay(json::field(customer, "phone"));
    t.channels = customer_record::channels(customer);
    t.orders = AppFormatters::integer(customer_record::count(json::field(customer, "orders_count"))) + QStringLiteral(" سفارش");
    t.balance = AppFormatters::money(customer_record::number(json::field(customer, "wallet_balance")));
    return t;
}

CustomerRowDelegate::CustomerRowDelegate(QObject* parent)
    : RowOrCardDelegate(parent)
{
}

CustomerRowDelegate::~CustomerRowDelegate() = default;

CustomerRowDelegate::Fonts CustomerRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    // This comes first: the pill font is derived from the small font and the balance font from the
    // body font, both filled in here.
    f.set(text.titleSmall.font, text.bodyMedium.font, text.bodySmall.font);
    f.pill = row_paint::weighted(row_paint::pillFont(f.small), QFont::DemiBold);
    f.pillHeight = row_paint::pillHeight(f.pill);
    f.balance = row_paint::weighted(f.body, QFont::Bold);
    f.balanceHeight = row_paint::lineHeight(f.balance);
    return f;
}

int CustomerRowDelegate::rowHeight(const Json&, int) const
{
    if (layout() == Layout::DesktopRow)
        return desktopHeight;
    const Fonts& f = fonts();
    // Four text lines with three gaps between them, inside border and margin on both sides: 2 * (1
    // + 16) + 3 * 4 = 46 pixels plus the line heights. The first line holds name and badges, so
    // the taller of the two counts.
    return 2 * (border + margin) + qMax(f.titleHeight, f.pillHeight) + f.bodyHeight + f.smallHeight + f.balanceHeight
           + 3 * lineGap;
}

QString CustomerRowDelegate::accessibleText(const Json& record) const
{
    const CustomerRowTexts t = customerRowTexts(record);
    QStringList channels;
    for (const QString& code : t.channels)
        channels << AppLabels::orderChannel(code);
    return QStringList{t.name, t.phone, channels.join(QStringLiteral("، ")), t.orders, t.balance}.join(QStringLiteral("، "));
}

void CustomerRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                   const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    const bool rtl = state.rightToLeft;
    row_paint::cardFrame(painter, rect, state, c, border);
    const QRect content = rect.adjusted(border + margin, border + margin, -(border + margin), -(border + margin));
    const CustomerRowTexts t = customerRowTexts(record);
    const QList<Pill> pills = badges(t.channels, c);

    // The desktop row keeps its full height and insets only the sides by 17; the card insets all
    // four sides.
    RowLine line(layout() == Layout::DesktopRow ? rect.adjusted(border + margin, 0, -(border + margin), 0) : content, rtl);
    row_paint::drawIcon(painter, line.takeEnd(chevronSize, chevronSize),
                        rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), chevronSize,
                        c.onSurfaceVariant);
    line.skipEnd(spacing);

    if (layout() == Layout::DesktopRow) {
        // Space is handed out by priority: orders and balance take fixed widths from the end, then
        // name and phone take theirs from the start, and the badges get only what is left between
        // them.
        row_paint::text(painter, line.takeEnd(90), t.orders, f.small, c.onSurfaceVariant);
        line.skipEnd(spacing);
        row_paint::text(painter, line.takeEnd(140), t.balance, f.balance, c.primary);
        line.skipEnd(spacing);
        RowLine start(line.rest(), rtl);
        // The name gets a third of the free width but at least 120: 600 free gives 200, 300 free
        // gives 120.
        row_paint::text(painter, start.takeStart(qMax(120, start.restWidth() / 3)), t.name, f.title, c.text);
        start.skipStart(spacing);
        row_paint::text(painter, start.takeStart(140), t.phone, f.body, c.text);
        start.skipStart(spacing);
        paintBadges(painter, start, pills, f.pill, rtl);
        return;
    }

    const QRect column = line.rest();
    int y = column.top();
    // Hands out the card's lines from top to bottom; each call moves y, so the calls must keep the
    // order of the lines on screen.
    auto nextLine = [&](int height) {
        const QRect r(column.left(), y, column.width(), height);
        y += height + lineGap;
        return r;
    };
    RowLine first(nextLine(qMax(f.titleHeight, f.pillHeight)), rtl);
    // Badges go first because they shrink the line; the name then fills the rest without running
    // under them.
    paintBadges(painter, first, pills, f.pill, rtl);
    row_paint::text(painter, first.rest(), t.name, f.title, c.text);
    row_paint::text(painter, nextLine(f.bodyHeight), t.phone, f.body, c.text);
    row_paint::text(painter, nextLine(f.smallHeight), t.orders, f.small, c.onSurfaceVariant);
    row_paint::text(painter, nextLine(f.balanceHeight), t.balance, f.balance, c.primary);
}

} // namespace orvanta::customers
