#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/record_list_view.h"
#include "features/catalog/product_filter_sheet.h"
#include "features/catalog/product_list_query.h"

#include <QList>
#include <QTimer>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QStackedLayout;
class QStackedWidget;
class QToolButton;

namespace orvanta {
class AppEmptyState;
class AppFilterButton;
class ProgressRing;
class RecordListView;
class RowImageCache;
class SessionState;
class WidthClassWatcher;
} // namespace orvanta

namespace orvanta::catalog {

class BarcodeTools;
class PriceSpreadsheets;
class ProductBulkActions;
class ProductCardDelegate;
class ProductSelectionBar;
class ProductsToolbar;

// The store's products as a grid of cards, page by page: search, filters,
// sort, a selection for bulk work and a menu of catalog tools. A page body
// without an app bar of its own when the shell shows it as its tab; it
// reloads quietly when the session tells that products changed elsewhere,
// and starts over for another store.
class ProductsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsPage)

public:
    enum class Body { loading, error, firstUse, noMatch, products };
    using StatusCounts = ProductStatusCounts;

    explicit ProductsPage(SessionState& session, QWidget* parent = nullptr);
    ~ProductsPage() override;

    // Loads again and completes when the list was replaced or failed.
    OwnedTask<> reloadAndWait(LoadMode mode);

    // What the list asks for; each change reloads with the loading view.
    const ProductListFilters& filters() const { return m_filters; }
    void chooseSort(ProductSort sort);
    void setStatusFilter(std::optional<QString> status);
    void setCategoryFilter(std::optional<qint64> categoryId);
    void setStockFilter(std::optional<bool> inStock);
    void clearFilters();
    void clearSearch();
    // A scanned code replaces the search and reloads at once.
    void searchBarcode(const QString& barcode);
    OwnedTask<> openFilters();
    OwnedTask<> openBarcodeScanner();

    // The selection, in the order it was made.
    QList<qint64> selection() const;
    void toggleSelected(qint64 id);
    void clearSelection();
    void selectAllLoaded();
    void removeFromSelection(qint64 id);

    OwnedTask<> openProduct(qint64 id);
    OwnedTask<> keepPlace(RecordListView::Place place);
    // A quiet reload after a change made elsewhere (an uploaded price sheet):
    // the row the user was on stays where it was.
    OwnedTask<> reloadKeepingPlace();
    // A list far down is brought back a page at a time, to this many pages.
    static constexpr int maxPagesToKeepPlace = 60;
    OwnedTask<> openQuickImport();
    OwnedTask<> openCategories();
    OwnedTask<> openDiscountCodes();
    OwnedTask<> seedDemoProducts();

    // A quick action, a bulk operation or a download runs (the page's actions are busy).
    bool isBulkBusy() const;

    SessionState& session() const { return m_session; }
    const Json& products() const;
    const Json& categories() const { return *m_categories; }
    const StatusCounts& statusCounts() const { return m_counts; }
    qint64 total() const { return m_total; }
    int columnCount() const;
    Body body() const;
    // Whether the store pushes prices on to its WordPress site.
    bool pushPricesEnabled() const;

    ProductBulkActions* bulk() const { return m_bulk; }
    PriceSpreadsheets* spreadsheets() const { return m_sheets; }
    BarcodeTools* barcodes() const { return m_barcodes; }

    ProductsToolbar* toolbar() const { return m_toolbar; }
    QLineEdit* searchField() const;
    AppFilterButton* filterButton() const;
    QToolButton* toolsButton() const;
    // The tools menu as it would open now.
    QMenu* toolsMenu();
    QWidget* chipsRow() const { return m_chips; }
    QLabel* summaryLabel() const { return m_summary; }
    ProductSelectionBar* selectionBar() const { return m_selectionBar; }
    RecordListView* list() const { return m_list; }
    ProductCardDelegate* cards() const { return m_cards; }
    AppEmptyState* firstUseView() const { return m_firstUse; }
    // Fills a card's menu as it would open now (nothing while busy).
    void fillQuickActions(QMenu& menu, int row);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;
    void storeChanged() override;

private:
    void buildContent();
    void buildFirstUse();
    void refreshChips();
    void refreshSelection();
    void refreshColumns();
    void refreshInteractive();
    void fillToolsMenu(QMenu& menu);
    void runSelectionButton(const QString& name);
    void runSearch();
    void resetForStore();
    OwnedTask<> loadMore();
    // The next page, also while the page is busy (the work that holds it
    // reloaded the list and brings the user's place back).
    OwnedTask<> appendNextPage();
    void applyFirstPage(answer::ListPage&& page);

    SessionState& m_session;
    ProductListFilters m_filters;
    std::shared_ptr<Json> m_categories;
    StatusCounts m_counts;
    qint64 m_total = 0;
    QTimer m_searchTimer;

    ProductBulkActions* m_bulk;
    PriceSpreadsheets* m_sheets;
    BarcodeTools* m_barcodes;
    QStackedWidget* m_views = nullptr;
    QWidget* m_main = nullptr;
    ProductsToolbar* m_toolbar = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_summary = nullptr;
    ProductSelectionBar* m_selectionBar = nullptr;
    // The summary or, while products are selected, the selection bar.
    QStackedLayout* m_summarySlot = nullptr;
    RecordListView* m_list = nullptr;
    RowImageCache* m_images = nullptr;
    ProductCardDelegate* m_cards = nullptr;
    AppEmptyState* m_firstUse = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta::catalog
