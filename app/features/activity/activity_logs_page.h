#pragma once

#include "core/api/api_client.h"
#include "core/widgets/app_page.h"

#include <optional>

class QLabel;
class QToolButton;

namespace orvanta {
class RecordListView;
class SessionState;
class WidthClassWatcher;
} // namespace orvanta

namespace orvanta::activity {

class ActivityRowDelegate;

// The store's audit trail, 20 entries a page with endless scrolling: for the
// whole store, or for one member (embedded in the member's page, without a
// frame of its own).
class ActivityLogsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityLogsPage)

public:
    ActivityLogsPage(SessionState& session, std::optional<qint64> actorUserId = std::nullopt,
                     const QString& actorName = {}, bool embedded = false, QWidget* parent = nullptr);
    ~ActivityLogsPage() override;

    // The query of every request for a page.
    static Query query(int page, std::optional<qint64> actorUserId);
    static QString titleFor(const QString& actorName);

    // The count the line above the entries shows.
    qint64 total() const { return m_total; }
    const Json& entries() const;
    RecordListView* list() const { return m_list; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* refreshButton() const { return m_refresh; }
    ActivityRowDelegate* rowDelegate() const { return m_rows; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    OwnedTask<> loadMore();
    void applyWidth();
    PageState::PageRequest request() const;

    SessionState& m_session;
    std::optional<qint64> m_actorUserId;
    qint64 m_total = 0;
    QLabel* m_count;
    RecordListView* m_list;
    ActivityRowDelegate* m_rows;
    QToolButton* m_refresh = nullptr;
    WidthClassWatcher* m_watcher;
};

} // namespace orvanta::activity
