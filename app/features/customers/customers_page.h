#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orvanta {

class AppFilterButton;
class CustomerRowDelegate;
class RecordListView;
class SessionState;
class WidthClassWatcher;

// The current store's customers, twenty at a time, searchable by name,
// phone or id and narrowed to one channel. Draws no app bar: the shell
// shows it as a tab, and whoever pushes it frames it.
class CustomersPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomersPage)

public:
    explicit CustomersPage(SessionState& session, QWidget* parent = nullptr);
    ~CustomersPage() override;

    // First page; a quiet load keeps the rows on screen until the answer.
    OwnedTask<> load(bool quiet = false);
    // The page after the last one loaded, when there is one.
    OwnedTask<> loadMore();

    void setChannel(std::optional<QString> channel);
    OwnedTask<> openFilters();
    OwnedTask<> openCustomer(qint64 id);
    // Enter in the search field and its clear button: load now, no debounce left.
    void submitSearch();
    void clearSearch();
    bool hasActiveFilters() const;

    const Json& customers() const;
    const std::optional<QString>& channel() const { return m_channel; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::optional<QString>& error() const { return m_error; }
    int page() const { return m_page; }
    int lastPage() const { return m_lastPage; }
    qint64 total() const { return m_total; }
    bool isSearchPending() const { return m_debounce.isActive(); }

    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    AppFilterButton* filterButton() const { return m_filterButton; }
    QWidget* chipRow() const { return m_chips; }
    QLabel* countLabel() const { return m_count; }
    RecordListView* list() const { return m_list; }

    // The query of one page, keys in the backend's order.
    QList<std::pair<QString, QString>> query(int page) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFrame();
    void refresh();
    void refreshChips();
    void applyLayout();
    void resetForStore();

    SessionState& m_session;
    std::optional<QString> m_channel;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    int m_page = 1;
    int m_lastPage = 1;
    qint64 m_total = 0;
    std::optional<qint64> m_loadedStore;
    bool m_started = false;
    // Only the answer of the latest first page is shown, and a next page
    // joins only the list it was asked for.
    quint64 m_generation = 0;
    QTimer m_debounce;

    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    AppFilterButton* m_filterButton = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_count = nullptr;
    RecordListView* m_list = nullptr;
    CustomerRowDelegate* m_delegate = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta
