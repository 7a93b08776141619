#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/app_page.h"
#include "features/inventory/inventory_records.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class AppDialog;
class EditSession;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::inventory {

class InventoryRowDelegate;

// The inventory: stock per variant and warehouse, the warehouses with the
// reservation time, low stock, and sales with the stock movements. A page
// body without an app bar of its own: whoever opens it frames it.
class StocksPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StocksPage)

public:
    explicit StocksPage(SessionState& session, QWidget* parent = nullptr);
    ~StocksPage() override;

    // The stock list from page 1 (reset) or its next page.
    OwnedTask<> loadStocks(bool reset);
    OwnedTask<> scanBarcode();
    void submitSearch();
    void clearSearch();
    void setWarehouseFilter(std::optional<qint64> id);
    void setLowStockOnly(bool on);
    void setMovementFilter(std::optional<QString> type);

    OwnedTask<> showAdjustDialog(inventory::AdjustInput input);
    OwnedTask<> showTransferDialog();
    OwnedTask<> showWarehouseDialog(std::optional<Json> warehouse = std::nullopt);
    OwnedTask<> saveReservationHours();

    QString role() const;
    const Json& stocks() const;
    const Json& warehouses() const { return m_warehouses; }
    const Json& lowStock() const { return m_lowStock; }
    const Json& movements() const { return m_movements; }
    const Json& salesByChannel() const { return m_sales; }
    int reservationHours() const { return m_reservationHours; }
    int currentPage() const;
    int lastPage() const;
    bool isLoadingMore() const;
    // A stock list load (first page or next) is on its way.
    bool isLoadingStocks() const;
    const inventory::StockFilter& filter() const { return m_filter; }
    const std::optional<QString>& movementFilter() const { return m_movementFilter; }

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* scanButton() const { return m_scan; }
    QWidget* warehouseChips() const { return m_chips; }
    RecordListView* stockList() const { return m_stockList; }
    QPushButton* moreButton() const { return m_more; }
    QWidget* warehousesTab() const { return m_warehousesTab; }
    RecordListView* lowStockList() const { return m_lowList; }
    RecordListView* movementList() const { return m_movementList; }
    QWidget* movementChips() const { return m_movementChips; }
    QLabel* movementCount() const { return m_movementCount; }
    QWidget* salesBox() const { return m_salesBox; }
    QLineEdit* hoursField() const { return m_hours; }
    QPushButton* saveHoursButton() const { return m_saveHours; }
    QWidget* hoursSection() const { return m_hoursSection; }
    // The dialog on screen, for tests and snapshots.
    AppDialog* openDialog() const;

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildStockTab();
    QWidget* buildWarehousesTab();
    QWidget* buildLowStockTab();
    QWidget* buildReportsTab();
    void renderStocks();
    void renderChips();
    void renderWarehouses();
    void renderLowStock();
    void renderReports();
    void renderTabTitles();
    OwnedTask<> reloadAfterMovement();
    void snack(const QString& text, int ms = 4000);

    SessionState& m_session;
    inventory::StockFilter m_filter;
    std::optional<QString> m_movementFilter;
    Json m_warehouses = Json::array();
    Json m_lowStock = Json::array();
    Json m_movements = Json::array();
    Json m_sales = Json::array();
    int m_reservationHours = 8;
    // The stock list's own loads (a filter, the next page): latest wins.
    PageState* m_stockState = nullptr;
    // Low stock and the movements read again after a movement.
    PageState* m_sideState = nullptr;
    // Only the latest stock list load is shown; a next page joins only its own list.

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_scan = nullptr;
    QWidget* m_chips = nullptr;
    RecordListView* m_stockList = nullptr;
    InventoryRowDelegate* m_stockDelegate = nullptr;
    QPushButton* m_more = nullptr;
    QWidget* m_warehousesTab = nullptr;
    QVBoxLayout* m_warehouseCards = nullptr;
    QWidget* m_warehouseActions = nullptr;
    QWidget* m_hoursSection = nullptr;
    QLineEdit* m_hours = nullptr;
    EditSession* m_hoursForm = nullptr;
    QPushButton* m_saveHours = nullptr;
    RecordListView* m_lowList = nullptr;
    InventoryRowDelegate* m_lowDelegate = nullptr;
    QWidget* m_salesBox = nullptr;
    QLabel* m_movementCount = nullptr;
    QWidget* m_movementChips = nullptr;
    RecordListView* m_movementList = nullptr;
};

} // namespace orvanta::inventory
