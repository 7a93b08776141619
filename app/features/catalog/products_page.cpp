/*
 * Runs the product list page: it builds the toolbar, the filter chips, the card grid and the
 * first-use view, and keeps them in step with the loaded products. A change of search, filter,
 * sort or store writes the field or m_filters and then reloads; load copies the filters into the
 * request, applyFirstPage stores the counts and records, and render brings the widgets in line.
 * Further pages go through appendNextPage with the same filters. The selection lives in the list's
 * record model, and one busy flag from actions() holds back ticking, paging and the tools while an
 * operation runs.
 */
#include "features/catalog/products_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/routes.h"
#include "core/widgets/row_image_cache.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/catalog/barcode_tools.h"
#include "features/catalog/catalog_widgets.h"
#include "features/catalog/price_spreadsheets.h"
#include "features/catalog/product_bulk_actions.h"
#include "features/catalog/product_card_delegate.h"
#include "features/catalog/product_record.h"
#include "features/catalog/product_selection_bar.h"
#include "features/catalog/products_toolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

// The fallback stands in when json::count finds no usable count under the key.
qint64 countOf(const Json& object, const char* key, qint64 fallback = 0)
{
    return json::count(json::field(object, key)).value_or(fallback);
}

} // namespace

ProductsPage::ProductsPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("محصولات"), parent)
    , m_session(session)
    , m_categories(std::make_shared<Json>(Json::array()))
    , m_bulk(new ProductBulkActions(*this))
    , m_sheets(new PriceSpreadsheets(*this))
    , m_barcodes(new BarcodeTools(*this))
{
    setObjectName(QStringLiteral("productsPage"));
    // Starting a running timer restarts it, so a burst of typing leads to one search, after the
    // last key.
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, &ProductsPage::runSearch);
    buildContent();
    // The search field, the filters and the tools stay in reach while the
    // list loads or failed: the list draws those states itself.
    setStatesInContent(true);
    // Both refreshes read the busy flag again: the first locks or frees the cards, paging and
    // tools, the second swaps the bulk buttons and the spinner.
    connect(&actions(), &PageActions::busyChanged, this, [this] {
        refreshInteractive();
        refreshSelection();
    });
    // A product saved elsewhere (a form or an import over the shell).
    connect(&m_session, &SessionState::productsChanged, this, [this] { reload(LoadMode::quiet); });
    followStore(m_session.api());
    // Comes last because load reads the search field and the page is drawn into widgets that
    // buildContent creates.
    reload(LoadMode::loud);
}

ProductsPage::~ProductsPage() = default;

void ProductsPage::buildContent()
{
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds two whole-page views, the normal list and the first-use view. m_main is added first
    // and so is the one shown until render chooses.
    m_views = new QStackedWidget(content);
    outer->addWidget(m_views);

    m_main = new QWidget(m_views);
    auto* column = new QVBoxLayout(m_main);
    column->setSpacing(8);
    m_toolbar = new ProductsToolbar(m_main);
    m_toolbar->setScanAvailable(Routes::has(RouteId::barcodeScanner));
    // Typing only arms the timer; clearing the search and scanning a barcode skip this wait.
    connect(m_toolbar, &ProductsToolbar::searchEdited, this,
            [this] { m_searchTimer.start(AppTimings::current().productSearchDebounce); });
    connect(m_toolbar, &ProductsToolbar::clearRequested, this, &ProductsPage::clearSearch);
    connect(m_toolbar, &ProductsToolbar::scanRequested, this, [this] { launch(this, openBarcodeScanner()); });
    connect(m_toolbar, &ProductsToolbar::filtersRequested, this, [this] { launch(this, openFilters()); });
    connect(m_toolbar, &ProductsToolbar::sortChosen, this, &ProductsPage::chooseSort);
    connect(m_toolbar, &ProductsToolbar::toolsMenuRequested, this, [this](QMenu* menu) { fillToolsMenu(*menu); });
    column->addWidget(m_toolbar);

    auto* chipsScroll = new PageScrollArea(m_main);
    chipsScroll->setObjectName(QStringLiteral("activeFilters"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    // Lets the chip row fill the width of the area, so the stretch at its end pushes the chips
    // together; a row wider than the area scrolls.
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(44);
    m_chips = chipsScroll;
    column->addWidget(chipsScroll);

    // The summary line and the selection bar take turns in one place as tall
    // as the bar: the first tick (or the last one taken off) leaves the grid
    // where it is, so the next click lands on the card under the pointer.
    auto* summarySlot = new QWidget(m_main);
    m_summarySlot = new QStackedLayout(summarySlot);
    m_summary = ui::mutedLabel({}, ui::TextStyle::bodySmall, summarySlot);
    m_summary->setObjectName(QStringLiteral("productsSummary"));
    m_summarySlot->addWidget(m_summary);
    m_selectionBar = new ProductSelectionBar(summarySlot);
    connect(m_selectionBar, &ProductSelectionBar::selectPage, this, &ProductsPage::selectAllLoaded);
    connect(m_selectionBar, &ProductSelectionBar::triggered, this, &ProductsPage::runSelectionButton);
    m_summarySlot->addWidget(m_selectionBar);
    column->addWidget(summarySlot);

    m_list = new RecordListView(m_main);
    m_list->setObjectName(QStringLiteral("productsGrid"));
    m_images = new RowImageCache(m_list);
    m_cards = new ProductCardDelegate(m_images);
    m_list->setRowDelegate(m_cards);
    m_list->setSelectionKind(RecordListView::Selection::Multi);
    m_list->setHoldTicks(true);
    // The model knows products by this id. One without a positive whole id gets none, so tapping
    // it opens nothing and selectAllLoaded passes it by.
    m_list->records()->setIdReader([](const Json& product) { return product_record::idOf(product); });
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        if (const auto id = m_list->records()->idAt(row))
            launch(this, openProduct(*id));
    });
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadMore()); });
    connect(m_list->records(), &RecordListModel::selectionChanged, this, &ProductsPage::refreshSelection);
    m_list->setContextMenu([this](QMenu& menu, int row) { fillQuickActions(menu, row); });
    column->addSpacing(4);
    column->addWidget(m_list, 1);
    m_views->addWidget(m_main);

    buildFirstUse();
    setContent(content);

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, &ProductsPage::refreshColumns);
    // The watcher reports only changes, so the first columns, paddings and busy state have to be
    // set by hand.
    refreshColumns();
    refreshInteractive();
}

// The names are those of ProductSelectionBar::buttonNames(); a button added there needs a branch
// here, as an unknown name does nothing. The work runs in the helper objects, and only clearing
// the selection is done by the page itself.
void ProductsPage::runSelectionButton(const QString& name)
{
    if (name == QLatin1String("printSelected"))
        launch(m_barcodes, m_barcodes->printSelected());
    else if (name == QLatin1String("changePrices"))
        launch(m_bulk, m_bulk->changePrices());
    else if (name == QLatin1String("activateSelected"))
        launch(m_bulk, m_bulk->setStatus(QStringLiteral("active")));
    else if (name == QLatin1String("draftSelected"))
        launch(m_bulk, m_bulk->setStatus(QStringLiteral("draft")));
    else if (name == QLatin1String("archiveSelected"))
        launch(m_bulk, m_bulk->archiveSelected());
    else if (name == QLatin1String("deleteSelected"))
        launch(m_bulk, m_bulk->deleteSelected());
    else if (name == QLatin1String("clearSelection"))
        clearSelection();
}

void ProductsPage::buildFirstUse()
{
    // Stays empty when no import page is registered, so the view does not offer a way to a route
    // that is absent.
    AppEmptyState::Action second;
    if (Routes::has(RouteId::productImport))
        second = {QStringLiteral("افزودن سریع از دیجیکالا / ترب"), [this] { launch(this, openQuickImport()); }};
    m_firstUse = new AppEmptyState(
        QStringLiteral("هنوز محصولی ثبت نشده است.\nبرای تست سریع و راه\u200cاندازی ربات، می\u200cتوانید محصولات نمونه اضافه کنید."),
        QStringLiteral("inventory_2"),
        {QStringLiteral("ایجاد ۳ محصول نمونه تستی"), [this] { launch(this, seedDemoProducts()); }}, second, m_views);
    m_firstUse->setObjectName(QStringLiteral("productsFirstUse"));
    actions().guard(m_firstUse->actionButton());
    actions().guard(m_firstUse->secondActionButton());
    m_views->addWidget(m_firstUse);
}

void ProductsPage::storeChanged()
{
    resetForStore();
}

// Ticked ids and the category filter belong to the store being left, so they go before the new
// load starts. Assigning an empty filter set also puts the sort back to newest, unlike
// clearFilters. The field is emptied as well, because load takes the search from it and would
// otherwise carry the old text over.
void ProductsPage::resetForStore()
{
    m_list->records()->clearSelection();
    m_filters = {};
    m_searchTimer.stop();
    m_toolbar->setSearchSilently({});
    reload(LoadMode::loud);
}

OwnedTask<> ProductsPage::reloadAndWait(LoadMode mode)
{
    co_await load(mode);
}

// Loads the list from its first page with the current filters. The field's text is copied into
// m_filters.search here and nowhere else, so until the next load that member says what the shown
// list was searched for, even while new text is being typed.
OwnedTask<> ProductsPage::load(LoadMode mode)
{
    // This load already takes the newest text, so a search still waiting on the timer would only
    // repeat it.
    m_searchTimer.stop();
    m_filters.search = searchField()->text();
    // A copy, so a filter changed while the request is under way cannot alter the query halfway.
    const ProductListFilters filters = m_filters;
    ApiClient* api = &m_session.api();
    std::shared_ptr<Json> categories = m_categories;
    // The lambda is a coroutine and reads its captures from the closure, which therefore has to
    // outlive each call; being a local of this coroutine keeps it until the load ends. It captures
    // no page pointer: the categories are shared, so writing them does not need the page.
    auto request = [api, categories, filters](int page) -> QCoro::Task<Json> {
        GetOptions options;
        options.query = productListQuery(filters, page);
        Json reply = co_await api->get(QStringLiteral("/products"), options);
        // The categories are replaced before the product reply is handed back, so chips drawn from
        // this load already find the new names.
        if (page == 1) {
            // Categories are read with the first page; a failure keeps the ones
            // held, an answer that cannot be read fails the load (it is no empty list).
            try {
                const Json answer = co_await api->get(QStringLiteral("/categories"));
                *categories = answer::dataList(answer);
            } catch (const ApiException& e) {
                if (answer::isUnreadable(e))
                    throw;
            }
        }
        co_return reply;
    };
    co_await state().loadList(mode, request, [this](answer::ListPage&& page) { applyFirstPage(std::move(page)); });
}

void ProductsPage::applyFirstPage(answer::ListPage&& page)
{
    // Without a reported total the number of items received stands in: a reply of 20 products
    // gives 20.
    m_total = page.total.value_or(qint64(page.items.size()));
    const Json& counts = json::field(page.answer, "status_counts");
    m_counts.active = countOf(counts, "active");
    m_counts.draft = countOf(counts, "draft");
    m_counts.archived = countOf(counts, "archived");
    // Falls back to m_total, so that has to be set first. render reads this total to decide
    // whether the store is empty.
    m_counts.total = countOf(counts, "total", m_total);
    // Comes last because it moves the items away, and the fallback above still needs their number.
    m_list->records()->setRecords(std::move(page.items));
}

OwnedTask<> ProductsPage::loadMore()
{
    // The list has asked for more, but paging is held back during a bulk operation. This way out
    // never reaches render, so the loading mark has to be taken off here.
    if (isBulkBusy()) {
        m_list->setLoadingMore(false);
        co_return;
    }
    co_await appendNextPage();
}

OwnedTask<> ProductsPage::appendNextPage()
{
    // The search in m_filters is the one of the last load, not the text in the field, so the next
    // page continues the same query while a new search is still waiting on the timer.
    const ProductListFilters filters = m_filters;
    ApiClient* api = &m_session.api();
    co_await state().loadMore(
        [api, filters](int page) {
            GetOptions options;
            options.query = productListQuery(filters, page);
            return api->get(QStringLiteral("/products"), options);
        },
        [this](answer::ListPage&& page) {
            // A page without a total leaves the known one, instead of replacing it with the size
            // of this page.
            if (page.total)
                m_total = *page.total;
            m_list->records()->appendRecords(std::move(page.items));
        });
    // Brings the summary, the loading mark and the question whether more can be loaded up to date
    // after the rows were added.
    render();
}

void ProductsPage::runSearch()
{
    // The list shows its loading view; the field and the typing stay.
    reload(LoadMode::loud);
}

void ProductsPage::chooseSort(ProductSort sort)
{
    // Choosing the order already in use would only throw the shown list away and fetch it again.
    if (sort == m_filters.sort)
        return;
    m_filters.sort = sort;
    reload(LoadMode::loud);
}

// An empty optional takes the filter off, which is how its chip removes it; the category and stock
// setters work the same way.
void ProductsPage::setStatusFilter(std::optional<QString> status)
{
    m_filters.status = std::move(status);
    reload(LoadMode::loud);
}

void ProductsPage::setCategoryFilter(std::optional<qint64> categoryId)
{
    m_filters.categoryId = categoryId;
    reload(LoadMode::loud);
}

void ProductsPage::setStockFilter(std::optional<bool> inStock)
{
    m_filters.inStock = inStock;
    reload(LoadMode::loud);
}

// Resets the three filters in one go, for a single reload. The search and the chosen sort stay, so
// "m_filters = {}" would be too much here.
void ProductsPage::clearFilters()
{
    m_filters.status.reset();
    m_filters.categoryId.reset();
    m_filters.inStock.reset();
    reload(LoadMode::loud);
}

// Clearing is a finished choice, so it searches at once instead of waiting like typing does.
void ProductsPage::clearSearch()
{
    m_toolbar->setSearchSilently({});
    m_searchTimer.stop();
    runSearch();
}

void ProductsPage::searchBarcode(const QString& barcode)
{
    // An empty code would wipe the search the user has typed.
    if (barcode.isEmpty())
        return;
    // The code goes into the field and not into m_filters, because load overwrites the search
    // member with the field's text.
    m_toolbar->setSearchSilently(barcode);
    m_searchTimer.stop();
    reload(LoadMode::loud);
}

QList<qint64> ProductsPage::selection() const
{
    return m_list->records()->selectedIdsInOrder();
}

void ProductsPage::toggleSelected(qint64 id)
{
    m_list->records()->toggleSelected(id);
}

void ProductsPage::clearSelection()
{
    m_list->records()->clearSelection();
}

void ProductsPage::removeFromSelection(qint64 id)
{
    m_list->records()->setSelected(id, false);
}

// Adds the loaded rows to what is ticked instead of replacing it. Products on pages not yet loaded
// are not included.
void ProductsPage::selectAllLoaded()
{
    const RecordListModel* model = m_list->records();
    QList<qint64> ids;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (const auto id = model->idAt(row))
            ids << *id;
    }
    m_list->records()->addSelected(ids);
}

// True while an action of this page runs, whichever helper started it; the selection bar, the
// paging, the tools button and the quick actions depend on it.
bool ProductsPage::isBulkBusy() const
{
    return actions().isBusy();
}


const Json& ProductsPage::products() const
{
    return m_list->records()->records();
}

int ProductsPage::columnCount() const
{
    const int width = AppBreakpoints::widthOf(this);
    // The wider test comes first, so a width that passes both gets three columns, not two.
    return AppBreakpoints::isDesktop(width) ? 3 : AppBreakpoints::isExpanded(width) ? 2 : 1;
}

// Only a JSON true turns this on; an absent setting, null or the text "true" leaves it off.
bool ProductsPage::pushPricesEnabled() const
{
    const Json& settings = json::field(m_session.currentStore(), "settings");
    return json::field(settings, "push_prices_to_wordpress") == Json(true);
}

// The order of the tests matters: loading and error are asked before the current view, because the
// first-use view can stay on screen while a load runs, and that counts as loading here. A list
// without a state widget falls to products, as the cast of null gives null.
ProductsPage::Body ProductsPage::body() const
{
    if (state().isLoading())
        return Body::loading;
    if (state().hasError())
        return Body::error;
    if (m_views->currentWidget() == m_firstUse)
        return Body::firstUse;
    return qobject_cast<AppEmptyState*>(m_list->stateWidget()) ? Body::noMatch : Body::products;
}

// Brings every part of the page in line with the load state, the counts and the filters. It sets
// values from scratch and keeps nothing between calls, so it can be called after any change.
void ProductsPage::render()
{
    // An empty store without a search or a filter shows how to begin, once a
    // load said so; while the next one loads it stays.
    const bool listed = m_counts.total != 0 || !searchField()->text().isEmpty() || m_filters.hasFilter();
    // During the very first load the list view is current, so its loading state shows. On a later
    // reload the first-use view is current and stays, which avoids a flicker between the two.
    const bool firstUse = !listed && (state().hasContent() || (state().isLoading() && m_views->currentWidget() == m_firstUse));
    if (firstUse) {
        m_views->setCurrentWidget(m_firstUse);
        // The toolbar and the list are hidden now; they are brought up to date by the next render
        // that shows them.
        return;
    }
    m_views->setCurrentWidget(m_main);
    m_toolbar->filterButton()->setActiveCount(m_filters.activeCount());
    m_toolbar->setSort(m_filters.sort);
    m_summary->setText(AppFormatters::integer(m_total) + QStringLiteral(" محصول · ") + productSortLabel(m_filters.sort));
    refreshChips();
    refreshSelection();
    m_list->showState(state(), [this] { reload(LoadMode::loud); },
                      {.message = QStringLiteral("محصولی با این فیلتر پیدا نشد."),
                       .icon = QStringLiteral("search_off"),
                       .objectName = QStringLiteral("productsNoMatch")});
    m_list->setLoadingMore(state().isLoadingMore());
    // The same two conditions as in refreshInteractive; either method may run last, so they have
    // to agree.
    m_list->setCanLoadMore(state().canLoadMore() && !isBulkBusy());
}

// Builds a new row of chips each time instead of changing the old one. Removing a chip clears its
// filter, and the reload that follows draws the row again.
void ProductsPage::refreshChips()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (m_filters.categoryId) {
        // The general word covers a category that has no name or is not among the loaded ones, so
        // the filter can still be seen and removed.
        const QString label = product_record::categoryName(*m_categories, m_filters.categoryId).value_or(QStringLiteral("دسته"));
        layout->addWidget(ui::removableChip(label, this, [this] { setCategoryFilter(std::nullopt); }, row));
    }
    if (m_filters.status)
        layout->addWidget(ui::removableChip(AppLabels::productStatus(*m_filters.status), this,
                                                 [this] { setStatusFilter(std::nullopt); }, row));
    if (m_filters.inStock)
        layout->addWidget(ui::removableChip(*m_filters.inStock ? QStringLiteral("فقط موجود") : QStringLiteral("فقط ناموجود"),
                                                 this, [this] { setStockFilter(std::nullopt); }, row));
    layout->addStretch(1);
    // The scroll area deletes the row it held before, so no pointer to a chip may be kept across a
    // refresh.
    static_cast<QScrollArea*>(m_chips)->setWidget(row);
    // Without filters the strip is hidden and gives its height to the grid.
    m_chips->setVisible(m_filters.hasFilter());
}

void ProductsPage::refreshSelection()
{
    const int selected = int(m_list->records()->selectedIds().size());
    // The cast gives both branches of the choice one common type, as the bar and the label are
    // different classes.
    m_summarySlot->setCurrentWidget(selected > 0 ? static_cast<QWidget*>(m_selectionBar) : m_summary);
    m_selectionBar->setCount(selected);
    m_selectionBar->setBusy(isBulkBusy());
}

// Locks the cards, ticking, paging and the tools together, so the selection an operation works on
// is not changed by clicks in the meantime.
void ProductsPage::refreshInteractive()
{
    const bool busy = isBulkBusy();
    m_cards->setInteractive(!busy);
    m_list->setSelectionKind(busy ? RecordListView::Selection::None : RecordListView::Selection::Multi);
    m_list->setCanLoadMore(!busy && state().canLoadMore());
    // The interactive flag belongs to the delegate, not to the view, so the cards on screen need a
    // repaint to show it.
    m_list->viewport()->update();
    m_toolbar->toolsButton()->setEnabled(!busy);
}

void ProductsPage::refreshColumns()
{
    const int columns = columnCount();
    const QMargins padding = AppSpacing::pagePadding(this);
    // The right and left paddings frame the whole column; the bottom one is 0, so the grid runs to
    // the page's lower edge.
    if (auto* layout = m_main->layout())
        layout->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    m_cards->setDense(columns == 1);
    m_cards->setRowGap(AppSpacing::gutter(this));
    m_list->setColumns(columns);
    // Comes after density, gap and columns, since the rows have to be measured with all three in
    // place.
    m_list->relayoutRows();
}

// Fills the menu anew for each opening, because one entry depends on the selection. Clearing first
// deletes the menu's own actions, so entries do not pile up. Those leading to another page appear
// only when its route is registered.
void ProductsPage::fillToolsMenu(QMenu& menu)
{
    menu.clear();
    auto add = [&menu, this](const QString& text, const char* name, const QString& icon, std::function<void()> run) {
        QAction* action = menu.addAction(icon.isEmpty() ? QIcon() : AppAssets::icon(icon), text);
        // The object name identifies the action independently of its Persian text.
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, std::move(run));
    };
    if (Routes::has(RouteId::productImport))
        add(QStringLiteral("افزودن سریع"), "quick", QStringLiteral("bolt"), [this] { launch(this, openQuickImport()); });
    if (Routes::has(RouteId::barcodeScanner))
        add(QStringLiteral("اسکن بارکد کالا"), "scan_barcode", QStringLiteral("qr_code_scanner"),
            [this] { launch(this, openBarcodeScanner()); });
    add(QStringLiteral("تولید خودکار بارکد برای کالاهای بدون بارکد"), "bulk_barcodes", QStringLiteral("auto_awesome"),
        [this] { launch(m_barcodes, m_barcodes->generateBarcodes()); });
    if (Routes::has(RouteId::categories))
        add(QStringLiteral("دسته\u200cبندی\u200cها"), "categories", QStringLiteral("category"),
            [this] { launch(this, openCategories()); });
    if (Routes::has(RouteId::discountCodes))
        add(QStringLiteral("کدهای تخفیف"), "discounts", QStringLiteral("local_offer"),
            [this] { launch(this, openDiscountCodes()); });
    menu.addSeparator();
    add(QStringLiteral("دانلود اکسل (قیمت/نام/موجودی)"), "export", QStringLiteral("download"),
        [this] { launch(m_sheets, m_sheets->exportPrices(false)); });
    // Offered only with something ticked, since an export of an empty selection would fall back to
    // the filtered list.
    if (!m_list->records()->selectedIds().isEmpty())
        add(QStringLiteral("دانلود اکسل انتخاب\u200cشده\u200cها"), "export_selected", QStringLiteral("download"),
            [this] { launch(m_sheets, m_sheets->exportPrices(true)); });
    add(QStringLiteral("آپلود اکسل محصولات"), "import", QStringLiteral("upload"),
        [this] { launch(m_sheets, m_sheets->importPrices()); });
}

QLineEdit* ProductsPage::searchField() const
{
    return m_toolbar->searchField();
}

AppFilterButton* ProductsPage::filterButton() const
{
    return m_toolbar->filterButton();
}

QToolButton* ProductsPage::toolsButton() const
{
    return m_toolbar->toolsButton();
}

// Fills the menu before returning it, so the caller gets entries that match the present selection
// without opening it.
QMenu* ProductsPage::toolsMenu()
{
    fillToolsMenu(*m_toolbar->toolsMenu());
    return m_toolbar->toolsMenu();
}

void ProductsPage::fillQuickActions(QMenu& menu, int row)
{
    // Leaves the menu empty while an operation runs or when the row is outside the loaded records,
    // which also keeps record() from being asked for a row that is not there.
    if (isBulkBusy() || row < 0 || row >= m_list->records()->rowCount())
        return;
    // The actions concern the product under the pointer, whether or not it is ticked.
    m_bulk->fillQuickActions(menu, m_list->records()->record(row));
}

} // namespace orvanta::catalog
