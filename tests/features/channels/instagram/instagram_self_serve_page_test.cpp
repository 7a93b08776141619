// Checkout in DM: reading the three resources, the fourteen keys it sends,
// start words, the default method, clamps, duplicates, and the saves that
// fail in part.
#include "core/async/launch.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "features/channels/instagram_self_serve_page.h"
#include "support/page_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextCursor>

#include <initializer_list>
#include <string_view>

using namespace orvanta::channels;

namespace orvanta::test {
namespace {

using channels::InstagramSelfServePage;

// Every test gets a signed-in session with store 2 selected before it builds a page. Replies can
// be scripted on two servers, `primary` and `fallback`; the assertions mostly read the PUT
// requests recorded on either, because what matters here is what the page sends as much as what it
// shows.
class SelfServePageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        selectStore(2);
    }

    // Builds the page on the session and returns once its content is there, no fetch runs and the
    // test is idle, so callers can read fields straight away. The checks are EXPECT, not ASSERT,
    // since ASSERT only works in functions returning void; a page that failed to load is therefore
    // still returned. A load that is meant to fail can't use this helper, because `hasContent()`
    // would not come true.
    InstagramSelfServePage* open()
    {
        auto* page = show(new InstagramSelfServePage(*session));
        EXPECT_TRUE(waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    // Wraps `data` in the `{"data": ...}` envelope and scripts it on the primary server only;
    // `serve` does the same for any path on both servers.
    void scriptSelfServe(Json data) { primary->script("GET", "/channels/instagram/self-serve", devserver::Reply::json(Json{{"data", std::move(data)}})); }

    // The next reads of a resource answer `data`, whichever server is asked.
    void serve(const std::string& path, const Json& data)
    {
        for (auto* server : {primary.get(), fallback.get()})
            server->script("GET", path, devserver::Reply::json(Json{{"data", data}}));
    }

    // A label of the page with this text, if it shows one.
    static QLabel* labelSaying(const QWidget* page, const QString& text)
    {
        // The match is on the exact text, zero-width non-joiners included, and hidden labels are
        // found too, so a test can hold the pointer and check visibility later. Callers must check
        // for null before using the result.
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }

    // What the checkout's save sent to a resource, by its last PUT.
    std::vector<devserver::RecordedRequest> puts(const char* resource) const
    {
        // Returns all matching requests, not just the last: callers use the size to count the
        // writes and `back()` to read the newest body.
        return sentToEither("PUT", std::string("/channels/instagram/") + resource);
    }
};

} // namespace

// Covers the static helpers alone, so no page is opened. Start words split at the Persian comma,
// the Latin comma and the line break, and each is trimmed.
TEST_F(SelfServePageTest, StartWordsAndTheBodysFourteenKeys)
{
    EXPECT_EQ(InstagramSelfServePage::parseKeywords(QStringLiteral("سفارش، خرید, buy\n  order ")),
              (QStringList{QStringLiteral("سفارش"), QStringLiteral("خرید"), QStringLiteral("buy"), QStringLiteral("order")}));
    // Separators with only blanks between them yield no words, rather than a list of empty
    // strings.
    EXPECT_TRUE(InstagramSelfServePage::parseKeywords(QStringLiteral(" ,، ,")).isEmpty());
    // Duplicates are kept: "a,a" gives two entries.
    EXPECT_EQ(InstagramSelfServePage::parseKeywords(QStringLiteral("a,a")), (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    // An empty object goes through `valuesOf` and then `selfServeBody`, so each value in the body
    // is a default and no key may be missing for lack of input.
    const Json body = InstagramSelfServePage::selfServeBody(InstagramSelfServePage::valuesOf(Json::object()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // The vectors are compared element by element, so this pins the order of the keys as well as
    // their names. The order is not alphabetical, which means the Json type has to keep insertion
    // order.
    EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "send_product_preview", "fuzzy_search_enabled", "discount_codes_enabled", "catalog_as_vitrine",
                                              "require_follow", "follow_required_text", "default_payment_method", "trigger_keywords", "max_catalog_list",
                                              "checkout_session_timeout_minutes", "catalog_product_ids", "help_media_items", "support_media_items"}));
    EXPECT_EQ(body["fuzzy_search_enabled"], true);
    EXPECT_EQ(body["discount_codes_enabled"], true);
    EXPECT_EQ(body["max_catalog_list"], 8);
    EXPECT_EQ(body["checkout_session_timeout_minutes"], 120);
    EXPECT_EQ(body["default_payment_method"], "card");
}

TEST_F(SelfServePageTest, ReadsDefaultsClampsAndTheDefaultMethod)
{
    // Each value here is awkward on purpose: no payment methods, a default method that is not
    // offered, a list size above the slider's range, a timeout of 0, a product without a name and
    // a product entry that is a plain number.
    scriptSelfServe(Json{{"enabled", true},
                         {"available_payment_methods", Json::array()},
                         {"default_payment_method", "shetab"},
                         {"max_catalog_list", 50},
                         {"checkout_session_timeout_minutes", 0},
                         {"catalog_products", Json::array({Json{{"id", 401}}, 5})}});
    InstagramSelfServePage* page = open();
    // Without "has_active_products" the store counts as having some; without methods the switch waits.
    EXPECT_TRUE(page->hasActiveProducts());
    // An empty method list alone blocks checkout, although products count as present. The switch
    // is then disabled and drawn off despite the stored "enabled": true, and the blocker box is on
    // show.
    EXPECT_FALSE(page->canEnableCheckout());
    EXPECT_FALSE(page->toggle(QStringLiteral("enabled"))->isEnabled());
    EXPECT_FALSE(page->toggle(QStringLiteral("enabled"))->isChecked());
    EXPECT_TRUE(page->blockerBox()->isVisible());
    // The slider stops at its maximum of 20, while the label beside it keeps the stored 50. The
    // clamp is in the widget only; were it to reach the form, a save that touched nothing would
    // change 50 to 20.
    EXPECT_EQ(page->listSlider()->value(), 20);
    EXPECT_EQ(page->listValue()->text(), QStringLiteral("50"));
    // A timeout of 0 is a value of its own, shown as the word for "off". It must not be taken for
    // a missing key, which would read as 120.
    EXPECT_EQ(page->timeoutValue()->text(), QStringLiteral("خاموش"));
    // The entry 5 is dropped because it is not an object, and the product that has only an id gets
    // the generic name "محصول".
    EXPECT_EQ(page->form().value(QStringLiteral("catalog_products")), (Json::array({Json{{"id", 401}, {"name", "محصول"}}})));
    EXPECT_FALSE(page->methodBox()->isEnabled());

    // Saved as it was read: 50 until the slider moves, enabled still true.
    primary->clearScripts();
    ASSERT_TRUE(run(page->save()));
    EXPECT_TRUE(waitForIdle());
    const Json body = sentToEither("PUT", "/channels/instagram/self-serve").back().json();
    EXPECT_EQ(body["max_catalog_list"], 50);
    EXPECT_EQ(body["enabled"], true);
    // The form holds products as objects with id and name, but the body carries ids only: [{401,
    // "محصول"}] is sent as [401].
    EXPECT_EQ(body["catalog_product_ids"], Json::array({401}));

    // A stored method the store no longer offers gives way to the first offered.
    scriptSelfServe(Json{{"available_payment_methods", Json::array({"zarinpal", "card"})}, {"default_payment_method", "shetab"}});
    page = open();
    // "shetab" is not in ["zarinpal", "card"], so the form takes "zarinpal", the first in the
    // server's order. The box shows the method's Persian name, not its key.
    EXPECT_EQ(page->form().value(QStringLiteral("default_payment_method")), "zarinpal");
    EXPECT_EQ(page->methodBox()->currentText(), QStringLiteral("زرین\u200Cپال"));
}

// Follows one stored "enabled": true through two states of the store: first without payment
// methods, then with "card". What the checkbox draws and what the form holds have to be kept apart
// for this to work.
TEST_F(SelfServePageTest, TheMasterSwitchShowsOnOnlyWhileCheckoutCanRun)
{
    serve("/channels/instagram/self-serve", Json{{"enabled", true}, {"available_payment_methods", Json::array()}});
    InstagramSelfServePage* page = open();
    QCheckBox* master = page->toggle(QStringLiteral("enabled"));
    EXPECT_FALSE(master->isChecked());
    EXPECT_FALSE(master->isEnabled());
    // Shown off, held as stored: no unsaved change, and a save sends it back.
    EXPECT_EQ(page->form().value(QStringLiteral("enabled")), true);
    // Drawing the switch off must not count as an edit. If the checkbox wrote its drawn state into
    // the form, opening the page would leave an unsaved change, and the next save would turn
    // checkout off.
    EXPECT_FALSE(page->hasUnsavedInput());

    // Once the store can take payments, the stored "on" shows.
    serve("/channels/instagram/self-serve", Json{{"enabled", true}, {"available_payment_methods", Json::array({"card"})}});
    // The same page and the same `master` pointer are used after the reload, so the widgets have
    // to be updated in place, not built anew.
    page->reload();
    ASSERT_TRUE(waitUntil([&] { return page->canEnableCheckout() && !page->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(master->isChecked());
    EXPECT_TRUE(master->isEnabled());
    // The switch is on by now, so the click turns it off. Waiting for a count of exactly 1 also
    // shows that neither the first load nor the reload wrote anything.
    master->click();
    ASSERT_TRUE(waitUntil([&] { return sentToEither("PUT", "/channels/instagram/self-serve").size() == 1; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/self-serve")[0].json()["enabled"], false);
    EXPECT_FALSE(master->isChecked());
    EXPECT_FALSE(page->hasUnsavedInput());
}

// The two texts are limited in different ways: the follow text by the line edit's own `maxLength`,
// the welcome by the page, since QPlainTextEdit has no such property.
TEST_F(SelfServePageTest, TheWelcomeAndFollowTextsHaveTheirLabelsLimitsAndCounters)
{
    serve("/channels/instagram/self-serve", Json{{"require_follow", true}, {"follow_required_text", "فالو کنید"}});
    serve("/channels/instagram/welcome", Json{{"enabled", true}, {"text", "سلام"}});
    InstagramSelfServePage* page = open();
    QLabel* welcomeLabel = labelSaying(page, QStringLiteral("متن خوش\u200Cآمد (اختیاری)"));
    QLabel* followLabel = labelSaying(page, QStringLiteral("متن درخواست فالو (اختیاری)"));
    ASSERT_NE(welcomeLabel, nullptr);
    ASSERT_NE(followLabel, nullptr);
    EXPECT_TRUE(welcomeLabel->isVisibleTo(page));
    // Counters use Persian digits and count the blank too: "سلام" has 4 characters, "فالو کنید" 4
    // + 1 + 4 = 9.
    EXPECT_EQ(page->welcomeCounter()->text(), QStringLiteral("۴/۹۰۰"));
    EXPECT_EQ(page->followCounter()->text(), QStringLiteral("۹/۳۰۰"));
    EXPECT_EQ(page->followField()->maxLength(), 300);

    // Typing past 900 keeps what was there and the first of what was typed.
    QPlainTextEdit* welcome = page->welcomeField();
    welcome->setFocus();
    // With the cursor at the start, the new text lands before the old. That tells the two ways of
    // cutting apart: trimming the end of the whole text would lose "سلام", whereas limiting the
    // insertion keeps it.
    welcome->moveCursor(QTextCursor::Start);
    welcome->insertPlainText(QString(1000, u'x'));
    // The 4 stored characters leave room for 900 - 4 = 896, so 896 of the 1000 typed are kept and
    // the text is exactly at the limit.
    EXPECT_EQ(welcome->toPlainText(), QString(896, u'x') + QStringLiteral("سلام"));
    EXPECT_EQ(page->welcomeCounter()->text(), QStringLiteral("۹۰۰/۹۰۰"));
    // The limit is in characters, not bytes: the four Persian letters take two bytes each in
    // UTF-8, so the same text would be 896 + 8 = 904 bytes long.
    EXPECT_EQ(json::text(page->form().value(QStringLiteral("welcome_text"))).size(), 900);
    // QLineEdit cuts text set from code to `maxLength` as well, so 400 becomes 300.
    page->followField()->setText(QString(400, u'y'));
    EXPECT_EQ(page->followCounter()->text(), QStringLiteral("۳۰۰/۳۰۰"));

    // Off, the welcome's label and counter go with its field.
    page->toggle(QStringLiteral("welcome_enabled"))->click();
    EXPECT_FALSE(welcomeLabel->isVisibleTo(page));
    EXPECT_FALSE(page->welcomeCounter()->isVisibleTo(page));
    EXPECT_FALSE(welcome->isVisibleTo(page));
    ASSERT_TRUE(waitUntil([&] { return !sentToEither("PUT", "/channels/instagram/welcome").empty(); }));
    ASSERT_TRUE(waitForIdle());
    // Turning the welcome off keeps its text: the body still carries all 900 characters, so
    // turning it on again later loses nothing.
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/welcome")[0].json()["text"], (QString(896, u'x') + QStringLiteral("سلام")).toStdString());
}

// The limit applies to typing, not to loading. Cutting the 950 stored characters on load would
// drop 50 of them at the next save and mark the page as changed before the owner did anything, so
// the counter is allowed to go past its limit.
TEST_F(SelfServePageTest, AStoredWelcomeLongerThanTheLimitIsShownWhole)
{
    serve("/channels/instagram/welcome", Json{{"enabled", true}, {"text", std::string(950, 'w')}});
    InstagramSelfServePage* page = open();
    EXPECT_EQ(page->welcomeField()->toPlainText().size(), 950);
    EXPECT_EQ(page->welcomeCounter()->text(), QStringLiteral("۹۵۰/۹۰۰"));
    EXPECT_FALSE(page->hasUnsavedInput());
}

// One switch writes all three resources, not just its own key. The two reads are asserted first
// because a resource that was not read is left out of the save, which would upset the counts
// below.
TEST_F(SelfServePageTest, ASwitchSavesAtOnceAndStaysTurnedWhenItFails)
{
    InstagramSelfServePage* page = open();
    ASSERT_TRUE(page->welcomeRead());
    ASSERT_TRUE(page->linksRead());
    QCheckBox* preview = page->toggle(QStringLiteral("send_product_preview"));
    ASSERT_FALSE(preview->isChecked());
    preview->click();
    ASSERT_TRUE(waitUntil([&] { return sentToEither("PUT", "/channels/instagram/self-serve").size() == 1; }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/self-serve")[0].json()["send_product_preview"], true);
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/welcome").size(), 1u);
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/inbox-settings")[0].json(), (Json{{"product_links", Json{{"telegram", true}, {"bale", false}}}}));

    // The last argument limits the refusal to one request, so the third PUT further down is
    // answered normally without clearing the scripts.
    primary->script("PUT", "/channels/instagram/self-serve", devserver::Reply::error(500, "خراب شد"), 1);
    page->toggle(QStringLiteral("require_follow"))->click();
    ASSERT_TRUE(waitUntil([&] { return sentToEither("PUT", "/channels/instagram/self-serve").size() == 2; }));
    EXPECT_TRUE(waitForIdle());
    // The switch stays where it was turned, unsaved, and goes with the next save.
    EXPECT_TRUE(page->toggle(QStringLiteral("require_follow"))->isChecked());
    EXPECT_TRUE(page->hasUnsavedInput());
    // Nothing after a failed self-serve write.
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/welcome").size(), 1u);
    // The second click on this switch turns it off again. The third body must hold both that and
    // the "require_follow" left over from the failed save, after which the page has no unsaved
    // input.
    preview->click();
    ASSERT_TRUE(waitUntil([&] { return sentToEither("PUT", "/channels/instagram/self-serve").size() == 3; }));
    EXPECT_TRUE(waitForIdle());
    const Json third = sentToEither("PUT", "/channels/instagram/self-serve")[2].json();
    EXPECT_EQ(third["require_follow"], true);
    EXPECT_EQ(third["send_product_preview"], false);
    EXPECT_FALSE(page->hasUnsavedInput());
}

// Combines a read that fails with a write that fails: the unread welcome is skipped, the
// self-serve settings are written, and the links are then refused by the server.
TEST_F(SelfServePageTest, AResourceThatCouldNotBeReadIsNotWrittenAndAFailedWriteIsTold)
{
    primary->script("GET", "/channels/instagram/welcome", devserver::Reply::error(500, "x"));
    InstagramSelfServePage* page = open();
    EXPECT_FALSE(page->welcomeRead());
    primary->script("PUT", "/channels/instagram/inbox-settings", devserver::Reply::error(500, "لینک\u200Cها ذخیره نشد"), 1);
    // Messages queued before the save are dropped, so that `lastShown()` below speaks for this
    // save.
    snackBars->clearQueue();
    run(page->save());
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("PUT", "/channels/instagram/welcome").empty());
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/self-serve").size(), 1u);
    // A partial save must not be announced as a full one; the message has to carry the server's
    // own reason for the refused part.
    EXPECT_NE(snackBars->lastShown(), QStringLiteral("تنظیمات خرید در دایرکت ذخیره شد."));
    EXPECT_TRUE(snackBars->lastShown().contains(QStringLiteral("لینک\u200Cها ذخیره نشد"))) << snackBars->lastShown().toStdString();
}

TEST_F(SelfServePageTest, AFailedLoadShowsItsErrorWithRetryAndOffersNoSave)
{
    // Both servers refuse the read, so the page can't get its content from the other one.
    scriptEither("GET", "/channels/instagram/self-serve", devserver::Reply::error(500, "سرور در دسترس نیست"));
    // The page is built directly because `open()` waits for content, which this load does not
    // bring.
    auto* page = show(new InstagramSelfServePage(*session));
    ASSERT_TRUE(waitUntil([&] { return page->state().hasError(); }));
    EXPECT_TRUE(waitForIdle());
    auto* error = page->findChild<AppErrorState*>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(page));
    EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("سرور در دسترس نیست"));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // There are two save buttons, the page's own and one in the app bar found by its object name.
    // They have to be enabled and disabled together.
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("appBarSave"))->isEnabled());
    // Calling `save()` directly bypasses the disabled buttons, so it must refuse by itself: it
    // returns false and sends no PUT. Otherwise defaults could overwrite settings that were not
    // read.
    EXPECT_FALSE(run(page->save()));
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(puts("self-serve").empty());

    // The refusals stay scripted until cleared; without this the retry would fail in the same way.
    primary->clearScripts();
    fallback->clearScripts();
    error->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent() && !page->state().isFetching(); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("appBarSave"))->isEnabled());
}

// The welcome reads a "data" missing or of another kind as empty, the inbox
// settings a missing one or one without "product_links": nothing stored yet,
// and what the owner then sets is sent.
TEST_F(SelfServePageTest, AWelcomeOrLinksReadAsEmptySendWhatTheOwnerSets)
{
    // Five shapes count as an empty welcome: no "data" at all, an empty object, null, a string and
    // an array. None of them may be mistaken for a failed read, which would lock the field.
    const Json emptyWelcomes[] = {Json::object(), Json{{"data", Json::object()}}, Json{{"data", nullptr}}, Json{{"data", "x"}},
                                  Json{{"data", Json::array()}}};
    for (const Json& welcome : emptyWelcomes) {
        SCOPED_TRACE(welcome.dump());
        scriptEither("GET", "/channels/instagram/welcome", devserver::Reply::json(welcome));
        scriptEither("GET", "/channels/instagram/inbox-settings", devserver::Reply::json(Json{{"data", {{"quick_replies", Json::array()}}}}));
        InstagramSelfServePage* page = open();
        EXPECT_TRUE(page->welcomeRead());
        EXPECT_TRUE(page->linksRead());
        EXPECT_TRUE(page->toggle(QStringLiteral("welcome_enabled"))->isChecked()) << "the welcome is on unless stored off";
        EXPECT_TRUE(page->welcomeField()->isEnabled());
        EXPECT_FALSE(page->welcomeUnread()->isVisibleTo(page));
        // The blanks at both ends are there to show that the text is trimmed when sent; the
        // expected body below has none.
        page->welcomeField()->setPlainText(QStringLiteral("  سلام، خوش آمدید  "));
        // Recorded requests are cleared in each round, so the counts below belong to this page
        // alone.
        clearSent();
        // A links switch triggers the save, yet the welcome text typed just before must go with
        // it. With nothing stored both links read as off, so one click gives telegram true and
        // bale false.
        page->toggle(QStringLiteral("telegram_links"))->click();
        ASSERT_TRUE(waitUntil([&] { return !puts("inbox-settings").empty(); }));
        EXPECT_TRUE(waitForIdle());
        ASSERT_EQ(puts("welcome").size(), 1u);
        EXPECT_EQ(puts("welcome").back().json(), (Json{{"enabled", true}, {"text", "سلام، خوش آمدید"}}));
        EXPECT_EQ(puts("inbox-settings").back().json(), (Json{{"product_links", {{"telegram", true}, {"bale", false}}}}));
    }
}

// A welcome or buy links that could not be read wait, disabled, under the
// reason; saves leave them as stored and say so.
TEST_F(SelfServePageTest, AWelcomeOrLinksThatCouldNotBeReadWaitDisabledWithTheReason)
{
    devserver::Reply html;
    html.body = "<html>ok</html>";
    html.contentType = "text/html";
    // One row for each way a read can go wrong: a refused request, a body without the envelope,
    // "data" of the wrong kind, and a reply that is not JSON. A null `reason` means only that a
    // line is shown, with its wording left unchecked.
    const struct
    {
        const char* name;
        const char* path;
        devserver::Reply reply;
        const char* resource;
        const char* reason; // in the line under the fields
        const char* told;   // the save's text
    } cases[] = {
        {"a refused welcome", "/channels/instagram/welcome", devserver::Reply::error(500, "خوش‌آمد در دسترس نیست"), "welcome",
         "خوش‌آمد در دسترس نیست", "ذخیره شد؛ خوش\u200Cآمد خوانده نشده بود و دست نخورد."},
        {"a welcome that is no envelope", "/channels/instagram/welcome", devserver::Reply::json(Json::array()), "welcome",
         "پاسخ سرور قابل خواندن نبود.", "ذخیره شد؛ خوش\u200Cآمد خوانده نشده بود و دست نخورد."},
        {"inbox settings of another kind", "/channels/instagram/inbox-settings", devserver::Reply::json(Json{{"data", "x"}}), "inbox-settings",
         "پاسخ سرور قابل خواندن نبود.", "ذخیره شد؛ لینک\u200Cهای خرید خوانده نشده بودند و دست نخوردند."},
        {"inbox settings that are no JSON", "/channels/instagram/inbox-settings", html, "inbox-settings", nullptr,
         "ذخیره شد؛ لینک\u200Cهای خرید خوانده نشده بودند و دست نخوردند."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts from the previous row go first, so that just one resource is unreadable at a
        // time.
        primary->clearScripts();
        fallback->clearScripts();
        scriptEither("GET", c.path, c.reply);
        InstagramSelfServePage* page = open();
        // Picks which side is expected to be locked. The `string_view` makes this a comparison of
        // text, not of pointers.
        const bool welcome = std::string_view(c.resource) == "welcome";
        EXPECT_EQ(page->welcomeRead(), !welcome);
        EXPECT_EQ(page->linksRead(), welcome);
        QLabel* reason = welcome ? page->welcomeUnread() : page->linksUnread();
        EXPECT_TRUE(reason->isVisibleTo(page));
        if (c.reason)
            EXPECT_TRUE(reason->text().contains(QString::fromUtf8(c.reason))) << reason->text().toStdString();
        for (const char* key : welcome ? std::initializer_list<const char*>{"welcome_enabled"} : std::initializer_list<const char*>{"telegram_links", "bale_links"})
            EXPECT_FALSE(page->toggle(QString::fromLatin1(key))->isEnabled()) << key;
        EXPECT_EQ(page->welcomeField()->isEnabled(), !welcome);
        // The resource that was read shows no such line, so a failure on one side doesn't spill
        // over to the other.
        EXPECT_FALSE((welcome ? page->linksUnread() : page->welcomeUnread())->isVisibleTo(page));

        clearSent();
        snackBars->clearQueue();
        // Leaving out an unread resource does not make the save fail: it returns true, and only
        // the message tells what was skipped.
        ASSERT_TRUE(run(page->save()));
        EXPECT_TRUE(waitForIdle());
        EXPECT_EQ(puts("self-serve").size(), 1u);
        EXPECT_TRUE(puts(c.resource).empty()) << "what could not be read was written";
        EXPECT_EQ(puts(welcome ? "inbox-settings" : "welcome").size(), 1u);
        EXPECT_TRUE(waitUntil([&] { return snackBars->lastShown() == QString::fromUtf8(c.told); })) << snackBars->lastShown().toStdString();
    }
}

// The settings' "data" with keys left out reads them as their defaults, and
// every save sends the fourteen keys, the welcome's two and both links.
TEST_F(SelfServePageTest, EverySaveSendsTheWholeBodiesAlsoWhatTheAnswerLeftOut)
{
    // Each of the three answers lacks something: most settings, the welcome's "text" and the
    // "telegram" link. Defaults have to fill these gaps in the bodies, here [] for the start
    // words, "" for the text and false for telegram.
    scriptEither("GET", "/channels/instagram/self-serve",
                 devserver::Reply::json(Json{{"data", Json{{"enabled", false}, {"available_payment_methods", Json::array({"card"})}}}}));
    scriptEither("GET", "/channels/instagram/welcome", devserver::Reply::json(Json{{"data", Json{{"enabled", true}}}}));
    scriptEither("GET", "/channels/instagram/inbox-settings", devserver::Reply::json(Json{{"data", Json{{"product_links", {{"bale", true}}}}}}));
    InstagramSelfServePage* page = open();
    EXPECT_EQ(page->keywordsField()->text(), QString()) << "shown as its default";
    ASSERT_TRUE(run(page->save()));
    EXPECT_TRUE(waitForIdle());
    ASSERT_EQ(puts("self-serve").size(), 1u);
    const Json body = puts("self-serve").back().json();
    // "available_payment_methods" was in the answer but is not one of the keys sent; the page
    // reads it and doesn't write it back.
    EXPECT_EQ(body.size(), 14u) << body.dump();
    EXPECT_EQ(body["trigger_keywords"], Json::array());
    EXPECT_EQ(body["max_catalog_list"], 8);
    EXPECT_EQ(body["checkout_session_timeout_minutes"], 120);
    ASSERT_EQ(puts("welcome").size(), 1u);
    EXPECT_EQ(puts("welcome").back().json(), (Json{{"enabled", true}, {"text", ""}}));
    ASSERT_EQ(puts("inbox-settings").size(), 1u);
    EXPECT_EQ(puts("inbox-settings").back().json(), (Json{{"product_links", {{"telegram", false}, {"bale", true}}}}));
}

// The payment choice saves as soon as it changes and is disabled while the
// page writes; when its save fails the page keeps the choice, unsaved, and
// the next save sends it.
TEST_F(SelfServePageTest, ThePaymentChoiceSavesAtOnceAndKeepsTheChoiceWhenItFails)
{
    const Json settings{{"enabled", false}, {"default_payment_method", "card"}, {"available_payment_methods", Json::array({"card", "zarinpal"})}};
    scriptEither("GET", "/channels/instagram/self-serve", devserver::Reply::json(Json{{"data", settings}}));
    InstagramSelfServePage* page = open();
    QComboBox* method = page->methodBox();
    ASSERT_EQ(method->currentData().toString(), QStringLiteral("card"));

    // Each server is set to refuse one PUT, so the save fails whichever of them is asked.
    scriptEither("PUT", "/channels/instagram/self-serve", devserver::Reply::error(500, "ذخیره نشد"), 1);
    snackBars->clearQueue();
    method->setFocus();
    // The key press changes the box as a user would, from "card" to the next entry, "zarinpal".
    // Setting the form's value instead would skip the path that starts the save.
    QTest::keyClick(method, Qt::Key_Down);
    ASSERT_EQ(method->currentData().toString(), QStringLiteral("zarinpal"));
    // Checked with no waiting in between, so the box has to be disabled within the handling of the
    // change itself, before a second choice could be made.
    EXPECT_FALSE(method->isEnabled()) << "disabled while it saves";
    ASSERT_TRUE(waitUntil([&] { return !page->form().isSaving() && method->isEnabled(); }));
    EXPECT_TRUE(waitForIdle());
    // One PUT in all: the refused write was not repeated on the other server.
    EXPECT_EQ(puts("self-serve").size(), 1u);
    EXPECT_EQ(method->currentData().toString(), QStringLiteral("zarinpal")) << "the choice the user made";
    EXPECT_EQ(page->form().value(QStringLiteral("default_payment_method")), "zarinpal");
    EXPECT_TRUE(page->form().isDirty(QStringLiteral("default_payment_method")));
    EXPECT_TRUE(snackBars->lastShown().contains(QStringLiteral("ذخیره نشد"))) << snackBars->lastShown().toStdString();

    // Only one of the two scripted refusals was used up, so the other is cleared before the next
    // save. This removes the scripted settings as well, which is why they are set again.
    primary->clearScripts();
    fallback->clearScripts();
    scriptEither("GET", "/channels/instagram/self-serve", devserver::Reply::json(Json{{"data", settings}}));
    clearSent();
    ASSERT_TRUE(run(page->save()));
    EXPECT_TRUE(waitForIdle());
    ASSERT_EQ(puts("self-serve").size(), 1u);
    EXPECT_EQ(puts("self-serve").back().json()["default_payment_method"], "zarinpal");
    // The scripted read still answers "card", so the box must not fall back to it after the save.
    EXPECT_EQ(method->currentData().toString(), QStringLiteral("zarinpal"));
    EXPECT_FALSE(page->form().isDirty());
}

// Picks a product that is already listed, then one that is not. The first changes nothing but
// shows a message; the second is appended after the existing entry.
TEST_F(SelfServePageTest, AFirstMenuProductIsAddedOnce)
{
    InstagramSelfServePage* page = open();
    page->form().setValue(QStringLiteral("catalog_products"), Json::array({Json{{"id", 401}, {"name", "الف"}}}));
    primary->script("GET", "/products", devserver::Reply::json(Json{{"data", Json::array({Json{{"id", 401}, {"name", "الف"}}, Json{{"id", 403}}})}}));
    // Launched, not run to its end, so that the test can go on and work the picker it opens.
    launch(page, page->addCatalogProduct());
    InboxCatalogPicker* picker = nullptr;
    // The lambda assigns `picker` on each try, because the picker may not exist yet at the first
    // one. Its products must have arrived too, since they are indexed right after.
    ASSERT_TRUE(waitUntil([&] { return (picker = root->findChild<InboxCatalogPicker*>()) && !picker->state().isFetching() && !picker->products().empty(); }));
    launch(picker, picker->pickProduct(picker->products()[0]));
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("این محصول قبلاً در لیست است"); }));
    EXPECT_EQ(page->form().value(QStringLiteral("catalog_products")).size(), 1u);
    // The picker is opened and looked up afresh instead of reusing the earlier pointer.
    launch(page, page->addCatalogProduct());
    ASSERT_TRUE(waitUntil([&] { return (picker = root->findChild<InboxCatalogPicker*>()) && !picker->state().isFetching() && !picker->products().empty(); }));
    launch(picker, picker->pickProduct(picker->products()[1]));
    ASSERT_TRUE(waitUntil([&] { return page->form().value(QStringLiteral("catalog_products")).size() == 2; }));
    // Product 403 came without a name, so picking it stores the same generic name that loading
    // gives.
    EXPECT_EQ(page->form().value(QStringLiteral("catalog_products"))[1], (Json{{"id", 403}, {"name", "محصول"}}));
    EXPECT_TRUE(waitForIdle());
}

} // namespace orvanta::test
