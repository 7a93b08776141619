// The hosted shop builders: card states, the progress bar, each action, and
// the poll of a running sync (one at a time, stopped polls forgotten, given
// up after 25 minutes).
#include "features/channels/channels_fixture.h"

#include "config/app_config.h"
#include "core/l10n/app_formatters.h"
#include "features/channels/channels_page.h"
#include "features/channels/integration_card.h"
#include "features/channels/sync_run.h"
#include "features/channels/web_store_body.h"
#include "features/channels/web_store_integrations_section.h"
#include "features/channels/widgets/sync_progress_bar.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

// Success, partial and cancelled runs are all told with this start, while a failed run is told
// with its own message. A match therefore means the run ended without failing. The zero-width
// non-joiner must stay exactly where it is, or startsWith finds nothing.
const QString finishedPrefix = QStringLiteral("همگام\u200Cسازی انجام شد");

// Each test scripts the server's answers first, opens the page with openSection, and then drives
// the section or its cards. The scripts have to come first because opening the page already loads
// the integrations and may start a poll.
class IntegrationsTest : public test::ChannelsTest
{
protected:
    // Waits first for the page and then for the section's own load, so the cards already show the
    // server's state on return. If the load reported a run in progress, its poll may already have
    // begun; several tests check pollingPlatform right after this call. The checks are EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value.
    WebStoreIntegrationsSection* openSection()
    {
        page = show(new ChannelsPage(*session, ChannelsFocus::wordpress));
        EXPECT_TRUE(settled(page));
        WebStoreIntegrationsSection* section = page->webStore()->integrations();
        EXPECT_TRUE(test::waitUntil([section] { return !section->isLoading(); }));
        page->webStore()->showTab(1);
        return section;
    }

    // The channel is fixed to shopfa. Keys in more are merged last, so they add to the four base
    // fields or replace them: run(5, "running", true, {{"started_at", ...}}) gives the base run
    // plus its start time.
    static Json run(long long id, const char* status, bool inProgress, Json more = Json::object())
    {
        Json r{{"id", id}, {"channel", "shopfa"}, {"status", status}, {"in_progress", inProgress}};
        r.update(more);
        return r;
    }

    // shopfa connected with this latest run.
    void scriptIntegrations(Json latest)
    {
        primary->script("GET", "/integrations",
                        Reply::json(Json{{"integrations", Json::array({Json{{"platform", "shopfa"},
                                                                            {"connected", true},
                                                                            {"site_url", "https://naghsh.shopfa.com"},
                                                                            {"latest_sync", std::move(latest)}}})}}));
    }

    // isHidden is false unless the widget itself is hidden, whereas isVisible also needs every
    // ancestor on screen. That matters for the cards that are tested without ever being shown.
    static bool shown(const QWidget* w) { return !w->isHidden(); }

    // Counts only what recordSnacks has collected. Without that call the result is 0 whatever the
    // page told, so a test expecting 0 must still call it.
    int finishedSnacks() const
    {
        int n = 0;
        for (const QString& text : snacks)
            n += text.startsWith(finishedPrefix) ? 1 : 0;
        return n;
    }

    // Keeps the whole history, since lastSnack gives just the latest text and can't show that a
    // result was told twice. Call it before the action under test; earlier snacks are not
    // collected.
    void recordSnacks()
    {
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) { snacks << text; });
    }

    // Set by openSection, or directly by a test that must prepare the page before showing it.
    ChannelsPage* page = nullptr;
    QStringList snacks;
};

} // namespace

// Feeds states straight into a card, with no page or server involved. The table fixes which
// buttons, bar and subtitle go with each mix of record, run and result.
TEST_F(IntegrationsTest, CardsShowTheButtonsOfTheirState)
{
    const Json connected{{"connected", true}, {"site_url", "https://a.example"}};
    struct Case
    {
        const char* name;
        IntegrationCard::State state;
        QString subtitle;
        // The order matters, as the rows below fill these by position: five buttons, then the
        // progress bar, then whether the card is open.
        bool connect, sync, pause, resume, disconnect, bar, expanded;
    };
    // The status and the in_progress flag are read separately. A run that is paused but still in
    // progress offers both pause and resume, while one that is paused and no longer in progress
    // offers only resume. A run's message or pause text takes the place of the address in the
    // subtitle.
    const Case cases[] = {
        {"not connected", {Json(), std::nullopt, false, {}}, QStringLiteral("برای اتصال توکن API لازم است"),
         true, false, false, false, false, false, true},
        {"connected, idle", {connected, std::nullopt, false, {}}, QStringLiteral("https://a.example"),
         false, true, false, false, true, false, false},
        {"connected without an address", {Json{{"connected", true}}, std::nullopt, false, {}}, QStringLiteral("متصل"),
         false, true, false, false, true, false, false},
        {"running", {connected, run(1, "running", true, {{"message", "در حال دریافت"}}), false, {}}, QStringLiteral("در حال دریافت"),
         false, false, true, false, true, true, true},
        {"paused", {connected, run(1, "paused", false), false, {}}, QStringLiteral("همگام\u200Cسازی متوقف شد"),
         false, false, false, true, true, true, true},
        {"in progress and paused", {connected, run(1, "paused", true), false, {}}, QStringLiteral("همگام\u200Cسازی متوقف شد"),
         false, false, true, true, true, true, true},
        // A run that just ended keeps the card open on its result.
        {"idle after a run", {connected, std::nullopt, false, QStringLiteral("همگام\u200Cسازی انجام شد — ۳ جدید، ۰ به\u200Cروز")},
         QStringLiteral("https://a.example"), false, true, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new card for each row, so the open or closed state and the field contents of one row
        // can't leak into the next.
        IntegrationCard card(QStringLiteral("mixin"));
        card.setState(c.state);
        EXPECT_EQ(card.subtitleLabel()->text(), c.subtitle);
        EXPECT_EQ(shown(card.connectButton()), c.connect);
        EXPECT_EQ(shown(card.syncButton()), c.sync);
        EXPECT_EQ(shown(card.pauseButton()), c.pause);
        EXPECT_EQ(shown(card.resumeButton()), c.resume);
        EXPECT_EQ(shown(card.disconnectButton()), c.disconnect);
        EXPECT_EQ(shown(card.progressBar()), c.bar);
        EXPECT_EQ(card.isExpanded(), c.expanded);
        EXPECT_EQ(shown(card.resultLabel()), !c.state.result.isEmpty());
        // A running card locks its fields; a connected card its address.
        EXPECT_EQ(card.siteField()->isEnabled(), json::field(c.state.record, "connected") != Json(true) && !c.pause);
        // A null record stands for a builder that was never connected, so its token is required.
        // With a record the token is optional, because a connection already exists.
        EXPECT_EQ(card.tokenLabel()->text(),
                  c.state.record.is_null() ? QStringLiteral("توکن API") : QStringLiteral("توکن جدید (اختیاری)"));
    }
    // While the section acts, only the pause button stays usable.
    IntegrationCard card(QStringLiteral("shopfa"));
    // The third value marks the section as acting. A section that polls a run also counts as
    // acting, so if this locked the pause button too, a running sync could never be paused.
    card.setState({connected, run(1, "running", true), true, {}});
    EXPECT_TRUE(card.pauseButton()->isEnabled());
    EXPECT_FALSE(card.disconnectButton()->isEnabled());
    EXPECT_FALSE(card.tokenField()->isEnabled());
    // The user's choice of open or closed holds.
    card.setExpanded(false);
    // The same kind of running state opened an untouched card in the table above. Here the earlier
    // setExpanded(false) must win over that automatic opening.
    card.setState({connected, run(1, "running", true), false, {}});
    EXPECT_FALSE(card.isExpanded());
}

// Checks the pure functions progress and caption, then that the bar agrees with them: it is
// indeterminate exactly when progress gives no value.
TEST_F(IntegrationsTest, TheProgressBarReadsTheRunsNumbers)
{
    struct Case
    {
        const char* name;
        Json run;
        // No value means that the run's progress can't be told, which is different from 0.
        std::optional<double> value;
        QString caption;
    };
    // A ratio is used directly and capped, so 1.7 becomes 1.0. Without one, the counts are
    // divided: 12 / 40 = 0.3, and the caption shows both numbers in Persian digits. A total of 0
    // gives no value instead of a division by zero. Without any numbers, an explicit in_progress
    // of false reads as full. A queued run ignores its message, here "x", in favour of a fixed
    // explanation.
    const Case cases[] = {
        {"ratio", Json{{"progress_ratio", 0.25}, {"in_progress", true}, {"message", "در حال کار"}}, 0.25, QStringLiteral("در حال کار")},
        {"ratio past one", Json{{"progress_ratio", 1.7}}, 1.0, QStringLiteral("در حال همگام\u200Cسازی…")},
        {"counts", Json{{"progress_current", 12}, {"progress_total", 40}, {"in_progress", true}}, 0.3,
         QStringLiteral("در حال همگام\u200Cسازی… (۱۲ / ۴۰)")},
        {"a zero total", Json{{"progress_current", 3}, {"progress_total", 0}, {"in_progress", true}}, std::nullopt,
         QStringLiteral("در حال همگام\u200Cسازی…")},
        {"paused without numbers", Json{{"status", "paused"}}, std::nullopt, QStringLiteral("در حال همگام\u200Cسازی…")},
        {"over without numbers", Json{{"status", "success"}, {"in_progress", false}}, 1.0, QStringLiteral("در حال همگام\u200Cسازی…")},
        {"queued", Json{{"status", "queued"}, {"in_progress", true}, {"message", "x"}}, std::nullopt,
         QStringLiteral("در نوبت همگام\u200Cسازی؛ به\u200Cزودی شروع می\u200Cشود. اگر چند دقیقه همین\u200Cطور ماند، سرویس "
                        "همگام\u200Cسازی کار نمی\u200Cکند و محصولی ذخیره نمی\u200Cشود؛ به پشتیبانی خبر دهید.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> value = sync_run::progress(c.run);
        // Must be an ASSERT: the comparison below dereferences the expected value, which is only
        // valid when both sides agree that there is one.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value)
            EXPECT_NEAR(*value, *c.value, 1e-9);
        EXPECT_EQ(sync_run::caption(c.run), c.caption);
        SyncProgressBar bar;
        bar.setRun(c.run);
        EXPECT_EQ(bar.isIndeterminate(), !c.value.has_value());
    }
}

TEST_F(IntegrationsTest, AFinishedRunIsToldWithItsCounts)
{
    struct Case
    {
        const char* name;
        Json run;
        QString text;
    };
    // Missing counts read as 0, so a cancelled run without numbers is told as 0 new and 0 updated.
    // A partial run's message goes on a second line after the counts. A failed run shows only its
    // message, and an empty message falls back to a general text.
    const Case cases[] = {
        {"success", Json{{"status", "success"}, {"imported", 3}, {"updated", 12}},
         QStringLiteral("همگام\u200Cسازی انجام شد — ۳ جدید، ۱۲ به\u200Cروز")},
        {"partial with a message", Json{{"status", "partial"}, {"imported", 1}, {"message", "۲ محصول رد شد"}},
         QStringLiteral("همگام\u200Cسازی انجام شد — ۱ جدید، ۰ به\u200Cروز\n۲ محصول رد شد")},
        {"cancelled", Json{{"status", "cancelled"}}, QStringLiteral("همگام\u200Cسازی انجام شد — ۰ جدید، ۰ به\u200Cروز")},
        {"failed", Json{{"status", "failed"}, {"message", "توکن رد شد"}}, QStringLiteral("توکن رد شد")},
        {"failed without a message", Json{{"status", "failed"}, {"message", ""}}, QStringLiteral("همگام\u200Cسازی ناموفق بود.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sync_run::finishedMessage(c.run), c.text) << c.name;
    // The configured address may or may not end in slashes. Removing them here gives the expected
    // value one form, so that joining "/channels/sazito" can't yield a double slash.
    QString root = AppConfig::knowledgeBaseUri().toString();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    EXPECT_EQ(sync_run::docsUrl(QStringLiteral("sazito")), root + QStringLiteral("/channels/sazito"));
    // Not every platform has a page of its own; this one falls back to the root of the knowledge
    // base.
    EXPECT_EQ(sync_run::docsUrl(QStringLiteral("woocommerce")), root);
}

// Walks one card through its whole life: refused input, a refused token, a connection, the first
// sync, its result, and a second sync that replaces that result. The steps build on each other, so
// their order can't be changed.
TEST_F(IntegrationsTest, ConnectingSendsTheTrimmedFieldsThenFollowsTheFirstSyncToItsEnd)
{
    recordSnacks();
    WebStoreIntegrationsSection* section = openSection();
    IntegrationCard* card = section->card(QStringLiteral("mixin"));
    ASSERT_TRUE(card->isExpanded());
    // Drops the requests made while opening the page, so the check that nothing was sent sees only
    // what follows.
    clearSent();

    // Either field empty: told, nothing sent.
    card->siteField()->setText(QStringLiteral("https://naghsh.mixin.ir"));
    // Only the token is empty here; the address was filled in just above. The call goes to the
    // section directly instead of through the button, so the check on empty fields is seen to sit
    // in connectPlatform itself.
    test::run(section->connectPlatform(QStringLiteral("mixin")));
    EXPECT_EQ(lastSnack(), QStringLiteral("آدرس فروشگاه و توکن API را وارد کنید."));
    EXPECT_TRUE(pathsTo("/integrations/").empty());

    // The token goes as typed, prefix and all; the backend says no and the fields stay.
    card->siteField()->setText(QStringLiteral("  https://naghsh.mixin.ir  "));
    card->tokenField()->setText(QStringLiteral(" Api-Key 9f8e7d6c5b "));
    card->connectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !section->isActing(); }));
    ASSERT_EQ(sentToEither("/integrations/mixin/connect").size(), 1u);
    // Only the outer spaces are cut. " Api-Key 9f8e7d6c5b " is sent as "Api-Key 9f8e7d6c5b", with
    // the inner space and the prefix intact.
    EXPECT_EQ(sentToEither("/integrations/mixin/connect").front().json(),
              (Json{{"site_url", "https://naghsh.mixin.ir"}, {"api_token", "Api-Key 9f8e7d6c5b"}}));
    EXPECT_EQ(lastSnack(), QStringLiteral("توکن را بدون پیشوند Api-Key وارد کنید."));
    // The field keeps even the outer spaces: trimming applies to the request and not to what the
    // user typed.
    EXPECT_EQ(card->tokenField()->text(), QStringLiteral(" Api-Key 9f8e7d6c5b "));

    card->tokenField()->setText(QStringLiteral("9f8e7d6c5b4a"));
    card->connectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return lastSnack().startsWith(QStringLiteral("میکسین متصل شد")); }));
    // Nothing is waited for between this snack and the checks below. The token must already be
    // cleared, the card connected and the poll set by the time the snack is seen.
    EXPECT_EQ(lastSnack(), QStringLiteral("میکسین متصل شد؛ همگام\u200Cسازی شروع شد."));
    EXPECT_TRUE(card->tokenField()->text().isEmpty());
    EXPECT_TRUE(card->isConnected());
    EXPECT_EQ(section->pollingPlatform(), QStringLiteral("mixin"));
    EXPECT_TRUE(card->isRunning());

    // The run reaches its result; it is told once and the card is idle again.
    ASSERT_TRUE(test::waitUntil([&] { return finishedSnacks() > 0; }));
    // Waiting for everything to settle before counting gives a wrongly repeated result the chance
    // to show up. Counting as soon as the first one appears would miss it.
    ASSERT_TRUE(test::waitUntil([&] { return !section->isActing(); }) && waitForIdle());
    EXPECT_EQ(finishedSnacks(), 1);
    EXPECT_FALSE(section->pollingPlatform().has_value());
    EXPECT_FALSE(section->activeRun(QStringLiteral("mixin")).has_value());
    EXPECT_TRUE(shown(card->syncButton()));
    // The card stays open on the result until the next run.
    EXPECT_TRUE(card->isExpanded());
    EXPECT_TRUE(shown(card->resultLabel()));
    EXPECT_TRUE(card->resultLabel()->text().startsWith(finishedPrefix));
    EXPECT_EQ(card->resultLabel()->text(), lastSnack());
    // Starting the next run must remove the old result, so the label is hidden while the card runs
    // and comes back when that run ends.
    card->syncButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return card->isRunning(); }));
    EXPECT_FALSE(shown(card->resultLabel()));
    ASSERT_TRUE(test::waitUntil([&] { return !section->isActing(); }) && waitForIdle());
    EXPECT_TRUE(shown(card->resultLabel()));
}

// A connected card hides its connect button and locks its address. Typing a token brings the
// button back, and the request takes the address from the loaded connection, so the user can
// replace a token without entering the address again.
TEST_F(IntegrationsTest, AConnectedBuilderTakesANewTokenWithItsOwnAddress)
{
    WebStoreIntegrationsSection* section = openSection();
    IntegrationCard* card = section->card(QStringLiteral("shopfa"));
    ASSERT_TRUE(card->isConnected());
    EXPECT_FALSE(shown(card->connectButton()));
    card->tokenField()->setText(QStringLiteral("newtoken12345"));
    ASSERT_TRUE(shown(card->connectButton()));
    card->connectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !sentToEither("/integrations/shopfa/connect").empty(); }));
    EXPECT_EQ(sentToEither("/integrations/shopfa/connect").front().json(),
              (Json{{"site_url", "https://naghsh.shopfa.com"}, {"api_token", "newtoken12345"}}));
}

// Polling asks for a run by its id, so an answer without one leaves nothing to follow. The section
// must then undo its acting state and show no bar, or the card would appear busy with no poll to
// end it.
TEST_F(IntegrationsTest, ASyncStartWithoutARunIdIsToldAndLeavesNoBar)
{
    WebStoreIntegrationsSection* section = openSection();
    // The answer is a successful one whose sync_log is merely empty, so this covers a malformed
    // success and not a failed request.
    primary->script("POST", "/integrations/shopfa/sync", Reply::json(Json{{"sync_log", Json::object()}}), 1);
    test::run(section->sync(QStringLiteral("shopfa")));
    EXPECT_EQ(sentToEither("/integrations/shopfa/sync").front().rawQuery, "orders=1");
    EXPECT_EQ(lastSnack(), QStringLiteral("همگام\u200Cسازی شروع نشد."));
    EXPECT_FALSE(section->activeRun(QStringLiteral("shopfa")).has_value());
    EXPECT_FALSE(section->isActing());
    EXPECT_FALSE(shown(section->card(QStringLiteral("shopfa"))->progressBar()));
}

// Pausing ends the poll and the acting state together, and resuming starts a new poll for the same
// platform. The last wait follows the resumed run to its end, to show that the new poll does
// finish.
TEST_F(IntegrationsTest, PausingStopsThePollAndResumingStartsItAgain)
{
    WebStoreIntegrationsSection* section = openSection();
    IntegrationCard* card = section->card(QStringLiteral("shopfa"));
    card->syncButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return section->pollingPlatform().has_value(); }));
    // An ongoing poll counts as acting, which is why the pause button needs its exception from the
    // lock.
    EXPECT_TRUE(section->isActing());
    EXPECT_TRUE(card->pauseButton()->isEnabled());

    card->pauseButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return card->isPaused(); }));
    EXPECT_FALSE(section->pollingPlatform().has_value());
    EXPECT_FALSE(section->isActing());
    EXPECT_TRUE(shown(card->resumeButton()));
    EXPECT_FALSE(shown(card->pauseButton()));

    card->resumeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return section->pollingPlatform() == QStringLiteral("shopfa"); }));
    EXPECT_TRUE(card->isRunning());
    EXPECT_TRUE(test::waitUntil([&] { return !section->pollingPlatform() && !section->isActing(); }));
}

TEST_F(IntegrationsTest, DisconnectingAsksFirstAndTheLoadAfterItPollsTheOtherRunAgain)
{
    // mixin runs a sync that does not end; shopfa is disconnected meanwhile.
    const QString started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Started at the current time, so the limit of 25 minutes can't end this run during the test.
    const Json mixinRun{{"id", 7}, {"channel", "mixin"}, {"status", "running"}, {"in_progress", true},
                        {"started_at", started.toStdString()}};
    auto list = [&](bool shopfa) {
        return Json{{"integrations", Json::array({Json{{"platform", "shopfa"}, {"connected", shopfa}},
                                                  Json{{"platform", "mixin"}, {"connected", true}, {"latest_sync", mixinRun}}})}};
    };
    // The latest script answers first. The load on opening gets list(true), added second, and the
    // load after the disconnection gets list(false). Swapping these two lines would show shopfa as
    // disconnected from the start.
    primary->script("GET", "/integrations", Reply::json(list(false)), 1);
    primary->script("GET", "/integrations", Reply::json(list(true)), 1);
    // Has no use count, unlike the two lists above, so each poll finds the run still going and
    // mixin stays the polled platform.
    primary->script("GET", "/integrations/mixin/sync-logs/7", Reply::json(Json{{"sync_log", mixinRun}}));
    WebStoreIntegrationsSection* section = openSection();
    ASSERT_EQ(section->pollingPlatform(), QStringLiteral("mixin"));

    // Refusal comes first because it must leave everything as it was: no request, no reload, the
    // poll untouched. Agreeing then works on the same page.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // The call stays pending while its dialog is open, so its result is kept and checked for
        // readiness only after the dialog has been answered.
        auto disconnect = section->disconnect(QStringLiteral("shopfa"));
        QDialog* dialog = openDialog(QStringLiteral("disconnectBuilderDialog"));
        ASSERT_NE(dialog, nullptr);
        answer(dialog, yes);
        ASSERT_TRUE(test::waitUntil([&] { return disconnect.isReady(); }));
        EXPECT_EQ(sentToEither("/integrations/shopfa/disconnect").size(), yes ? 1u : 0u);
        EXPECT_EQ(section->pollingPlatform(), QStringLiteral("mixin"));
    }
    // Comes from the second load's list, in which shopfa is no longer connected. Exactly two loads
    // are expected: one on opening and one after the agreed disconnection, none for the refused
    // one.
    EXPECT_FALSE(section->card(QStringLiteral("shopfa"))->isConnected());
    // The poll stopped for the disconnection; the load after it started it again.
    EXPECT_EQ(sentToEither("/integrations").size(), 2u);
}

// Holds back the first poll's answer while the timer goes on ticking. Without the guard, a slow
// server would collect a new request at each tick, and answers could overtake each other.
TEST_F(IntegrationsTest, OnlyOnePollIsOnItsWayAtATime)
{
    const std::string path = "/integrations/shopfa/sync-logs/5";
    scriptIntegrations(run(5, "running", true, {{"started_at", "2026-01-01T10:00:00Z"}}));
    primary->script("GET", path, Reply::json(Json{{"sync_log", run(5, "running", true, {{"started_at", "2026-01-01T10:00:00Z"}})}}), 1);
    // The request still reaches the server and is counted, but its answer waits for release. This
    // keeps a poll in flight for as long as the test needs.
    const auto held = primary->hold("GET", path, 1);
    WebStoreIntegrationsSection* section = openSection();
    // Puts the clock five minutes after the run's start, well inside the limit. It is set while
    // the first answer is still held, so that answer is judged by this time and not by the real
    // one.
    section->setClock([] { return QDateTime::fromString(QStringLiteral("2026-01-01T10:05:00Z"), Qt::ISODate); });
    ASSERT_EQ(section->pollingPlatform(), QStringLiteral("shopfa"));
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    // Five ticks pass while the first answer is held; the second poll waits for it.
    int ticks = 0;
    // Listens to the section's own timers instead of sleeping for a fixed time, which proves that
    // there were real chances to send a second request.
    for (QTimer* timer : section->findChildren<QTimer*>())
        QObject::connect(timer, &QTimer::timeout, section, [&ticks] { ++ticks; });
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 5; }));
    EXPECT_EQ(sentToEither(path).size(), 1u);
    held->release();
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither(path).size() >= 2; }));
}

TEST_F(IntegrationsTest, AnswersOfAStoppedPollChangeNothing)
{
    const std::string path = "/integrations/shopfa/sync-logs/5";
    recordSnacks();
    scriptIntegrations(run(5, "running", true, {{"started_at", "2026-01-01T10:00:00Z"}}));
    // The poll's answer is held; meanwhile the run is paused.
    primary->script("GET", path, Reply::json(Json{{"sync_log", run(5, "running", true, {{"started_at", "2026-01-01T10:00:00Z"}})}}), 1);
    const auto held = primary->hold("GET", path, 1);
    // The pause is answered at once while the older poll is still held, which forces the awkward
    // order: the newer state arrives first and the outdated one last.
    primary->script("POST", "/integrations/shopfa/sync/pause", Reply::json(Json{{"sync_log", run(5, "paused", false)}}), 1);
    WebStoreIntegrationsSection* section = openSection();
    section->setClock([] { return QDateTime::fromString(QStringLiteral("2026-01-01T10:05:00Z"), Qt::ISODate); });
    // Both sides are checked: the section believes its poll is in flight, and the server has
    // received it. Pausing earlier could stop the poll before any request was sent, and no late
    // answer would exist.
    ASSERT_TRUE(test::waitUntil([&] { return section->isPollInFlight() && held->arrived() == 1; }));
    test::run(section->pause(QStringLiteral("shopfa")));
    IntegrationCard* card = section->card(QStringLiteral("shopfa"));
    ASSERT_TRUE(card->isPaused());
    held->release();
    // Lets the released answer be delivered and handled before the checks. Without this wait they
    // could pass merely because the answer had not arrived yet.
    ASSERT_TRUE(waitForIdle());
    // The late "running" answer did not bring the bar back to running.
    EXPECT_TRUE(card->isPaused());
    EXPECT_FALSE(card->isRunning());
    EXPECT_FALSE(section->pollingPlatform().has_value());
    // Still the one held request, so the late answer did not set off another poll either.
    EXPECT_EQ(sentToEither(path).size(), 1u);
    EXPECT_EQ(finishedSnacks(), 0);
}

// Moves a fake clock to either side of the limit and looks at what the next answer does. 24:59 is
// 24 whole minutes and goes on; 25:00 is given up.
TEST_F(IntegrationsTest, ARunIsGivenUpTwentyFiveWholeMinutesAfterItsStart)
{
    struct Case
    {
        const char* name;
        // Kept as Json and not a string, so that null can stand for a run without the field.
        Json startedAt;
        QString now;
        bool givenUp;
    };
    // Without a readable start, the first poll's time counts (10:00 here).
    const Case cases[] = {
        {"24:59 after the start", "2026-01-01T10:00:00Z", QStringLiteral("2026-01-01T10:24:59Z"), false},
        {"25:00 after the start", "2026-01-01T10:00:00Z", QStringLiteral("2026-01-01T10:25:00Z"), true},
        {"an offset start", "2026-01-01T13:30:00+03:30", QStringLiteral("2026-01-01T10:25:00Z"), true},
        {"no start, 24:59 after the first poll", nullptr, QStringLiteral("2026-01-01T10:24:59Z"), false},
        {"unreadable start, 25:00 after the first poll", "soon", QStringLiteral("2026-01-01T10:25:00Z"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one server and one snack bar host. Scripts and snacks left from the
        // previous case would otherwise answer or satisfy this one.
        primary->clearScripts();
        snackBars->clearQueue();
        Json running = run(5, "running", true);
        if (!c.startedAt.is_null())
            running["started_at"] = c.startedAt;
        scriptIntegrations(running);
        primary->script("GET", "/integrations/shopfa/sync-logs/5", Reply::json(Json{{"sync_log", running}}));
        // Shared between the test and the clock function, so a later assignment is seen by the
        // section. The function holds its own reference, so the time stays valid even if a page
        // outlives its round of the loop.
        auto now = std::make_shared<QDateTime>(QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate));
        auto* hub = new ChannelsPage(*session, ChannelsFocus::wordpress);
        WebStoreIntegrationsSection* section = hub->webStore()->integrations();
        // The page is built by hand instead of through openSection because the clock must be in
        // place before the first poll: the rows without a readable start count from that poll's
        // time.
        section->setClock([now] { return *now; });
        page = show(hub);
        ASSERT_TRUE(test::waitUntil([&] { return section->pollingPlatform().has_value(); }));
        *now = QDateTime::fromString(c.now, Qt::ISODate);
        // Answers from now on carry a mark, so the wait ends at an answer read
        // at the new time, not at requests of the last case's page or polls
        // that failed.
        Json marked = running;
        marked["processed"] = 42;
        // Takes precedence over the earlier script for the same path, so polls sent from here on
        // are answered with processed set to 42.
        primary->script("GET", "/integrations/shopfa/sync-logs/5", Reply::json(Json{{"sync_log", marked}}));
        // Given up at the next answer, or polled on past it.
        ASSERT_TRUE(test::waitUntil([&] {
            // Two ways out, so neither outcome has to run into the timeout: the poll has ended, or
            // the active run carries the mark and the answer was therefore accepted at the new
            // time.
            const std::optional<Json> active = section->activeRun(QStringLiteral("shopfa"));
            return !section->pollingPlatform() || (active && active->value("processed", 0) == 42);
        }));
        EXPECT_EQ(!section->pollingPlatform().has_value(), c.givenUp);
        if (c.givenUp) {
            EXPECT_EQ(lastSnack(), QStringLiteral("همگام\u200Cسازی خیلی طول کشید. صفحه را رفرش کنید و دوباره امتحان کنید."));
            // Giving up also drops the active run, so the card is not left with a bar that nothing
            // updates any more.
            EXPECT_FALSE(section->activeRun(QStringLiteral("shopfa")).has_value());
        } else {
            EXPECT_TRUE(section->activeRun(QStringLiteral("shopfa")).has_value());
        }
    }
}
