// The WordPress tab: the store API keys, the key shown once, the push
// switches before and after the plugin's handshake, the sync log and the links.
#include "features/channels/channels_fixture.h"

#include "config/app_config.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/toggle_switch.h"
#include "engine/engine.h"
#include "features/channels/api_key_row_delegate.h"
#include "features/channels/channels_page.h"
#include "features/channels/sync_log_row_delegate.h"
#include "features/channels/sync_log_section.h"
#include "features/channels/web_store_body.h"
#include "features/channels/wordpress_plugin_tab.h"
#include "web_store_data.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

// Each test calls openTab first: it sets page, which waitIdle reads without a null check. The
// servers are changed either through requests the page sends or directly with handshake, and
// patches reads back what was saved.
class WordpressPluginTabTest : public test::ChannelsTest
{
protected:
    // Shows the whole channels page, not the tab alone, because the switches, the refresh button
    // and the sync logs work through the page. The requests of the first load are cleared at the
    // end, so what a test finds as sent was caused by the test itself.
    WordpressPluginTab* openTab()
    {
        page = show(new ChannelsPage(*session, ChannelsFocus::wordpress));
        EXPECT_TRUE(settled(page));
        clearSent();
        return page->webStore()->pluginTab();
    }

    // Waits for both halves of an action: the action itself, then the fetch that may follow it.
    // ASSERT_TRUE ends only this helper, so after a timeout the test body goes on with the failure
    // recorded.
    void waitIdle() { ASSERT_TRUE(test::waitUntil([&] { return !page->actions().isBusy() && !page->state().isFetching(); })); }

    // The store API key the plugin on the shop's site was given, as the site reaches the hub with it.
    void handshake(const QString& key)
    {
        // The handshake runs straight on the server's state and not through a request, so the
        // server's mutex is held for the whole call.
        std::lock_guard lock(primary->mutex());
        ASSERT_FALSE(devserver::wordpressHandshake(*primary, key.toStdString(), "https://naghsh.example").has_value());
    }

    // The bodies of the PATCHes of the current store that reached either server.
    std::vector<Json> patches() const
    {
        // The path is compared as a whole, so the key requests under /stores/current/api-keys are
        // left out, and the method check leaves out the reads of the store.
        std::vector<Json> bodies;
        for (const auto& r : allSentToEither()) {
            if (r.method == "PATCH" && r.path == "/stores/current")
                bodies.push_back(r.json());
        }
        return bodies;
    }

    ChannelsPage* page = nullptr;
};

} // namespace

TEST_F(WordpressPluginTabTest, WithoutKeysTheListSaysSo)
{
    WordpressPluginTab* tab = openTab();
    EXPECT_TRUE(tab->noKeysLabel()->isVisible());
    EXPECT_FALSE(tab->keyList()->isVisible());
    EXPECT_FALSE(tab->createdKeyBox()->isVisible());
    EXPECT_EQ(tab->keyNameField()->text(), QStringLiteral("WordPress Plugin"));
    EXPECT_TRUE(tab->syncLogs()->emptyLabel()->isVisible());
}

TEST_F(WordpressPluginTabTest, ANewKeyIsShownOnceAndListedByItsPrefix)
{
    WordpressPluginTab* tab = openTab();
    // The spaces show where trimming happens: the request carries the bare name, while the field
    // keeps the text exactly as typed.
    tab->keyNameField()->setText(QStringLiteral("  سایت اصلی  "));
    tab->createKeyButton()->click();
    waitIdle();
    // The first request to this path is the creation, since openTab cleared everything before it;
    // a read of the list may follow on the same path.
    const auto creates = sentToEither("/stores/current/api-keys");
    ASSERT_FALSE(creates.empty());
    EXPECT_EQ(creates.front().json(), (Json{{"name", "سایت اصلی"}}));
    ASSERT_TRUE(tab->createdKey().has_value());
    EXPECT_TRUE(tab->createdKey()->startsWith(QStringLiteral("ovk_")));
    EXPECT_TRUE(tab->createdKeyBox()->isVisible());
    EXPECT_EQ(tab->createdKeyLabel()->text(), *tab->createdKey());
    // The list came again and carries the prefix only; the name stays typed.
    ASSERT_EQ(tab->keyList()->records()->rowCount(), 1);
    const Json listed = tab->keyList()->records()->record(0);
    EXPECT_FALSE(listed.contains("key"));
    // A key that was never used shows a dash in place of its last use.
    EXPECT_EQ(ApiKeyRowDelegate::subtitle(listed),
              json::text(listed, "key_prefix") + QStringLiteral("… · آخرین استفاده: -"));
    EXPECT_EQ(tab->keyNameField()->text(), QStringLiteral("  سایت اصلی  "));

    tab->copyCreatedKey();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *tab->createdKey());
    EXPECT_EQ(lastSnack(), QStringLiteral("کپی شد"));

    // An empty name goes as it is; the backend's refusal is told and the box stays.
    const QString shown = *tab->createdKey();
    tab->keyNameField()->setText(QStringLiteral("   "));
    tab->createKeyButton()->click();
    waitIdle();
    // Three spaces are trimmed to an empty name and still sent. The last request to the path is
    // this creation, as a refused one is not followed by another read of the list.
    EXPECT_EQ(sentToEither("/stores/current/api-keys").back().json(), (Json{{"name", ""}}));
    EXPECT_EQ(lastSnack(), QStringLiteral("نام کلید را وارد کنید."));
    EXPECT_EQ(tab->createdKey(), shown);

    // A creation answered without a key takes the box away.
    primary->script("POST", "/stores/current/api-keys", Reply::json(Json{{"data", {{"id", 9}}}}), 1);
    tab->keyNameField()->setText(QStringLiteral("x"));
    tab->createKeyButton()->click();
    waitIdle();
    EXPECT_FALSE(tab->createdKey().has_value());
    EXPECT_FALSE(tab->createdKeyBox()->isVisible());
}

TEST_F(WordpressPluginTabTest, RevokingAKeyAsksFirstAndLeavesTheShownKeyAlone)
{
    WordpressPluginTab* tab = openTab();
    tab->keyNameField()->setText(QStringLiteral("WordPress Plugin"));
    test::run(tab->createApiKey());
    waitIdle();
    ASSERT_EQ(tab->keyList()->records()->rowCount(), 1);
    // A copy, because the list is read again after the revocation and its row is gone by then.
    const Json key = tab->keyList()->records()->record(0);

    // The refusal has to come first: sent requests pile up over both passes, so after a confirmed
    // revocation the check for "nothing sent" could not hold.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // The task stays pending while its dialog is open. It is therefore kept and polled after
        // the answer; running it to its end here would wait for an answer that nobody gives.
        auto revoke = tab->revokeKey(key);
        QDialog* dialog = openDialog(QStringLiteral("revokeKeyDialog"));
        ASSERT_NE(dialog, nullptr);
        answer(dialog, yes);
        ASSERT_TRUE(test::waitUntil([&] { return revoke.isReady(); }));
        waitIdle();
        // The slash at the end leaves out creating and listing, which use the path without an id.
        const bool sent = !pathsTo("/stores/current/api-keys/").empty();
        EXPECT_EQ(sent, yes);
    }
    EXPECT_EQ(pathsTo("/stores/current/api-keys/").front(),
              "DELETE /stores/current/api-keys/" + std::to_string(json::readId(key["id"]).value_or(0)));
    EXPECT_EQ(tab->keyList()->records()->rowCount(), 0);
    EXPECT_TRUE(tab->noKeysLabel()->isVisible());
    // The box still shows the key although it has just been revoked: only a new creation changes
    // it. The empty snack shows that a successful revocation is not announced.
    EXPECT_TRUE(tab->createdKeyBox()->isVisible());
    EXPECT_EQ(lastSnack(), QString());
}

// Follows one page through the whole life of the switches: refused before the handshake, accepted
// after it without a reload, then refused by the backend. The steps build on each other, so their
// order matters.
TEST_F(WordpressPluginTabTest, SwitchesAreRefusedUntilThePluginHasConnected)
{
    WordpressPluginTab* tab = openTab();
    EXPECT_TRUE(tab->notReadyLabel()->isVisible());
    struct Case
    {
        const char* name;
        bool stock;
        bool on;
        bool sent;
    };
    // Before the handshake: turning on is refused here, and the switch stays
    // off; turning off is sent (a store whose prices push is on).
    Json pushing = session->currentStore();
    pushing["settings"]["push_prices_to_wordpress"] = true;
    for (const Case c : {Case{"prices on", false, true, false}, Case{"stock on", true, true, false},
                         Case{"prices off", false, false, true}}) {
        SCOPED_TRACE(c.name);
        // Turning off means something only for a switch that is on, so this case first makes the
        // page read a store with the prices push on. The scripts are then dropped on both servers,
        // so that a reply left on either cannot answer the requests after the press.
        if (c.sent) {
            scriptEither("GET", "/stores/current", Reply::json(Json{{"data", pushing}}), 1);
            page->refreshButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return tab->pricesSwitch()->isChecked(); }));
            waitIdle();
            primary->clearScripts();
            fallback->clearScripts();
        }
        clearSent();
        // Without this, the message of the case before could pass for the message of this one.
        snackBars->clearQueue();
        c.stock ? tab->setPushStock(c.on) : tab->setPushPrices(c.on);
        waitIdle();
        EXPECT_EQ(!patches().empty(), c.sent);
        // Off is right in all three cases, for two reasons: the first two were refused, the third
        // was saved as off.
        EXPECT_FALSE((c.stock ? tab->stockSwitch() : tab->pricesSwitch())->isChecked());
        if (!c.sent)
            EXPECT_TRUE(lastSnack().startsWith(QStringLiteral("اول پلاگین را وصل کنید")));
    }
    // A press on a switch that is off asks for on: refused the same way.
    clearSent();
    tab->stockSwitch()->click();
    EXPECT_FALSE(tab->stockSwitch()->isChecked()) << "the switch does not move before the reply";
    waitIdle();
    EXPECT_TRUE(patches().empty());
    EXPECT_FALSE(tab->stockSwitch()->isChecked());

    // The plugin connects with a key made here while the page stays open: the
    // next press asks the store again and goes through, without a reload.
    test::run(tab->createApiKey());
    waitIdle();
    handshake(*tab->createdKey());
    // The label still shows because the handshake changed only the server; the page has not read
    // the store since.
    EXPECT_TRUE(tab->notReadyLabel()->isVisible());
    clearSent();
    tab->pricesSwitch()->click();
    EXPECT_FALSE(tab->pricesSwitch()->isChecked()) << "on only once the store says so";
    waitIdle();
    ASSERT_EQ(patches().size(), 1u);
    // The body names the one setting that was pressed. Sending the stock switch along could
    // overwrite a value changed elsewhere.
    EXPECT_EQ(patches().front(), (Json{{"settings", {{"push_prices_to_wordpress", true}}}}));
    EXPECT_TRUE(tab->pricesSwitch()->isChecked());
    EXPECT_FALSE(tab->stockSwitch()->isChecked());
    EXPECT_FALSE(tab->notReadyLabel()->isVisible());
    EXPECT_TRUE(tab->settings().pushReady);
    EXPECT_TRUE(tab->pricesSiteLabel()->text().contains(QStringLiteral("naghsh.example")));
    // The session carries the store the backend answered with; the page was not loaded again.
    EXPECT_EQ(session->currentStore()["settings"]["push_prices_to_wordpress"], true);
    // No request for the channels means the new state came from the store's own replies and not
    // from loading the page again.
    EXPECT_TRUE(sentToEither("/channels").empty());

    // The app bar's refresh loads the page again (the sync log of the handshake shows).
    page->refreshButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->syncLogs()->list()->records()->rowCount() == 1; }));
    EXPECT_FALSE(sentToEither("/channels").empty());

    // A refusal is told and the switch keeps the backend's value.
    scriptEither("PATCH", "/stores/current", Reply::error(403, "فقط مالک یا ادمین"), 1);
    clearSent();
    tab->stockSwitch()->click();
    EXPECT_FALSE(tab->stockSwitch()->isChecked());
    EXPECT_FALSE(tab->stockSwitch()->isEnabled()) << "disabled while it saves";
    // Both switches are locked during a save, also the one not pressed, so a second save cannot
    // start before the first is answered.
    EXPECT_FALSE(tab->pricesSwitch()->isEnabled());
    waitIdle();
    EXPECT_EQ(lastSnack(), QStringLiteral("فقط مالک یا ادمین"));
    EXPECT_FALSE(tab->stockSwitch()->isChecked()) << "what is stored";
    EXPECT_TRUE(tab->stockSwitch()->isEnabled());
    // The count covers both servers, so a single PATCH also shows that a refusal is not tried
    // again on the other one.
    EXPECT_EQ(patches().size(), 1u);
}

TEST_F(WordpressPluginTabTest, TheSyncLogShowsTheFirstTenRunsOfItsChannels)
{
    Json logs = Json::array();
    for (int i = 1; i <= 12; ++i)
        logs.push_back(Json{{"id", i}, {"channel", "wordpress"}, {"status", "success"}, {"imported", i}});
    logs.push_back(Json{{"id", 20}, {"channel", "shopfa"}, {"status", "failed"}});
    logs.push_back(Json{{"id", 21}, {"channel", "instagram"}, {"status", "success"}});
    // Scripted before openTab, because the page asks for the logs while it loads.
    primary->script("GET", "/sync-logs", Reply::json(Json{{"data", logs}}));
    WordpressPluginTab* tab = openTab();
    RecordListView* list = tab->syncLogs()->list();
    // Of the 14 logs 12 are of this tab's channel, and the first ten stay in the order sent: ids 1
    // to 10. The shopfa run, id 20, goes to the builders' list, and the instagram run, id 21, is
    // in neither.
    ASSERT_EQ(list->records()->rowCount(), 10);
    EXPECT_EQ(list->records()->record(0)["id"], 1);
    EXPECT_EQ(list->records()->record(9)["id"], 10);
    EXPECT_GT(list->height(), 0);
    const RecordListView* builders = page->webStore()->builderLogs()->list();
    ASSERT_EQ(builders->records()->rowCount(), 1);
    EXPECT_EQ(builders->records()->record(0)["id"], 20);
}

TEST_F(WordpressPluginTabTest, SyncLogRowsSayTheRunsResult)
{
    struct Case
    {
        const char* name;
        Json log;
        SyncLogTexts texts;
    };
    // The end time wins over the start: with both given, 2026-03-21 11:30 is shown as 1405/01/01,
    // 11:30. With a start only, 2026-03-20 falls on the last day of 1404. Missing counts read as
    // zero, and an unknown status is shown as it came.
    const Case cases[] = {
        {"finished", Json{{"status", "partial"}, {"channel", "shopfa"}, {"imported", 3}, {"updated", 1200}, {"deactivated", 0},
                          {"started_at", "2026-03-20T10:00:00"}, {"finished_at", "2026-03-21T11:30:00"}},
         {QStringLiteral("ناقص — شاپفا"), QStringLiteral("جدید: ۳، به\u200Cروز: ۱٬۲۰۰، غیرفعال: ۰"),
          QStringLiteral("۱۴۰۵/۰۱/۰۱، ۱۱:۳۰")}},
        {"started only, counts missing", Json{{"status", "running"}, {"channel", "wordpress"}, {"started_at", "2026-03-20T10:00:00"}},
         {QStringLiteral("در حال اجرا — وردپرس"), QStringLiteral("جدید: ۰، به\u200Cروز: ۰، غیرفعال: ۰"),
          QStringLiteral("۱۴۰۴/۱۲/۲۹، ۱۰:۰۰")}},
        {"no times, unknown status", Json{{"status", "archived"}, {"channel", "mixin"}},
         {QStringLiteral("archived — میکسین"), QStringLiteral("جدید: ۰، به\u200Cروز: ۰، غیرفعال: ۰"), QStringLiteral("-")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncLogTexts t = syncLogTexts(c.log);
        EXPECT_EQ(t.title, c.texts.title);
        EXPECT_EQ(t.counts, c.texts.counts);
        EXPECT_EQ(t.when, c.texts.when);
    }
}

TEST_F(WordpressPluginTabTest, TheDownloadLinkAndTheHubAddressReachTheUser)
{
    WordpressPluginTab* tab = openTab();
    engine::Engine engine;
    QStringList launched;
    // The handler records the address and answers false, so the launch counts as failed and the
    // tab has to tell the user the address instead.
    engine.setMethodHandler(QStringLiteral("orvanta/url_launcher"), [&](QString, QVariant arguments) -> QCoro::Task<QVariant> {
        launched << arguments.toMap().value(QStringLiteral("url")).toString();
        co_return QVariant(false);
    });
    // The second way of opening a link fails too, and no browser starts on the machine that runs
    // the tests.
    setOsUrlOpenerForTesting([](const QUrl&) { return false; });
    test::run(tab->downloadPlugin());
    const QString url = AppConfig::apiBaseUrl() + QStringLiteral("/downloads/wordpress-plugin");
    ASSERT_FALSE(launched.isEmpty());
    EXPECT_EQ(launched.front(), url);
    EXPECT_EQ(lastSnack(), QStringLiteral("باز کردن لینک دانلود ممکن نشد — به ") + ui::ltrIsolate(url) + QStringLiteral(" بروید."));

    tab->copyHubUrl();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppConfig::hubBaseUrl());
    // The address for the plugin is the hub's own, without the /api ending.
    EXPECT_FALSE(AppConfig::hubBaseUrl().endsWith(QStringLiteral("/api")));
    EXPECT_EQ(lastSnack(), ui::rtlSentence(QStringLiteral("Hub URL کپی شد: ") + ui::ltrIsolate(AppConfig::hubBaseUrl())));
    // Qt takes the direction from the first strongly directional character. The sentence opens
    // with "Hub URL", so it needs a direction mark in front to count as right to left.
    EXPECT_TRUE(lastSnack().isRightToLeft());
    // The opener is set through a free function and outlives this test, so it is taken away again
    // for the tests that follow.
    setOsUrlOpenerForTesting({});
}

// A Persian sentence reads right to left also when it opens with a Latin word
// ("Hub URL و …"): the direction of a label's text is that of its language.
TEST_F(WordpressPluginTabTest, PersianSentencesReadRightToLeftWhateverTheirFirstWord)
{
    WordpressPluginTab* tab = openTab();
    // The two counters guard the loop: with no labels found, or none opening in Latin, its checks
    // would pass without testing anything.
    int persian = 0;
    int openingLatin = 0;
    for (const QLabel* label : tab->findChildren<QLabel*>()) {
        const QString text = label->text();
        // Asking for a letter leaves out labels that hold only digits or punctuation of the Arabic
        // script.
        const bool hasPersian =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic && c.isLetter(); });
        if (!hasPersian)
            continue;
        ++persian;
        // The two sentences that open with a Latin word, past any direction mark.
        openingLatin += text.mid(text.startsWith(QChar(0x200F)) ? 1 : 0).startsWith(QStringLiteral("Hub URL")) ? 1 : 0;
        EXPECT_TRUE(text.isRightToLeft()) << text.toStdString();
    }
    EXPECT_GT(persian, 10);
    EXPECT_EQ(openingLatin, 2);
}
