// The Instagram connect page: the body by access and gate, the waitlist's
// cleaning, the watch after the browser opened (15 polls, then 6 checks on
// return), one announcement, and the walkthrough's steps.
#include "core/async/launch.h"
#include "core/timings.h"
#include "engine/engine.h"
#include "features/channels/instagram_connect_page.h"
#include "features/channels/widgets/instagram_connect_walkthrough.h"
#include "core/widgets/ui.h"
#include "seed_routes.h"
#include "support/gate.h"
#include "support/page_fixture.h"
#include "support/visual_order.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta::channels;

namespace orvanta::test {
namespace {

using channels::InstagramConnectPage;
using Body = InstagramConnectPage::Body;

// Builds a channel both as the page's constructor argument and as an item of the scripted list.
// `isActive` is Json so that a test can pass the text "true".
Json instagram(Json isActive, Json config = Json::object())
{
    return Json{{"type", "instagram"}, {"is_active", std::move(isActive)}, {"config", std::move(config)}};
}

// Runs the page against the scripted server with a fake browser launcher and very short poll
// times. `open` shows the page alone; `push` puts it on the navigator, for tests about leaving or
// closing.
class ConnectPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        // Stands in for the platform's URL launcher. The address is recorded before any waiting,
        // so `opened` lists attempts, including one still held at the gate or one that then
        // reports failure.
        engine.setMethodHandler(QStringLiteral("orvanta/url_launcher"), [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
            opened << arguments.toMap().value(QStringLiteral("url")).toString();
            if (browserGate) {
                // Awaits a local copy, which shares its state with the member: opening
                // `browserGate` wakes this waiter, and the coroutine does not depend on the
                // optional keeping its value.
                Gate gate = *browserGate;
                co_await gate;
            }
            co_return browserOpens;
        });
    }

    // Without a channel the page starts as not connected and relies on the access answer to choose
    // its body.
    InstagramConnectPage* open(std::optional<Json> channel = std::nullopt)
    {
        auto* page = show(new InstagramConnectPage(*session, std::move(channel)));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    // Pushed over another page, as its openers push it; `closed` completes
    // with what it closes with.
    InstagramConnectPage* push(std::optional<Json> channel = std::nullopt)
    {
        // An empty root gives the pushed page something to go back to.
        navigator->setRoot(new QWidget);
        auto* page = new InstagramConnectPage(*session, std::move(channel));
        // emplace drops the task of an earlier push, so one test can push several times and
        // `closed` belongs to the latest page.
        closed.emplace(navigator->push(page));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    // The visible dialog of that name, once it opened.
    QDialog* openDialog(const QString& name)
    {
        // Stays null if no such dialog shows in time, so callers assert before using it. The wait
        // is needed because the dialog may open only after the click has returned.
        QDialog* found = nullptr;
        waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == name && w->isVisible() && (found = qobject_cast<QDialog*>(w)))
                    return true;
            }
            return false;
        });
        return found;
    }

    // Empties the queue before hiding the current message, so that none is waiting to take its
    // place. A later lastShown() or queuedCount() then speaks for the step under test.
    void dismissSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Scripted without a count, so the answer holds until another script or clearScripts()
    // replaces it.
    void scriptAccess(Json access) { primary->script("GET", "/channels/instagram/access", devserver::Reply::json(Json{{"data", std::move(access)}})); }
    void scriptChannels(Json channel) { primary->script("GET", "/channels", devserver::Reply::json(Json{{"data", Json::array({std::move(channel)})}})); }

    engine::Engine engine;
    QStringList opened;
    // What the launcher reports back: false plays a device that could not open the browser.
    bool browserOpens = true;
    // When set, the browser opens only once the test opens the gate.
    std::optional<Gate> browserGate;
    // Not ready while the pushed page is still open, which lets a test tell "closed" from
    // "stayed".
    std::optional<QCoro::Task<QVariant>> closed;
    // Polls and return checks come 5 ms apart to keep the tests quick. The 10 s API limits are far
    // longer than a held answer waits here, so no repeat request should disturb the exact counts.
    // With a slide time of 0 the walkthrough changes steps without animation.
    ScopedTimings timings{AppTimings{.apiHedge = std::chrono::seconds(10),
                                     .apiAttemptLimit = std::chrono::seconds(10),
                                     .instagramConnectPoll = std::chrono::milliseconds(5),
                                     .instagramResumeRetry = std::chrono::milliseconds(5),
                                     .walkthroughSlide = std::chrono::milliseconds(0)}};
};

} // namespace

TEST_F(ConnectPageTest, TheBodyFollowsTheChannelTheAccessAndTheGate)
{
    struct Case
    {
        const char* what;
        std::optional<Json> access; // none: the read fails
        Body body;
    };
    // can_connect matters only while the gate is enabled: the second case has it false and still
    // shows the connect body. Only an enabled gate that refuses leads to the waitlist.
    const Case cases[] = {
        {"access failed: the gate counts as open", std::nullopt, Body::connect},
        {"no gate", Json{{"gate_enabled", false}, {"can_connect", false}}, Body::connect},
        {"gate, allowed", Json{{"gate_enabled", true}, {"can_connect", true}}, Body::connect},
        {"gate, waiting", Json{{"gate_enabled", true}, {"can_connect", false}, {"status", "pending"}}, Body::waitlist},
    };
    for (const Case& c : cases) {
        if (c.access)
            scriptAccess(*c.access);
        else
            primary->script("GET", "/channels/instagram/access", devserver::Reply::error(500, "x"));
        InstagramConnectPage* page = open();
        EXPECT_EQ(page->body(), c.body) << c.what;
        // No case passes a channel, so the badge reads disconnected whichever body is shown.
        EXPECT_EQ(page->statusBadge()->text(), QStringLiteral("● وضعیت: قطع اتصال"));
    }
    // The text "true" is no connection; a connected channel wins over any gate.
    EXPECT_EQ(open(instagram("true"))->body(), Body::waitlist);
    // The last case's pending gate is still scripted here, so this page shows the connected body
    // although the gate would refuse it.
    InstagramConnectPage* connected = open(instagram(true, Json{{"subscribed_fields", Json::array({"messages"})}}));
    EXPECT_EQ(connected->body(), Body::connected);
    // Without a username in the config the label falls back to "@-". The isolate marks U+2066 and
    // U+2069 keep it left-to-right inside Persian text.
    EXPECT_EQ(connected->usernameLabel()->text(), QStringLiteral("\u2066@-\u2069"));
    // Only "messages" is subscribed, so the title says that comments are missing. The leading
    // U+200F keeps the line right-to-left although it begins with a Latin word.
    EXPECT_EQ(connected->webhookTitle()->text(), QStringLiteral("\u200FWebhook بدون comments"));
}

TEST_F(ConnectPageTest, RefreshingTheWaitlistShowsTheConnectButtonOnceLetIn)
{
    scriptAccess(Json{{"gate_enabled", true}, {"can_connect", false}, {"status", "pending"}});
    InstagramConnectPage* page = open();
    ASSERT_EQ(page->body(), Body::waitlist);
    ASSERT_TRUE(page->waitlistRefreshButton());
    EXPECT_TRUE(page->waitlistRefreshButton()->isVisible());
    // Typed before the refresh to show that a change of body does not throw away the user's input.
    page->pageIdField()->setText(QStringLiteral("typed"));
    scriptAccess(Json{{"gate_enabled", true}, {"can_connect", true}, {"status", "approved"}});
    page->waitlistRefreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->body() == Body::connect; }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_FALSE(page->waitlistRefreshButton()->isVisible());
    // The refresh reads the channel list once along with the access. The count starts before the
    // page opened, so opening it asked for no list.
    EXPECT_EQ(sentToEither("GET", "/channels").size(), 1u);
    EXPECT_EQ(page->pageIdField()->text(), QStringLiteral("typed"));
}

TEST_F(ConnectPageTest, TheWaitlistCleansWhatWasTypedAndPrefillsThePhone)
{
    // The mark, the spaces and the zero-width non-joiner go, and both digit sets become ASCII:
    // Persian ۱۷۸۴ gives 1784, Arabic ١٤ gives 14, and the plain 0 stays, which makes 1784140.
    EXPECT_EQ(InstagramConnectPage::sanitizeWaitlistValue(QStringLiteral("\u200F ۱۷۸۴١٤\u200C0 ")), QStringLiteral("1784140"));
    // Input made only of invisible characters cleans to nothing, so it counts as an empty field.
    EXPECT_EQ(InstagramConnectPage::sanitizeWaitlistValue(QStringLiteral(" \u200B\u2060\uFEFF ")), QString());
    // The seeded full store waits behind the gate without a phone on file: the user's shows.
    InstagramConnectPage* page = open();
    ASSERT_EQ(page->body(), Body::waitlist);
    EXPECT_EQ(page->phoneField()->text(), QStringLiteral("09120000001"));
    EXPECT_EQ(static_cast<ui::BusyButton*>(page->waitlistButton())->label(), QStringLiteral("ثبت در صف انتظار"));
    // Looks filled but cleans to empty. The page must say so and send no request.
    page->pageIdField()->setText(QStringLiteral(" \u200C "));
    dismissSnacks();
    run(page->submitAccessRequest());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("آیدی پیج اینستاگرام را وارد کنید"));
    EXPECT_TRUE(sentToEither("POST", "/channels/instagram/access-request").empty());
    // The hidden mark and the Persian digits must be gone from the request: the page id is sent as
    // 1784140000 and the phone as 09123456789.
    page->pageIdField()->setText(QStringLiteral("\u200F۱۷۸۴۱۴۰۰۰۰"));
    page->phoneField()->setText(QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"));
    run(page->submitAccessRequest());
    EXPECT_TRUE(waitForIdle());
    ASSERT_EQ(sentToEither("POST", "/channels/instagram/access-request").size(), 1u);
    // Compares the whole body, so an extra field would fail as well as a wrong value.
    EXPECT_EQ(sentToEither("POST", "/channels/instagram/access-request")[0].json(),
              (Json{{"instagram_user_id", "1784140000"}, {"contact_phone", "09123456789"}}));
    EXPECT_EQ(page->waitlistStatus()->text(), QStringLiteral("در صف انتظار انتشار — بعد از انتشار رسمی پیامک می\u200Cگیرید"));
    EXPECT_EQ(static_cast<ui::BusyButton*>(page->waitlistButton())->label(), QStringLiteral("به\u200Cروزرسانی صف انتظار"));

    // A refusal under the waitlist's rules is told; the record stays.
    page->phoneField()->setText(QStringLiteral("123"));
    dismissSnacks();
    run(page->submitAccessRequest());
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("شماره موبایل معتبر نیست (مثل 09121234567)."));
    // The refused phone must not replace the access record that the page already holds from the
    // first request.
    EXPECT_EQ(json::text(*page->access(), "status"), QStringLiteral("pending"));

    // Approved from the backend's terminal: the refresh shows the connect view.
    EXPECT_EQ(devserver::approveInstagramWaitlist(*primary), 1);
    run(page->refreshStatus());
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(page->body(), Body::connect);
    // The field now holds the cleaned id in ASCII digits, not the text as it was typed.
    EXPECT_EQ(page->pageIdField()->text(), QStringLiteral("1784140000"));
}

TEST_F(ConnectPageTest, TheBrowsersConsentConnectsAndIsAnnouncedOnce)
{
    primary->data()["instagram_access"] = Json{{"1", Json{{"gate_enabled", true}, {"can_connect", true}}}};
    InstagramConnectPage* page = open();
    ASSERT_EQ(page->body(), Body::connect);
    // Not connected yet: polls see the same.
    scriptChannels(instagram(false));
    // Finishes once the browser was opened, not once the account is connected; the polls go on in
    // the background.
    run(page->connectOAuth());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].contains(QStringLiteral("/channels/instagram/oauth/")));
    EXPECT_TRUE(page->isAwaitingOAuth());
    // All 15 polls run out; the watch stays on.
    ASSERT_TRUE(waitUntil([&] { return sentToEither("GET", "/channels").size() >= 15; }));
    EXPECT_TRUE(waitForIdle());
    // The wait above stops at 15 or more. Checking for exactly 15 after everything went idle shows
    // that no sixteenth poll follows.
    EXPECT_EQ(sentToEither("GET", "/channels").size(), 15u);
    EXPECT_TRUE(page->isAwaitingOAuth());

    // Back in the app after the consent: the check finds the account and tells it once.
    primary->clearScripts();
    scriptAccess(Json{{"gate_enabled", true}, {"can_connect", true}});
    // The new list has the channel active with both fields subscribed, as after the user's
    // consent.
    scriptChannels(instagram(true, Json{{"instagram_username", "termeh.wear"}, {"subscribed_fields", Json::array({"messages", "comments"})}}));
    dismissSnacks();
    // Two returns come in a row, before the first one's check can have ended. Together they may
    // announce the connection only once.
    page->appResumed();
    page->appResumed();
    ASSERT_TRUE(waitUntil([&] { return page->isConnected(); }));
    EXPECT_TRUE(waitForIdle());
    // Shown at once, and nothing after it.
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("اتصال اینستاگرام برقرار شد"));
    // A second announcement would be waiting in the queue, where lastShown() alone would not
    // reveal it.
    EXPECT_EQ(snackBars->queuedCount(), 0);
    EXPECT_FALSE(page->isAwaitingOAuth());
    // The handle reads "@termeh.wear" on a right-to-left (Persian) page, not "termeh.wear@".
    EXPECT_EQ(test::visualOrder(page->usernameLabel()->text(), Qt::RightToLeft), QStringLiteral("@termeh.wear"));
    EXPECT_EQ(page->webhookTitle()->text(), QStringLiteral("\u200FWebhook شامل comments است"));
}

TEST_F(ConnectPageTest, SixChecksOnReturnEndTheWatch)
{
    // With the gate disabled the connect body shows, whatever the seeded access says.
    scriptAccess(Json{{"gate_enabled", false}});
    scriptChannels(instagram(false));
    primary->script("GET", "/channels/instagram/connect-url",
                    devserver::Reply::json(Json{{"data", Json{{"url", "https://www.instagram.com/oauth/authorize?x=1"}}}}));
    // The poll's first wake comes after the checks gave up: it finds the watch over and asks nothing.
    ScopedTimings slow{AppTimings{.instagramConnectPoll = std::chrono::seconds(3), .instagramResumeRetry = std::chrono::milliseconds(5)}};
    InstagramConnectPage* page = open();
    // A return while not watching does nothing.
    page->appResumed();
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("GET", "/channels").empty());
    // Starts the watch with its first poll 3 s away, so the requests counted next come from the
    // return alone.
    run(page->connectOAuth());
    page->appResumed();
    ASSERT_TRUE(waitUntil([&] { return !page->isAwaitingOAuth(); }));
    EXPECT_TRUE(waitForIdle());
    // All six checks found the channel inactive, 5 ms apart, and the watch ended after the last
    // one.
    EXPECT_EQ(sentToEither("GET", "/channels").size(), 6u);
    // With the watch over, another return is ignored just like the one before connecting.
    page->appResumed();
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("GET", "/channels").size(), 6u);
    // isPolling() outlasts isAwaitingOAuth(): the poll is still asleep when the watch ends and
    // stops only at its next wake. The count after it shows that this wake sent nothing.
    ASSERT_TRUE(waitUntil([&] { return !page->isPolling(); }));
    EXPECT_EQ(sentToEither("GET", "/channels").size(), 6u);

    // A browser that does not open: told, no watch.
    browserOpens = false;
    dismissSnacks();
    // The link is fetched as before, but the launcher answers false, so the watch must not begin.
    run(page->connectOAuth());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("باز کردن صفحه اتصال ممکن نشد. دوباره تلاش کنید."));
    EXPECT_FALSE(page->isAwaitingOAuth());
}

TEST_F(ConnectPageTest, LeavingMidConnectLeavesNothingBehind)
{
    // The connect unwinds after the page is gone, and must touch none of it:
    // left while the link is on its way, or while the browser opens.
    primary->data()["instagram_access"] = Json{{"1", Json{{"gate_enabled", true}, {"can_connect", true}}}};
    // Each round stops the connect at a different await: first at the held link request, then at
    // the launcher's gate.
    for (const bool browserOpening : {false, true}) {
        SCOPED_TRACE(browserOpening ? "browser opening" : "link on its way");
        std::shared_ptr<devserver::Hold> link;
        if (browserOpening)
            browserGate.emplace();
        else
            link = primary->hold("GET", "/channels/instagram/connect-url");
        // A QPointer turns null when the page is destroyed, which is how the test below knows that
        // it is really gone.
        QPointer<InstagramConnectPage> page = push();
        ASSERT_EQ(page->body(), Body::connect);
        page->connectButton()->click();
        // Leaving before the connect is suspended at the chosen point would test nothing, so the
        // test waits for the request or the gate's waiter.
        ASSERT_TRUE(waitUntil([&] { return browserOpening ? browserGate->hasWaiter() : link->arrived() == 1; }));
        // While the connect runs the button is disabled and busy, so a second click cannot start
        // another one.
        EXPECT_FALSE(page->connectButton()->isEnabled());
        EXPECT_TRUE(static_cast<ui::BusyButton*>(page->connectButton())->isBusy());
        EXPECT_EQ(static_cast<ui::BusyButton*>(page->connectButton())->label(), QStringLiteral("در حال باز کردن…"));
        EXPECT_TRUE(page->goBack());
        // The held step is released only after the page is destroyed, so the coroutine resumes
        // with no page behind it.
        ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
        if (browserOpening)
            browserGate->open();
        else
            link->release();
        // Gives the resumed coroutine time to run to its end, where a touch of the destroyed page
        // would show.
        EXPECT_TRUE(waitForIdle());
        // Without the reset the launcher would go on using this round's gate.
        browserGate.reset();
    }
    // And the owner goes on: the next visit connects as ever.
    opened.clear();
    InstagramConnectPage* page = push();
    page->connectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->isAwaitingOAuth(); }));
    // The browser round had already recorded its address, which is why the list was cleared: this
    // counts the new visit alone.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(page->connectButton()->isEnabled());
    EXPECT_FALSE(static_cast<ui::BusyButton*>(page->connectButton())->isBusy());
    EXPECT_EQ(static_cast<ui::BusyButton*>(page->connectButton())->label(), QStringLiteral("اتصال اینستاگرام"));
}

TEST_F(ConnectPageTest, DisconnectAsksSendsOnceAndClosesOnlyWhenItLanded)
{
    // The seeded second store has its Instagram connected.
    selectStore(2);
    // Pushed and not just shown, because a successful disconnect closes the page with a result.
    InstagramConnectPage* page = push(instagram(true, Json{{"instagram_username", "termeh.wear"}}));
    ASSERT_EQ(page->body(), Body::connected);

    // No to the question: nothing goes.
    page->disconnectButton()->click();
    QDialog* dialog = openDialog(QStringLiteral("instagramDisconnectDialog"));
    ASSERT_NE(dialog, nullptr);
    // Dismissing the question counts as no: no request goes out and the page stays usable for the
    // second try.
    dialog->reject();
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("DELETE", "/channels/instagram").empty());

    page->disconnectButton()->click();
    dialog = openDialog(QStringLiteral("instagramDisconnectDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    // The page closes with true, which tells its opener that the channel changed. Moving the task
    // out uses up `closed`; the next push() fills it again.
    EXPECT_EQ(run(std::move(*closed)), QVariant(true));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("DELETE", "/channels/instagram").size(), 1u);
    {
        // The server may touch its data while handling requests, so its mutex is held during the
        // read.
        std::lock_guard lock(primary->mutex());
        for (const Json& channel : primary->data()["channels"]) {
            // The default is JSON null, so a missing is_active fails this check just as a true one
            // would.
            if (channel.value("id", 0) == 21)
                EXPECT_EQ(channel.value("is_active", Json()), Json(false));
        }
    }

    // Refused (no longer connected there): told, and the page stays as it was.
    clearSent();
    // The page is again given an active channel, although the first half already disconnected it
    // on the server. Its view is out of date, so the server refuses the request.
    page = push(instagram(true, Json{{"instagram_username", "termeh.wear"}}));
    dismissSnacks();
    page->disconnectButton()->click();
    dialog = openDialog(QStringLiteral("instagramDisconnectDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("اینستاگرام متصل نیست."); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("DELETE", "/channels/instagram").size(), 1u);
    // Not ready means that the page is still open: a refused disconnect must not close it.
    EXPECT_FALSE(closed->isReady());
    EXPECT_EQ(page->body(), Body::connected);
    EXPECT_EQ(page->statusBadge()->text(), QStringLiteral("● وضعیت: متصل"));
    // The button is enabled again, so the user can try once more.
    EXPECT_TRUE(page->disconnectButton()->isEnabled());
}

TEST_F(ConnectPageTest, TheWalkthroughsSteps)
{
    for (const bool withConnect : {true, false}) {
        int connects = 0;
        // The callback decides whether the walkthrough offers connecting at all; null stands for a
        // walkthrough that only explains.
        auto* walkthrough = new channels::InstagramConnectWalkthrough(withConnect ? std::function<void()>([&] { ++connects; }) : nullptr);
        walkthrough->resize(600, 800);
        show(walkthrough);
        EXPECT_EQ(walkthrough->stepPill()->text(), QStringLiteral("گام 1 از 5"));
        EXPECT_FALSE(walkthrough->previousButton()->isVisible());
        // Clicking the segment of the current step must change nothing.
        walkthrough->segment(0)->click();
        EXPECT_EQ(walkthrough->step(), 0);
        // Segments jump straight to any step. They count from 0 and the pill from 1, so segment 3
        // reads "گام 4 از 5".
        walkthrough->segment(3)->click();
        EXPECT_EQ(walkthrough->step(), 3);
        EXPECT_EQ(walkthrough->stepPill()->text(), QStringLiteral("گام 4 از 5"));
        walkthrough->nextButton()->click();
        EXPECT_EQ(walkthrough->step(), 4);
        EXPECT_EQ(walkthrough->stepPill()->text(), QStringLiteral("گام 5 از 5"));
        // The last step has nothing after it, so the next button hides, as the previous button did
        // on the first step.
        EXPECT_FALSE(walkthrough->nextButton()->isVisible());
        EXPECT_TRUE(walkthrough->previousButton()->isVisible());
        EXPECT_EQ(walkthrough->connectButton()->isVisible(), withConnect);
        // The two buttons differ without a callback: connectButton() still exists but is hidden,
        // while stepConnectButton() is null and must be checked before use.
        EXPECT_EQ(walkthrough->stepConnectButton() != nullptr, withConnect);
        if (withConnect) {
            walkthrough->connectButton()->click();
            walkthrough->stepConnectButton()->click();
            // Both buttons run the same callback, so one click on each makes two.
            EXPECT_EQ(connects, 2);
        }
        // Valid steps are 0 to 4. Calls outside that range are ignored and not clamped: -1 would
        // otherwise have moved back to 0.
        walkthrough->goToStep(5);
        walkthrough->goToStep(-1);
        EXPECT_EQ(walkthrough->step(), 4);
        walkthrough->previousButton()->click();
        EXPECT_EQ(walkthrough->step(), 3);
    }
}

TEST_F(ConnectPageTest, ANarrowWalkthroughElidesItsStepLabels)
{
    auto* walkthrough = show(new channels::InstagramConnectWalkthrough(nullptr));
    resizeRoot(360);
    const QString full = QStringLiteral("۳. پیام‌ها و استوری");
    // U+2026 is the ellipsis that marks a shortened label.
    ASSERT_TRUE(waitUntil([&] { return walkthrough->segment(2)->text().endsWith(QChar(0x2026)); }));
    // The tooltip keeps the full text, so the label can still be read when it is cut.
    EXPECT_EQ(walkthrough->segment(2)->toolTip(), full);
    resizeRoot(1600);
    // The full label returns at 1600, so eliding has to start from the stored full text and not
    // from what is currently shown.
    EXPECT_TRUE(waitUntil([&] { return walkthrough->segment(2)->text() == full; }));
}

} // namespace orvanta::test
