/*
 * Edits a member's role and responsibilities and invites new members. Both dialogs build their
 * choices from the server's `meta` through rolesOf() and share RoleAndResponsibilities, which
 * holds the chosen role, the ticks and the responsibilities it has no tick for. On submit,
 * requestBody() reads that widget back into JSON and PageActions sends it. They differ in
 * ownership: the edit dialog has its own PageActions, while the invitation uses the page's and
 * adds findInvitation() for an answer that was lost.
 */
#include "features/team/member_dialogs.h"

#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/session/store_member.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "features/team/team_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::team {

namespace {

// Anything but an array gives an empty list, so a role without defaults needs no special case.
QStringList texts(const Json& list)
{
    QStringList out;
    if (list.is_array()) {
        for (const Json& value : list)
            out << json::text(value);
    }
    return out;
}

Json toJson(const QStringList& values)
{
    Json list = Json::array();
    for (const QString& value : values)
        list.push_back(json::toStd(value));
    return list;
}

} // namespace

// With the fallback, a role that has the value "cashier" and no label is listed as "cashier";
// without it the label stays empty. The invitation asks for the fallback, the edit dialog does
// not.
QList<RoleAndResponsibilities::Role> rolesOf(const Json& metaRoles, bool labelFallsBackToValue)
{
    QList<RoleAndResponsibilities::Role> roles;
    if (!metaRoles.is_array())
        return roles;
    for (const Json& role : metaRoles) {
        RoleAndResponsibilities::Role r;
        r.value = json::text(role, "value");
        r.label = json::text(role, "label");
        if (r.label.isEmpty() && labelFallsBackToValue)
            r.label = r.value;
        r.defaults = texts(json::field(role, "default_responsibilities"));
        roles << r;
    }
    return roles;
}

RoleAndResponsibilities::RoleAndResponsibilities(QList<Role> roles, const Json& metaResponsibilities,
                                                 bool defaultsAlwaysReplace, QWidget* parent)
    : QWidget(parent)
    , m_roles(std::move(roles))
    , m_alwaysReplace(defaultsAlwaysReplace)
    , m_role(new QComboBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // MemberEditDialog inserts its notification box at index 2 of this layout, counting on this
    // label at 0 and the role box at 1. Adding a widget before or between them would move that
    // box.
    layout->addWidget(ui::faLabel(QStringLiteral("نقش"), ui::TextStyle::labelLarge, this));
    m_role->setObjectName(QStringLiteral("roleChoice"));
    {
        // A combo box selects its first item by itself when filled. The index is put back to -1 so
        // that no role is chosen until setRole() or the user does so, and the blocker keeps these
        // steps silent.
        const QSignalBlocker block(m_role);
        for (const Role& role : m_roles)
            m_role->addItem(role.label, role.value);
        m_role->setCurrentIndex(-1);
    }
    // activated is emitted for the user's choices and not for changes made in code, so setRole()
    // does not replace the ticks with the role's defaults.
    connect(m_role, &QComboBox::activated, this, [this](int index) { chooseRole(index); });
    layout->addWidget(m_role);
    layout->addSpacing(6);
    layout->addWidget(ui::faLabel(QStringLiteral("مسئولیت\u200cها"), ui::TextStyle::titleSmall, this));
    if (metaResponsibilities.is_array()) {
        for (const Json& meta : metaResponsibilities) {
            auto* tick = new QCheckBox(json::text(meta, "label"), this);
            tick->setObjectName(QStringLiteral("tick_") + json::text(meta, "value"));
            // The raw value travels with the box, because ticked() and setTicked() work with
            // values while the box shows the label.
            tick->setProperty("value", json::text(meta, "value"));
            layout->addWidget(tick);
            m_ticks << tick;
        }
    }
}

// Selects a role without touching the ticks; a caller that wants the role's defaults sets them
// with setTicked(). An empty value that matches no item leaves nothing chosen.
void RoleAndResponsibilities::setRole(const QString& value)
{
    const QSignalBlocker block(m_role);
    int index = m_role->findData(value);
    if (index < 0 && !value.isEmpty()) {
        // A role the server did not list: shown as it is, so the choice starts at it.
        m_role->addItem(value, value);
        index = m_role->count() - 1;
    }
    m_role->setCurrentIndex(index);
}

QString RoleAndResponsibilities::role() const
{
    // With nothing chosen the data is an invalid QVariant, which gives an empty string.
    return m_role->currentData().toString();
}

void RoleAndResponsibilities::setLocked(bool locked)
{
    m_role->setEnabled(!locked);
}

// Handles the user's choice: selects the role and brings in its default responsibilities. A role
// that setRole() added is not in m_roles, so the loop finds no match and the ticks stay as they
// are.
void RoleAndResponsibilities::chooseRole(int index)
{
    if (index < 0 || index >= m_role->count())
        return;
    if (m_role->currentIndex() != index) {
        const QSignalBlocker block(m_role);
        m_role->setCurrentIndex(index);
    }
    const QString value = m_role->itemData(index).toString();
    for (const Role& role : std::as_const(m_roles)) {
        if (role.value != value)
            continue;
        // For a role without defaults, the invitation clears all ticks, while the edit dialog
        // keeps what the member already has.
        if (m_alwaysReplace || !role.defaults.isEmpty()) {
            m_unlisted.clear();
            setTicked(role.defaults);
        }
        return;
    }
}

// Gives the checked values in the order of the boxes, followed by the ones without a box. Those
// are included so that saving does not silently take them away from the member.
QStringList RoleAndResponsibilities::ticked() const
{
    QStringList values;
    for (QCheckBox* tick : m_ticks) {
        if (tick->isChecked())
            values << tick->property("value").toString();
    }
    return values + m_unlisted;
}

void RoleAndResponsibilities::setTicked(const QStringList& values)
{
    // Starts with all values and removes each one that has a box. With boxes for "orders" and
    // "products", the values "orders" and "refunds" check the first box, clear the second and
    // leave "refunds" in m_unlisted.
    m_unlisted = values;
    for (QCheckBox* tick : std::as_const(m_ticks)) {
        const QString value = tick->property("value").toString();
        tick->setChecked(values.contains(value));
        m_unlisted.removeAll(value);
    }
}

MemberEditDialog::MemberEditDialog(QWidget* parent, SessionState& session, const Json& member, const Json& meta)
    : AppDialog(parent, QStringLiteral("memberEditDialog"),
                QStringLiteral("ویرایش «") + StoreMember::displayName(member) + QStringLiteral("»"))
    , m_session(session)
    , m_actions(new PageActions(this))
    , m_member(member)
{
    const bool owner = team::isOwner(member);
    QList<RoleAndResponsibilities::Role> roles = rolesOf(json::field(meta, "roles"), false);
    // Gives setRole() a labelled item to find for the role "owner"; otherwise it would add the raw
    // value as the label. The role box is then locked below.
    if (owner)
        roles.prepend({QStringLiteral("owner"), QStringLiteral("مالک"), {}});
    m_choices = new RoleAndResponsibilities(roles, json::field(meta, "responsibilities"), false, this);
    const QString role = json::text(member, "role");
    // A member without a role starts at "staff", and saving sends that role.
    m_choices->setRole(role.isEmpty() ? QStringLiteral("staff") : role);
    m_choices->setLocked(owner);
    // Repeated values are dropped here, because setTicked() would keep repeats of an unlisted one
    // and ticked() would send them back.
    m_choices->setTicked([&] {
        QStringList values;
        const Json& list = json::field(member, "responsibilities");
        if (list.is_array()) {
            for (const Json& value : list) {
                if (!values.contains(json::text(value)))
                    values << json::text(value);
            }
        }
        return values;
    }());
    m_notify = new QCheckBox(QStringLiteral("دریافت اعلان تلگرام"), this);
    m_notify->setObjectName(QStringLiteral("notifySwitch"));
    m_notify->setChecked(team::notifyEnabled(member));
    // Under the role, above the responsibilities.
    static_cast<QVBoxLayout*>(m_choices->layout())->insertWidget(2, m_notify);
    body()->addWidget(m_choices);
    AppDialogActions* actions = addConfirmActions(QStringLiteral("ذخیره"));
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<MemberEditDialog*>(dialog)->submit(); });
    ui::rightToLeftDialog(this);
}

MemberEditDialog::~MemberEditDialog() = default;

// The role is left out for an owner, while the responsibilities and the notification setting are
// sent for everyone. The responsibilities go out as the full list, not as a difference.
Json MemberEditDialog::requestBody() const
{
    Json out = Json::object();
    if (m_choices->role() != QLatin1String("owner"))
        out["role"] = json::toStd(m_choices->role());
    out["responsibilities"] = toJson(m_choices->ticked());
    out["notify_enabled"] = m_notify->isChecked();
    return out;
}

OwnedTask<bool> MemberEditDialog::submit()
{
    // The path and body are computed once, when the closure is made, so what is sent is the form
    // as it stood at submit.
    const std::optional<Json> saved = co_await m_actions->run(
        {.request = [this, path = team::memberPath(m_member), body = requestBody()] { return m_session.api().patch(path, body); },
         .reload = false,
         .onFailure = failureHandler()});
    co_return saved.has_value();
}

InviteDialog::InviteDialog(QWidget* parent, SessionState& session, PageActions& pageActions, const Json& meta, Json known)
    : AppDialog(parent, QStringLiteral("inviteDialog"), QStringLiteral("دعوت عضو جدید"))
    , m_session(session)
    , m_known(known.is_array() ? std::move(known) : Json::array())
    , m_actions(pageActions)
    , m_phone(new QLineEdit)
    , m_phoneError(ui::errorLabel())
{
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setPlaceholderText(QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setLayoutDirection(Qt::LeftToRight);
    m_phoneError->setObjectName(QStringLiteral("phoneError"));
    body()->addWidget(ui::faLabel(QStringLiteral("شماره موبایل همکار"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_phone);
    body()->addWidget(m_phoneError);
    const QList<RoleAndResponsibilities::Role> roles = rolesOf(json::field(meta, "roles"), true);
    m_choices = new RoleAndResponsibilities(roles, json::field(meta, "responsibilities"), true, this);
    // Without roles from the server, "staff" is added and chosen with no ticks. Otherwise the
    // first role is chosen, and its defaults are set separately because setRole() does not apply
    // them.
    if (roles.isEmpty()) {
        m_choices->setRole(QStringLiteral("staff"));
    } else {
        m_choices->setRole(roles.first().value);
        m_choices->setTicked(roles.first().defaults);
    }
    body()->addWidget(m_choices);
    AppDialogActions* actions = addConfirmActions(QStringLiteral("دعوت"));
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<InviteDialog*>(dialog)->submit(); });
    ui::rightToLeftDialog(this);
    m_phone->setFocus();
}

InviteDialog::~InviteDialog() = default;

// The form sent to the server, also used to recognise the invitation later: " ۰۹۱۲ " becomes
// "0912".
QString InviteDialog::sentPhone() const
{
    // Digits typed in Persian or Arabic go out as ASCII.
    return AppFormatters::toEnDigits(m_phone->text().trimmed());
}

Json InviteDialog::requestBody() const
{
    return Json{{"phone", json::toStd(sentPhone())}, {"role", json::toStd(m_choices->role())}, {"responsibilities", toJson(m_choices->ticked())}};
}

namespace {

// An invitation whose answer was lost: one to the phone and role sent that
// the invitations did not hold before; its record carries the token and link.
QCoro::Task<std::optional<Json>> findInvitation(ApiClient& api, Json before, Json sent)
{
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/stores/current/invitations")));
    // The listed phone is trimmed and converted in the same way as sentPhone(), so different
    // digits or outer spaces do not hide a match. The role must match too, since a phone alone
    // could belong to another invitation.
    const auto isSent = [&](const Json& invitation) {
        return AppFormatters::toEnDigits(json::text(invitation, "phone").trimmed()) == json::text(sent, "phone")
               && json::text(invitation, "role") == json::text(sent, "role");
    };
    const auto id = [](const Json& invitation) { return Json(json::readId(json::field(invitation, "id")).value_or(0)); };
    co_return answer::sighting(answer::newSince(before, after, isSent, id)).answer();
}

} // namespace

// Stops at a blank phone before anything is sent; the number's form is not checked here. The token
// and link are filled in only after a reply, so a failed attempt leaves them as they were.
OwnedTask<bool> InviteDialog::submit()
{
    const bool blank = m_phone->text().trimmed().isEmpty();
    m_phoneError->setText(blank ? QStringLiteral("شماره موبایل همکار را بنویسید.") : QString());
    m_phoneError->setVisible(blank);
    if (blank) {
        m_phone->setFocus();
        co_return false;
    }
    // Built once, so the request, the lookup and the `sent` record all describe the same
    // invitation even if the fields change meanwhile.
    const Json body = requestBody();
    const std::optional<Json> reply = co_await m_actions.run(
        {.request = [this, body] { return m_session.api().post(QStringLiteral("/stores/current/invitations"), body); },
         .reload = false,
         .onFailure = failureHandler(),
         .lookup = [api = &m_session.api(), before = m_known, body] { return findInvitation(*api, before, body); },
         .writeKey = QStringLiteral("invitation"),
         .sent = body});
    if (!reply)
        co_return false;
    const Json& data = json::field(*reply, "data");
    m_token = json::text(data, "token");
    m_url = json::text(data, "invite_url");
    co_return true;
}

} // namespace orvanta::team
