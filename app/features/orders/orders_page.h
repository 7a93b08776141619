#pragma once

#include "core/json.h"
#include "features/orders/order_list_query.h"

#include <QCoroTask>
#include <QDate>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class AppFilterButton;
class AppScaffold;
class NewOrderAlert;
class OrderRowDelegate;
class RecordListView;
class SessionState;
class WidthClassWatcher;

// The current store's orders, page by page, with search, filters, sort, the
// new-order alert and a selection for printing. Draws no title bar: the
// shell shows it as a tab, and whoever pushes it adds one when it wants one.
class OrdersPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrdersPage)

public:
    struct Options
    {
        std::optional<QString> initialQueue; // "unpaid" or "unshipped"
        std::optional<qint64> customerId;    // only this customer's orders
    };

    explicit OrdersPage(SessionState& session, QWidget* parent = nullptr);
    OrdersPage(SessionState& session, Options options, QWidget* parent = nullptr);
    ~OrdersPage() override;

    // First page; a quiet load keeps the list on screen while it runs.
    QCoro::Task<> load(bool quiet = false);
    // The page after the last one loaded, when there is one.
    QCoro::Task<> loadMore();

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
    QCoro::Task<> openFilters();
    // Opens the Jalali picker for one end of the custom range.
    QCoro::Task<bool> pickCustomDate(bool start);

    void setSelectMode(bool on);
    void toggleSelected(qint64 id);
    QCoro::Task<> printSelectedInvoices();
    QCoro::Task<> printSelectedLabels();
    void toggleSound();

    QCoro::Task<> openOrder(qint64 id);
    QCoro::Task<> openManualOrder();

    const OrderListFilters& filters() const { return m_filters; }
    const Json& orders() const;
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::optional<QString>& error() const { return m_error; }
    int page() const { return m_page; }
    int lastPage() const { return m_lastPage; }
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
    void showEvent(QShowEvent* event) override;

private:
    void buildFrame();
    void refresh();
    void refreshToolbar();
    void refreshChips();
    void refreshBody();
    QWidget* emptyState();
    void onRowTapped(int row);
    void onRowLongPressed(int row);
    void onSelectionChanged();
    void resetForStore();
    void reload();
    QCoro::Task<> loadSoundPref();
    void pushSettings(int which);

    SessionState& m_session;
    OrderListFilters m_filters;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    int m_page = 1;
    int m_lastPage = 1;
    qint64 m_total = 0;
    bool m_selectMode = false;
    bool m_soundOn = true;
    std::optional<qint64> m_loadedStore;
    std::optional<QDate> m_today;
    // Loads carry a generation: only the answer to the latest first-page
    // load is shown, and a next page only joins the list it was asked for.
    quint64 m_generation = 0;

    AppScaffold* m_scaffold = nullptr;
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

} // namespace orvanta
