#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/app_page.h"
#include "core/widgets/search_field.h"

#include <QTimer>

#include <optional>

class QLabel;
class QAction;

namespace orvanta {
class AppFilterButton;
class RecordListView;
class SessionState;
class WidthClassWatcher;
} // namespace orvanta

namespace orvanta::customers {

class CustomerRowDelegate;

// The current store's customers, twenty at a time, searchable by name,
// phone or id and narrowed to one channel. A shell tab: no app bar of its
// own; loading and errors show in the list, under the search.
class CustomersPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomersPage)

public:
    explicit CustomersPage(SessionState& session, QWidget* parent = nullptr);
    ~CustomersPage() override;

    // First page, awaited; a quiet load keeps the rows on screen until the answer.
    OwnedTask<> reloadAndWait(LoadMode mode = LoadMode::loud);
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
    bool isLoading() const { return state().isLoading(); }
    bool isLoadingMore() const { return state().isLoadingMore(); }
    std::optional<QString> error() const;
    int page() const { return state().page(); }
    int lastPage() const { return qMax(1, state().lastPage().value_or(1)); }
    qint64 total() const { return m_total; }
    bool isSearchPending() const { return m_debounce.isActive(); }

    SearchField* searchField() const { return m_search; }
    QAction* clearAction() const;
    AppFilterButton* filterButton() const { return m_filterButton; }
    QWidget* chipRow() const { return m_chips; }
    QLabel* countLabel() const { return m_count; }
    RecordListView* list() const { return m_list; }

    // The query of one page, keys in the backend's order.
    QList<std::pair<QString, QString>> query(int page) const;

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;
    void showEvent(QShowEvent* event) override;
    void storeChanged() override;

private:
    QWidget* buildFrame();
    void reloadFilters();
    void refreshChips();
    void applyLayout();
    void resetForStore();

    SessionState& m_session;
    std::optional<QString> m_channel;
    qint64 m_total = 0;
    bool m_started = false;
    QTimer m_debounce;

    SearchField* m_search = nullptr;
    AppFilterButton* m_filterButton = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_count = nullptr;
    RecordListView* m_list = nullptr;
    CustomerRowDelegate* m_delegate = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta::customers
