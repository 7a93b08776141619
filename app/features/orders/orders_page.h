#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"
#include "core/widgets/routes.h"
#include "features/orders/order_list_query.h"

#include <QCoroTask>
#include <QDate>
#include <QSet>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class AppFilterButton;
class NewOrderAlert;
class RecordListView;
class SessionState;
class WidthClassWatcher;
} // namespace orvanta

namespace orvanta::orders {

class OrderRowDelegate;

// The current store's orders, page by page, with search, filters, sort, the
// new-order alert and a selection for printing. A shell tab draws no bar of
// its own; framed (pushed), it has one with back. Loading and errors show in
// the list, so the search and filters stay in reach while it loads.
class OrdersPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrdersPage)

public:
    struct Options
    {
        std::optional<QString> initialQueue; // "unpaid" or "unshipped"
        std::optional<qint64> customerId;    // only this customer's orders
        bool framed = false;                 // its own bar, for a pushed page
    };

    explicit OrdersPage(SessionState& session, QWidget* parent = nullptr);
    OrdersPage(SessionState& session, Options options, QWidget* parent = nullptr);
    ~OrdersPage() override;

    // First page, awaited (a quiet load keeps the list on screen while it runs).
    OwnedTask<> reloadAndWait(LoadMode mode = LoadMode::loud);
    // The page after the last one loaded, when there is one.
    OwnedTask<> loadMore();

    // Filter and sort changes; each reloads when the list's rules say so.
    void chooseSort(OrderSort sort);
    void chooseStatus(std::optional<QString> status);
    void chooseQueue(std::optional<QString> queue);
    void chooseChannel(std::optional<QString> channel);
    void choosePreset(OrderTimePreset preset);
    void clearPreset();
    void setCustomDate(bool start, QDate date);
    void clearCustomDates();
    void clearCustomer();
    void submitSearch();
    void clearSearch();
    void clearFilters();
    OwnedTask<> openFilters();
    // Opens the Jalali picker for one end of the custom range.
    OwnedTask<bool> pickCustomDate(bool start);

    void setSelectMode(bool on);
    void toggleSelected(qint64 id);
    OwnedTask<> printSelectedInvoices();
    OwnedTask<> printSelectedLabels();
    void toggleSound();

    OwnedTask<> openOrder(qint64 id);
    OwnedTask<> openManualOrder();

    const OrderListFilters& filters() const { return m_filters; }
    const Json& orders() const;
    bool isLoading() const { return state().isLoading(); }
    bool isLoadingMore() const { return state().isLoadingMore(); }
    std::optional<QString> error() const;
    int page() const { return state().page(); }
    int lastPage() const { return state().lastPage().value_or(1); }
    qint64 total() const { return m_total; }
    bool isSelectMode() const { return m_selectMode; }
    const QSet<qint64>& selectedIds() const;
    bool isSoundOn() const { return m_soundOn; }
    NewOrderAlert* newOrderAlert() const { return m_alert; }

    // The day ranges count from; the machine's date unless a test fixes it.
    QDate today() const;
    void setTodayForTesting(std::optional<QDate> today) { m_today = today; }

    QLineEdit* searchField() const { return m_search; }
    AppFilterButton* filterButton() const { return m_filterButton; }
    QToolButton* sortButton() const { return m_sortButton; }
    QToolButton* soundButton() const { return m_soundButton; }
    QToolButton* selectButton() const { return m_selectButton; }
    QToolButton* settingsButton() const { return m_settingsButton; }
    QPushButton* printLabelsButton() const { return m_printLabels; }
    QPushButton* printInvoicesButton() const { return m_printInvoices; }
    QPushButton* cancelSelectButton() const { return m_cancelSelect; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* createButton() const { return m_create; }
    QWidget* chipsRow() const { return m_chips; }
    QLabel* summaryLabel() const { return m_summary; }
    QMenu* sortMenu() const { return m_sortMenu; }
    // The list, or the loading, error or empty state over it.
    QWidget* body() const;
    // The orders' rows: the records of orders(), painted as rows or cards.
    RecordListView* list() const { return m_list; }
    OrderRowDelegate* rowDelegate() const { return m_rowDelegate; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;
    void storeChanged() override;

private:
    QWidget* buildFrame();
    void buildToolbar(QWidget* content);
    QWidget* buildFilterSheet();
    void refreshToolbar();
    void refreshChips();
    void refreshBody();
    QWidget* emptyState();
    void onRowTapped(int row);
    void onRowLongPressed(int row);
    void onSelectionChanged();
    void resetForStore();
    // Loads the first page again after the filters changed.
    void reloadFilters();
    OwnedTask<> printSelected(RouteId route);
    void pushSettings(int which);

    SessionState& m_session;
    OrderListFilters m_filters;
    qint64 m_total = 0;
    bool m_selectMode = false;
    bool m_soundOn = true;
    std::optional<QDate> m_today;

    QWidget* m_toolbar = nullptr;
    QWidget* m_normalBar = nullptr;
    QWidget* m_selectBar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_selectTitle = nullptr;
    AppFilterButton* m_filterButton = nullptr;
    QToolButton* m_sortButton = nullptr;
    QMenu* m_sortMenu = nullptr;
    QToolButton* m_soundButton = nullptr;
    QToolButton* m_selectButton = nullptr;
    QToolButton* m_settingsButton = nullptr;
    QPushButton* m_printLabels = nullptr;
    QPushButton* m_printInvoices = nullptr;
    QPushButton* m_cancelSelect = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_summary = nullptr;
    QVBoxLayout* m_column = nullptr;
    RecordListView* m_list = nullptr;
    OrderRowDelegate* m_rowDelegate = nullptr;
    QPushButton* m_create = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
    NewOrderAlert* m_alert = nullptr;
};

} // namespace orvanta::orders
