// What every bot section page shares: a page that failed to load offers no
// save, Bale's sections come in their envelope (a missing inner section is
// the defaults), and a save tells what the backend said or "ذخیره شد".
#include "bot_page_fixture.h"
#include "features/bots/bots_routes.h"
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/bots/telegram_lock_page.h"
#include "features/bots/telegram_menu_page.h"
#include "features/bots/telegram_payment_page.h"
#include "features/bots/telegram_texts_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <functional>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// A row of the table that lets one test body run for all the section pages.
struct SectionPage
{
    // Used in the trace text alone, to tell which page failed.
    const char* name;
    const char* section; // the GET that fails
    // Makes a new page for a session, for Bale when the flag is true. The tests pass the result
    // straight on to open().
    std::function<BotPage*(SessionState&, bool)> make;
};

// The menu page is listed with "keyboard", since a failed read of that section is enough to fail
// its load too.
const SectionPage sectionPages[] = {
    {"home", "home", [](SessionState& s, bool bale) -> BotPage* { return new TelegramHomePage(s, bale); }},
    {"menu", "keyboard", [](SessionState& s, bool bale) -> BotPage* { return new TelegramMenuPage(s, bale); }},
    {"keyboard", "keyboard", [](SessionState& s, bool bale) -> BotPage* { return new TelegramKeyboardPage(s, bale); }},
    {"lock", "lock", [](SessionState& s, bool bale) -> BotPage* { return new TelegramLockPage(s, bale); }},
    {"payment", "payment", [](SessionState& s, bool bale) -> BotPage* { return new TelegramPaymentPage(s, bale); }},
    {"texts", "texts", [](SessionState& s, bool bale) -> BotPage* { return new TelegramTextsPage(s, bale); }},
};

// Uses the general fixture and not BotPageTest, which is bound to one page type, while these tests
// go through several.
class SectionPagesTest : public test::BotsTest
{
};

TEST_F(SectionPagesTest, APageThatFailedToLoadOffersNoSave)
{
    for (const SectionPage& p : sectionPages) {
        for (bool bale : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (bale ? " bale" : " telegram"));
            clearRequests();
            // The failure is scripted for one answer, so the reload further down gets the server's
            // normal reply.
            primary->script("GET", test::sectionPath(p.section, bale), Reply::error(500, "خطای بارگذاری"), 1);
            BotPage* page = open(p.make(*session, bale));
            ASSERT_TRUE(page->state().hasError());
            EXPECT_EQ(page->state().errorMessage(), QStringLiteral("خطای بارگذاری"));
            EXPECT_FALSE(page->appBarSave()->isEnabled());
            EXPECT_FALSE(page->form().canSave());
            // Called directly, past the disabled button: save() itself must refuse while the load
            // has failed. Otherwise defaults could overwrite the stored section.
            page->save();
            ASSERT_TRUE(waitForIdle());
            EXPECT_TRUE(sent("PUT", test::sectionPath(p.section, bale)).empty());
            // The retry loads; then it can save.
            page->reload();
            // The retry must settle first, as the state changes when the answers are in.
            ASSERT_TRUE(settled(page));
            EXPECT_TRUE(page->state().hasContent());
            EXPECT_TRUE(page->appBarSave()->isEnabled());
        }
    }
}

TEST_F(SectionPagesTest, ABaleAnswerWithoutItsInnerSectionShowsTheDefaults)
{
    for (const SectionPage& p : sectionPages) {
        SCOPED_TRACE(p.name);
        // A page may read more than its own section, so all six are given the bare envelope and
        // none falls back to real data.
        for (const char* section : {"home", "menu", "keyboard", "lock", "payment", "texts"})
            primary->script("GET", test::sectionPath(section, true), Reply::json(Json{{"data", {{"mode", "own"}}}}), 1);
        BotPage* page = open(p.make(*session, true));
        EXPECT_TRUE(page->state().hasContent());
        // Filling in defaults must not count as an edit, or the page would seem changed before the
        // user touched it.
        EXPECT_FALSE(page->hasUnsavedInput());
        // Answers this page did not use would otherwise wait for the next page in the loop.
        primary->clearScripts();
    }
}

TEST_F(SectionPagesTest, ASaveSaysWhatTheBackendSaidAndAFailureKeepsTheEdits)
{
    auto* page = open(new TelegramLockPage(*session, false));
    auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("lockEnabled"));
    // The lock is on in the loaded data, so this click turns it off; the check after the refusal
    // relies on that.
    enabled->click();
    primary->script("PUT", "/channels/telegram/lock", Reply::error(422, "قفل پذیرفته نشد"), 1);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("قفل پذیرفته نشد")));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(enabled->isChecked());
    // After a refusal the edit is still there and still counts as unsaved, so the next save can
    // send it without another change.
    EXPECT_TRUE(page->hasUnsavedInput());
    EXPECT_TRUE(page->appBarSave()->isEnabled());
    EXPECT_TRUE(enabled->isEnabled());

    // The answer has no message, so the page says its own "ذخیره شد". Its data agrees with the
    // edit, and the page then counts as saved.
    primary->script("PUT", "/channels/telegram/lock", Reply::json(Json{{"data", {{"enabled", false}}}}), 1);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("ذخیره شد")));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->hasUnsavedInput());
}

TEST_F(SectionPagesTest, TheRoutesOpenEachPageForItsBot)
{
    // Routes::build finds pages by what is registered here, so this must come first.
    registerBotsRoutes();
    const struct
    {
        RouteId id;
        const char* objectName;
    } routes[] = {
        {RouteId::telegramHome, "botHomePage"},       {RouteId::telegramMenu, "botMenuPage"},
        {RouteId::telegramKeyboard, "botKeyboardPage"}, {RouteId::telegramLock, "botLockPage"},
        {RouteId::telegramPayment, "botPaymentPage"}, {RouteId::telegramTexts, "botTextsPage"},
        {RouteId::telegramConnect, "telegramConnectPage"}, {RouteId::baleConnect, "baleConnectPage"},
        {RouteId::telegramNotifications, "botNotificationsPage"}, {RouteId::telegramSupport, "botSupportPage"},
        {RouteId::telegramBroadcast, "botBroadcastPage"}, {RouteId::baleSettings, "baleSettingsPage"},
        {RouteId::baleSafir, "baleSafirPage"},
    };
    for (const auto& r : routes) {
        // Every route is built with both flags. A section page must follow the flag, except Safir,
        // which reports Bale even when the flag is false.
        for (bool bale : {false, true}) {
            RouteArgs args;
            args.session = session.get();
            args.bale = bale;
            // The pointer owns the page, so it is destroyed at the end of each pass, without ever
            // being shown.
            std::unique_ptr<QWidget> page(Routes::build(r.id, args));
            ASSERT_NE(page, nullptr) << r.objectName;
            EXPECT_EQ(page->objectName(), QString::fromLatin1(r.objectName));
            // Safir is Bale's alone.
            if (auto* section = qobject_cast<BotPage*>(page.get()))
                EXPECT_EQ(section->isBale(), bale || r.id == RouteId::baleSafir) << r.objectName;
        }
    }
    // Lets anything the built pages started come to rest before the fixture is torn down.
    ASSERT_TRUE(waitForIdle());
}

} // namespace
