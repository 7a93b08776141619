// The hub's tours: which focus has one, once per user, and what they spotlight.
#include "features/channels/channels_fixture.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_onboarding_overlay.h"
#include "core/widgets/onboarding_controller.h"
#include "features/channels/channels_page.h"
#include "features/channels/web_store_body.h"
#include "features/channels/wordpress_plugin_tab.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

// Each tour has its own flag, so finishing one does not mark the other as seen. An absent value
// means that the tour was not yet finished or skipped.
const QString telegramFlag = QStringLiteral("channels_onboarding_v1_1");
const QString wordpressFlag = QStringLiteral("channels_wordpress_onboarding_v1_1");

class ChannelsTourTest : public test::ChannelsTest
{
protected:
    // Both flags are removed after the base setup, since a flag already set would keep its tour
    // from starting.
    void SetUp() override
    {
        ChannelsTest::SetUp();
        prefs.remove(telegramFlag);
        prefs.remove(wordpressFlag);
    }

    // Returning from here means only that the load settled. The tour may start a little later, so
    // tests wait for isActive().
    ChannelsPage* openHub(ChannelsFocus focus)
    {
        auto* page = show(new ChannelsPage(*session, focus));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // Reduces the steps to their ids, so one comparison covers both which steps there are and
    // their order.
    static QStringList stepIds(const OnboardingController& tour)
    {
        QStringList ids;
        for (const OnboardingStep& step : tour.steps())
            ids << step.id;
        return ids;
    }

    // The overlay of a running tour once its current step is drawn.
    static AppOnboardingOverlay* overlayAt(ChannelsPage* page, int index)
    {
        AppOnboardingOverlay* overlay = nullptr;
        // Looks the overlay up again on each try and stays null if none appears, which callers
        // assert. The counter is matched with its trailing space: index 0 needs a text starting
        // with "۱ ", as in "۱ از ۴", so a longer number with the same first digit does not match.
        test::waitUntil([&] {
            overlay = AppOnboardingOverlay::of(page);
            // The index moves before the card of its step is drawn.
            return overlay && page->onboarding().index() == index && overlay->counterLabel()
                && overlay->counterLabel()->text().startsWith(AppFormatters::integer(index + 1) + QLatin1Char(' '));
        });
        return overlay;
    }
};

} // namespace

TEST_F(ChannelsTourTest, TelegramRunsItsTourOnceAndSkippingCountsAsDone)
{
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    ASSERT_TRUE(test::waitUntil([&] { return page->onboarding().isActive(); }));
    EXPECT_EQ(stepIds(page->onboarding()), (QStringList{"welcome", "connection", "connect", "payment"}));
    AppOnboardingOverlay* overlay = overlayAt(page, 0);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->counterLabel()->text(), QStringLiteral("۱ از ۴"));
    // The welcome card points at nothing on the page, so it has no spotlight.
    EXPECT_FALSE(overlay->spotlightRect().has_value());
    // The status block is spotlighted.
    overlay->nextButton()->click();
    overlay = overlayAt(page, 1);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->spotlightRect().has_value());
    // Without the bot pages the connect tile is not there: a card without a spotlight.
    overlay->nextButton()->click();
    overlay = overlayAt(page, 2);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->spotlightRect().has_value());

    // Skipped on the third of four steps, to show that an unfinished tour is marked as seen too.
    overlay->skipButton()->click();
    // The flag is awaited, not read at once; value_or(false) treats "not written yet" as not done.
    ASSERT_TRUE(test::waitUntil([&] { return prefs.boolean(telegramFlag).value_or(false); }));
    EXPECT_FALSE(page->onboarding().isActive());

    // Seen: the next visit, and a reload, start nothing; the web store's tour is its own.
    page = openHub(ChannelsFocus::telegram);
    // Runs the start check to its end, so the missing tour is a result of the flag and not of
    // looking too early.
    test::run(page->maybeStartOnboarding());
    EXPECT_FALSE(page->onboarding().isActive());
    // Only the Telegram flag is set by now, so the web store's tour still starts.
    page = openHub(ChannelsFocus::wordpress);
    ASSERT_TRUE(test::waitUntil([&] { return page->onboarding().isActive(); }));
}

TEST_F(ChannelsTourTest, TheWebStoreTourSpotlightsTheKeysAndTheSyncLog)
{
    ChannelsPage* page = openHub(ChannelsFocus::wordpress);
    ASSERT_TRUE(test::waitUntil([&] { return page->onboarding().isActive(); }));
    EXPECT_EQ(stepIds(page->onboarding()), (QStringList{"welcome_wp", "api_key", "sync_logs"}));
    // The tour's key must lead to the very widget inside the plugin tab, or the spotlight would
    // frame something else.
    EXPECT_EQ(page->onboardingKeys().apiKey.widget(), page->webStore()->pluginTab()->apiKeySection());
    AppOnboardingOverlay* overlay = overlayAt(page, 0);
    ASSERT_NE(overlay, nullptr);
    overlay->nextButton()->click();
    overlay = overlayAt(page, 1);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->spotlightRect().has_value());
    overlay->nextButton()->click();
    overlay = overlayAt(page, 2);
    ASSERT_NE(overlay, nullptr);
    // The last step reads "بعدی" too, and ends the tour.
    EXPECT_EQ(overlay->nextButton()->text(), QStringLiteral("بعدی"));
    overlay->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return prefs.boolean(wordpressFlag).value_or(false); }));
    // has_value() and not the value is checked: the other tour's flag must not be written at all,
    // not even as false.
    EXPECT_FALSE(prefs.boolean(telegramFlag).has_value());
}

TEST_F(ChannelsTourTest, NoTourWithoutOneForTheFocusOrAnIntegerUserId)
{
    // These two focuses have no tour, so even an explicit start does nothing.
    for (const ChannelsFocus focus : {ChannelsFocus::bale, ChannelsFocus::instagram}) {
        ChannelsPage* page = openHub(focus);
        test::run(page->maybeStartOnboarding());
        EXPECT_FALSE(page->onboarding().isActive());
    }
    // A user whose id comes as text gets no tour.
    Json me = Json{{"user", {{"id", "1"}, {"name", "سارا احمدی"}, {"phone", "09120000001"}, {"stores", Json::array()}}}};
    // Answers one user request with the id as the text "1"; selecting the store below brings that
    // user into the session.
    primary->script("GET", "/auth/me", Reply::json(me), 1);
    test::run(session->selectStore(1));
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    test::run(page->maybeStartOnboarding());
    EXPECT_FALSE(page->onboarding().isActive());
    // A tour that never ran must not be recorded as seen.
    EXPECT_FALSE(prefs.boolean(telegramFlag).has_value());
}

TEST_F(ChannelsTourTest, AFailedLoadStartsNoTourAndTheRetryDoes)
{
    // Fails once only, so the retry at the end gets a normal answer.
    primary->script("GET", "/sync-logs", Reply::error(500, "boom"), 1);
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    ASSERT_TRUE(page->state().hasError());
    // Even when asked directly, the page starts no tour while it shows an error.
    test::run(page->maybeStartOnboarding());
    EXPECT_FALSE(page->onboarding().isActive());
    // After the retry the test does not call maybeStartOnboarding(): the successful load has to
    // start the tour by itself.
    page->findChild<AppErrorState*>(QStringLiteral("pageError"))->retryButton()->click();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(test::waitUntil([&] { return page->onboarding().isActive(); }));
}
