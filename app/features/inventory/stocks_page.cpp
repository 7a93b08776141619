#include "features/inventory/stocks_page.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/choice_chip.h"

#include "core/api/all_answers.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/inventory/inventory_row_delegate.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace orvanta {

namespace {

struct FullLoad
{
    answer::ListPage stocks;
    Json warehouses, lowStock, movements, sales;
    int hours = 8;
};

// The six reads of a full load, sent at once; every one is awaited, and the
// first failure (in this order) fails the load.
QCoro::Task<Json> fetchAll(SessionState* session, inventory::QueryList query)
{
    ApiClient& api = session->api();
    std::vector<QCoro::Task<Json>> tasks;
    tasks.push_back(api.get(QStringLiteral("/stocks"), {.query = query}));
    tasks.push_back(api.get(QStringLiteral("/warehouses")));
    tasks.push_back(api.get(QStringLiteral("/stocks/low-stock")));
    tasks.push_back(api.get(QStringLiteral("/stocks/movements")));
    tasks.push_back(api.get(QStringLiteral("/stocks/reports/sales-by-channel")));
    tasks.push_back(api.get(QStringLiteral("/stores/current")));
    co_return co_await allAnswers(std::move(tasks));
}

FullLoad readAll(const Json& answers)
{
    FullLoad all;
    all.stocks = answer::listPage(answers.at(0));
    all.warehouses = answer::dataList(answers.at(1));
    all.lowStock = answer::dataList(answers.at(2));
    all.movements = answer::dataList(answers.at(3));
    all.sales = answer::dataList(answers.at(4));
    // Without the store the time limit would show (and save) its default.
    all.hours = inventory::reservationHours(answer::dataObject(answers.at(5)));
    return all;
}

QPushButton* chip(const QString& text, bool selected, QWidget* parent)
{
    return ui::choiceChip(text, selected, parent);
}

} // namespace

StocksPage::StocksPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("موجودی انبار"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("stocksPage"));
    setEmbedded(true);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("stockTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_tabs->addTab(buildStockTab(), QString());
    m_tabs->addTab(buildWarehousesTab(), QString());
    m_tabs->addTab(buildLowStockTab(), QString());
    m_tabs->addTab(buildReportsTab(), QString());
    setContent(m_tabs);
    reload();
}

StocksPage::~StocksPage() = default;

QString StocksPage::role() const
{
    return inventory::roleOf(m_session.currentStore());
}

const Json& StocksPage::stocks() const
{
    return m_stockList->records()->records();
}

void StocksPage::snack(const QString& text, int ms)
{
    if (SnackBarHost* host = AppContext::of(this).snackBars())
        host->show(text, std::chrono::milliseconds(ms));
}

AppDialog* StocksPage::openDialog() const
{
    for (AppDialog* dialog : findChildren<AppDialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

OwnedTask<> StocksPage::load(LoadMode mode)
{
    // A full load supersedes any stock list load on its way.
    ++m_stockGeneration;
    m_loadingMore = false;
    co_await state().load(
        mode, [session = &m_session, query = inventory::stockQuery(1, m_filter)] { return fetchAll(session, query); },
        [](const Json& answers) { return readAll(answers); },
        [this](FullLoad&& all) {
            m_currentPage = qMax(1, all.stocks.currentPage.value_or(1));
            m_lastPage = qMax(1, all.stocks.lastPage.value_or(1));
            m_stockList->records()->setRecords(std::move(all.stocks.items));
            m_warehouses = std::move(all.warehouses);
            m_lowStock = std::move(all.lowStock);
            m_movements = std::move(all.movements);
            m_sales = std::move(all.sales);
            m_reservationHours = all.hours;
            m_hours->setText(QString::number(all.hours));
        });
}

void StocksPage::render()
{
    renderTabTitles();
    renderStocks();
    renderChips();
    renderWarehouses();
    renderLowStock();
    renderReports();
}

void StocksPage::renderTabTitles()
{
    m_tabs->setTabText(0, QStringLiteral("موجودی (") + AppFormatters::integer(static_cast<qint64>(stocks().size())) + QStringLiteral(")"));
    m_tabs->setTabText(1, QStringLiteral("انبارها (") + AppFormatters::integer(static_cast<qint64>(m_warehouses.size())) + QStringLiteral(")"));
    m_tabs->setTabText(2, QStringLiteral("کم\u200Cموجود (") + AppFormatters::integer(static_cast<qint64>(m_lowStock.size())) + QStringLiteral(")"));
    m_tabs->setTabText(3, QStringLiteral("گزارش و حرکات"));
}

// ---- The stock tab ----------------------------------------------------------

QWidget* StocksPage::buildStockTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), 12, padding.right(), 0);
    column->setSpacing(8);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(tab);
    m_search->setObjectName(QStringLiteral("stockSearch"));
    m_search->setPlaceholderText(QStringLiteral("جستجو در انبار (نام کالا، SKU، بارکد)..."));
    m_search->addAction(AppAssets::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search, 1);
    m_scan = ui::iconButton(QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن بارکد با دوربین"), tab);
    m_scan->setObjectName(QStringLiteral("stockScan"));
    searchRow->addWidget(m_scan);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::returnPressed, this, &StocksPage::submitSearch);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The field's clear button empties the search as well.
        if (text.isEmpty() && !m_filter.query.isEmpty())
            clearSearch();
    });
    connect(m_scan, &QToolButton::clicked, this, [this] { launch(this, scanBarcode()); });

    auto* chipScroll = new PageScrollArea(tab);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(48);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("warehouseChips"));
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    chipScroll->setWidget(m_chips);
    column->addWidget(chipScroll);

    m_stockList = new RecordListView(tab);
    m_stockList->setObjectName(QStringLiteral("stockList"));
    m_stockDelegate = new InventoryRowDelegate(InventoryRowDelegate::Kind::stock, m_stockList);
    m_stockList->setRowDelegate(m_stockDelegate);
    m_stockDelegate->setRowGap(AppSpacing::gutter(this));
    m_stockList->setLoadMoreThreshold(200);
    m_stockList->records()->setIdReader([](const Json&) { return std::optional<qint64>(); });
    m_stockList->records()->setAccessibleText([this](const Json& row) { return m_stockDelegate->accessibleText(row); });
    connect(m_stockList, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadStocks(false)); });
    auto* buttons = new RowButtons(m_stockList, [this](int row, const QRect& rect) {
        return m_stockDelegate->buttons(m_stockList->records()->record(row), rect, layoutDirection() == Qt::RightToLeft);
    });
    connect(buttons, &RowButtons::clicked, this, [this](int row, const QString&) {
        launch(this, showAdjustDialog(inventory::adjustInputOfStock(m_stockList->records()->record(row))));
    });
    column->addWidget(m_stockList, 1);

    m_more = ui::button(QStringLiteral("نمایش کالاهای بیشتر"), ui::ButtonKind::text, QStringLiteral("expand_more"), tab);
    m_more->setObjectName(QStringLiteral("stockMore"));
    connect(m_more, &QPushButton::clicked, this, [this] { launch(this, loadStocks(false)); });
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    return tab;
}

void StocksPage::renderStocks()
{
    m_stockDelegate->setWritable(inventory::canWriteInventory(role()));
    m_stockList->setCanLoadMore(m_currentPage < m_lastPage);
    m_stockList->setLoadingMore(m_loadingMore);
    m_more->setVisible(m_currentPage < m_lastPage && !m_loadingMore);
    if (stocks().empty())
        m_stockList->showEmpty(new AppEmptyState(QStringLiteral("موجودی کالایی با این فیلتر یافت نشد."), QStringLiteral("warehouse")));
    else
        m_stockList->showContent();
    m_stockList->viewport()->update();
}

void StocksPage::renderChips()
{
    auto* layout = static_cast<QHBoxLayout*>(m_chips->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPushButton* all = chip(QStringLiteral("همه انبارها"), !m_filter.warehouseId, m_chips);
    all->setObjectName(QStringLiteral("warehouseChip_all"));
    connect(all, &QPushButton::clicked, this, [this] {
        if (m_filter.warehouseId)
            QTimer::singleShot(0, this, [this] { setWarehouseFilter(std::nullopt); });
        else
            renderChips();
    });
    layout->addWidget(all);
    for (const Json& warehouse : m_warehouses) {
        const std::optional<qint64> id = json::readId(json::field(warehouse, "id"));
        QPushButton* button = chip(json::text(warehouse, "name"), id && id == m_filter.warehouseId, m_chips);
        button->setObjectName(QStringLiteral("warehouseChip_") + QString::number(id.value_or(0)));
        connect(button, &QPushButton::clicked, this, [this, id] {
            QTimer::singleShot(0, this, [this, id] { setWarehouseFilter(id == m_filter.warehouseId ? std::nullopt : id); });
        });
        layout->addWidget(button);
    }
    QPushButton* low = chip(QStringLiteral("فقط کم\u200Cموجودها"), m_filter.lowStockOnly, m_chips);
    low->setObjectName(QStringLiteral("lowStockChip"));
    connect(low, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { setLowStockOnly(!m_filter.lowStockOnly); }); });
    layout->addWidget(low);
    layout->addStretch(1);
}

void StocksPage::submitSearch()
{
    m_filter.query = m_search->text();
    launch(this, loadStocks(true), {.context = QStringLiteral("search stock")});
}

void StocksPage::clearSearch()
{
    m_search->clear();
    m_filter.query.clear();
    launch(this, loadStocks(true), {.context = QStringLiteral("search stock")});
}

void StocksPage::setWarehouseFilter(std::optional<qint64> id)
{
    if (id == m_filter.warehouseId)
        return;
    m_filter.warehouseId = id;
    renderChips();
    launch(this, loadStocks(true), {.context = QStringLiteral("filter stock")});
}

void StocksPage::setLowStockOnly(bool on)
{
    m_filter.lowStockOnly = on;
    renderChips();
    launch(this, loadStocks(true), {.context = QStringLiteral("filter stock")});
}

OwnedTask<> StocksPage::loadStocks(bool reset)
{
    const int page = reset ? 1 : m_currentPage + 1;
    quint64 generation = m_stockGeneration;
    if (reset) {
        generation = ++m_stockGeneration;
        // A next page of the list before is no longer wanted.
        m_loadingMore = false;
    } else {
        if (m_loadingMore || page > m_lastPage || !state().hasContent())
            co_return;
        m_loadingMore = true;
        renderStocks();
    }
    try {
        ++m_stockLoads;
        QCoro::Task<Json> request = m_session.api().get(QStringLiteral("/stocks"), {.query = inventory::stockQuery(page, m_filter)});
        const auto done = qScopeGuard([self = QPointer<StocksPage>(this)] {
            if (self)
                --self->m_stockLoads;
        });
        const Json reply = co_await std::move(request);
        if (generation != m_stockGeneration)
            co_return;
        answer::ListPage list = answer::listPage(reply);
        m_currentPage = qMax(1, list.currentPage.value_or(page));
        m_lastPage = qMax(1, list.lastPage.value_or(1));
        if (reset)
            m_stockList->records()->setRecords(std::move(list.items));
        else
            m_stockList->records()->appendRecords(std::move(list.items));
    } catch (const ApiException& e) {
        if (generation != m_stockGeneration)
            co_return;
        snack(e.message());
    }
    if (!reset)
        m_loadingMore = false;
    renderTabTitles();
    renderStocks();
}

OwnedTask<> StocksPage::scanBarcode()
{
    const std::optional<BarcodeLookupResult> hit =
        co_await BarcodeScannerDialog::show(this, m_session, QStringLiteral("اسکن بارکد کالا در انبار"));
    if (!hit)
        co_return;
    QString term = json::text(hit->variant, "barcode");
    if (term.isEmpty())
        term = json::text(hit->variant, "sku");
    if (term.isEmpty())
        co_return;
    m_search->blockSignals(true);
    m_search->setText(term);
    m_search->blockSignals(false);
    m_filter.query = term;
    co_await loadStocks(true);
}

} // namespace orvanta
