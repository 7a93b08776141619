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
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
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
#include "features/orders/order_row_delegate.h"
#include "features/orders/order_widgets.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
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

// Searches go out in the query string: a longer text is no search anyone types.
constexpr int searchMaxLength = 200;
// An active-filter chip's text is cut beyond this, so its delete button stays in reach.
constexpr int chipTextMaxWidth = 240;
// Room after the last row for the floating button (48 high, 16 from the edge) and a gap.
constexpr int listEndPadding = 88;

// "last_page" of a list answer, held as an int: a page number past that is no page.
std::optional<int> lastPageOf(const Json& answer)
{
    const std::optional<qint64> last = json::count(answer.value("last_page", Json()));
    if (!last || *last > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*last);
}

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
    layout->setContentsMargins(12, 2, 12, 2);
    layout->setSpacing(2);
    const QFontMetrics metrics(AppContext::of(parent).theme().text.labelLarge.font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, chipTextMaxWidth);
    QLabel* label = ui::label(shown, ui::TextStyle::labelLarge, chip);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("chipText"));
    if (shown != text)
        label->setToolTip(text);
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

// Opens a button's menu under it from the button's start edge, kept inside
// the window (a tool button's own menu may open at the screen's edge).
void popUnder(QToolButton* button, QMenu* menu)
{
    const QSize size = menu->sizeHint();
    const bool rtl = button->layoutDirection() == Qt::RightToLeft;
    QPoint at = button->mapToGlobal(QPoint(rtl ? button->width() - size.width() : 0, button->height()));
    const QWidget* window = button->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(qMax(area.top(), button->mapToGlobal(QPoint(0, 0)).y() - size.height()));
    menu->popup(at);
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
    auto* sortMenu = new QMenu(m_sortButton);
    sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu = sortMenu;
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
    connect(m_sortButton, &QToolButton::clicked, this, [this] { popUnder(m_sortButton, m_sortMenu); });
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
    auto* settingsMenu = new QMenu(m_settingsButton);
    const OrderLinks hooks = OrderLinks::current();
    if (hooks.labelSettings)
        connect(settingsMenu->addAction(QStringLiteral("تنظیمات برچسب پستی")), &QAction::triggered, this, [this] { pushSettings(0); });
    if (hooks.shippingSettings)
        connect(settingsMenu->addAction(QStringLiteral("روش\u200Cهای ارسال")), &QAction::triggered, this, [this] { pushSettings(1); });
    if (hooks.invoiceSettings)
        connect(settingsMenu->addAction(QStringLiteral("تنظیمات فاکتور")), &QAction::triggered, this, [this] { pushSettings(2); });
    connect(m_settingsButton, &QToolButton::clicked, this, [this, settingsMenu] { popUnder(m_settingsButton, settingsMenu); });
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
    m_search->setMaxLength(searchMaxLength);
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

    m_list = new RecordListView(content);
    m_list->setObjectName(QStringLiteral("ordersList"));
    m_rowDelegate = new OrderRowDelegate;
    m_list->setRowDelegate(m_rowDelegate);
    m_list->setEndPadding(listEndPadding);
    connect(m_list, &RecordListView::rowActivated, this, &OrdersPage::onRowTapped);
    connect(m_list, &RecordListView::rowHeld, this, [this](int row) { onRowLongPressed(row); });
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { loadMore(); });
    connect(m_list->records(), &RecordListModel::selectionChanged, this, &OrdersPage::onSelectionChanged);
    m_column->addWidget(m_list, 1);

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
    m_selectMode = false;
    m_list->setCheckMode(false);
    m_list->records()->clearSelection();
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
    m_list->setLoadingMore(false);
    m_list->setCanLoadMore(false);
    if (m_selectMode)
        m_list->records()->clearSelection();
    if (!quiet) {
        m_loading = true;
        m_error.reset();
        refresh();
    } else {
        // The list stays as it is until the answer.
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
        const qint64 received = qint64(orders.size());
        // Selected ids that are not on the new first page drop out.
        m_list->records()->setRecords(std::move(orders));
        m_list->scrollToTop();
        m_lastPage = lastPageOf(answer).value_or(1);
        m_total = json::count(answer.value("total", Json())).value_or(received);
        m_list->setCanLoadMore(m_page < m_lastPage);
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
    if (m_page >= m_lastPage || m_loadingMore || m_loading) {
        // The list asked while nothing can come: it may ask again.
        if (!m_loadingMore)
            m_list->setLoadingMore(false);
        co_return;
    }
    const QPointer<OrdersPage> self(this);
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    m_loadingMore = true;
    m_list->setLoadingMore(true);
    const Query query = orderListQuery(m_filters, next, today());
    try {
        GetOptions options;
        options.query = query;
        const Json answer = co_await m_session.api().get(QStringLiteral("/orders"), options);
        if (!self || generation != m_generation)
            co_return;
        Json more = Json::array();
        const Json& data = answer.is_object() ? answer.value("data", Json()) : Json();
        if (data.is_array()) {
            for (const Json& record : data) {
                if (record.is_object())
                    more.push_back(record);
            }
        }
        m_list->records()->appendRecords(std::move(more));
        m_page = next;
        if (const auto last = lastPageOf(answer))
            m_lastPage = int(*last);
        if (const auto total = json::count(answer.value("total", Json())))
            m_total = *total;
        m_loadingMore = false;
        m_list->setCanLoadMore(m_page < m_lastPage);
        m_list->setLoadingMore(false);
        refreshToolbar();
        m_summary->setText(AppFormatters::integer(m_total) + QStringLiteral(" سفارش · ") + orderSortLabel(m_filters.sort));
    } catch (const ApiException& e) {
        if (!self || generation != m_generation)
            co_return;
        m_loadingMore = false;
        m_list->setLoadingMore(false);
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

const Json& OrdersPage::orders() const
{
    return m_list->records()->records();
}

const QSet<qint64>& OrdersPage::selectedIds() const
{
    return m_list->records()->selectedIds();
}

QWidget* OrdersPage::body() const
{
    return m_list->stateWidget() ? m_list->stateWidget() : m_list;
}

void OrdersPage::setSelectMode(bool on)
{
    m_selectMode = on;
    m_list->setCheckMode(on);
    m_list->records()->clearSelection();
    refreshToolbar();
}

void OrdersPage::toggleSelected(qint64 id)
{
    m_list->records()->toggleSelected(id);
}

void OrdersPage::onSelectionChanged()
{
    // Ctrl+click picks orders outside select mode too: that starts it.
    if (!m_selectMode && !selectedIds().isEmpty()) {
        m_selectMode = true;
        m_list->setCheckMode(true);
    }
    refreshToolbar();
}

QCoro::Task<> OrdersPage::printSelectedInvoices()
{
    const OrderLinks hooks = OrderLinks::current();
    if (selectedIds().isEmpty() || !hooks.printInvoices)
        co_return;
    QList<qint64> ids(selectedIds().begin(), selectedIds().end());
    std::sort(ids.begin(), ids.end());
    co_await OrderLinks::print(RouteId::printInvoices, this, m_session, ids, std::nullopt);
}

QCoro::Task<> OrdersPage::printSelectedLabels()
{
    const OrderLinks hooks = OrderLinks::current();
    if (selectedIds().isEmpty() || !hooks.printLabels)
        co_return;
    QList<qint64> ids(selectedIds().begin(), selectedIds().end());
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

void OrdersPage::onRowTapped(int row)
{
    // In select mode the list ticks the row itself.
    if (const auto id = m_list->records()->idAt(row))
        openOrder(*id);
}

void OrdersPage::onRowLongPressed(int row)
{
    const auto id = m_list->records()->idAt(row);
    if (m_selectMode || !id || !OrderLinks::current().canPrint())
        return;
    m_selectMode = true;
    m_list->setCheckMode(true);
    m_list->records()->setSelectedIds({*id});
    refreshToolbar();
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
    m_selectButton->setEnabled(!orders().empty());
    m_list->setSelectionKind(canPrint ? RecordListView::Selection::Multi : RecordListView::Selection::None);
    m_settingsButton->setVisible(OrderLinks::current().hasSettings());
    m_selectTitle->setText(AppFormatters::integer(qint64(selectedIds().size())) + QStringLiteral(" انتخاب\u200Cشده"));
    m_printLabels->setVisible(canPrint);
    m_printInvoices->setVisible(canPrint);
    m_printLabels->setEnabled(!selectedIds().isEmpty());
    m_printInvoices->setEnabled(!selectedIds().isEmpty());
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
    m_summary->setVisible(!m_loading && !m_error);
    m_summary->setText(AppFormatters::integer(m_total) + QStringLiteral(" سفارش · ") + orderSortLabel(m_filters.sort));
    // Cards sit a gutter apart; the one-line desktop rows read as a table.
    const bool desktop = AppBreakpoints::isDesktop(this);
    const auto layout = desktop ? OrderRowDelegate::Layout::DesktopRow : OrderRowDelegate::Layout::MobileCard;
    const int gap = desktop ? 6 : AppSpacing::gutter(this);
    if (layout != m_rowDelegate->layout() || gap != m_rowDelegate->rowGap()) {
        m_rowDelegate->setLayout(layout);
        m_rowDelegate->setRowGap(gap);
        m_list->relayoutRows();
    }
    m_list->setCheckMode(m_selectMode);
    if (m_loading)
        m_list->showLoading();
    else if (m_error)
        m_list->showError(*m_error, [this] { load(); });
    else if (orders().empty())
        m_list->showEmpty(emptyState());
    else
        m_list->showContent();
}

QWidget* OrdersPage::emptyState()
{
    if (m_filters.hasActive())
        return new AppEmptyState(QStringLiteral("سفارشی با این فیلترها پیدا نشد."), QStringLiteral("receipt_long"));
    const OrderLinks hooks = OrderLinks::current();
    AppEmptyState::Action action;
    if (StoreWorkspaceMode::workspaceMode(m_session.currentStore()) == WorkspaceMode::instagramDm) {
        if (hooks.instagramConnectPage)
            action = {QStringLiteral("اتصال اینستاگرام"), [this] { OrderLinks::open(RouteId::instagramConnect, this, m_session); }};
    } else if (hooks.channelsPage) {
        action = {QStringLiteral("اتصال کانال فروش"), [this] { OrderLinks::open(RouteId::channelsHub, this, m_session); }};
    }
    return new AppEmptyState(QStringLiteral("هنوز سفارشی ثبت نشده است."), QStringLiteral("receipt_long"), action);
}

} // namespace orvanta
