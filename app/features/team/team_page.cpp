/*
 * Shows the store's team as one list of members and open invitations and starts the actions on
 * them. load() puts four arrays into fields, rowsToShow() flattens them into rows for render(),
 * and clicks and menus read a row back with recordAt() to choose a coroutine. These coroutines
 * take their records by value, because a reload replaces the rows while a dialog is open or a
 * request is running. After a change the list is read from the server again and not patched
 * locally. m_canManage is read once, at construction, and decides both what is fetched and what is
 * offered.
 */
#include "features/team/team_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/session/store_member.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "features/team/link_dialogs.h"
#include "features/team/member_dialogs.h"
#include "features/team/team_member_page.h"
#include "features/team/team_records.h"
#include "features/team/team_row_delegate.h"

#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::team {

namespace {

// Members with the server's choices and, for managers, the invitations.
// Takes values only: it may outlive the page.
QCoro::Task<Json> fetchTeam(SessionState* session, bool manager)
{
    const Json answer = co_await session->api().get(QStringLiteral("/stores/current/members"));
    // No member list is no team to show, not an empty one (there is always the owner).
    Json members = answer::dataList(answer);
    const Json& meta = json::field(answer, "meta");
    // A list that is absent or of another type becomes an empty array, so later code can walk it
    // without a check.
    const auto listOf = [](const Json& value) { return value.is_array() ? value : Json::array(); };
    // The four keys are set in every case, because load() moves each of them out by name.
    // Invitations start empty and stay so for a viewer who is not a manager, which leaves that
    // section out of the list.
    Json team{{"members", std::move(members)},
              {"roles", listOf(json::field(meta, "roles"))},
              {"responsibilities", listOf(json::field(meta, "responsibilities"))},
              {"invitations", Json::array()}};
    if (manager) {
        // This request starts only after the members have arrived. If it throws, the coroutine
        // ends without a result, and the members already read are dropped with it.
        const Json invitations = co_await session->api().get(QStringLiteral("/stores/current/invitations"));
        team["invitations"] = answer::dataList(invitations);
    }
    co_return team;
}

} // namespace

// Sets up the bar and the list, then starts the first load. Accepting an invitation and linking
// Telegram are open to every viewer; the invite button is made for managers only.
TeamPage::TeamPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("تیم فروشگاه"), parent)
    , m_session(session)
    , m_canManage(team::canManage(session))
{
    setObjectName(QStringLiteral("teamPage"));
    m_accept = ui::iconButton(QStringLiteral("vpn_key"), QStringLiteral("پذیرش دعوت با کد"));
    m_accept->setObjectName(QStringLiteral("acceptInvitationButton"));
    connect(m_accept, &QToolButton::clicked, this, [this] { launch(this, acceptInvitation()); });
    appBar()->addActionWidget(m_accept);
    m_telegram = ui::iconButton(QStringLiteral("send"), QStringLiteral("اتصال تلگرام من"));
    m_telegram->setObjectName(QStringLiteral("linkTelegramButton"));
    connect(m_telegram, &QToolButton::clicked, this, [this] { launch(this, linkTelegram()); });
    appBar()->addActionWidget(m_telegram);
    if (m_canManage) {
        m_invite = ui::iconButton(QStringLiteral("person_add"), QStringLiteral("دعوت عضو جدید"));
        m_invite->setObjectName(QStringLiteral("inviteButton"));
        connect(m_invite, &QToolButton::clicked, this, [this] { launch(this, invite()); });
        appBar()->addActionWidget(m_invite);
    }

    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("teamList"));
    m_rows = new TeamRowDelegate;
    m_list->setRowDelegate(m_rows);
    // Rows report no id of their own. The server's id sits one level down, under "record",
    // headings have none, and a member and an invitation may carry the same number. rowOfMember()
    // and rowOfInvitation() therefore compare the kind as well as the id.
    m_list->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    // The button positions come from the row delegate, worked out from the row's record, its
    // rectangle and the list's direction.
    m_buttons = new RowButtons(m_list, [this](int row, const QRect& rect) {
        return m_rows->buttons(recordAt(row), rect, m_list->isRightToLeft());
    });
    connect(m_buttons, &RowButtons::clicked, this, &TeamPage::onButton);
    connect(m_list, &RecordListView::rowActivated, this, &TeamPage::onActivated);
    // The context menu and the row's menu button share fillMenu(), so both offer the same entries.
    m_list->setContextMenu([this](QMenu& menu, int row) { fillMenu(menu, row); });
    column->addWidget(m_list);
    setContent(new AppContentFrame(body, 1280));
    // The casts give the braced list one element type; the compiler cannot deduce one from
    // different pointer types.
    for (QWidget* control : {static_cast<QWidget*>(m_accept), static_cast<QWidget*>(m_telegram), static_cast<QWidget*>(m_list)})
        actions().guard(control);
    actions().guard(m_invite);
    // Comes last, as the result goes into the list built above.
    reload();
}

TeamPage::~TeamPage() = default;

// Fetches the team and stores its parts in the fields that rowsToShow() reads.
OwnedTask<> TeamPage::load(LoadMode mode)
{
    // The fetch captures the session pointer and the flag, not the page, since it may still be
    // running when the page is gone. Only the last function, which stores the result, uses the
    // page.
    co_await state().load(
        mode, [session = &m_session, manager = m_canManage] { return fetchTeam(session, manager); },
        [](const Json& team) { return team; },
        [this](Json&& team) {
            // These names must match the keys that fetchTeam() sets. The answer is not needed
            // afterwards, so its arrays are moved and not copied.
            m_members = std::move(team["members"]);
            m_roles = std::move(team["roles"]);
            m_responsibilities = std::move(team["responsibilities"]);
            m_invitations = std::move(team["invitations"]);
        });
}

// Puts headings, members and invitations into one flat list, so a row number is not an index into
// m_members or m_invitations. With two members and one invitation, row 0 is the heading, rows 1
// and 2 the members, row 3 the divider, row 4 the second heading and row 5 the invitation. Without
// invitations the list ends after row 2.
Json TeamPage::rowsToShow() const
{
    Json rows = Json::array();
    rows.push_back(TeamRowDelegate::heading(QStringLiteral("اعضای فعال")));
    for (const Json& member : m_members) {
        // Asks memberMenu() with the same arguments as fillMenu(), so a row shows a menu button
        // only when the menu would have entries.
        const bool hasMenu = !team::memberMenu(member, m_canManage, team::isSelf(member, m_session)).isEmpty();
        rows.push_back(TeamRowDelegate::memberRow(member, team::memberLine(member, m_responsibilities), hasMenu));
    }
    if (!m_invitations.empty()) {
        rows.push_back(TeamRowDelegate::divider());
        rows.push_back(TeamRowDelegate::heading(QStringLiteral("دعوت\u200cهای باز")));
        for (const Json& invitation : m_invitations) {
            QString subtitle = team::roleLabel(invitation);
            const QString labels = team::responsibilityLabels(invitation, m_responsibilities);
            if (!labels.isEmpty())
                subtitle += QStringLiteral(" — ") + labels;
            rows.push_back(TeamRowDelegate::invitationRow(invitation, AppFormatters::leftToRight(team::invitationRecipient(invitation)), subtitle));
        }
    }
    return rows;
}

// Replaces all the rows: a row number or a reference from recordAt() that was taken before must
// not be used after it.
void TeamPage::render()
{
    m_list->records()->setRecords(rowsToShow());
}

// The reference points into the model. Copy the record if it is needed after a wait or a reload.
const Json& TeamPage::recordAt(int row) const
{
    return m_list->records()->record(row);
}

// Searches the rows as shown and returns the first match, or -1 if the member is not in the list.
// Headings and dividers count as rows, so the result can be passed to recordAt() as it is.
int TeamPage::rowOfMember(qint64 id) const
{
    const RecordListModel* model = m_list->records();
    for (int row = 0; row < model->rowCount(); ++row) {
        const Json& entry = model->record(row);
        if (json::field(entry, "kind") == "member" && json::readId(json::field(json::field(entry, "record"), "id")) == id)
            return row;
    }
    return -1;
}

// The same search among the invitations, again with -1 for no match.
int TeamPage::rowOfInvitation(qint64 id) const
{
    const RecordListModel* model = m_list->records();
    for (int row = 0; row < model->rowCount(); ++row) {
        const Json& entry = model->record(row);
        if (json::field(entry, "kind") == "invitation" && json::readId(json::field(json::field(entry, "record"), "id")) == id)
            return row;
    }
    return -1;
}

// A member opens their page, and an invitation acts as if its show button had been pressed. Rows
// of any other kind do nothing.
void TeamPage::onActivated(int row)
{
    const Json& shown = recordAt(row);
    if (shown["kind"] == "member")
        launch(this, openMember(shown["record"]));
    else if (shown["kind"] == "invitation")
        onButton(row, TeamRowDelegate::showButton);
}

void TeamPage::onButton(int row, const QString& id)
{
    // A copy, because what is started below can lead to a reload that replaces the model's rows.
    // record refers into this copy, not into the model.
    const Json shown = recordAt(row);
    const Json& record = json::field(shown, "record");
    if (id == TeamRowDelegate::menuButton) {
        // popup() returns at once, so the menu has to outlive this call: it lives on the heap and
        // deletes itself when it closes.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(*menu, row);
        const QRect button = m_buttons->buttonRect(row, id);
        // The button's rectangle is relative to the list's viewport, while popup() wants a screen
        // position. The menu opens at the button's lower left corner.
        menu->popup(m_list->viewport()->mapToGlobal(button.bottomLeft()));
        return;
    }
    const QString url = json::text(record, "invite_url");
    const QString token = json::text(record, "token");
    if (id == TeamRowDelegate::showButton)
        launch(this, showInviteShare(url, json::text(shown, "title"), token));
    else if (id == TeamRowDelegate::revokeButton)
        launch(this, revokeInvite(record));
    else if (id == TeamRowDelegate::copyLinkButton)
        copyText(this, url, QStringLiteral("لینک دعوت"));
    else if (id == TeamRowDelegate::openLinkButton)
        launch(this, openOrCopy(this, url, QStringLiteral("لینک دعوت")));
    else if (id == TeamRowDelegate::copyTokenButton)
        copyText(this, token, QStringLiteral("توکن"));
}

// Fills a menu for the row and leaves it empty for rows that are neither a member nor an
// invitation.
void TeamPage::fillMenu(QMenu& menu, int row)
{
    // Copied, since an entry may be chosen long after this method has returned; the actions below
    // take their own copies of record.
    const Json shown = recordAt(row);
    const Json record = json::field(shown, "record");
    if (shown["kind"] == "invitation") {
        menu.addAction(QStringLiteral("نمایش لینک و توکن"), this, [this, row] { onButton(row, TeamRowDelegate::showButton); });
        menu.addAction(QStringLiteral("لغو دعوت"), this, [this, record] { launch(this, revokeInvite(record)); });
        return;
    }
    if (shown["kind"] != "member")
        return;
    // memberMenu() decides which entries apply and in what order; this loop only gives them a text
    // and an action. Any id other than the three named ends in the last branch, so a new id needs
    // a branch of its own before that one.
    for (const QString& entry : team::memberMenu(record, m_canManage, team::isSelf(record, m_session))) {
        QAction* action = nullptr;
        if (entry == QLatin1String("edit"))
            action = menu.addAction(QStringLiteral("ویرایش"), this, [this, record] { launch(this, editMember(record)); });
        else if (entry == QLatin1String("remove"))
            action = menu.addAction(QStringLiteral("حذف"), this, [this, record] { launch(this, removeMember(record)); });
        else if (entry == QLatin1String("unlink_self"))
            action = menu.addAction(QStringLiteral("قطع تلگرام من"), this, [this, record] { launch(this, unlinkTelegram(record)); });
        else
            action = menu.addAction(QStringLiteral("قطع تلگرام این عضو"), this, [this, record] { launch(this, unlinkTelegram(record)); });
        // Keeps the id on the action, so an entry can be found without comparing its Persian text.
        action->setData(entry);
    }
}

// Opens the edit dialog unless another write is under way. The dialog sends the change itself, so
// all that is left here is to decide on a reload.
OwnedTask<> TeamPage::editMember(Json member)
{
    if (!m_canManage || actions().isBusy())
        co_return;
    const Json meta{{"roles", m_roles}, {"responsibilities", m_responsibilities}};
    ScopedDialog<MemberEditDialog> dialog(new MemberEditDialog(this, m_session, member, meta));
    // A dialog that was cancelled with nothing sent leaves the list alone. One whose request got
    // no clear answer reloads, because the change may have been made.
    if (co_await dialog.exec() == QDialog::Accepted || dialog->outcomeUnknown())
        co_await actions().reload();
}

// Tests the rights and the owner again, because the call can come from the member page as well as
// from the menu.
OwnedTask<> TeamPage::removeMember(Json member)
{
    if (!m_canManage || team::isOwner(member))
        co_return;
    const QString name = StoreMember::displayName(member);
    const bool confirmed = co_await confirmInPersian(
        this, QStringLiteral("removeMemberDialog"), QStringLiteral("حذف عضو"),
        QStringLiteral("«") + name + QStringLiteral("» از تیم فروشگاه حذف شود؟\n")
            + QStringLiteral("تسک\u200cها و تیکت\u200cهای انتساب\u200cداده\u200cشده به این کاربر بدون مسئول خواهند شد."),
        QStringLiteral("حذف"));
    if (!confirmed)
        co_return;
    // The request owns its path and holds only the session pointer, so it needs neither the page
    // nor member while it runs.
    co_await actions().run({.request = [session = &m_session, path = team::memberPath(member)] { return session->api().del(path); }});
}

// Runs the invite dialog, then shows the link to share, then reloads. The dialog gets the
// invitations known so far, to tell a new one from them.
OwnedTask<> TeamPage::invite()
{
    if (!m_canManage || actions().isBusy())
        co_return;
    const Json meta{{"roles", m_roles}, {"responsibilities", m_responsibilities}};
    ScopedDialog<InviteDialog> dialog(new InviteDialog(this, m_session, actions(), meta, m_invitations));
    if (co_await dialog.exec() != QDialog::Accepted) {
        // The invitation may have gone out: the list shows whether.
        if (dialog->outcomeUnknown())
            co_await actions().reload();
        co_return;
    }
    const QString token = dialog->token();
    const QString url = dialog->inviteUrl();
    const QString recipient = dialog->sentPhone();
    // Without a link the token takes its place: an empty url with token "abc" calls
    // showInviteShare("abc", recipient, "abc"). With neither there is nothing to share, and only
    // the reload follows.
    if (!token.isEmpty() || !url.isEmpty())
        co_await showInviteShare(url.isEmpty() ? token : url, recipient, token);
    co_await actions().reload();
}

// Takes its strings by value, because onButton() starts it and returns while the dialog is still
// open.
OwnedTask<> TeamPage::showInviteShare(QString link, QString recipient, QString token)
{
    ScopedDialog<InviteShareDialog> dialog(new InviteShareDialog(this, link, recipient, token));
    co_await dialog.exec();
}

OwnedTask<> TeamPage::revokeInvite(Json invitation)
{
    // Names the invitation by its phone, else its email, else a general phrase, so that the
    // question below does not show empty quotation marks.
    QString recipient = json::text(invitation, "phone");
    if (recipient.isEmpty())
        recipient = json::text(invitation, "email");
    if (recipient.isEmpty())
        recipient = QStringLiteral("این کاربر");
    const bool confirmed = co_await confirmInPersian(
        this, QStringLiteral("revokeInvitationDialog"), QStringLiteral("لغو دعوت"),
        QStringLiteral("آیا از لغو دعوت\u200cنامه برای «") + AppFormatters::isolated(recipient) + QStringLiteral("» اطمینان دارید؟"), QStringLiteral("لغو دعوت"));
    if (!confirmed)
        co_return;
    co_await actions().run({.request = [session = &m_session, path = team::invitationPath(invitation)] { return session->api().del(path); }});
}

OwnedTask<> TeamPage::acceptInvitation()
{
    ScopedDialog<AcceptInvitationDialog> dialog(new AcceptInvitationDialog(this, m_session, actions()));
    const bool accepted = co_await dialog.exec() == QDialog::Accepted;
    // Without an answer the membership may exist: the stores and the team are
    // read again, and nothing is said to have worked.
    if (!accepted && !dialog->outcomeUnknown())
        co_return;
    if (accepted) {
        const QString message = dialog->message();
        showSnack(message.isEmpty() ? QStringLiteral("عضویت با موفقیت انجام شد.") : message);
    }
    // A failure here must not stop the reload below, so an ApiException ends in this block.
    // Exceptions of other types still pass through.
    try {
        // The joined store goes into the store switch; the current store stays.
        co_await m_session.refreshStores();
    } catch (const ApiException&) {
        // The list of stores is read again at the next start.
    }
    co_await actions().reload();
}

OwnedTask<> TeamPage::linkTelegram()
{
    // No reload with the request itself: the link is completed while the dialog below is open, so
    // reading the team now would be too early.
    const std::optional<Json> reply = co_await actions().run(
        {.request = [session = &m_session] { return session->api().post(QStringLiteral("/stores/current/telegram-link"), Json::object()); },
         .reload = false});
    if (!reply)
        co_return;
    // data refers into reply, which has to stay alive until both texts have been read.
    const Json& data = json::field(*reply, "data");
    ScopedDialog<TelegramConnectDialog> dialog(new TelegramConnectDialog(this, json::text(data, "deep_link"), json::text(data, "token")));
    co_await dialog.exec();
    // Reloads however the dialog was closed, since its result does not tell whether Telegram was
    // linked.
    co_await actions().reload();
}

// Serves the viewer's own account as well as other members. isSelf() decides the wording and the
// path together, so a manager who picks their own row uses the path for their own link, not the
// one for a member.
OwnedTask<> TeamPage::unlinkTelegram(Json member)
{
    const bool self = team::isSelf(member, m_session);
    const QString subject = self ? QStringLiteral("حساب شما") : StoreMember::displayName(member);
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("unlinkTelegramDialog"), QStringLiteral("قطع اتصال تلگرام"),
                                                     QStringLiteral("آیا اتصال تلگرام ") + subject + QStringLiteral(" قطع شود؟"),
                                                     QStringLiteral("قطع اتصال"));
    if (!confirmed)
        co_return;
    const QString path = self ? QStringLiteral("/stores/current/telegram-link") : team::memberPath(member, QStringLiteral("/telegram-link"));
    co_await actions().run({.request = [session = &m_session, path] { return session->api().del(path); }});
}

// Opens the member page with copies of the member and the choices, so a reload behind it does not
// change what it shows. A callback that does not apply stays empty, and the member page then
// leaves its button out.
OwnedTask<> TeamPage::openMember(Json member)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const bool self = team::isSelf(member, m_session);
    TeamMemberPage::Actions actions;
    // The callbacks belong to the member page and could be called after this page is gone. The
    // QPointer turns null in that case and the call does nothing.
    const QPointer<TeamPage> page(this);
    if (m_canManage)
        actions.edit = [page, member] {
            if (page)
                launch(page, page->editMember(member));
        };
    if (m_canManage && !team::isOwner(member))
        actions.remove = [page, member] {
            if (page)
                launch(page, page->removeMember(member));
        };
    if (team::telegramLinked(member) && (m_canManage || self))
        actions.unlink = [page, member] {
            if (page)
                launch(page, page->unlinkTelegram(member));
        };
    co_await navigator->push(new TeamMemberPage(m_session, member, m_responsibilities, std::move(actions)));
    // The local variable actions hides the method of the same name, hence this->. The reload picks
    // up what was changed while the member page was open.
    co_await this->actions().reload();
}

} // namespace orvanta::team
