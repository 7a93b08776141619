/*
 * Shows the inventory in four tabs and keeps the stock list in step with its search, warehouse and
 * low-stock filters. The constructor builds the tabs and then asks for a full load, which sends
 * six reads together, stores their results in one step and leaves the painting to render(). A
 * filter change or a next page takes a shorter path: loadStocks() reads only the stock list
 * through m_stockState and then refreshes the tab titles and that list. Both paths build their
 * query from m_filter, so a full reload keeps the chosen filters. The stock rows live in the
 * list's own record model.
 */
#include "features/inventory/stocks_page.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/choice_chip.h"

#include "core/api/all_answers.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/search_field.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/inventory/inventory_row_delegate.h"

#include <QHBoxLayout>
#include <QPointer>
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

namespace orvanta::inventory {

namespace {

// Holds the parsed answers of one full load until the page takes them over, so no member changes
// while an answer may still turn out to be unreadable.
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
    // The order of these calls is a contract with readAll(), which picks the answers by index.
    // Only the stock read carries the page's filters; the other five are independent of them.
    tasks.push_back(api.get(QStringLiteral("/stocks"), {.query = query}));
    tasks.push_back(api.get(QStringLiteral("/warehouses")));
    tasks.push_back(api.get(QStringLiteral("/stocks/low-stock")));
    tasks.push_back(api.get(QStringLiteral("/stocks/movements")));
    tasks.push_back(api.get(QStringLiteral("/stocks/reports/sales-by-channel")));
    tasks.push_back(api.get(QStringLiteral("/stores/current")));
    co_return co_await allAnswers(std::move(tasks));
}

// Index n is the nth read pushed in fetchAll(), counted from 0: the sales report is answer 4 and
// the current store answer 5. A read inserted in the middle there shifts every later index here.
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
    // The order of adding fixes the tab indexes 0 to 3 that renderTabTitles() writes to. The
    // titles stay empty until the first render, because the counts in them come from loaded data.
    m_tabs->addTab(buildStockTab(), QString());
    m_tabs->addTab(buildWarehousesTab(), QString());
    m_tabs->addTab(buildLowStockTab(), QString());
    m_tabs->addTab(buildReportsTab(), QString());
    setContent(m_tabs);
    // Both states must exist before reload(), as load() dereferences m_stockState at once. The
    // tabs built above touch it only in handlers that run later.
    m_stockState = new PageState(this);
    m_sideState = new PageState(this);
    connect(m_stockState, &PageState::notice, this, [this](const QString& message) { snack(message); });
    // Repaints the list and the "more" button when a stock load starts or ends. Before the first
    // full load there is no content to paint, hence the guard.
    connect(m_stockState, &PageState::changed, this, [this] {
        if (state().hasContent())
            renderStocks();
    });
    reload();
}

StocksPage::~StocksPage() = default;

QString StocksPage::role() const
{
    // Read from the current store at each call and not kept, so a changed role takes effect at the
    // next render.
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
    // A dialog that is hidden but still a child of the page is skipped; the first visible one
    // found is the answer.
    for (AppDialog* dialog : findChildren<AppDialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

int StocksPage::currentPage() const
{
    return qMax(1, m_stockState->page());
}

int StocksPage::lastPage() const
{
    // An unknown last page counts as 1. With currentPage() being at least 1, "current < last" is
    // then false, and no further page is offered.
    return qMax(1, m_stockState->lastPage().value_or(1));
}

bool StocksPage::isLoadingMore() const
{
    return m_stockState->isLoadingMore();
}

bool StocksPage::isLoadingStocks() const
{
    // Covers the side state too, so this is also true while low stock and the movements are being
    // read again.
    return m_stockState->isFetching() || m_stockState->isLoadingMore() || m_sideState->isFetching();
}

OwnedTask<> StocksPage::load(LoadMode mode)
{
    // A full load supersedes any stock list load on its way.
    m_stockState->invalidate();
    // The query is built here, from the filter as it stands now and always for page 1; a filter
    // changed while the six reads run does not alter it.
    co_await state().load(
        mode, [session = &m_session, query = inventory::stockQuery(1, m_filter)] { return fetchAll(session, query); },
        [](const Json& answers) { return readAll(answers); },
        [this](FullLoad&& all) {
            // The paging must be taken before the next line moves the items out of the same
            // ListPage.
            m_stockState->setFirstPage(all.stocks);
            m_stockList->records()->setRecords(std::move(all.stocks.items));
            m_warehouses = std::move(all.warehouses);
            m_lowStock = std::move(all.lowStock);
            m_movements = std::move(all.movements);
            m_sales = std::move(all.sales);
            m_reservationHours = all.hours;
            m_hoursForm->setLoaded({{"hours", QString::number(all.hours).toStdString()}});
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
    // Counts the rows loaded so far, not the total on the server: after two pages of 20 rows the
    // title says 40, and it grows with each page appended.
    m_tabs->setTabText(0, QStringLiteral("موجودی (") + AppFormatters::integer(static_cast<qint64>(m_stockList->records()->rowCount())) + QStringLiteral(")"));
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
    auto* search = new SearchField(QStringLiteral("جستجو در انبار (نام کالا، SKU، بارکد)..."), tab);
    m_search = search;
    m_search->setObjectName(QStringLiteral("stockSearch"));
    searchRow->addWidget(m_search, 1);
    m_scan = ui::iconButton(QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن بارکد با دوربین"), tab);
    m_scan->setObjectName(QStringLiteral("stockScan"));
    searchRow->addWidget(m_scan);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::returnPressed, this, &StocksPage::submitSearch);
    connect(search, &SearchField::clearRequested, m_search, &QLineEdit::clear);
    // Emptying the field reloads the list only if a search was in force. Text typed but never
    // submitted has not reached m_filter.query, so erasing it sends no request.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The field's clear button empties the search as well.
        if (text.isEmpty() && !m_filter.query.isEmpty())
            clearSearch();
    });
    connect(m_scan, &QToolButton::clicked, this, [this] { launch(this, scanBarcode()); });

    // The chips wrap onto a second row on a narrow window: every warehouse
    // stays in sight, with no scroll bar under a row of buttons.
    m_chips = new QWidget(tab);
    m_chips->setObjectName(QStringLiteral("warehouseChips"));
    auto* chips = new FlowLayout(m_chips, 8, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    m_stockList = new RecordListView(tab);
    m_stockList->setObjectName(QStringLiteral("stockList"));
    m_stockDelegate = new InventoryRowDelegate(InventoryRowDelegate::Kind::stock, m_stockList);
    m_stockList->setRowDelegate(m_stockDelegate);
    m_stockDelegate->setRowGap(AppSpacing::gutter(this));
    m_stockList->setLoadMoreThreshold(200);
    m_stockList->records()->setIdReader([](const Json&) { return std::optional<qint64>(); });
    m_stockList->records()->setAccessibleText([this](const Json& row) { return m_stockDelegate->accessibleText(row); });
    connect(m_stockList, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadStocks(false)); });
    // The delegate works out the button areas from the record, the row's rectangle and the layout
    // direction, so that clicks land where it paints the buttons in right-to-left layouts too.
    auto* buttons = new RowButtons(m_stockList, [this](int row, const QRect& rect) {
        return m_stockDelegate->buttons(m_stockList->records()->record(row), rect, layoutDirection() == Qt::RightToLeft);
    });
    // The button's name is ignored: whichever button a stock row offers opens the adjust dialog,
    // filled from the record in that row at the time of the click.
    connect(buttons, &RowButtons::clicked, this, [this](int row, const QString&) {
        launch(this, showAdjustDialog(inventory::adjustInputOfStock(m_stockList->records()->record(row))));
    });
    column->addWidget(m_stockList, 1);

    m_more = ui::button(QStringLiteral("نمایش کالاهای بیشتر"), ui::ButtonKind::text, QStringLiteral("expand_more"), tab);
    m_more->setObjectName(QStringLiteral("stockMore"));
    // The same request as the list sends on scrolling near its end; loadStocks(false) drops it
    // when no further page can be loaded.
    connect(m_more, &QPushButton::clicked, this, [this] { launch(this, loadStocks(false)); });
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    return tab;
}

void StocksPage::renderStocks()
{
    // Writing depends on the role, which changes no record, so the delegate is told at each render
    // and the viewport is repainted at the end.
    m_stockDelegate->setWritable(inventory::canWriteInventory(role()));
    // On page 1 of 3 the list may load more and the button shows; on page 3 of 3 neither holds.
    // The button also hides while a page is on its way.
    m_stockList->setCanLoadMore(currentPage() < lastPage());
    m_stockList->setLoadingMore(isLoadingMore());
    m_more->setVisible(currentPage() < lastPage() && !isLoadingMore());
    if (m_stockList->records()->rowCount() == 0)
        m_stockList->showEmpty(new AppEmptyState(QStringLiteral("موجودی کالایی با این فیلتر یافت نشد."), QStringLiteral("warehouse")));
    else
        m_stockList->showContent();
    m_stockList->viewport()->update();
}

void StocksPage::renderChips()
{
    QLayout* layout = m_chips->layout();
    // takeAt() hands the item over to the caller, and a layout item does not own its widget, so
    // both have to be deleted here.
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
        // The test for an id comes first because two empty optionals compare equal: without it, a
        // warehouse with no readable id would look selected whenever no filter is set.
        QPushButton* button = chip(json::text(warehouse, "name"), id && id == m_filter.warehouseId, m_chips);
        button->setObjectName(QStringLiteral("warehouseChip_") + QString::number(id.value_or(0)));
        connect(button, &QPushButton::clicked, this, [this, id] {
            // Changing the filter rebuilds the chips and deletes this button, so it waits for the
            // event loop until the click has been fully delivered. A chip toggles: with filter 7,
            // clicking warehouse 7 clears the filter, while clicking 3 switches to 3.
            QTimer::singleShot(0, this, [this, id] { setWarehouseFilter(id == m_filter.warehouseId ? std::nullopt : id); });
        });
        layout->addWidget(button);
    }
    QPushButton* low = chip(QStringLiteral("فقط کم\u200Cموجودها"), m_filter.lowStockOnly, m_chips);
    low->setObjectName(QStringLiteral("lowStockChip"));
    connect(low, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { setLowStockOnly(!m_filter.lowStockOnly); }); });
    layout->addWidget(low);
}

// The only point where typed text becomes the filter; until Enter is pressed, other loads go on
// using the last submitted query.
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

// The chips are redrawn before the answer arrives, so the new choice shows at once while the list
// still holds the old rows. An unchanged id sends nothing.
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
    // The filter is copied into the request, so a change made while this load is running cannot
    // mix two filters in one list.
    const auto request = [session = &m_session, filter = m_filter](int page) {
        return session->api().get(QStringLiteral("/stocks"), {.query = inventory::stockQuery(page, filter)});
    };
    // A reset replaces the rows. If its list was not shown, the user hears of it only when the
    // state holds an error; a load that was merely superseded stays silent.
    if (reset) {
        // A next page of the list before is no longer wanted.
        const bool shown = co_await m_stockState->loadList(LoadMode::quiet, request, [this](answer::ListPage&& list) {
            m_stockList->records()->setRecords(std::move(list.items));
        });
        if (!shown && m_stockState->hasError())
            snack(m_stockState->errorMessage());
    } else {
        // Refused before the first full load has content and when the state allows no further
        // page, so repeated scroll events or clicks do no harm.
        if (!state().hasContent() || !m_stockState->canLoadMore())
            co_return;
        // A failure tells through the state's notice.
        co_await m_stockState->loadMore(request, [this](answer::ListPage&& list) {
            m_stockList->records()->appendRecords(std::move(list.items));
        });
    }
    // Reached after a failure as well, which brings the title and the "more" button back in line
    // with the state.
    renderTabTitles();
    renderStocks();
}

OwnedTask<> StocksPage::scanBarcode()
{
    const std::optional<BarcodeLookupResult> hit =
        co_await BarcodeScannerDialog::show(this, m_session, QStringLiteral("اسکن بارکد کالا در انبار"));
    if (!hit)
        co_return;
    // The barcode is preferred and the SKU is the fallback: an empty barcode with SKU "A-12"
    // searches for "A-12". With neither, the current search stays untouched.
    QString term = json::text(hit->variant, "barcode");
    if (term.isEmpty())
        term = json::text(hit->variant, "sku");
    if (term.isEmpty())
        co_return;
    // Field and filter are set together, as in submitSearch(), but without textChanged reaching
    // its listeners. The load is awaited, so the task ends after it.
    m_search->blockSignals(true);
    m_search->setText(term);
    m_search->blockSignals(false);
    m_filter.query = term;
    co_await loadStocks(true);
}

} // namespace orvanta::inventory
