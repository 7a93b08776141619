#pragma once

#include "core/widgets/app_page.h"

#include <QList>

class QPushButton;
class QToolButton;

namespace orvanta {
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::support {

class TicketRowDelegate;

// The store's tickets to the service's support, filtered by status, and new
// ones. The filter chips stay on screen whatever the list shows.
class PlatformTicketsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlatformTicketsPage)

public:
    explicit PlatformTicketsPage(SessionState& session, QWidget* parent = nullptr);
    ~PlatformTicketsPage() override;

    const QString& filter() const { return m_filter; }
    void setFilter(const QString& status);
    const Json& tickets() const;

    OwnedTask<> createTicket();
    OwnedTask<> openTicket(qint64 id);

    RecordListView* list() const { return m_list; }
    QList<QPushButton*> chips() const { return m_chips; }
    QToolButton* addButton() const { return m_add; }
    QPushButton* newTicketButton() const { return m_fab; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildChips();

    SessionState& m_session;
    QString m_filter = QStringLiteral("all");
    QList<QPushButton*> m_chips;
    RecordListView* m_list;
    QToolButton* m_add;
    QPushButton* m_fab;
};

} // namespace orvanta::support
