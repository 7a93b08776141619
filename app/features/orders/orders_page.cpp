#include "features/orders/orders_page.h"

#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/new_order_alert.h"
#include "core/orders/order_alert_prefs.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/shamsi_date_picker.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/width_class_watcher.h"
#include "features/orders/order_detail_page.h"
// The manual order form is built beside this page; until it is there the
// create button stays hidden.
#if __has_include("features/orders/order_form_page.h")
#include "features/orders/order_form_page.h"
#define ORVANTA_HAS_ORDER_FORM 1
#else
#define ORVANTA_HAS_ORDER_FORM 0
#endif
#include "features/orders/order_links.h"
#include "features/orders/order_record.h"
#include "features/orders/order_widgets.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace orvanta {

namespace {

const QStringList statusCodes = {QStringLiteral("pending"), QStringLiteral("confirmed"), QStringLiteral("paid"),
                                 QStringLiteral("fulfilled"), QStringLiteral("cancelled")};
const QStringList channelCodes = {QStringLiteral("telegram"), QStringLiteral("bale"), QStringLiteral("instagram"),
                                  QStringLiteral("wordpress"), QStringLiteral("manual")};
const QStringList queueCodes = {QStringLiteral("unpaid"), QStringLiteral("unshipped")};

constexpr int loadMoreThreshold = 420;
constexpr int longPressMs = 550;

// "last_page" of a list answer, held as an int: a page number past that is no page.
std::optional<int> lastPageOf(const Json& answer)
{
    const std::optional<qint64> last = json::count(answer.value("last_page", Json()));
    if (!last || *last > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*last);
}

// One order of the list: a tap opens it (or toggles it in select mode), a
// long press or the context menu starts a selection with it.
class OrderRow final : public QFrame
{
public:
    OrderRow(qint64 id, std::function<void()> onTap, std::function<void()> onLongPress, QWidget* parent = nullptr)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
        , m_onLongPress(std::move(onLongPress))
    {
        setObjectName(QStringLiteral("orderRow"));
        setProperty("orderId", id);
        setCursor(Qt::PointingHandCursor);
        m_hold.setSingleShot(true);
        m_hold.setInterval(longPressMs);
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] {
            m_held = true;
            m_onLongPress();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_held = false;
            m_hold.start();
        }
        QFrame::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool tap = event->button() == Qt::LeftButton && m_hold.isActive() && rect().contains(event->position().toPoint());
        m_hold.stop();
        if (tap && !m_held)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        m_hold.stop();
        m_onLongPress();
        event->accept();
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer m_hold;
    bool m_held = false;
};

// A chip of the filter sheet: selected chips are tonal, others outlined.
QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent = nullptr)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setProperty("variant", selected ? QStringLiteral("tonal") : QStringLiteral("outlined"));
    chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; padding: 0px 12px; border-radius: 8px; }"));
    if (selected)
        chip->setIcon(AppAssets::icon(QStringLiteral("check")));
    chip->setIconSize(QSize(16, 16));
    return chip;
}

// An active-filter chip with a delete button.
QWidget* filterChip(const QString& text, std::function<void()> onDelete, QWidget* parent = nullptr)
{
    const AppColors& colors = AppContext::of(parent).colors();
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("activeFilterChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#activeFilterChip { background-color: %1; border-radius: 8px; }")
                            .arg(colors.secondaryContainer.name()));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(12, 2, 4, 2);
    layout->setSpacing(2);
    QLabel* label = ui::label(text, ui::TextStyle::labelLarge, chip);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("chipText"));
    layout->addWidget(label);
    QToolButton* remove = ui::iconButton(QStringLiteral("close"), QStringLiteral("حذف"), chip);
    remove->setObjectName(QStringLiteral("chipDelete"));
    remove->setIconSize(QSize(16, 16));
    QObject::connect(remove, &QToolButton::clicked, chip, [onDelete = std::move(onDelete)] {
        // The chip is rebuilt by the change: run it after this click returns.
        QTimer::singleShot(0, onDelete);
    });
    layout->addWidget(remove);
    return chip;
}

QLabel* tag(const QString& text, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    QLabel* label = ui::pill(text, colors.surfaceContainerHigh, colors.onSurfaceVariant, parent);
    return label;
}

QString customerName(const Json& order)
{
    const QString name = order_record::text(order_record::object(order, "customer"), "name");
    return name.isEmpty() ? QStringLiteral("مشتری") : name;
}

} // namespace

OrdersPage::OrdersPage(SessionState& session, QWidget* parent)
    : OrdersPage(session, Options{}, parent)
{
}

OrdersPage::OrdersPage(SessionState& session, Options options, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("ordersPage"));
    m_filters.queue = options.initialQueue;
    m_filters.customerId = options.customerId;
    buildFrame();
    m_loadedStore = m_session.api().storeId();
    loadSoundPref();
    load();
    m_alert = new NewOrderAlert(this, m_session, [this] { load(true); });
    m_alert->start();
}

OrdersPage::~OrdersPage()
{
    // Answers still on their way find the generation moved on.
    ++m_generation;
    if (m_alert)
        m_alert->stop();
}

QDate OrdersPage::today() const
{
    return m_today.value_or(QDate::currentDate());
}

void OrdersPage::buildFrame()
{
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    const QMargins padding = AppSpacing::pagePadding(this);
    m_column->setContentsMargins(padding.left(), 8, padding.right(), 0);
    m_column->setSpacing(8);

    // Toolbar, outside and inside select mode.
    m_toolbar = new QWidget(content);
    auto* toolbarLayout = new QVBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_normalBar = new QWidget(m_toolbar);
    auto* normal = new QHBoxLayout(m_normalBar);
    normal->setContentsMargins(0, 0, 0, 0);
    normal->setSpacing(4);
    m_title = ui::label(QStringLiteral("سفارش\u200Cها"), ui::TextStyle::titleLarge, m_normalBar);
    m_title->setWordWrap(false);
    normal->addWidget(m_title, 1);
    m_filterButton = new AppFilterButton(0, [this] { openFilters(); }, m_normalBar);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    normal->addWidget(m_filterButton);

    m_sortButton = ui::iconButton(QStringLiteral("sort"), QStringLiteral("مرتب\u200Cسازی"), m_normalBar);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    auto* sortMenu = new QMenu(m_sortButton);
    auto* sortGroup = new QActionGroup(sortMenu);
    for (OrderSort sort : {OrderSort::Newest, OrderSort::Oldest, OrderSort::TotalDesc, OrderSort::TotalAsc}) {
        QAction* action = sortMenu->addAction(orderSortLabel(sort));
        action->setCheckable(true);
        action->setData(int(sort));
        sortGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, sort] { chooseSort(sort); });
    }
    connect(sortMenu, &QMenu::aboutToShow, this, [this, sortMenu] {
        for (QAction* action : sortMenu->actions())
            action->setChecked(action->data().toInt() == int(m_filters.sort));
    });
    m_sortButton->setMenu(sortMenu);
    normal->addWidget(m_sortButton);

    m_soundButton = ui::iconButton(QStringLiteral("volume_up"), {}, m_normalBar);
    m_soundButton->setObjectName(QStringLiteral("soundButton"));
    connect(m_soundButton, &QToolButton::clicked, this, &OrdersPage::toggleSound);
    normal->addWidget(m_soundButton);

    m_selectButton = ui::iconButton(QStringLiteral("checklist"), QStringLiteral("انتخاب برای چاپ"), m_normalBar);
    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    connect(m_selectButton, &QToolButton::clicked, this, [this] { setSelectMode(true); });
    normal->addWidget(m_selectButton);

    m_settingsButton = ui::iconButton(QStringLiteral("settings"), QStringLiteral("تنظیمات چاپ"), m_normalBar);
    m_settingsButton->setObjectName(QStringLiteral("printSettingsButton"));
    m_settingsButton->setPopupMode(QToolButton::InstantPopup);
    auto* settingsMenu = new QMenu(m_settingsButton);
    const OrderLinks hooks = OrderLinks::current();
    if (hooks.labelSettings)
        connect(settingsMenu->addAction(QStringLiteral("تنظیمات برچسب پستی")), &QAction::triggered, this, [this] { pushSettings(0); });
    if (hooks.shippingSettings)
        connect(settingsMenu->addAction(QStringLiteral("روش\u200Cهای ارسال")), &QAction::triggered, this, [this] { pushSettings(1); });
    if (hooks.invoiceSettings)
        connect(settingsMenu->addAction(QStringLiteral("تنظیمات فاکتور")), &QAction::triggered, this, [this] { pushSettings(2); });
    m_settingsButton->setMenu(settingsMenu);
    normal->addWidget(m_settingsButton);
    toolbarLayout->addWidget(m_normalBar);

    m_selectBar = new QWidget(m_toolbar);
    auto* select = new QHBoxLayout(m_selectBar);
    select->setContentsMargins(0, 0, 0, 0);
    select->setSpacing(8);
    m_selectTitle = ui::label({}, ui::TextStyle::titleMedium, m_selectBar);
    m_selectTitle->setObjectName(QStringLiteral("selectTitle"));
    m_selectTitle->setWordWrap(false);
    select->addWidget(m_selectTitle, 1);
    m_printLabels = ui::button(QStringLiteral("چاپ برچسب"), ui::ButtonKind::tonal, QStringLiteral("local_post_office"), m_selectBar);
    m_printLabels->setObjectName(QStringLiteral("printLabelsButton"));
    connect(m_printLabels, &QPushButton::clicked, this, [this] { printSelectedLabels(); });
    select->addWidget(m_printLabels);
    m_printInvoices = ui::button(QStringLiteral("چاپ فاکتور"), ui::ButtonKind::tonal, QStringLiteral("receipt"), m_selectBar);
    m_printInvoices->setObjectName(QStringLiteral("printInvoicesButton"));
    connect(m_printInvoices, &QPushButton::clicked, this, [this] { printSelectedInvoices(); });
    select->addWidget(m_printInvoices);
    m_cancelSelect = ui::button(QStringLiteral("لغو"), ui::ButtonKind::text, {}, m_selectBar);
    m_cancelSelect->setObjectName(QStringLiteral("cancelSelectButton"));
    connect(m_cancelSelect, &QPushButton::clicked, this, [this] { setSelectMode(false); });
    select->addWidget(m_cancelSelect);
    toolbarLayout->addWidget(m_selectBar);
    m_column->addWidget(m_toolbar);

    // Search: submitting applies it; typing alone does nothing.
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("orderSearch"));
    m_search->setPlaceholderText(QStringLiteral("جستجو در سفارش\u200Cها (شماره #، نام، تلفن، رهگیری، آدرس…)"));
    m_search->addAction(AppAssets::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    auto* clear = m_search->addAction(AppAssets::icon(QStringLiteral("close")), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setToolTip(QStringLiteral("پاک کردن"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, &OrdersPage::clearSearch);
    connect(m_search, &QLineEdit::textChanged, this, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    connect(m_search, &QLineEdit::returnPressed, this, &OrdersPage::submitSearch);
    m_column->addWidget(m_search);

    auto* chipsScroll = new QScrollArea(content);
    chipsScroll->setObjectName(QStringLiteral("activeFilters"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsScroll->setFixedHeight(44);
    m_chips = chipsScroll;
    m_column->addWidget(chipsScroll);

    m_summary = ui::label({}, ui::TextStyle::bodySmall, content);
    m_summary->setObjectName(QStringLiteral("ordersSummary"));
    m_summary->setProperty("muted", true);
    m_column->addWidget(m_summary);

    m_create = ui::button(QStringLiteral("سفارش"), ui::ButtonKind::filled, QStringLiteral("add"));
    m_create->setObjectName(QStringLiteral("createOrderButton"));
    m_create->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; min-height: 48px; padding: 0px 20px; }"));
    connect(m_create, &QPushButton::clicked, this, [this] { openManualOrder(); });

    m_scaffold = new AppScaffold(content, nullptr, this);
    m_scaffold->setFloatingActionButton(m_create);
    m_create->setVisible(ORVANTA_HAS_ORDER_FORM);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // Desktop stand-in for pull-to-refresh.
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { load(); });

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { refreshBody(); });
    refresh();
}

void OrdersPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_session.api().storeId() != m_loadedStore)
        resetForStore();
}

void OrdersPage::resetForStore()
{
    m_loadedStore = m_session.api().storeId();
    m_selected.clear();
    m_selectMode = false;
    m_filters.queue.reset();
    m_filters.status.reset();
    m_filters.channel.reset();
    m_filters.timePreset = OrderTimePreset::All;
    m_filters.sort = OrderSort::Newest;
    m_filters.search.clear();
    m_search->clear();
    m_filters.fromDate.reset();
    m_filters.toDate.reset();
    if (m_alert)
        m_alert->resetCursor();
    load();
}

QCoro::Task<> OrdersPage::loadSoundPref()
{
    m_soundOn = OrderAlertPrefs::isSoundEnabled();
    refreshToolbar();
    co_return;
}

QCoro::Task<> OrdersPage::load(bool quiet)
{
    const QPointer<OrdersPage> self(this);
    const quint64 generation = ++m_generation;
    m_page = 1;
    m_lastPage = 1;
    // A next page still on its way belongs to the old list.
    m_loadingMore = false;
    if (m_selectMode)
        m_selected.clear();
    if (!quiet) {
        m_loading = true;
        m_error.reset();
        refresh();
    } else {
        // The list stays as it is until the answer.
        if (m_moreIndicator)
            m_moreIndicator->hide();
        refreshToolbar();
        refreshChips();
    }
    const Query query = orderListQuery(m_filters, 1, today());
    try {
        GetOptions options;
        options.query = query;
        const Json answer = co_await m_session.api().get(QStringLiteral("/orders"), options);
        if (!self || generation != m_generation)
            co_return;
        Json orders = Json::array();
        const Json& data = answer.is_object() ? answer.value("data", Json()) : Json();
        if (data.is_array()) {
            for (const Json& record : data) {
                if (record.is_object())
                    orders.push_back(record);
            }
        }
        m_orders = std::move(orders);
        m_lastPage = lastPageOf(answer).value_or(1);
        m_total = json::count(answer.value("total", Json())).value_or(qint64(m_orders.size()));
        QSet<qint64> present;
        for (const Json& order : m_orders) {
            if (const auto id = order_record::id(order))
                present.insert(*id);
        }
        m_selected.intersect(present);
        m_loading = false;
        m_loadingMore = false;
        m_error.reset();
        refresh();
    } catch (const ApiException& e) {
        if (!self || generation != m_generation)
            co_return;
        m_error = e.message();
        m_loading = false;
        m_loadingMore = false;
        refresh();
    }
}

QCoro::Task<> OrdersPage::loadMore()
{
    if (m_page >= m_lastPage || m_loadingMore || m_loading)
        co_return;
    const QPointer<OrdersPage> self(this);
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    m_loadingMore = true;
    if (m_moreIndicator)
        m_moreIndicator->show();
    const Query query = orderListQuery(m_filters, next, today());
    try {
        GetOptions options;
        options.query = query;
        const Json answer = co_await m_session.api().get(QStringLiteral("/orders"), options);
        if (!self || generation != m_generation)
            co_return;
        const int before = int(m_orders.size());
        const Json& data = answer.is_object() ? answer.value("data", Json()) : Json();
        if (data.is_array()) {
            for (const Json& record : data) {
                if (record.is_object())
                    m_orders.push_back(record);
            }
        }
        m_page = next;
        if (const auto last = lastPageOf(answer))
            m_lastPage = *last;
        if (const auto total = json::count(answer.value("total", Json())))
            m_total = *total;
        m_loadingMore = false;
        if (m_moreIndicator)
            m_moreIndicator->hide();
        refreshToolbar();
        m_summary->setText(AppFormatters::integer(m_total) + QStringLiteral(" سفارش · ") + orderSortLabel(m_filters.sort));
        appendRows(before);
    } catch (const ApiException& e) {
        if (!self || generation != m_generation)
            co_return;
        m_loadingMore = false;
        if (m_moreIndicator)
            m_moreIndicator->hide();
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(e.message());
    }
}

void OrdersPage::reload()
{
    load();
}

void OrdersPage::chooseSort(OrderSort sort)
{
    if (sort == m_filters.sort)
        return;
    m_filters.sort = sort;
    reload();
}

void OrdersPage::chooseStatus(std::optional<QString> status)
{
    const bool changed = status != m_filters.status || m_filters.queue.has_value();
    m_filters.status = std::move(status);
    m_filters.queue.reset();
    if (changed)
        reload();
    else
        refresh();
}

void OrdersPage::chooseQueue(std::optional<QString> queue)
{
    const bool changed = queue != m_filters.queue;
    m_filters.queue = std::move(queue);
    m_filters.status.reset();
    if (changed)
        reload();
    else
        refresh();
}

void OrdersPage::chooseChannel(std::optional<QString> channel)
{
    if (channel == m_filters.channel)
        return;
    m_filters.channel = std::move(channel);
    reload();
}

void OrdersPage::choosePreset(OrderTimePreset preset)
{
    const bool changed = preset != m_filters.timePreset || m_filters.hasCustomDate();
    m_filters.fromDate.reset();
    m_filters.toDate.reset();
    m_filters.timePreset = preset;
    if (changed)
        reload();
}

void OrdersPage::clearPreset()
{
    if (m_filters.timePreset == OrderTimePreset::All)
        return;
    m_filters.timePreset = OrderTimePreset::All;
    reload();
}

void OrdersPage::setCustomDate(bool start, QDate date)
{
    (start ? m_filters.fromDate : m_filters.toDate) = date;
    m_filters.timePreset = OrderTimePreset::All;
    reload();
}

void OrdersPage::clearCustomDates()
{
    m_filters.fromDate.reset();
    m_filters.toDate.reset();
    reload();
}

void OrdersPage::clearCustomer()
{
    m_filters.customerId.reset();
    reload();
}

void OrdersPage::submitSearch()
{
    m_filters.search = m_search->text().trimmed();
    reload();
}

void OrdersPage::clearSearch()
{
    m_search->clear();
    m_filters.search.clear();
    reload();
}

void OrdersPage::clearFilters()
{
    m_filters.queue.reset();
    m_filters.status.reset();
    m_filters.channel.reset();
    m_filters.customerId.reset();
    m_filters.timePreset = OrderTimePreset::All;
    m_filters.fromDate.reset();
    m_filters.toDate.reset();
    m_search->clear();
    m_filters.search.clear();
    reload();
}

QCoro::Task<> OrdersPage::openFilters()
{
    const QPointer<OrdersPage> self(this);
    auto build = [self]() -> QWidget* {
        auto* filters = new QWidget;
        filters->setObjectName(QStringLiteral("orderFilters"));
        auto* layout = new QVBoxLayout(filters);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (!self)
            return filters;
        const OrderListFilters& f = self->m_filters;
        // Every choice applies at once and closes the sheet.
        auto apply = [self, filters](std::function<void(OrdersPage*)> change) {
            return [self, filters, change = std::move(change)] {
                closeSheet(filters, true);
                if (self)
                    change(self);
            };
        };

        QList<QWidget*> queues;
        for (const QString& queue : queueCodes) {
            QPushButton* chip = choiceChip(orderQueueLabel(queue), f.queue == queue);
            chip->setObjectName(QStringLiteral("queue_") + queue);
            QObject::connect(chip, &QPushButton::clicked, filters, apply([queue](OrdersPage* page) {
                page->chooseQueue(page->m_filters.queue == queue ? std::nullopt : std::optional<QString>(queue));
            }));
            queues.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("صف سریع"), queues));

        QList<QWidget*> statuses;
        QPushButton* allStatuses = choiceChip(QStringLiteral("همه وضعیت\u200Cها"), !f.queue && !f.status);
        allStatuses->setObjectName(QStringLiteral("status_all"));
        QObject::connect(allStatuses, &QPushButton::clicked, filters, apply([](OrdersPage* page) { page->chooseStatus(std::nullopt); }));
        statuses.append(allStatuses);
        for (const QString& status : statusCodes) {
            QPushButton* chip = choiceChip(AppLabels::orderStatus(status), !f.queue && f.status == status);
            chip->setObjectName(QStringLiteral("status_") + status);
            QObject::connect(chip, &QPushButton::clicked, filters, apply([status](OrdersPage* page) { page->chooseStatus(status); }));
            statuses.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("وضعیت"), statuses));

        QList<QWidget*> channels;
        QPushButton* allChannels = choiceChip(QStringLiteral("همه کانال\u200Cها"), !f.channel);
        allChannels->setObjectName(QStringLiteral("channel_all"));
        QObject::connect(allChannels, &QPushButton::clicked, filters, apply([](OrdersPage* page) { page->chooseChannel(std::nullopt); }));
        channels.append(allChannels);
        for (const QString& channel : channelCodes) {
            QPushButton* chip = choiceChip(AppLabels::orderChannel(channel), f.channel == channel);
            chip->setObjectName(QStringLiteral("channel_") + channel);
            QObject::connect(chip, &QPushButton::clicked, filters, apply([channel](OrdersPage* page) { page->chooseChannel(channel); }));
            channels.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("کانال"), channels));

        QList<QWidget*> presets;
        const std::pair<OrderTimePreset, const char*> presetNames[] = {
            {OrderTimePreset::All, "all"}, {OrderTimePreset::Today, "today"}, {OrderTimePreset::Days7, "days7"}, {OrderTimePreset::Days30, "days30"}};
        for (const auto& entry : presetNames) {
            // A copy, not a structured binding: clang 14 cannot capture those.
            const OrderTimePreset preset = entry.first;
            const char* name = entry.second;
            QPushButton* chip = choiceChip(orderTimePresetLabel(preset), !f.hasCustomDate() && f.timePreset == preset);
            chip->setObjectName(QStringLiteral("preset_") + QLatin1String(name));
            QObject::connect(chip, &QPushButton::clicked, filters, apply([preset](OrdersPage* page) { page->choosePreset(preset); }));
            presets.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("بازه زمانی"), presets));

        QList<QWidget*> dates;
        for (bool start : {true, false}) {
            const std::optional<QDate>& date = start ? f.fromDate : f.toDate;
            const QString text = date ? (start ? QStringLiteral("از: ") : QStringLiteral("تا: "))
                                            + AppFormatters::jalaliDate(QDateTime(*date, QTime(12, 0)))
                                      : (start ? QStringLiteral("از تاریخ (شروع)") : QStringLiteral("تا تاریخ (پایان)"));
            QPushButton* chip = choiceChip(text, false);
            chip->setCheckable(false);
            chip->setIcon(AppAssets::icon(QStringLiteral("calendar_month")));
            chip->setObjectName(start ? QStringLiteral("customFrom") : QStringLiteral("customTo"));
            QObject::connect(chip, &QPushButton::clicked, filters, [self, filters, start] {
                if (!self)
                    return;
                [](QPointer<OrdersPage> page, QPointer<QWidget> sheet, bool start) -> QCoro::Task<> {
                    const bool picked = co_await page->pickCustomDate(start);
                    if (picked && sheet)
                        closeSheet(sheet, true);
                }(self, filters, start);
            });
            dates.append(chip);
        }
        layout->addWidget(new AppFilterSection(QStringLiteral("انتخاب تاریخ سفارشی (شمسی)"), dates));

        if (f.hasActive()) {
            QPushButton* clearAll = ui::button(QStringLiteral("پاک کردن فیلترها"), ui::ButtonKind::text, QStringLiteral("filter_alt_off"), filters);
            clearAll->setObjectName(QStringLiteral("clearFilters"));
            QObject::connect(clearAll, &QPushButton::clicked, filters, apply([](OrdersPage* page) { page->clearFilters(); }));
            layout->addWidget(clearAll, 0, Qt::AlignLeading);
        }
        return filters;
    };
    co_await showAppFilterSheet(this, QStringLiteral("فیلتر سفارش\u200Cها"), build);
}

QCoro::Task<bool> OrdersPage::pickCustomDate(bool start)
{
    const QPointer<OrdersPage> self(this);
    const std::optional<QDate> current = start ? m_filters.fromDate : m_filters.toDate;
    const QDateTime initial = current ? QDateTime(*current, QTime::currentTime()) : QDateTime::currentDateTime();
    const std::optional<QDateTime> picked = co_await showShamsiDatePicker(this, initial);
    if (!self || !picked)
        co_return false;
    self->setCustomDate(start, picked->toLocalTime().date());
    co_return true;
}

void OrdersPage::setSelectMode(bool on)
{
    m_selectMode = on;
    m_selected.clear();
    refreshToolbar();
    refreshBody();
}

void OrdersPage::toggleSelected(qint64 id)
{
    if (m_selected.contains(id))
        m_selected.remove(id);
    else
        m_selected.insert(id);
    refreshToolbar();
    for (QWidget* row : rows()) {
        if (auto* box = row->findChild<QCheckBox*>(QStringLiteral("rowCheck"))) {
            const QSignalBlocker block(box);
            box->setChecked(m_selected.contains(row->property("orderId").toLongLong()));
        }
    }
}

QCoro::Task<> OrdersPage::printSelectedInvoices()
{
    const OrderLinks hooks = OrderLinks::current();
    if (m_selected.isEmpty() || !hooks.printInvoices)
        co_return;
    QList<qint64> ids(m_selected.begin(), m_selected.end());
    std::sort(ids.begin(), ids.end());
    co_await OrderLinks::print(RouteId::printInvoices, this, m_session, ids, std::nullopt);
}

QCoro::Task<> OrdersPage::printSelectedLabels()
{
    const OrderLinks hooks = OrderLinks::current();
    if (m_selected.isEmpty() || !hooks.printLabels)
        co_return;
    QList<qint64> ids(m_selected.begin(), m_selected.end());
    std::sort(ids.begin(), ids.end());
    co_await OrderLinks::print(RouteId::printLabels, this, m_session, ids, std::nullopt);
}

void OrdersPage::toggleSound()
{
    m_soundOn = !m_soundOn;
    refreshToolbar();
    OrderAlertPrefs::setSoundEnabled(m_soundOn);
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(m_soundOn ? QStringLiteral("صدای سفارش جدید روشن شد") : QStringLiteral("صدای سفارش جدید خاموش شد"),
                   std::chrono::seconds(2));
    if (m_soundOn)
        OrderAlertPrefs::playNewOrderSound();
}

QCoro::Task<> OrdersPage::openOrder(qint64 id)
{
    Navigator* navigator = AppContext::of(this).navigator();
    if (!navigator)
        co_return;
    const QPointer<OrdersPage> self(this);
    co_await navigator->push(new OrderDetailPage(m_session, id));
    if (self)
        self->load(true);
}

QCoro::Task<> OrdersPage::openManualOrder()
{
    Navigator* navigator = AppContext::of(this).navigator();
    if (!navigator)
        co_return;
#if ORVANTA_HAS_ORDER_FORM
    const QPointer<OrdersPage> self(this);
    const QVariant created = co_await navigator->push(new OrderFormPage(m_session));
    // Backing out of the form gives no value: nothing new to show.
    if (self && created.isValid())
        self->load(true);
#endif
}

void OrdersPage::pushSettings(int which)
{
    const RouteId page = which == 0 ? RouteId::shippingLabelSettings : which == 1 ? RouteId::shippingMethods : RouteId::invoiceSettings;
    OrderLinks::open(page, this, m_session);
}

void OrdersPage::onRowTapped(qint64 id)
{
    if (m_selectMode)
        toggleSelected(id);
    else
        openOrder(id);
}

void OrdersPage::onRowLongPressed(qint64 id)
{
    if (m_selectMode || !OrderLinks::current().canPrint())
        return;
    m_selectMode = true;
    m_selected = {id};
    refreshToolbar();
    refreshBody();
}

void OrdersPage::refresh()
{
    refreshToolbar();
    refreshChips();
    refreshBody();
}

void OrdersPage::refreshToolbar()
{
    const bool canPrint = OrderLinks::current().canPrint();
    m_normalBar->setVisible(!m_selectMode);
    m_selectBar->setVisible(m_selectMode);
    m_filterButton->setActiveCount(m_filters.activeCount());
    m_soundButton->setIcon(AppAssets::icon(m_soundOn ? QStringLiteral("volume_up") : QStringLiteral("volume_off")));
    m_soundButton->setToolTip(m_soundOn ? QStringLiteral("قطع صدای سفارش جدید") : QStringLiteral("فعال\u200Cسازی صدای سفارش جدید"));
    m_soundButton->setAccessibleName(m_soundButton->toolTip());
    // Selecting serves printing only: without the print sheets there is nothing to select for.
    m_selectButton->setVisible(canPrint);
    m_selectButton->setEnabled(!m_orders.empty());
    m_settingsButton->setVisible(OrderLinks::current().hasSettings());
    m_selectTitle->setText(AppFormatters::integer(qint64(m_selected.size())) + QStringLiteral(" انتخاب\u200Cشده"));
    m_printLabels->setVisible(canPrint);
    m_printInvoices->setVisible(canPrint);
    m_printLabels->setEnabled(!m_selected.isEmpty());
    m_printInvoices->setEnabled(!m_selected.isEmpty());
}

void OrdersPage::refreshChips()
{
    auto* scroll = static_cast<QScrollArea*>(m_chips);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    const OrderListFilters& f = m_filters;
    if (!f.search.isEmpty())
        layout->addWidget(filterChip(QStringLiteral("جستجو: ") + f.search, [this] { clearSearch(); }, row));
    if (f.customerId)
        layout->addWidget(filterChip(QStringLiteral("سفارش\u200Cهای این مشتری"), [this] { clearCustomer(); }, row));
    if (f.hasCustomDate()) {
        auto end = [](const std::optional<QDate>& d) {
            return d ? AppFormatters::jalaliDate(QDateTime(*d, QTime(12, 0))) : QStringLiteral("...");
        };
        layout->addWidget(filterChip(QStringLiteral("تاریخ: ") + end(f.fromDate) + QStringLiteral(" تا ") + end(f.toDate),
                                     [this] { clearCustomDates(); }, row));
    }
    if (f.queue)
        layout->addWidget(filterChip(orderQueueLabel(*f.queue), [this] { chooseQueue(std::nullopt); }, row));
    else if (f.status)
        layout->addWidget(filterChip(AppLabels::orderStatus(*f.status), [this] { chooseStatus(std::nullopt); }, row));
    if (f.channel)
        layout->addWidget(filterChip(AppLabels::orderChannel(*f.channel), [this] { chooseChannel(std::nullopt); }, row));
    if (f.timePreset != OrderTimePreset::All)
        layout->addWidget(filterChip(orderTimePresetLabel(f.timePreset), [this] { clearPreset(); }, row));
    layout->addStretch(1);
    scroll->setWidget(row);
    scroll->setVisible(f.hasActive());
}

void OrdersPage::refreshBody()
{
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_summary->setVisible(!m_loading && !m_error);
    m_summary->setText(AppFormatters::integer(m_total) + QStringLiteral(" سفارش · ") + orderSortLabel(m_filters.sort));

    QWidget* body = nullptr;
    if (m_loading) {
        body = new AppLoading;
    } else if (m_error) {
        body = new AppErrorState(*m_error, [this] { load(); });
    } else if (!m_orders.empty()) {
        auto* list = new QScrollArea;
        list->setObjectName(QStringLiteral("ordersList"));
        list->setFrameShape(QFrame::NoFrame);
        list->setWidgetResizable(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rowsBox = new QWidget;
        auto* rowsLayout = new QVBoxLayout(rowsBox);
        rowsLayout->setContentsMargins(0, 0, 0, 88); // room for the floating button
        // Cards sit a gutter apart; the one-line desktop rows read as a table.
        rowsLayout->setSpacing(AppBreakpoints::isDesktop(this) ? 6 : AppSpacing::gutter(this));
        m_rowsLayout = rowsLayout;
        auto* more = new QWidget(rowsBox);
        more->setObjectName(QStringLiteral("loadingMore"));
        auto* moreLayout = new QHBoxLayout(more);
        moreLayout->addWidget(new ProgressRing(24, 3, more), 0, Qt::AlignCenter);
        more->setVisible(m_loadingMore);
        m_moreIndicator = more;
        rowsLayout->addWidget(more);
        rowsLayout->addStretch(1);
        list->setWidget(rowsBox);
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &OrdersPage::onScroll);
        connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &OrdersPage::onScroll);
        m_list = list;
        body = list;
        appendRows(0);
    } else if (m_filters.hasActive()) {
        body = new AppEmptyState(QStringLiteral("سفارشی با این فیلترها پیدا نشد."), QStringLiteral("receipt_long"));
    } else {
        const OrderLinks hooks = OrderLinks::current();
        AppEmptyState::Action action;
        if (StoreWorkspaceMode::workspaceMode(m_session.currentStore()) == WorkspaceMode::instagramDm) {
            if (hooks.instagramConnectPage)
                action = {QStringLiteral("اتصال اینستاگرام"), [this] { OrderLinks::open(RouteId::instagramConnect, this, m_session); }};
        } else if (hooks.channelsPage) {
            action = {QStringLiteral("اتصال کانال فروش"), [this] { OrderLinks::open(RouteId::channelsHub, this, m_session); }};
        }
        body = new AppEmptyState(QStringLiteral("هنوز سفارشی ثبت نشده است."), QStringLiteral("receipt_long"), action);
    }
    body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("ordersBody") : body->objectName());
    m_body = body;
    m_column->addWidget(body, 1);
}

void OrdersPage::appendRows(int from)
{
    if (!m_rowsLayout)
        return;
    // Rows go in before the progress item and the stretch.
    int at = m_rowsLayout->count() - 2;
    for (int i = from; i < int(m_orders.size()); ++i)
        m_rowsLayout->insertWidget(at++, buildRow(m_orders[size_t(i)]));
}

QList<QWidget*> OrdersPage::rows() const
{
    QList<QWidget*> result;
    if (!m_rowsLayout)
        return result;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget* w = m_rowsLayout->itemAt(i)->widget();
        if (w && w->objectName() == QLatin1String("orderRow"))
            result.append(w);
    }
    return result;
}

QWidget* OrdersPage::buildRow(const Json& order)
{
    const AppContext& context = AppContext::of(this);
    const qint64 id = order_record::id(order).value_or(0);
    auto* row = new OrderRow(id, [this, id] { onRowTapped(id); }, [this, id] { onRowLongPressed(id); });
    row->setProperty("listTile", true);
    const QString number = AppFormatters::integer(order_record::displayId(order));
    const QString status = order_record::status(order);
    const QString channel = AppLabels::orderChannel(order.value("channel", Json()));
    const QString created = AppFormatters::jalaliFromIso(order.value("created_at", Json()));
    const QString total = AppFormatters::money(order_record::amount(order, "total"));
    const QString shipping = order_record::text(order, "shipping_method_name");
    const bool tracked = !order_record::text(order, "tracking_code").isEmpty();
    const int items = int(order_record::list(order, "items").size());
    const QString totalStyle = QStringLiteral("font-weight: 700; color: %1;").arg(context.colors().primary.name());

    auto* outer = new QHBoxLayout(row);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(12);
    if (m_selectMode) {
        auto* box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("rowCheck"));
        box->setChecked(m_selected.contains(id));
        connect(box, &QCheckBox::toggled, this, [this, id] { toggleSelected(id); });
        outer->addWidget(box, 0, Qt::AlignVCenter);
    }

    if (AppBreakpoints::isDesktop(this)) {
        row->setProperty("listTile", false);
        row->setProperty("card", true);
        row->setFixedHeight(60);
        QLabel* idCell = ui::label(QStringLiteral("#") + number, ui::TextStyle::titleSmall, row);
        idCell->setWordWrap(false);
        idCell->setFixedWidth(110);
        outer->addWidget(idCell);
        auto* nameCell = new QHBoxLayout;
        nameCell->setSpacing(8);
        QLabel* name = ui::label(customerName(order), row);
        name->setWordWrap(false);
        name->setMinimumWidth(40);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setObjectName(QStringLiteral("customerName"));
        nameCell->addWidget(name, 1);
        if (!shipping.isEmpty())
            nameCell->addWidget(tag(shipping, row));
        if (tracked)
            nameCell->addWidget(new AppIconView(QStringLiteral("local_shipping"), 18, context.colors().onSurfaceVariant,
                                                AppAssets::IconStyle::Outlined, row));
        outer->addLayout(nameCell, 1);
        outer->addWidget(orders_ui::statusBadge(status, row));
        QLabel* channelCell = ui::label(channel, row);
        channelCell->setWordWrap(false);
        channelCell->setFixedWidth(100);
        outer->addWidget(channelCell);
        QLabel* dateCell = ui::label(created, row);
        dateCell->setWordWrap(false);
        dateCell->setFixedWidth(120);
        outer->addWidget(dateCell);
        QLabel* totalCell = ui::label(total, row);
        totalCell->setWordWrap(false);
        totalCell->setFixedWidth(140);
        totalCell->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        totalCell->setStyleSheet(totalStyle);
        outer->addWidget(totalCell);
    } else {
        row->setProperty("listTile", false);
        row->setProperty("card", true);
        auto* card = new QVBoxLayout;
        card->setSpacing(4);
        auto* first = new QHBoxLayout;
        QLabel* title = ui::label(QStringLiteral("سفارش #") + number, ui::TextStyle::titleSmall, row);
        title->setWordWrap(false);
        first->addWidget(title, 1);
        first->addWidget(orders_ui::statusBadge(status, row));
        card->addLayout(first);
        QLabel* name = ui::label(customerName(order), row);
        name->setObjectName(QStringLiteral("customerName"));
        card->addWidget(name);
        QLabel* meta = ui::label(channel + QStringLiteral(" · ") + created, ui::TextStyle::bodySmall, row);
        meta->setProperty("muted", true);
        card->addWidget(meta);
        if (!shipping.isEmpty() || tracked || items > 0) {
            auto* tags = new QHBoxLayout;
            tags->setSpacing(6);
            if (!shipping.isEmpty())
                tags->addWidget(tag(shipping, row));
            if (tracked)
                tags->addWidget(tag(QStringLiteral("رهگیری پستی"), row));
            if (items > 0)
                tags->addWidget(tag(AppFormatters::integer(items) + QStringLiteral(" قلم"), row));
            tags->addStretch(1);
            card->addLayout(tags);
        }
        QLabel* totalLabel = ui::label(total, row);
        totalLabel->setStyleSheet(totalStyle);
        card->addWidget(totalLabel);
        outer->addLayout(card, 1);
    }
    if (!m_selectMode) {
        // Drawn mirrored in right-to-left layouts.
        outer->addWidget(new AppIconView(QStringLiteral("chevron_right"), 20,
                                         context.colors().onSurfaceVariant, AppAssets::IconStyle::Outlined, row),
                         0, Qt::AlignVCenter);
    }
    return row;
}

void OrdersPage::onScroll()
{
    if (!m_list || m_page >= m_lastPage || m_loadingMore || m_loading)
        return;
    const QScrollBar* bar = m_list->verticalScrollBar();
    if (bar->value() >= bar->maximum() - loadMoreThreshold)
        loadMore();
}

} // namespace orvanta
