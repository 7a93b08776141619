#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/search_field.h"

#include <QList>

class QAction;
class QPushButton;
class QToolButton;

namespace orvanta {
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::helpdesk {

// The store's help desk: its customers' tickets from the channels, narrowed
// by assignee, status, channel and a submitted search, each opening its page.
class SupportTicketsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportTicketsPage)

public:
    // `fromDashboard` is taken for the callers' sake and changes nothing.
    explicit SupportTicketsPage(SessionState& session, bool fromDashboard = false, QWidget* parent = nullptr);
    ~SupportTicketsPage() override;

    const QString& statusFilter() const { return m_status; }
    const QString& channelFilter() const { return m_channel; }
    const QString& assigneeFilter() const { return m_assignee; }
    const QString& appliedSearch() const { return m_applied; }
    const Json& tickets() const;

    // What a tap on a chip does.
    void chooseAssignee(const QString& key);
    void chooseStatus(const QString& key);
    void toggleChannel(const QString& key);
    void submitSearch();
    void clearSearch();
    OwnedTask<> openTicket(qint64 id);

    SearchField* searchField() const { return m_search; }
    QAction* clearAction() const;
    QList<QPushButton*> assigneeChips() const { return m_assigneeChips; }
    QList<QPushButton*> statusChips() const { return m_statusChips; }
    QList<QPushButton*> channelChips() const { return m_channelChips; }
    RecordListView* list() const { return m_list; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildChipRows();
    void refreshChips();

    SessionState& m_session;
    QString m_status = QStringLiteral("all");
    QString m_channel = QStringLiteral("all");
    QString m_assignee = QStringLiteral("all");
    QString m_applied;
    SearchField* m_search;
    QList<QPushButton*> m_assigneeChips;
    QList<QPushButton*> m_statusChips;
    QList<QPushButton*> m_channelChips;
    RecordListView* m_list;
};

} // namespace orvanta::helpdesk
