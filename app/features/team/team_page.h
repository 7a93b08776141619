#pragma once

#include "core/widgets/app_page.h"

class QMenu;
class QToolButton;

namespace orvanta {
class RecordListView;
class RowButtons;
class SessionState;
} // namespace orvanta

namespace orvanta::team {

class TeamRowDelegate;

// The store's team: its members, and for its managers the open invitations
// and the member edits; every member accepts invitations to other stores and
// connects their own Telegram here.
class TeamPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TeamPage)

public:
    explicit TeamPage(SessionState& session, QWidget* parent = nullptr);
    ~TeamPage() override;

    bool canManage() const { return m_canManage; }
    const Json& members() const { return m_members; }
    const Json& invitations() const { return m_invitations; }
    const Json& roles() const { return m_roles; }
    const Json& responsibilities() const { return m_responsibilities; }

    OwnedTask<> editMember(Json member);
    OwnedTask<> removeMember(Json member);
    OwnedTask<> invite();
    OwnedTask<> showInviteShare(QString link, QString recipient, QString token);
    OwnedTask<> revokeInvite(Json invitation);
    OwnedTask<> acceptInvitation();
    OwnedTask<> linkTelegram();
    OwnedTask<> unlinkTelegram(Json member);
    OwnedTask<> openMember(Json member);

    // The row of a member or an invitation in the list, or -1.
    int rowOfMember(qint64 id) const;
    int rowOfInvitation(qint64 id) const;
    // Fills a member's or invitation's menu as the list shows it.
    void fillMenu(QMenu& menu, int row);

    RecordListView* list() const { return m_list; }
    RowButtons* rowButtons() const { return m_buttons; }
    QToolButton* acceptButton() const { return m_accept; }
    QToolButton* telegramButton() const { return m_telegram; }
    // Null for viewers who do not manage the store.
    QToolButton* inviteButton() const { return m_invite; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    void onButton(int row, const QString& id);
    void onActivated(int row);
    Json rowsToShow() const;
    const Json& recordAt(int row) const;

    SessionState& m_session;
    bool m_canManage = false;
    Json m_members = Json::array();
    Json m_invitations = Json::array();
    Json m_roles = Json::array();
    Json m_responsibilities = Json::array();
    RecordListView* m_list;
    TeamRowDelegate* m_rows;
    RowButtons* m_buttons;
    QToolButton* m_accept;
    QToolButton* m_telegram;
    QToolButton* m_invite = nullptr;
};

} // namespace orvanta::team
