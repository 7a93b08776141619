/*
 * Checks the team page: who may see and do what, and how members, invitations and Telegram links
 * change through its dialogs. The tests sign in as different users of the same stores, so most
 * expectations follow from the viewer's role and from whose row it is. An action is started by a
 * button or a launched coroutine, its dialog is found by object name and confirmed, and the test
 * waits for the request or for the reloaded list. Member rows are looked up by user id and then
 * handled by membership id, which is a different number.
 */
#include "features/team/team_page.h"

#include "core/async/launch.h"
#include "core/session/store_member.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/activity/activity_logs_page.h"
#include "features/activity/activity_routes.h"
#include "features/team/link_dialogs.h"
#include "features/team/member_dialogs.h"
#include "features/team/team_member_page.h"
#include "features/team/team_row_delegate.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta::team;
using namespace orvanta::activity;

using namespace orvanta;
using devserver::Json;

namespace {

// Helpers for finding dialogs, rows and recorded requests. Those that search the window look for
// visible widgets only, because a closed one may still be among its children.
class TeamPageTest : public test::PageTest
{
protected:
    TeamPage* open()
    {
        auto* page = show(new TeamPage(*session));
        // Unlike a plain wait for the end of loading, this demands content. On failure the status
        // and error text are printed, since the test goes on with a page that has no rows.
        EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }))
            << int(page->state().status()) << page->state().errorMessage().toStdString();
        return page;
    }

    // The visible dialog of that name, now.
    template<typename Dialog>
    Dialog* shownDialog(const char* name)
    {
        for (Dialog* d : root->findChildren<Dialog*>(QString::fromLatin1(name)))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // ... once it shows (a wait: not for asserting that none shows).
    template<typename Dialog>
    Dialog* dialog(const char* name)
    {
        Dialog* found = nullptr;
        // Assigns and tests in one go, so the pointer returned is the one that ended the wait; it
        // stays null if the time runs out.
        test::waitUntil([&] { return (found = shownDialog<Dialog>(name)) != nullptr; });
        return found;
    }

    // The ASSERTs need a function returning void. They end only this function, so the calling test
    // goes on after a failure.
    static void press(QWidget* d, const char* button)
    {
        ASSERT_NE(d, nullptr);
        auto* b = d->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    // Fills a menu that is never shown and returns the identifiers stored in its actions. Tests
    // thereby compare names such as "edit" and "remove" instead of translated labels.
    QStringList menuOf(TeamPage* page, qint64 memberId)
    {
        QMenu menu;
        page->fillMenu(menu, page->rowOfMember(memberId));
        QStringList entries;
        for (QAction* a : menu.actions())
            entries << a->data().toString();
        return entries;
    }

    // The membership id of a user in the current store.
    static qint64 memberOf(TeamPage* page, qint64 userId)
    {
        // The user id is compared and the membership id returned. 0 means that the user is not a
        // member here.
        for (const Json& m : page->members())
            if (m.value("user_id", 0) == userId)
                return m.value("id", 0LL);
        return 0;
    }

    // Looks in the session's own list of stores, so it turns true only once the app has taken the
    // new store in, not as soon as the backend has it.
    bool hasStore(qint64 id) const
    {
        for (const Json& s : session->stores())
            if (s.value("id", 0LL) == id)
                return true;
        return false;
    }

    // Does not wait. Callers poll it, as a member's page appears only some time after openMember()
    // is launched.
    TeamMemberPage* shownMember() const
    {
        for (TeamMemberPage* p : root->findChildren<TeamMemberPage*>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

    size_t requests(const std::string& method, const std::string& path) const { return sentToEither(method, path).size(); }
};

TEST_F(TeamPageTest, WhatEachViewerSees)
{
    struct Case
    {
        const char* phone;
        bool manages;
    };
    // The first two users manage the store and the last two do not; every expectation in the loop
    // hangs on this one flag.
    const Case cases[] = {{"09120000001", true}, {"09120000002", true}, {"09120000003", false}, {"09120000004", false}};
    for (const Case& c : cases) {
        // Requests are counted per viewer, so those of the viewer before have to be forgotten
        // first.
        clearSent();
        signIn(QString::fromLatin1(c.phone));
        // The expectations hold for this store, so it is chosen outright instead of relying on the
        // one picked at sign-in.
        selectStore(1);
        auto* page = open();
        ASSERT_TRUE(page->state().hasContent()) << c.phone;
        EXPECT_EQ(page->canManage(), c.manages) << c.phone;
        EXPECT_EQ(page->inviteButton() != nullptr, c.manages) << c.phone;
        EXPECT_TRUE(page->acceptButton()->isVisibleTo(page));
        EXPECT_TRUE(page->telegramButton()->isVisibleTo(page));
        // For those who cannot manage, the invitations are not even requested, rather than fetched
        // and then hidden.
        EXPECT_EQ(requests("GET", "/stores/current/invitations"), c.manages ? 1u : 0u) << c.phone;
        EXPECT_EQ(page->invitations().size(), c.manages ? 2u : 0u) << c.phone;
        EXPECT_EQ(page->rowOfInvitation(1) >= 0, c.manages) << c.phone;
        // The member list itself is the same for everyone.
        EXPECT_EQ(page->members().size(), 5u);
        // The owner's row never offers removal; other viewers get no edit or removal.
        const QStringList ownerMenu = menuOf(page, memberOf(page, 1));
        EXPECT_FALSE(ownerMenu.contains(QStringLiteral("remove"))) << c.phone;
        EXPECT_EQ(ownerMenu.contains(QStringLiteral("edit")), c.manages) << c.phone;
        // User 5 is an ordinary member, so managers are offered the removal that the owner's row
        // lacks.
        EXPECT_EQ(menuOf(page, memberOf(page, 5)).contains(QStringLiteral("remove")), c.manages) << c.phone;
        // Takes the page away and waits until its requests are done; a late one would otherwise be
        // counted for the next viewer.
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(TeamPageTest, ViewerUnlinksTheirOwnTelegramOnly)
{
    // User 3 is linked in the first store and manages nothing there.
    signIn(QStringLiteral("09120000003"));
    selectStore(1);
    auto* page = open();
    // The exact list matters: one entry for the own link, and no edit or removal.
    EXPECT_EQ(menuOf(page, memberOf(page, 3)), QStringList{QStringLiteral("unlink_self")});
    EXPECT_TRUE(menuOf(page, memberOf(page, 1)).isEmpty()); // the owner is linked too
    // The list has one row ahead of the members, so a member's row number is one more than the
    // index in members(): row 3, for instance, is index 2. The user id is checked next to prove
    // the lookup right.
    const Json self = page->members()[size_t(page->rowOfMember(memberOf(page, 3)) - 1)];
    ASSERT_EQ(self.value("user_id", 0), 3);
    launch(page, page->unlinkTelegram(self));
    auto* confirm = dialog<QDialog>("unlinkTelegramDialog");
    ASSERT_NE(confirm, nullptr);
    // A right-to-left mark leads every Persian confirmation, whatever its first word.
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), QStringLiteral("\u200Fآیا اتصال تلگرام حساب شما قطع شود؟"));
    press(confirm, "confirmButton");
    // The path names no member, so what is removed is the link of the signed-in user.
    ASSERT_TRUE(test::waitUntil([&] { return requests("DELETE", "/stores/current/telegram-link") == 1; }));
    // Reloaded: the own row has no menu left.
    EXPECT_TRUE(test::waitUntil([&] { return !page->state().isFetching() && menuOf(page, memberOf(page, 3)).isEmpty(); }));
}

TEST_F(TeamPageTest, EditingAMemberSendsThePatchAndReloads)
{
    signIn();
    auto* page = open();
    // The membership id is used to find the record now and to build the request path later.
    const qint64 id = memberOf(page, 5);
    Json member;
    for (const Json& m : page->members())
        if (m.value("id", 0LL) == id)
            member = m;
    launch(page, page->editMember(member));
    auto* edit = dialog<MemberEditDialog>("memberEditDialog");
    ASSERT_NE(edit, nullptr);
    auto* choices = edit->choices();
    // The choice takes a position in the box, so the role's name is first looked up in the item
    // data.
    choices->chooseRole(choices->roleChoice()->findData(QStringLiteral("finance_manager")));
    edit->notifySwitch()->setChecked(false);
    press(edit, "confirmButton");
    const std::string path = "/stores/current/members/" + std::to_string(id);
    ASSERT_TRUE(test::waitUntil([&] { return requests("PATCH", path) == 1; }));
    // User 5 stands fifth in the list, at index 4. Waiting for the new role there shows that the
    // list was loaded again after the PATCH.
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent() && !page->state().isFetching() && page->members()[4].value("role", "") == "finance_manager"; }));
    const Json body = sentToEither(path).back().json();
    // The test never set the responsibilities; "finance" came with the choice of the role. The
    // whole body is compared, so an additional key would fail as well.
    EXPECT_EQ(body, (Json{{"role", "finance_manager"}, {"responsibilities", {"finance"}}, {"notify_enabled", false}}));
}

TEST_F(TeamPageTest, AcceptedInvitationJoinsTheStoreSwitchAndKeepsTheCurrentStore)
{
    // An invitation to the café, which user 3 is not in yet.
    primary->data()["team"]["invitations"].push_back(
        Json{{"id", 9}, {"store_id", 3}, {"phone", "09120000003"}, {"role", "staff"}, {"responsibilities", Json::array()}, {"token", "5551234"}});
    signIn(QStringLiteral("09120000003"));
    selectStore(1);
    // Makes sure the later wait for store 3 cannot be satisfied from the start.
    EXPECT_FALSE(hasStore(3));
    auto* page = open();
    page->acceptButton()->click();
    auto* accept = dialog<AcceptInvitationDialog>("acceptInvitationDialog");
    ASSERT_NE(accept, nullptr);
    // A whole link pasted with spaces around it and a query behind it. Only 5551234, the last part
    // of its path, may be used as the token, as the request path below confirms.
    accept->tokenField()->setText(QStringLiteral(" https://app.example/invite/5551234?from=sms "));
    press(accept, "confirmButton");
    ASSERT_TRUE(test::waitUntil([&] { return hasStore(3); }));
    // Joining adds the store to the list but does not switch to it.
    EXPECT_EQ(session->currentStore().value("id", 0), 1);
    EXPECT_EQ(sentToEither("/invitations/5551234/accept").size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("به فروشگاه «کافه کتاب سپید» پیوستید."); }));
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent() && !page->state().isFetching(); }));
}

TEST_F(TeamPageTest, InviteSharesTheLinkAndReloads)
{
    signIn();
    auto* page = open();
    page->inviteButton()->click();
    auto* invite = dialog<InviteDialog>("inviteDialog");
    ASSERT_NE(invite, nullptr);
    // Typed in Persian digits; the share dialog and the new invitation both show the number in
    // ASCII digits.
    invite->phoneField()->setText(QStringLiteral("۰۹۱۲۷۷۷۶۶۵۵"));
    press(invite, "confirmButton");
    // The dialog to share the link follows only after the invitation has been accepted by the
    // backend.
    auto* share = dialog<InviteShareDialog>("inviteShareDialog");
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->linkRow()->valueLabel()->text().contains(QStringLiteral("/invite/")));
    EXPECT_EQ(share->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("برای «09127776655» لینک و توکن را بفرستید:"));
    press(share, "closeButton");
    // Two invitations were there before, so three means the list has been loaded again with the
    // new one, which comes last.
    ASSERT_TRUE(test::waitUntil([&] { return page->invitations().size() == 3 && !page->state().isFetching(); }));
    EXPECT_EQ(page->invitations().back().value("phone", ""), "09127776655");
}

// On an invitation card the link opens as a link does and a click on the
// token copies it; neither opens the share dialog.
TEST_F(TeamPageTest, AnInvitationsLinkOpensAndItsTokenCopies)
{
    QList<QUrl> opened;
    // Takes the place of the system's browser, so a click only records the address. Returning true
    // reports it as opened.
    setOsUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    signIn();
    auto* page = open();
    const int row = page->rowOfInvitation(1);
    ASSERT_GE(row, 0);
    // A list row wraps the data it shows; the invitation itself is under "record".
    const Json invitation = page->list()->records()->record(row)["record"];
    const QRect rect = page->list()->rowRect(row);
    // Valid because the team page's list uses this delegate; the cast itself checks nothing at run
    // time.
    const auto* delegate = static_cast<TeamRowDelegate*>(page->list()->rowDelegate());
    // The widest area of each id is the value's text, the buttons beside it are smaller.
    const auto textOf = [&](const QString& id) {
        // Starts out empty and stays so when no button has the id, which the isEmpty() checks
        // below catch before a click goes to a meaningless point.
        QRect widest;
        for (const RowButton& b : delegate->buttons(page->list()->records()->record(row), rect,
                                                    page->list()->layoutDirection() == Qt::RightToLeft)) {
            if (b.id == id && b.rect.width() > widest.width())
                widest = b.rect;
        }
        return widest;
    };
    const QRect link = textOf(TeamRowDelegate::openLinkButton);
    ASSERT_FALSE(link.isEmpty());
    // Sent to the viewport, the widget that receives a list's mouse events and whose coordinates
    // the row rectangles use.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, link.center());
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.front().toString(), json::text(invitation, "invite_url"));

    const QRect token = textOf(TeamRowDelegate::copyTokenButton);
    ASSERT_FALSE(token.isEmpty());
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, token.center());
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::clipboard()->text() == json::text(invitation, "token"); }));
    // A share dialog opened by mistake could come late, so everything is allowed to finish before
    // its absence is checked.
    ASSERT_TRUE(waitForIdle());
    // Uses the lookup that does not wait, since here none is the expected result.
    EXPECT_EQ(shownDialog<InviteShareDialog>("inviteShareDialog"), nullptr);
    // Removes the opener, which refers to a local variable of this test and must not be called
    // after it.
    setOsUrlOpenerForTesting({});
}

// A refused invitation leaves the dialog open with its message and what was
// typed, so the number can be put right and sent again.
TEST_F(TeamPageTest, RefusedInviteKeepsTheDialogAndTheNumber)
{
    signIn();
    auto* page = open();
    page->inviteButton()->click();
    auto* invite = dialog<InviteDialog>("inviteDialog");
    ASSERT_NE(invite, nullptr);
    // Four digits only, too short for a phone number.
    invite->phoneField()->setText(QStringLiteral("۰۹۱۲"));
    press(invite, "confirmButton");
    // Both conditions are needed: the submit has ended, and it has left a message.
    ASSERT_TRUE(test::waitUntil([&] { return !invite->isSubmitting() && !invite->errorLabel()->text().isEmpty(); }));
    EXPECT_TRUE(invite->isVisible());
    EXPECT_TRUE(invite->errorLabel()->isVisibleTo(invite));
    // Still in the Persian digits typed, not replaced by a converted number.
    EXPECT_EQ(invite->phoneField()->text(), QStringLiteral("۰۹۱۲"));
    // The number did go out once, so the refusal is the backend's and not a check in the dialog.
    EXPECT_EQ(requests("POST", "/stores/current/invitations"), 1u);

    // Continues in the same dialog, which must accept a second try after the refusal.
    invite->phoneField()->setText(QStringLiteral("09127776655"));
    press(invite, "confirmButton");
    EXPECT_NE(dialog<InviteShareDialog>("inviteShareDialog"), nullptr);
}

TEST_F(TeamPageTest, RemovingAMemberAsksAndNeverTheOwner)
{
    signIn();
    auto* page = open();
    Json owner = page->members()[0];
    ASSERT_EQ(owner.value("role", ""), "owner");
    // Can be run to its end because it returns without asking for the owner. Waiting on a dialog
    // would keep it from finishing.
    test::run([&]() -> QCoro::Task<> { co_await page->removeMember(owner); }());
    EXPECT_EQ(root->findChild<QDialog*>(QStringLiteral("removeMemberDialog")), nullptr);

    // Index 3 is an ordinary member, for whom the question does appear.
    const Json viewer = page->members()[3];
    launch(page, page->removeMember(viewer));
    auto* confirm = dialog<QDialog>("removeMemberDialog");
    ASSERT_NE(confirm, nullptr);
    const QString question = confirm->findChild<QLabel*>(QStringLiteral("dialogText"))->text();
    // The name comes first in the question and may be in Latin letters. The leading mark keeps the
    // text right to left even then, as the first strong character decides the direction.
    EXPECT_TRUE(question.startsWith(QStringLiteral("\u200F«") + StoreMember::displayName(viewer) + QStringLiteral("» از تیم فروشگاه حذف شود؟\n")));
    EXPECT_TRUE(question.isRightToLeft());
    press(confirm, "confirmButton");
    // Five members less the one removed.
    ASSERT_TRUE(test::waitUntil([&] { return page->members().size() == 4 && !page->state().isFetching(); }));
}

TEST_F(TeamPageTest, MemberPageByViewer)
{
    signIn();
    // Needed before a member is opened, because that page embeds the activity log.
    registerActivityRoutes();
    auto* page = open();
    const Json owner = page->members()[0];
    const Json linkedOther = page->members()[2]; // user 3, Telegram linked
    const Json admin = page->members()[1];

    struct Case
    {
        Json member;
        bool edit, remove, unlink;
    };
    // An owner can be edited but not removed, and unlinking is offered only where Telegram is
    // linked, which is why the admin has none.
    const Case cases[] = {{owner, true, false, true}, {linkedOther, true, true, true}, {admin, true, true, false}};
    for (const Case& c : cases) {
        // Launched and not awaited, so the test can inspect the member's page while the call is
        // under way.
        launch(page, page->openMember(c.member));
        TeamMemberPage* member = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (member = shownMember()) != nullptr; }));
        // A button that was never created and one that is hidden both count as not offered.
        EXPECT_EQ(member->editButton() != nullptr && member->editButton()->isVisibleTo(member), c.edit) << c.member.dump();
        EXPECT_EQ(member->removeButton() != nullptr && member->removeButton()->isVisibleTo(member), c.remove) << c.member.dump();
        EXPECT_EQ(member->unlinkButton() != nullptr && member->unlinkButton()->isVisibleTo(member), c.unlink) << c.member.dump();
        // The member's own log, embedded, asked with their user id.
        auto* log = member->findChild<ActivityLogsPage*>();
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(log->isEmbedded());
        ASSERT_TRUE(test::waitUntil([&] { return log->state().hasContent(); }));
        const auto asked = sentToEither("/activity-logs");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().query.count("actor_user_id"), 1u);
        // The log is filtered by user id and not by the membership id, so the value is taken from
        // "user_id".
        EXPECT_EQ(asked.back().query.find("actor_user_id")->second, std::to_string(c.member.value("user_id", 0)));
        // Becomes null by itself if going back deletes the page, so the wait accepts a deleted
        // page as well as a hidden one and never touches a dangling pointer.
        const QPointer<TeamMemberPage> gone(member);
        member->goBack();
        ASSERT_TRUE(test::waitUntil([&] { return !gone || !gone->isVisible(); }));
        // Lets a reload of the list finish before the next member is opened from it.
        ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent() && !page->state().isFetching(); }));
    }

    // A viewer who manages nothing sees no edit or removal, and no unlink of another's Telegram.
    signIn(QStringLiteral("09120000004"));
    selectStore(1);
    auto* viewerPage = open();
    // The record was read in the owner's session and its Telegram is linked, so a missing unlink
    // button can only be due to who is looking.
    launch(viewerPage, viewerPage->openMember(linkedOther));
    TeamMemberPage* member = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (member = shownMember()) != nullptr; }));
    EXPECT_FALSE(member->editButton() && member->editButton()->isVisibleTo(member));
    EXPECT_FALSE(member->removeButton() && member->removeButton()->isVisibleTo(member));
    EXPECT_FALSE(member->unlinkButton() && member->unlinkButton()->isVisibleTo(member));
}

} // namespace
