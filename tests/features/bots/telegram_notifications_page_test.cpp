/*
 * Drives the notification settings page for Telegram and Bale against a primary and a fallback
 * test server. A typical test opens the page, which loads its section with a GET, edits fields,
 * saves, and then compares the PUT body the server received with the expected JSON. The snack
 * message marks the end of a save, so the tests wait for it, and often for the page to settle,
 * before they look at requests or widgets. The snack list and the request log live as long as the
 * test, so a test that saves more than once may have to clear them in between.
 */
#include "features/bots/telegram_notifications_page.h"

#include "bots_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// Used both to script answers and to look up what was sent, so it has to be the exact path the
// page asks for in Telegram mode. The Bale page uses another path.
const char* const notificationsPath = "/channels/telegram/notifications";
// Both halves are matched elsewhere: the digits before the colon come back in the bot name
// @notify_7654321_bot, and the start of the second half is the text that must not appear in the
// stored section.
const char* const token = "7654321:AAH-notifyTokenAbCdEfGh123";

// Adds to the shared bots fixture a way to open this page, find its switches and replace the
// section it loads.
class NotificationsPageTest : public test::BotsTest
{
protected:
    TelegramNotificationsPage* openPage(bool bale = false) { return open(new TelegramNotificationsPage(*session, bale)); }

    // Finds a switch by object name. The result is null when no checkbox has that name, and the
    // tests use it without a check, so these names have to stay in step with the page.
    QCheckBox* check(TelegramNotificationsPage* page, const char* name) const
    {
        return page->findChild<QCheckBox*>(QString::fromLatin1(name));
    }

    // Gives both servers the same section, so the page loads the same values whichever of them
    // answers. The section is wrapped in "data", as the page expects it.
    void scriptSection(const Json& section)
    {
        primary->script("GET", notificationsPath, Reply::json(Json{{"data", section}}));
        fallback->script("GET", notificationsPath, Reply::json(Json{{"data", section}}));
    }
};

TEST_F(NotificationsPageTest, LoadsTheStoredSectionAndSendsItBackInOrder)
{
    TelegramNotificationsPage* page = openPage();
    // The title holds a zero-width non-joiner, written as an escape because it cannot be seen in
    // the source. The text must match to the character.
    EXPECT_EQ(page->title(), QStringLiteral("اعلان\u200Cها"));
    EXPECT_TRUE(check(page, "notificationsEnabled")->isChecked());
    // A number stored is its digits in the field, and goes back as text.
    EXPECT_EQ(page->adminIdField()->text(), QStringLiteral("541200311"));
    EXPECT_TRUE(page->storeBotChoice()->isChecked());
    // isVisibleTo(page) asks whether the part would show if the page did, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(page->tokenPart()->isVisibleTo(page));
    // The bot name stands between a left-to-right isolate and its closing mark, which keep the
    // Latin name and its @ in order inside right-to-left text.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("storeBotChoiceLine"))->text(), QStringLiteral("\u2066@naghsh_gallery_bot\u2069"));
    EXPECT_FALSE(check(page, "event_sms_low_balance")->isChecked());

    page->appBarSave()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    const Json body = lastBody("PUT", notificationsPath);
    // Compares the whole body, so a key too many fails as well as one missing: with the shop bot
    // chosen, no bot_token may appear here.
    EXPECT_EQ(body, Json({{"enabled", true},
                          {"admin_chat_id", "541200311"},
                          {"bot_mode", "store"},
                          {"events",
                           {{"new_order", true},
                            {"wallet_topup", true},
                            {"shetab_wallet", true},
                            {"support_ticket", true},
                            {"sms_low_balance", false}}}}));
}

// A switch is off only for a stored false. Here wallet_topup is false and reads off,
// support_ticket is null and reads on, and new_order is absent and reads on.
TEST_F(NotificationsPageTest, EventsReadOnlyAFalseAsOffAndStayWhileNoticesAreOff)
{
    scriptSection(Json{{"enabled", false}, {"events", {{"wallet_topup", false}, {"support_ticket", nullptr}}}});
    TelegramNotificationsPage* page = openPage();
    EXPECT_TRUE(check(page, "event_new_order")->isChecked());
    EXPECT_FALSE(check(page, "event_wallet_topup")->isChecked());
    EXPECT_TRUE(check(page, "event_support_ticket")->isChecked());
    // Off notices: the events are shown, not to be changed, and still sent.
    EXPECT_FALSE(check(page, "event_new_order")->isEnabled());
    // With notices off an empty admin id goes through as empty text.
    EXPECT_TRUE(page->adminIdField()->text().isEmpty());
    // Drops the scripted section on the primary server alone; the fallback keeps its copy.
    primary->clearScripts();
    page->appBarSave()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    const Json body = lastBody("PUT", notificationsPath);
    EXPECT_EQ(body["admin_chat_id"], "");
    EXPECT_EQ(body["events"]["wallet_topup"], false);
    EXPECT_EQ(body["events"]["new_order"], true);

    // Missing events: every switch on.
    scriptSection(Json{{"enabled", true}});
    // Loads into the same page, where wallet_topup was off. It has to come back on, so a missing
    // key sets the switch rather than leaving its earlier state.
    page->reload();
    ASSERT_TRUE(settled(page));
    for (const char* name : {"event_new_order", "event_wallet_topup", "event_shetab_wallet", "event_support_ticket", "event_sms_low_balance"})
        EXPECT_TRUE(check(page, name)->isChecked()) << name;
}

// Filtering while typing and checking on save are separate: the field lets a minus stand anywhere,
// and the save decides whether the whole is a valid id.
TEST_F(NotificationsPageTest, TheAdminIdFieldKeepsOnlyAMinusAndDigits)
{
    TelegramNotificationsPage* page = openPage();
    // Persian and Arabic digits become Latin ones and other characters drop out: "۵۴۱ ۲۰۰" loses
    // its space and gives 541200, while "٣-٤" keeps its minus and gives 3-4.
    const struct
    {
        const char* typed;
        const char* kept;
    } cases[] = {{"-100123", "-100123"}, {"12ab3", "123"}, {"۵۴۱ ۲۰۰", "541200"}, {"٣-٤", "3-4"}, {"chat", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page->adminIdField()->clear();
        // Typed key by key, letters of any script.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // The key code is unknown on purpose: the character travels in the event's text, as it
            // does for scripts without key codes of their own. One QChar per key is enough, since
            // no character in the cases needs a surrogate pair.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            // sendEvent delivers the key before it returns, so the text can be compared right
            // after the loop without waiting.
            QApplication::sendEvent(page->adminIdField(), &press);
        }
        EXPECT_EQ(page->adminIdField()->text(), QString::fromUtf8(c.kept));
    }
    // A group's negative id goes as text; a minus after digits is refused before sending.
    page->adminIdField()->setText(QStringLiteral("-100123"));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    EXPECT_EQ(lastBody("PUT", notificationsPath)["admin_chat_id"], "-100123");
    // The save above did send a PUT. Without clearing it, the check for no request at the end
    // would fail.
    clearRequests();
    page->adminIdField()->setText(QStringLiteral("3-4"));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("آیدی عددی مدیر معتبر نیست")));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(sent("PUT", notificationsPath).empty());
}

// The checks run one at a time: first the admin id, which is required while notices are on, then
// the token, which is required once the separate bot is chosen and none is kept.
TEST_F(NotificationsPageTest, TheChecksBeforeASaveSendNothing)
{
    TelegramNotificationsPage* page = openPage();
    page->adminIdField()->clear();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("آیدی عددی مدیر را وارد کنید")));
    page->adminIdField()->setText(QStringLiteral("541200311"));
    page->customBotChoice()->click();
    EXPECT_TRUE(page->tokenPart()->isVisibleTo(page));
    // No token is stored for this bot yet, so there is nothing to remove and the button stays
    // hidden.
    EXPECT_FALSE(page->clearTokenButton()->isVisibleTo(page));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("توکن ربات اعلان را وارد کنید")));
    ASSERT_TRUE(settled(page));
    // Covers both refused saves at once, as the log has not been cleared since the page opened.
    // Settling first gives a late request time to show up.
    EXPECT_TRUE(sent("PUT", notificationsPath).empty());
    EXPECT_EQ(page->adminIdField()->text(), QStringLiteral("541200311"));
}

TEST_F(NotificationsPageTest, TheTokenGoesOnlyWithTheSeparateBotAndNeverComesBack)
{
    TelegramNotificationsPage* page = openPage();
    // Typed, then the shop bot chosen again: the token stays home.
    page->customBotChoice()->click();
    page->tokenField()->setText(QString::fromLatin1(token));
    page->storeBotChoice()->click();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    // The key must be absent, not merely empty, although the token was still typed in when the
    // shop bot was chosen again.
    EXPECT_FALSE(lastBody("PUT", notificationsPath).contains("bot_token"));

    // The next save ends with the same message as the last one, so the old message is dropped
    // before waiting for the new.
    snacks.clear();
    page->customBotChoice()->click();
    page->tokenField()->setText(QString::fromLatin1(token));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastBody("PUT", notificationsPath)["bot_token"], token);
    // The field empties; the backend answers that a token is kept, not the token.
    EXPECT_TRUE(page->tokenField()->text().isEmpty());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("customBotChoiceLine"))->text(),
              QStringLiteral("ذخیره شده · \u2066@notify_7654321_bot\u2069"));
    // Asks the backend directly instead of reading the page, and searches the whole dumped
    // section, so the token would be found under any key. The search uses the second half because
    // the digits of the first are part of the bot name.
    const Json stored = run(session->api().get(QString::fromLatin1(notificationsPath)));
    EXPECT_EQ(stored["data"].dump().find("AAH-notify"), std::string::npos);
    EXPECT_EQ(stored["data"]["has_custom_bot_token"], true);

    // With a token kept, a save with the field empty passes and sends none.
    clearRequests();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    EXPECT_FALSE(lastBody("PUT", notificationsPath).contains("bot_token"));
}

TEST_F(NotificationsPageTest, RemovingTheTokenChangesOnlyTheSender)
{
    // Stores the token before the page opens, so that the first load already finds the separate
    // bot chosen and a token to remove.
    run(session->api().put(QString::fromLatin1(notificationsPath), Json{{"enabled", true}, {"admin_chat_id", "541200311"}, {"bot_mode", "custom"}, {"bot_token", token}}));
    TelegramNotificationsPage* page = openPage();
    ASSERT_TRUE(page->customBotChoice()->isChecked());
    ASSERT_TRUE(page->clearTokenButton()->isVisibleTo(page));
    // Edits elsewhere on the page stay as typed.
    page->adminIdField()->setText(QStringLiteral("999"));
    check(page, "event_new_order")->click();
    clearRequests();

    // Removal asks first. Declining the dialog must leave the request log empty, and accepting it
    // sends the request checked below.
    page->clearTokenButton()->click();
    answerDialog(false);
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(sent("PUT", notificationsPath).empty());

    page->clearTokenButton()->click();
    answerDialog(true);
    ASSERT_TRUE(waitForSnack(QStringLiteral("توکن ربات اعلان حذف شد.")));
    ASSERT_TRUE(settled(page));
    // The body is just these two keys. The typed 999 and the changed event are not part of it,
    // which is why they must still be on screen, unsaved, afterwards.
    EXPECT_EQ(lastBody("PUT", notificationsPath), Json({{"clear_custom_bot_token", true}, {"bot_mode", "store"}}));
    EXPECT_TRUE(page->storeBotChoice()->isChecked());
    EXPECT_FALSE(page->tokenPart()->isVisibleTo(page));
    EXPECT_EQ(page->adminIdField()->text(), QStringLiteral("999"));
    EXPECT_FALSE(check(page, "event_new_order")->isChecked());
    // Choosing the separate bot again shows that the page has forgotten the token: no remove
    // button, and the line asks for a new one.
    page->customBotChoice()->click();
    EXPECT_FALSE(page->clearTokenButton()->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("customBotChoiceLine"))->text(), QStringLiteral("توکن BotFather را وارد کنید"));
}

TEST_F(NotificationsPageTest, ASaveAnswerWithoutTheSectionKeepsWhatWasSent)
{
    TelegramNotificationsPage* page = openPage();
    // The answer has a message but no "data", so the page has no stored section to show and must
    // go by what it sent. Its message also replaces the page's usual one.
    primary->script("PUT", notificationsPath, Reply::json(Json{{"message", "ثبت شد"}}), 1);
    page->customBotChoice()->click();
    page->tokenField()->setText(QString::fromLatin1(token));
    check(page, "event_wallet_topup")->click();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("ثبت شد")));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(page->customBotChoice()->isChecked());
    EXPECT_TRUE(check(page, "notificationsEnabled")->isChecked());
    EXPECT_FALSE(check(page, "event_wallet_topup")->isChecked());
    EXPECT_TRUE(page->tokenField()->text().isEmpty());
    // The answer did not say that a token is kept; the page concludes it from having just sent
    // one, and so offers to remove it.
    EXPECT_TRUE(page->clearTokenButton()->isVisibleTo(page));
    EXPECT_FALSE(page->hasUnsavedInput());
}

TEST_F(NotificationsPageTest, AFailedLoadOffersNoSaveAndTheBaleSectionGoesInItsEnvelope)
{
    // Both servers have to fail, or the other one could still supply a section and the page would
    // load.
    primary->script("GET", notificationsPath, Reply::error(500, "خطای سرور"));
    fallback->script("GET", notificationsPath, Reply::error(500, "خطای سرور"));
    TelegramNotificationsPage* page = openPage();
    EXPECT_TRUE(page->state().hasError());
    EXPECT_FALSE(page->appBarSave()->isEnabled());

    // The Bale page asks another path, so the failures scripted above do not touch it and it loads
    // normally.
    auto* bale = open(new TelegramNotificationsPage(*session, true));
    EXPECT_EQ(bale->findChild<QCheckBox*>(QStringLiteral("notificationsEnabled"))->text(), QStringLiteral("فعال\u200Cسازی اعلان بله"));
    bale->adminIdField()->setText(QStringLiteral("700100"));
    bale->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات اعلان ذخیره شد.")));
    const Json body = lastBody("PUT", "/channels/bale/settings/notifications");
    // Telegram sends the section's keys at the top level; Bale puts them under "data" beside a
    // "mode".
    EXPECT_EQ(body["mode"], "own");
    EXPECT_EQ(body["data"]["admin_chat_id"], "700100");
}

} // namespace
