// The report cards of the dashboard: revenue by channel, orders by status, insights.
#include "features/dashboard/dashboard_charts.h"
#include "features/dashboard/fa_text.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_widgets.h"
#include "features/dashboard/painted_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard {

namespace {

using dashboard::numberOf;


// The card draws its rows; it reads them aloud as one.
ItemPanel* barsCard(const QString& name, QWidget* parent)
{
    // The colours are looked up through the parent, because the card itself is still being built
    // at this point.
    auto* card = new ItemPanel({.border = AppContext::of(parent).colors().outlineVariant, .radius = 14}, parent);
    card->setObjectName(name);
    return card;
}

// Hands the row to the column, which then owns it, and adds the row's text to the card's
// description on a line of its own. What is read aloud therefore follows the order of the calls:
// rows "A" and "B" leave "A", a line break, "B".
void addRow(ItemPanel* card, QVBoxLayout* column, BarRow* row)
{
    column->addItem(row);
    const QString spoken = card->accessibleDescription();
    card->setAccessibleDescription(spoken.isEmpty() ? row->accessibleText() : spoken + QLatin1Char('\n') + row->accessibleText());
}

} // namespace

// ---- Report cards -----------------------------------------------------------

ItemPanel* channelRevenueCard(const Json& revenue, QWidget* parent)
{
    ItemPanel* frame = barsCard(QStringLiteral("channelRevenueCard"), parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    const Json& byChannel = json::field(revenue, "by_channel");
    const Json& totalValue = json::field(revenue, "total");
    // Numeric text is not accepted here: a total sent as text counts as 0, which leaves every bar
    // empty while the amounts still show.
    const double total = numberOf(totalValue, false);
    // Pointers to the entries of the list, not copies, so they are good only while the record is;
    // nothing keeps them past this call.
    QList<const Json*> channels;
    if (byChannel.is_array()) {
        for (const Json& c : byChannel)
            channels.append(&c);
    }
    // A missing list, a value that is no list and an empty list all end here. A channel that sold
    // nothing still counts as an entry and gets its row.
    if (channels.isEmpty()) {
        column->addWidget(ui::mutedLabel(fa(u"در این بازه فروشی ثبت نشده."), ui::TextStyle::bodyMedium, frame));
        return frame;
    }
    auto revenueOf = [](const Json* c) { return numberOf(json::field(*c, "revenue"), false); };
    // Largest first; equal revenues keep the order of the record.
    QList<int> order;
    for (int i = 0; i < channels.size(); ++i)
        order.append(i);
    // std::sort does not keep equal elements in place, so the index breaks the tie: revenues 50,
    // 80, 50 give the order 1, 0, 2.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const double ra = revenueOf(channels[a]);
        const double rb = revenueOf(channels[b]);
        return ra != rb ? ra > rb : a < b;
    });
    for (int i : order) {
        const double r = revenueOf(channels[i]);
        // A total of 0 or less gives an empty bar instead of a division by it. The cap keeps the
        // bar within its track when a channel exceeds the total: 300 of 1200 gives 0.25, 1500 of
        // 1200 gives 1.
        const double fraction = total > 0 ? std::min(1.0, r / total) : 0;
        addRow(frame, column,
               new BarRow(AppLabels::orderChannel(json::field(*channels[i], "channel")), AppFormatters::money(r), fraction,
                          AppFormatters::integer(dashboard::countOf(*channels[i], "orders_count")) + fa(u" سفارش"), frame));
    }
    return frame;
}

ItemPanel* orderStatusCard(const Json& orders, QWidget* parent)
{
    ItemPanel* frame = barsCard(QStringLiteral("orderStatusCard"), parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    const Json& byStatus = json::field(orders, "by_status");
    // The counts are summed in a pass of their own, since each row's share needs the finished
    // total.
    qint64 total = 0;
    if (byStatus.is_object()) {
        for (auto it = byStatus.begin(); it != byStatus.end(); ++it)
            total += dashboard::countOf(byStatus, it.key().c_str());
    }
    // Reached when the statuses are no object as well as when their counts add up to 0. Past this
    // point the total can be divided by and there is an object to walk.
    if (total == 0) {
        column->addWidget(ui::mutedLabel(fa(u"سفارشی ثبت نشده."), ui::TextStyle::bodyMedium, frame));
        return frame;
    }
    // Rows come in the object's own order, not by size, and a status with count 0 still gets one.
    for (auto it = byStatus.begin(); it != byStatus.end(); ++it) {
        const qint64 count = dashboard::countOf(byStatus, it.key().c_str());
        // Both counts become double first, as whole-number division would cut the share to 0: 3 of
        // 4 orders gives 0.75.
        addRow(frame, column,
               new BarRow(AppLabels::orderStatus(QString::fromStdString(it.key())), AppFormatters::integer(count),
                          double(count) / double(total), {}, frame));
    }
    // The first figure is the sum worked out above, the second a separate field of the record, so
    // the two need not agree.
    QLabel* totals = ui::mutedLabel(AppFormatters::joined({fa(u"کل: ") + AppFormatters::integer(total),
                                                          fa(u"بازه: ") + AppFormatters::integer(dashboard::countOf(orders, "period_count"))}),
                                    ui::TextStyle::bodySmall, frame);
    totals->setObjectName(QStringLiteral("orderStatusTotals"));
    totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(totals);
    return frame;
}

// ---- DashboardInsightsCard --------------------------------------------------

DashboardInsightsCard::DashboardInsightsCard(const Json& insights, QWidget* parent)
    : ItemHost(parent)
{
    setObjectName(QStringLiteral("dashboardInsightsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Without insights the card hides itself, and an explicit hide lasts when the parent is shown
    // later. No heading, name or description is set then.
    if (!insights.is_array() || insights.empty()) {
        setVisible(false);
        return;
    }
    const QString title = fa(u"پیشنهاد برای رشد فروش");
    setAccessibleName(title);
    column->addItem(new TextItem(this, title, ui::TextStyle::titleMedium));
    const AppColors& colors = AppContext::of(this).colors();
    QStringList spoken;
    for (const Json& insight : insights) {
        const QString severity = json::text(insight, "severity");
        // The neutral look is the default, kept for a severity that is missing or not one of the
        // three below.
        QColor background = colors.surfaceContainerHighest;
        QColor foreground = colors.onSurface;
        QString icon = QStringLiteral("info");
        if (severity == u"alert") {
            background = colors.errorContainer;
            foreground = colors.onErrorContainer;
            icon = QStringLiteral("priority_high");
        } else if (severity == u"warning") {
            background = colors.tertiaryContainer;
            foreground = colors.onTertiaryContainer;
            icon = QStringLiteral("lightbulb");
        } else if (severity == u"success") {
            background = colors.primaryContainer;
            foreground = colors.onPrimaryContainer;
            icon = QStringLiteral("trending_up");
        }
        // Hides the heading's variable of the same name inside the loop; the heading has already
        // been placed.
        const QString title = json::text(insight, "title");
        const QString message = json::text(insight, "message");
        column->addItem(new InsightTile(title, message, icon, background, foreground, this));
        spoken.append(title + QStringLiteral(": ") + message);
        // Goes up once for each entry of the list, whatever its severity or text.
        ++m_tiles;
    }
    // The tiles are drawn by the card.
    setAccessibleDescription(spoken.join(QLatin1Char('\n')));
}

} // namespace orvanta::dashboard
