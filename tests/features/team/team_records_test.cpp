/*
 * Checks the team helpers and dialogs in two groups. The plain TEST cases pass tables of text or
 * JSON to free functions and compare the returned paths, labels, menus and flags; they need no
 * session. The TEST_F cases sign in through the page fixture, and the dialog ones build a dialog
 * on its root widget and session, drive the fields and the confirm button, then compare what the
 * widgets show with the requests the server recorded. Submitting is asynchronous, so these cases
 * wait on a condition before they read results. The URL opener and the clipboard are shared by the
 * whole process and have to be reset between uses.
 */
#include "features/team/team_records.h"

#include "core/session/store_member.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/snack_bar_host.h"
#include "features/team/link_dialogs.h"
#include "features/team/member_dialogs.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace orvanta::team;

using namespace orvanta;
using devserver::Json;

namespace {

TEST(TeamRecordsTest, InvitationTokenAndItsPath)
{
    // The token is the trimmed text after the last "/invite/", cut at the query. Text without
    // "/invite/" comes back as it is, apart from the trimming, and percent escapes are not
    // decoded. An invite link with nothing before its "?" gives an empty token.
    const std::pair<QString, QString> tokens[] = {
        {QStringLiteral("  418203957716  "), QStringLiteral("418203957716")},
        {QStringLiteral("https://app.example/invite/4182?utm=tg&x=1"), QStringLiteral("4182")},
        {QStringLiteral("https://a/invite/old/invite/new"), QStringLiteral("new")},
        {QStringLiteral("https://a/invite/"), QString()},
        {QStringLiteral("https://a/invite/?t=1"), QString()},
        {QStringLiteral("../stores/current/members/2"), QStringLiteral("../stores/current/members/2")},
        {QStringLiteral("https://a/invite/..%2F..%2Fstores"), QStringLiteral("..%2F..%2Fstores")},
    };
    for (const auto& [input, token] : tokens)
        EXPECT_EQ(team::invitationToken(input), token) << input.toStdString();

    // Whatever the token holds, it stays one segment between "/invitations/" and "/accept".
    const std::pair<QString, QString> paths[] = {
        {QStringLiteral("4182"), QStringLiteral("/invitations/4182/accept")},
        {QStringLiteral(".."), QStringLiteral("/invitations/%2E%2E/accept")},
        {QStringLiteral("../stores/current/members/2"), QStringLiteral("/invitations/%2E%2E%2Fstores%2Fcurrent%2Fmembers%2F2/accept")},
        {QStringLiteral("..%2F"), QStringLiteral("/invitations/%2E%2E%252F/accept")},
        {QStringLiteral("a?b#c"), QStringLiteral("/invitations/a%3Fb%23c/accept")},
    };
    // Dots are escaped as well as slashes, and a percent sign in the token becomes %25. So "..%2F"
    // turns into "%2E%2E%252F", and decoding that once gives back the token as it was entered.
    for (const auto& [token, path] : paths)
        EXPECT_EQ(team::acceptPath(token), std::optional<QString>(path)) << token.toStdString();
    // An empty token has no path at all, rather than "/invitations//accept", so a caller has to
    // test the optional before sending.
    EXPECT_EQ(team::acceptPath(QString()), std::nullopt);
}

TEST(TeamRecordsTest, DisplayNamesAndLines)
{
    // The name is tried first, then the phone, then the email, then a fixed text. A value that is
    // null, empty or only spaces counts as absent: in the second row the two-space name is skipped
    // and the phone wins over "a@b".
    const std::pair<Json, QString> names[] = {
        {Json{{"user", {{"name", " سارا "}, {"phone", "0912"}}}}, QStringLiteral("سارا")},
        {Json{{"user", {{"name", "  "}, {"phone", "09120000003"}, {"email", "a@b"}}}}, QStringLiteral("09120000003")},
        {Json{{"user", {{"name", nullptr}, {"phone", ""}, {"email", "a@b.ir"}}}}, QStringLiteral("a@b.ir")},
        {Json{{"user", Json::object()}}, QStringLiteral("عضو تیم")},
        {Json::object(), QStringLiteral("عضو تیم")},
    };
    for (const auto& [member, name] : names)
        EXPECT_EQ(StoreMember::displayName(member), name) << member.dump();

    const Json meta = Json::array({{{"value", "orders"}, {"label", "سفارش‌ها"}}, {{"value", "finance"}, {"label", "مالی"}}});
    // "orders" has a label in meta and is shown by it; "x" has none and appears as the raw value.
    // In the same way role_label is preferred to role.
    EXPECT_EQ(team::memberLine(Json{{"role", "admin"}, {"role_label", "ادمین"}, {"responsibilities", {"orders", "x"}}, {"telegram_linked", true}}, meta),
              QStringLiteral("ادمین — سفارش‌ها · x — تلگرام ✓"));
    // Without a role_label the raw role is shown. The Telegram mark needs a boolean true, so the
    // text "true" adds nothing, and an empty part leaves no stray dash behind.
    EXPECT_EQ(team::memberLine(Json{{"role", "staff"}, {"responsibilities", Json::array()}, {"telegram_linked", "true"}}, meta),
              QStringLiteral("staff"));
    EXPECT_EQ(team::memberLine(Json::object(), meta), QString());
    // Only an explicit false turns notifications off.
    EXPECT_TRUE(team::notifyEnabled(Json::object()));
    EXPECT_TRUE(team::notifyEnabled(Json{{"notify_enabled", nullptr}}));
    EXPECT_FALSE(team::notifyEnabled(Json{{"notify_enabled", false}}));
    // An empty phone counts as no phone, so the recipient falls back to the email.
    EXPECT_EQ(team::invitationRecipient(Json{{"phone", ""}, {"email", "a@b"}}), QStringLiteral("a@b"));
}

TEST(TeamRecordsTest, MemberMenuByViewer)
{
    const Json owner{{"role", "owner"}, {"telegram_linked", true}};
    const Json linked{{"role", "staff"}, {"telegram_linked", true}};
    const Json plain{{"role", "staff"}};
    struct Case
    {
        Json member;
        bool canManage;
        bool isSelf;
        QStringList menu;
    };
    // Editing needs canManage, and so does removal, which an owner's record does not offer even
    // then. Unlinking needs a linked Telegram account and either canManage or the viewer's own
    // record. When both hold, "unlink_self" wins over "unlink_other", as the third row shows.
    const Case cases[] = {
        {plain, true, false, {"edit", "remove"}},
        {linked, true, false, {"edit", "remove", "unlink_other"}},
        {linked, true, true, {"edit", "remove", "unlink_self"}},
        {owner, true, true, {"edit", "unlink_self"}},
        {owner, true, false, {"edit", "unlink_other"}},
        {linked, false, false, {}},
        {linked, false, true, {"unlink_self"}},
        {plain, false, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(team::memberMenu(c.member, c.canManage, c.isSelf), c.menu) << c.member.dump() << c.canManage << c.isSelf;
}

TEST(TeamRecordsTest, OpensOnlyWebAndTelegramSchemes)
{
    // The scheme is compared without regard to case, so "HTTP" passes. A bare number has no scheme
    // and is refused like an unlisted one.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("https://app.example/invite/1"), true}, {QStringLiteral("HTTP://a.b"), true},
        {QStringLiteral("tg://resolve?domain=bot&start=x"), true}, {QStringLiteral("ftp://a.b"), false},
        {QStringLiteral("javascript:alert(1)"), false},          {QStringLiteral("418203957716"), false},
        {QStringLiteral(""), false},
    };
    for (const auto& [text, opens] : cases)
        EXPECT_EQ(team::opensExternally(text), opens) << text.toStdString();
}

// Adds to the page fixture the role data and the small lookups that the dialog tests share.
class TeamDialogTest : public test::PageTest
{
protected:
    void TearDown() override
    {
        // The opener set by a test captures that test's local variables by reference. Left in
        // place, it would refer to variables that no longer exist when a later test opens a link.
        setOsUrlOpenerForTesting({});
        test::PageTest::TearDown();
    }

    // Takes the roles and responsibilities from the server's own team data and returns them as a
    // separate object, in the shape the dialogs take.
    Json meta() const
    {
        const Json& t = primary->data()["team"];
        return Json{{"roles", t["roles"]}, {"responsibilities", t["responsibilities"]}};
    }

    static QStringList ticked(RoleAndResponsibilities* choices) { return choices->ticked(); }

    // Turns a role value into the row number that chooseRole expects. findData returns -1 for a
    // value that is not in the combo box.
    static int indexOf(RoleAndResponsibilities* choices, const QString& value)
    {
        return choices->roleChoice()->findData(value);
    }
};

// Whether a member is the signed-in user reads "user_id" first, as the
// member page does, then "user"."id".
TEST_F(TeamDialogTest, TheSignedInUserIsKnownByTheMembersUserId)
{
    signIn();
    const Json me = json::field(session->user(), "id");
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined behaviour
    // when it is empty.
    ASSERT_TRUE(json::readId(me).has_value());
    const qint64 mine = *json::readId(me);
    struct Case
    {
        const char* name;
        Json member;
        bool self;
    };
    // Ids match whether they come as a number or as text. mine + 1 is sure to be someone else, so
    // the rows that carry both keys show which one decides. The last row has only the record's own
    // "id", which is not taken for a user id.
    const Case cases[] = {
        {"user_id only", Json{{"user_id", mine}}, true},
        {"user_id as text", Json{{"user_id", std::to_string(mine)}}, true},
        {"user_id wins over user.id", Json{{"user_id", mine}, {"user", {{"id", mine + 1}}}}, true},
        {"another user_id", Json{{"user_id", mine + 1}, {"user", {{"id", mine}}}}, false},
        {"user.id only", Json{{"user", {{"id", mine}}}}, true},
        {"neither", Json{{"id", 1}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(team::isSelf(c.member, *session), c.self) << c.name;
}

TEST_F(TeamDialogTest, OwnersEditIsLockedAndSendsNoRole)
{
    signIn();
    const Json owner{{"id", 1}, {"role", "owner"}, {"responsibilities", {"orders", "legacy"}}, {"notify_enabled", false}, {"user", {{"name", "سارا"}}}};
    MemberEditDialog dialog(root.get(), *session, owner, meta());
    // The owner's role is still shown but cannot be changed, and the request body compared below
    // has no "role" key.
    EXPECT_FALSE(dialog.choices()->roleChoice()->isEnabled());
    EXPECT_EQ(dialog.choices()->role(), QStringLiteral("owner"));
    EXPECT_EQ(dialog.choices()->roleChoice()->currentText(), QStringLiteral("مالک"));
    EXPECT_FALSE(dialog.notifySwitch()->isChecked());
    // A value the server does not list stays as it was.
    EXPECT_EQ(dialog.requestBody(), (Json{{"responsibilities", {"orders", "legacy"}}, {"notify_enabled", false}}));
}

TEST_F(TeamDialogTest, DefaultResponsibilitiesInEditAndInvite)
{
    signIn();
    Json roles = meta();
    // A role with an empty default list and one without any.
    const Json member{{"id", 3}, {"responsibilities", {"support", "catalog"}}, {"user", {{"phone", "0912"}}}};
    MemberEditDialog edit(root.get(), *session, member, roles);
    EXPECT_EQ(edit.choices()->role(), QStringLiteral("staff")); // no role: staff
    auto* choices = edit.choices();
    // In the edit dialog a role without defaults leaves the ticks alone, so "support" and
    // "catalog" outlast both "viewer" and "staff". "order_manager" has defaults, and they replace
    // the ticks instead of adding to them.
    choices->chooseRole(indexOf(choices, QStringLiteral("viewer")));
    EXPECT_EQ(ticked(choices), (QStringList{"support", "catalog"}));
    choices->chooseRole(indexOf(choices, QStringLiteral("staff")));
    EXPECT_EQ(ticked(choices), (QStringList{"support", "catalog"}));
    choices->chooseRole(indexOf(choices, QStringLiteral("order_manager")));
    EXPECT_EQ(ticked(choices), QStringList{"orders"});
    EXPECT_EQ(edit.requestBody()["role"], "order_manager");

    PageActions pageActions(root.get());
    InviteDialog invite(root.get(), *session, pageActions, roles, Json::array());
    auto* ic = invite.choices();
    EXPECT_EQ(ic->role(), QStringLiteral("admin")); // the first role, with its defaults
    EXPECT_EQ(ticked(ic).size(), 5);
    ic->chooseRole(indexOf(ic, QStringLiteral("warehouse_manager")));
    EXPECT_EQ(ticked(ic), QStringList{"warehouse"});
    // Unlike the edit dialog, the invite dialog clears the ticks for a role without defaults:
    // "warehouse" does not outlast the change to "viewer".
    ic->chooseRole(indexOf(ic, QStringLiteral("viewer")));
    EXPECT_TRUE(ticked(ic).isEmpty());

    // No roles from the server: "staff".
    InviteDialog bare(root.get(), *session, pageActions, Json{{"responsibilities", roles["responsibilities"]}}, Json::array());
    EXPECT_EQ(bare.choices()->role(), QStringLiteral("staff"));
    EXPECT_TRUE(ticked(bare.choices()).isEmpty());
}

TEST_F(TeamDialogTest, InviteStaysOpenUntilTheServiceTookIt)
{
    signIn();
    PageActions pageActions(root.get());
    InviteDialog dialog(root.get(), *session, pageActions, meta(), Json::array());
    dialog.show();
    // The button is found by its object name. If that name changes, findChild returns null and the
    // clicks below go through a null pointer.
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("confirmButton"));

    // Blank: an error under the field, nothing sent, still open.
    dialog.phoneField()->setText(QStringLiteral("   "));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isSubmitting(); }));
    // isVisibleTo asks whether the label would show whenever the dialog does, so the answer does
    // not depend on the dialog's own state.
    EXPECT_TRUE(dialog.phoneError()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.phoneError()->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(sentToEither("/stores/current/invitations").empty());

    // Refused: the service's message, the typed number kept.
    dialog.phoneField()->setText(QStringLiteral("۰۹۱۲"));
    confirm->click();
    // The server records a request before the dialog has handled the answer. Waiting for the count
    // alone could read the error label too early. The four-digit number passes the dialog's own
    // check, which stops blank input, and is refused by the service.
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/stores/current/invitations").size() == 1 && !dialog.isSubmitting(); }));
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("شماره موبایل معتبر نیست."));
    EXPECT_EQ(dialog.phoneField()->text(), QStringLiteral("۰۹۱۲"));
    EXPECT_TRUE(dialog.isVisible());

    // Persian and Arabic digits go out as ASCII.
    dialog.phoneField()->setText(QStringLiteral(" ۰۹۱۲٣٤٥۶۷۸۹ "));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.result() == QDialog::Accepted; }));
    const auto sent = sentToEither("/stores/current/invitations");
    // The refused request and this one; the blank attempt sent nothing. The assertion also guards
    // the calls to back() below.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().json()["phone"], "09123456789");
    // No role was chosen, so the first one, selected at the start, is sent.
    EXPECT_EQ(sent.back().json()["role"], "admin");
    EXPECT_EQ(dialog.sentPhone(), QStringLiteral("09123456789"));
    EXPECT_EQ(dialog.token().size(), 48);
    EXPECT_TRUE(dialog.inviteUrl().endsWith(QStringLiteral("/invite/") + dialog.token())) << dialog.inviteUrl().toStdString();
}

TEST_F(TeamDialogTest, AcceptRefusesABlankTokenAndKeepsTheError)
{
    signIn();
    PageActions actions(root.get());
    AcceptInvitationDialog dialog(root.get(), *session, actions);
    dialog.show();
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("confirmButton"));
    // The query follows "/invite/" directly, so the extracted token is empty and the dialog
    // answers with its own field error.
    dialog.tokenField()->setText(QStringLiteral("https://x/invite/?a=1"));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isSubmitting(); }));
    EXPECT_TRUE(dialog.tokenError()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.isVisible());

    // A token that climbs the path reaches the acceptance route as one segment: unknown, 404.
    dialog.tokenField()->setText(QStringLiteral("https://x/invite/../../stores/current/telegram-link"));
    confirm->click();
    // The dialog was already idle after the blank attempt, so the wait also asks for an error
    // text, which shows that the new attempt has been answered.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isSubmitting() && !dialog.errorLabel()->text().isEmpty(); }));
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("دعوت‌نامه پیدا نشد یا منقضی شده است."));
    EXPECT_TRUE(sentToEither("/stores/current/telegram-link").empty());
    // The field keeps the whole link as typed, not the token extracted from it.
    EXPECT_EQ(dialog.tokenField()->text(), QStringLiteral("https://x/invite/../../stores/current/telegram-link"));

    // Already a member: 422 and its message.
    dialog.tokenField()->setText(QString::fromStdString(primary->data()["team"]["invitations"][0]["token"].get<std::string>()));
    // Changes the user while the dialog stays open, so the same dialog now accepts on behalf of
    // someone who already belongs to the store.
    signIn(QStringLiteral("09120000003"));
    confirm->click();
    // Waits for this exact message because the 404 text of the previous attempt may still be in
    // the label.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.errorLabel()->text() == QStringLiteral("شما از قبل عضو این فروشگاه هستید."); }));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TeamDialogTest, OpenOrCopyByScheme)
{
    signIn();
    QList<QUrl> opened;
    bool opens = true;
    // Stands in for the system: it notes each URL it is asked to open and answers with the current
    // value of opens, which the loop below sets for each row.
    setOsUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    struct Case
    {
        QString text;
        bool systemOpens;
        bool opened;
        bool copied;
    };
    // "opened" means that the opener was asked, not that it succeeded. That is why the third row
    // expects both: the opener is called, returns false, and the text is then copied.
    const Case cases[] = {
        {QStringLiteral("https://app.example/invite/12"), true, true, false},
        {QStringLiteral("tg://resolve?domain=orvanta_bot&start=abc"), true, true, false},
        {QStringLiteral("https://app.example/invite/12"), false, true, true}, // the system refused: copied
        {QStringLiteral("ftp://files.example/x"), true, false, true},
        {QStringLiteral("418203957716"), true, false, true},
    };
    for (const Case& c : cases) {
        // Clears the opener's list, the clipboard and the snack bars for each row; otherwise a row
        // could pass on what the one before it left behind.
        opened.clear();
        opens = c.systemOpens;
        QGuiApplication::clipboard()->clear();
        snackBars->clearQueue();
        snackBars->hideCurrent();
        // The checks below rely on test::run returning only after the coroutine has finished.
        test::run(openOrCopy(root.get(), c.text, QStringLiteral("لینک")));
        EXPECT_EQ(!opened.isEmpty(), c.opened) << c.text.toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text() == c.text, c.copied) << c.text.toStdString();
        if (c.copied)
            EXPECT_EQ(snackBars->lastShown(), QStringLiteral("لینک کپی شد"));
    }
    // A blank text copies nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    copyText(root.get(), QStringLiteral("  "), QStringLiteral("توکن"));
    // The clipboard was filled beforehand so that clearing it would be noticed as well as copying
    // the spaces.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

} // namespace
