#pragma once

#include "core/widgets/app_page.h"

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::team {

// One member of the team as the team page handed it over: who they are,
// their role, Telegram and notifications, their responsibilities and their
// activity in the store. It asks nothing of the backend itself; the embedded
// activity log loads its own entries.
class TeamMemberPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TeamMemberPage)

public:
    // The team page's actions on this member; each only when it applies.
    struct Actions
    {
        std::function<void()> edit;
        std::function<void()> remove;
        std::function<void()> unlink;
    };

    TeamMemberPage(SessionState& session, Json member, Json responsibilities, Actions actions, QWidget* parent = nullptr);
    ~TeamMemberPage() override;

    QToolButton* editButton() const { return m_edit; }
    QToolButton* removeButton() const { return m_remove; }
    QPushButton* unlinkButton() const { return m_unlink; }
    // The area under "فعالیت‌های این کاربر": the embedded log or an empty view.
    QWidget* activityArea() const { return m_activity; }

private:
    QWidget* buildCard();
    QWidget* buildActivity();
    QWidget* infoRow(const QString& icon, const QString& text, const QColor& iconColour, QWidget* trailing = nullptr);

    SessionState& m_session;
    Json m_member;
    Json m_responsibilities;
    Actions m_actions;
    QToolButton* m_edit = nullptr;
    QToolButton* m_remove = nullptr;
    QPushButton* m_unlink = nullptr;
    QWidget* m_activity = nullptr;
};

} // namespace orvanta::team
