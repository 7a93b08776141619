#pragma once

#include "core/json.h"
#include "core/widgets/app_dialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::team {

// A role choice with the responsibilities' tick boxes under it. Choosing a
// role ticks its default responsibilities: in place of the ticks when the
// role has some (or always, when told), else the ticks stay.
class RoleAndResponsibilities final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoleAndResponsibilities)

public:
    struct Role
    {
        QString value;
        QString label;
        QStringList defaults;
    };
    RoleAndResponsibilities(QList<Role> roles, const Json& metaResponsibilities, bool defaultsAlwaysReplace,
                            QWidget* parent = nullptr);

    void setRole(const QString& value);
    QString role() const;
    void setLocked(bool locked);
    // The ticked values: the server's in its order, then values the member
    // had that the server does not list (they stay as they were).
    QStringList ticked() const;
    void setTicked(const QStringList& values);

    QComboBox* roleChoice() const { return m_role; }
    QList<QCheckBox*> ticks() const { return m_ticks; }
    // Picks the role at an index as a user would.
    void chooseRole(int index);

private:
    QList<Role> m_roles;
    bool m_alwaysReplace;
    QComboBox* m_role;
    QList<QCheckBox*> m_ticks;
    QStringList m_unlisted;
};

// The roles a server offers, from the members answer's "meta"."roles"; a
// label falls back to the value when told.
QList<RoleAndResponsibilities::Role> rolesOf(const Json& metaRoles, bool labelFallsBackToValue);

// A member's role, responsibilities and notifications. Sends itself (PATCH);
// the owner's role is locked and never sent.
class MemberEditDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberEditDialog)

public:
    MemberEditDialog(QWidget* parent, SessionState& session, const Json& member, const Json& meta);
    ~MemberEditDialog() override;

    // The PATCH body as the dialog stands.
    Json requestBody() const;
    RoleAndResponsibilities* choices() const { return m_choices; }
    QCheckBox* notifySwitch() const { return m_notify; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    // The dialog's write.
    PageActions* m_actions;
    Json m_member;
    RoleAndResponsibilities* m_choices;
    QCheckBox* m_notify;
};

// A new invitation by mobile number. Sends itself (POST) and keeps the
// answer's token and link.
class InviteDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InviteDialog)

public:
    // known: the invitations as the page holds them, one made since is told
    // apart from. It writes through the page's actions, so an invitation
    // whose outcome is not known is looked for before one goes from another
    // dialog.
    InviteDialog(QWidget* parent, SessionState& session, PageActions& actions, const Json& meta, Json known);
    ~InviteDialog() override;

    // The POST body: the trimmed phone with ASCII digits, the role, the ticks.
    Json requestBody() const;
    QString sentPhone() const;
    const QString& token() const { return m_token; }
    const QString& inviteUrl() const { return m_url; }

    QLineEdit* phoneField() const { return m_phone; }
    QLabel* phoneError() const { return m_phoneError; }
    RoleAndResponsibilities* choices() const { return m_choices; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    Json m_known;
    // The page's: the dialog's write runs there.
    PageActions& m_actions;
    QLineEdit* m_phone;
    QLabel* m_phoneError;
    RoleAndResponsibilities* m_choices;
    QString m_token;
    QString m_url;
};

} // namespace orvanta::team
