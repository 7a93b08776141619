// The two tabs of the dashboard, built again from the summary on every change.
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/fa_text.h"

#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_charts.h"
#include "features/dashboard/dashboard_widgets.h"
#include "features/dashboard/painted_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta::dashboard {

namespace {

// The tab's headings are drawn by the tab itself. Made in its scroll area
// and everything in it made where it stays: a widget moved to another
// parent is styled again with all it holds.
// A tab's column. Only its scroll area asks its size hint, and caps the
// height at 24 lines of its own font: a column whose minimum is taller gets
// the cap whatever its exact hint, which is spared (a height for the narrow
// preferred width, that measured every card at that width).
class TabColumn final : public ItemHost
{
public:
    explicit TabColumn(QScrollArea* scroll)
        : ItemHost(scroll->viewport())
        , m_scroll(scroll)
    {
    }

    QSize sizeHint() const override
    {
        // With a font 20 px high the threshold is 480 px: a column whose minimum height is 900
        // answers 900 at once, while one of 300 falls through to the full hint of its layout.
        const int minimum = minimumSizeHint().height();
        if (minimum >= 24 * m_scroll->fontMetrics().height())
            return {ItemHost::sizeHint().width(), minimum};
        return QWidget::sizeHint();
    }

private:
    QScrollArea* m_scroll;
};

// Hands back the widget and, through the reference, its layout, which the widget owns. The margins
// are taken from the owner, not from the new column.
QWidget* column(QWidget* owner, QScrollArea* scroll, QVBoxLayout*& layout)
{
    auto* widget = new TabColumn(scroll);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(AppSpacing::pagePadding(owner));
    layout->setSpacing(16);
    return widget;
}

} // namespace

// The chips' row is a layout of the tab, not a widget: one less to style.
QLayout* DashboardPage::periodChips(QWidget* tab)
{
    // Made without a parent: the caller has to add the row to the tab's layout, which then owns
    // it. The chips themselves are children of the tab from the start, so adding the row moves
    // none of them to another parent.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const std::pair<const char16_t*, const char*> periods[] = {{u"امروز", "today"}, {u"۷ روز", "7d"}, {u"۳۰ روز", "30d"}};
    for (const auto& [text, value] : periods) {
        const QString period = QString::fromLatin1(value);
        QPushButton* chip = ui::choiceChip(fa(text), period == m_period, tab);
        chip->setObjectName(QStringLiteral("period_") + period);
        // The chosen chip alone gets a style sheet of its own. QColor::name() drops the alpha, so
        // 0xFF0F6E56 goes into the sheet as #0f6e56.
        if (period == m_period)
            chip->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;}")
                                    .arg(QColor::fromRgba(dashboardAccent).name()));
        // The period is captured by value, as the loop's string is gone by the time of a click.
        // With the page as the connection's context, the handler is dropped if the page goes
        // first.
        connect(chip, &QPushButton::clicked, this, [this, period] { setPeriod(period); });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return layout;
}

// Makes one card per figure, in the order of the list, already a child of the given parent but in
// no layout yet: placing them is up to the caller. Whether a card can be tapped depends on
// opener() giving back a callable for the figure's route.
QList<QWidget*> DashboardPage::kpiCards(const QList<dashboard::KpiFigure>& figures, QWidget* parent)
{
    QList<QWidget*> cards;
    for (const dashboard::KpiFigure& figure : figures) {
        auto* card = new KpiCard(figure.title, figure.value, figure.subtitle, figure.icon, {figure.emphasise, figure.highlight},
                                 opener(figure.route, figure.routeSection), parent);
        // Replaces the common name set by the card's constructor, so that each figure's card can
        // be found by its key.
        card->setObjectName(QStringLiteral("kpi_") + figure.key);
        cards.append(card);
    }
    return cards;
}

QWidget* DashboardPage::cardsBlock(const QList<dashboard::KpiFigure>& figures, QWidget* parent)
{
    // The grid is made before its cards so that they can be its children at birth, and setCards()
    // then has nothing to move. A compact page gets a plain stack instead, with one card per row
    // and the page's gutter between them.
    if (!AppBreakpoints::isCompact(this)) {
        auto* grid = new DesktopGrid(parent);
        grid->setCards(kpiCards(figures, grid));
        return grid;
    }
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::gutter(this));
    for (QWidget* card : kpiCards(figures, stack))
        layout->addWidget(card);
    return stack;
}

// The cards in this block outlive a rebuild of the tab: the page keeps them in members, and adding
// one to the new holder's layout takes it out of the previous holder. The holder itself is new at
// each call.
QWidget* DashboardPage::setupCards(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("dashboardSetupCards"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    // Built on the first call and reused afterwards. When the route gives no widget the member
    // stays null, so nothing is added and the next rebuild asks again.
    if (!m_quickSetupCard)
        m_quickSetupCard = Routes::build(RouteId::quickSetupCard, args);
    if (m_quickSetupCard)
        layout->addWidget(m_quickSetupCard);
    const Json& firstSale = dashboard::section(*m_data, "first_sale");
    // Without a checklist object in the summary no first-sale card is added, even if one was kept
    // from an earlier build.
    if (firstSale.is_object()) {
        // A changed checklist builds its card again.
        if (m_firstSaleCard && firstSale != m_firstSaleShown)
            delete m_firstSaleCard;
        // Covers both the first build and a card deleted just above, so it relies on the member
        // reading as null once its widget is gone. The record is remembered along with the card,
        // since the comparison at the next rebuild is against what the card was built from.
        if (!m_firstSaleCard) {
            args.record = firstSale;
            m_firstSaleCard = Routes::build(RouteId::firstSaleCard, args);
            m_firstSaleShown = firstSale;
        }
        if (m_firstSaleCard)
            layout->addWidget(m_firstSaleCard);
    }
    return holder;
}

// A layout of the tab, its heading drawn by the tab.
QLayout* DashboardPage::workTodaySection(const Json& caps, QWidget* tab)
{
    // No value means this role has no work to show; the null layout then tells buildSummary() to
    // add nothing, not even the heading.
    const std::optional<dashboard::WorkToday> work = dashboard::workToday(*m_data, caps);
    if (!work)
        return nullptr;
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addItem(new TextItem(tab, fa(u"کار امروز"), ui::TextStyle::titleMedium));
    // Puts two tiles side by side at equal stretch, so each gets half the row whatever its text.
    // The tiles are made as children of the tab, and the row only places them.
    auto addRow = [&](WorkTile* a, WorkTile* b) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        layout->addLayout(row);
    };
    // The two pairs depend on separate flags, so a role may see the order row, the inbox row or
    // both. The section given to opener() goes with the tap, so two tiles of one route open it at
    // different sections.
    if (work->orderTiles)
        addRow(new WorkTile(fa(u"پرداخت\u200Cنشده"), work->unpaid, QStringLiteral("payments"),
                            opener(RouteId::orders, QStringLiteral("unpaid")), tab),
               new WorkTile(fa(u"ارسال\u200Cنشده"), work->unshipped, QStringLiteral("local_shipping"),
                            opener(RouteId::orders, QStringLiteral("unshipped")), tab));
    if (work->inboxTiles)
        addRow(new WorkTile(fa(u"دایرکت بی\u200Cجواب"), work->unanswered, QStringLiteral("mark_chat_unread"),
                            opener(RouteId::inbox, QStringLiteral("needs_reply")), tab),
               new WorkTile(fa(u"پنجره در حال اتمام"), work->expiringSoon, QStringLiteral("timer"),
                            opener(RouteId::inbox, QStringLiteral("expiring")), tab));
    return layout;
}

// Builds the whole tab from m_data, which must be set before the call. Capabilities are read once
// and passed on, so the figures and the work tiles are chosen by the same rights.
QWidget* DashboardPage::buildSummary()
{
    QVBoxLayout* layout = nullptr;
    QWidget* tab = column(this, m_summaryScroll, layout);
    const Json caps = capabilities();
    const QList<dashboard::KpiFigure> figures = dashboard::summaryCards(*m_data, caps);
    if (canManage())
        layout->addWidget(setupCards(tab));
    // A role without figures gets the message in place of the greeting, work tiles, banner and
    // period chips. The setup cards were added before this check, so a manager still sees them.
    if (figures.isEmpty()) {
        auto* empty = new AppEmptyState(fa(u"برای نقش شما گزارش خلاصه\u200Cای تعریف نشده است."),
                                        QStringLiteral("dashboard"), {}, {}, tab);
        empty->setObjectName(QStringLiteral("dashboardSummaryEmpty"));
        layout->addWidget(empty);
        layout->addStretch(1);
        return tab;
    }
    const QString storeName = json::text(m_session.currentStore(), "name");
    auto* greeting = new PaintedLabel(fa(u"سلام — ") + (storeName.isEmpty() ? fa(u"فروشگاه") : storeName),
                                      ui::TextStyle::titleMedium, tab);
    greeting->setObjectName(QStringLiteral("dashboardGreeting"));
    // Index 0 puts the greeting above the setup cards, which are already in the layout. It is made
    // only here because the empty tab has none.
    layout->insertWidget(0, greeting);
    if (QLayout* work = workTodaySection(caps, tab))
        layout->addLayout(work);
    const Json& health = dashboard::section(*m_data, "channel_health");
    if (health.is_object()) {
        // The banner works out while being built if it has a problem to tell. One that has not
        // stays a child of the tab outside its layout, and is deleted with it.
        auto* banner = new dashboard::ChannelHealthBanner(health, QMargins(0, 0, 0, 0), tab);
        if (banner->isShown())
            layout->addWidget(banner);
    }
    layout->addLayout(periodChips(tab));
    layout->addWidget(cardsBlock(figures, tab));
    // Takes up the spare height, so a short tab keeps its cards at the top and at their own
    // heights.
    layout->addStretch(1);
    return tab;
}

// Each section depends on its own flag, and the layout order is the reading order: chips, advice,
// charts, a detail card, then the action queue.
QWidget* DashboardPage::buildReports()
{
    QVBoxLayout* layout = nullptr;
    QWidget* tab = column(this, m_reportsScroll, layout);
    const Json caps = capabilities();
    const dashboard::ReportFlags flags = dashboard::reportFlags(*m_data, caps);
    const Json& insights = dashboard::section(*m_data, "insights");
    const bool hasInsights = insights.is_array() && !insights.empty();
    // Advice alone is enough to show the tab, even when the role has none of the reports; an empty
    // list of advice counts as none.
    if (!flags.any() && !hasInsights) {
        auto* empty = new AppEmptyState(fa(u"گزارش تفصیلی برای نقش شما در دسترس نیست."), QStringLiteral("analytics"),
                                        {}, {}, tab);
        empty->setObjectName(QStringLiteral("dashboardReportsEmpty"));
        layout->addWidget(empty);
        layout->addStretch(1);
        return tab;
    }
    const bool desktop = AppBreakpoints::isDesktop(this);
    layout->addLayout(periodChips(tab));
    if (hasInsights)
        layout->addWidget(new DashboardInsightsCard(insights, tab));
    const Json& orders = dashboard::section(*m_data, "orders");
    if (flags.revenue) {
        const Json& revenue = (*m_data)["revenue"];
        layout->addWidget(new RevenueMetricsStrip(revenue, tab));
        layout->addWidget(new RevenueTrendChart(json::field(revenue, "series"), desktop, tab));
        auto* pie = new ChannelPieChart(json::field(revenue, "by_channel"), desktop, tab);
        // Null when the role may not see orders. Both arrangements below test for it, and on a
        // desktop the pie then has the row to itself.
        OrderStatusBarChart* bars =
            flags.orders ? new OrderStatusBarChart(dashboard::statusChartInput(orders), desktop, tab) : nullptr;
        if (desktop) {
            auto* row = new QHBoxLayout;
            row->setSpacing(16);
            row->addWidget(pie, 1);
            if (bars)
                row->addWidget(bars, 1);
            layout->addLayout(row);
        } else {
            layout->addWidget(pie);
            if (bars)
                layout->addWidget(bars);
        }
        auto* detail = new QVBoxLayout;
        detail->setSpacing(12);
        const QString title = fa(u"جزئیات فروش کانالی");
        detail->addItem(sectionTitle(title, tab));
        QWidget* card = channelRevenueCard(revenue, tab);
        // The drawn section title names its card for assistive tools.
        card->setAccessibleName(title);
        detail->addWidget(card);
        layout->addLayout(detail);
    } else if (flags.orders) {
        // Reached only without the revenue report. With it, the status chart already stands by the
        // pie and the detail card is the one for channels, so the card of orders by status appears
        // in this case alone.
        layout->addWidget(new OrderStatusBarChart(dashboard::statusChartInput(orders), desktop, tab));
        auto* detail = new QVBoxLayout;
        detail->setSpacing(12);
        const QString title = fa(u"سفارش\u200Cها بر اساس وضعیت (کل)");
        detail->addItem(sectionTitle(title, tab));
        QWidget* card = orderStatusCard(orders, tab);
        card->setAccessibleName(title);
        detail->addWidget(card);
        layout->addLayout(detail);
    }
    if (flags.actionQueue()) {
        auto* queue = new QVBoxLayout;
        queue->setSpacing(12);
        const QString title = fa(u"صف اقدام");
        queue->addItem(sectionTitle(title, tab));
        // Uses the same block as the summary's figures, so the queue is a grid or a stack by the
        // same rule. The accessible name goes on the block, as the drawn title is no widget.
        QWidget* block = cardsBlock(dashboard::actionQueueCards(*m_data, caps), tab);
        block->setAccessibleName(title);
        queue->addWidget(block);
        layout->addLayout(queue);
    }
    layout->addStretch(1);
    return tab;
}

} // namespace orvanta::dashboard
