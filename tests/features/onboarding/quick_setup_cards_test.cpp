/*
 * Checks the two dashboard cards that help a store get going: the setup card while a product or
 * sales channel is missing, and the first-sale card once both are there. Tests script the
 * backend's replies with scriptReads(), build a card that loads itself, and read its visible lines
 * and buttons back through the helpers. Replies must be scripted before the load that is meant to
 * see them. The setup card also depends on state stored by QuickSetupService, so the wizard has to
 * be marked as seen before the card can show.
 */
#include "core/utils/open_external_url.h"
#include "features/onboarding/quick_setup/first_sale_dashboard_card.h"
#include "features/onboarding/quick_setup/quick_setup_dashboard_card.h"
#include "core/widgets/routes.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta::onboarding;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class QuickSetupCardsTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        home = show(new QWidget);
        homeLayout = new QVBoxLayout(home);
        // Each test starts from an empty store: no products, channels or keys.
        scriptReads(0);
        setOsUrlOpenerForTesting([this](const QUrl& url) {
            openedUrls << url.toString();
            return true;
        });
    }

    void TearDown() override
    {
        // The opener is global and holds this fixture, so it is taken out before the fixture goes
        // away.
        setOsUrlOpenerForTesting({});
        PageTest::TearDown();
    }

    // The product count is sent only in total, and data stays empty, so a card has to go by total.
    // Calling this again changes what the next load() sees, not what a card already shows.
    void scriptReads(int products, Json channels = Json::array(), Json keys = Json::array())
    {
        primary->script("GET", "/products", Reply::json(Json{{"data", Json::array()}, {"total", products}}));
        primary->script("GET", "/channels", Reply::json(Json{{"data", channels}}));
        primary->script("GET", "/stores/current/api-keys", Reply::json(Json{{"data", keys}}));
    }

    static Json active(const char* type) { return Json::array({Json{{"type", type}, {"is_active", true}}}); }

    QuickSetupDashboardCard* setupCard(std::function<void()> onChanged = {})
    {
        auto* card = new QuickSetupDashboardCard(*session, std::move(onChanged));
        homeLayout->addWidget(card);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A card
        // whose status fails to load stays in isLoading(), so a test of that case has to build its
        // card itself.
        EXPECT_TRUE(test::waitUntil([&] { return !card->isLoading(); }));
        return card;
    }

    FirstSaleDashboardCard* firstSaleCard(Json firstSale)
    {
        auto* card = new FirstSaleDashboardCard(*session, std::move(firstSale));
        homeLayout->addWidget(card);
        EXPECT_TRUE(test::waitUntil([&] { return card->status().has_value(); }));
        EXPECT_TRUE(test::drainEvents());
        return card;
    }

    // Gives one entry per visible line, its accessible name followed by :done or :open.
    // isVisibleTo(card) ignores whether the card itself is on screen, so the result depends only
    // on what is hidden inside the card.
    static QStringList lines(QWidget* card, const char* objectName)
    {
        QStringList out;
        for (QWidget* line : card->findChildren<QWidget*>(QString::fromLatin1(objectName))) {
            if (line->isVisibleTo(card))
                out << line->accessibleName() + (line->property("done").toBool() ? QStringLiteral(":done") : QStringLiteral(":open"));
        }
        return out;
    }

    static QStringList buttons(QWidget* card)
    {
        QStringList out;
        for (QPushButton* b : card->findChildren<QPushButton*>()) {
            if (b->isVisibleTo(card))
                out << b->text();
        }
        return out;
    }

    // Null if no visible button has exactly this text.
    static QPushButton* buttonOf(QWidget* card, const QString& text)
    {
        for (QPushButton* b : card->findChildren<QPushButton*>()) {
            if (b->isVisibleTo(card) && b->text() == text)
                return b;
        }
        return nullptr;
    }

    // A summary that allows the card, with payment and sharing not ready. Keys in extra replace
    // these or are added: a show of false changes that one value and leaves the other two.
    static Json firstSale(Json extra = Json::object())
    {
        Json object{{"show", true}, {"payment_ready", false}, {"share_ready", false}};
        for (const auto& [key, value] : extra.items())
            object[key] = value;
        return object;
    }

    // Counts the requests and not their answers, so tests can tell a card that did not ask from
    // one that was told no.
    size_t selfServeReads() const { return sentToEither("/channels/instagram/self-serve").size(); }

    QWidget* home = nullptr;
    QVBoxLayout* homeLayout = nullptr;
    QStringList openedUrls;
};

// --- the quick-setup card

TEST_F(QuickSetupCardsTest, SetupCardWaitsUntilTheWizardWasSeen)
{
    signIn();
    QuickSetupDashboardCard* card = setupCard();
    EXPECT_FALSE(card->isShown());
    EXPECT_FALSE(card->isVisible());

    test::run(QuickSetupService::markWizardSeen(*session));
    // The card reads the flag when it loads, hence the second load().
    test::run(card->load());
    EXPECT_TRUE(card->isShown());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(lines(card, "checkLine"), (QStringList{"افزودن محصول:open", "اتصال کانال فروش:open"}));
    EXPECT_EQ(card->dismissButton()->toolTip(), QStringLiteral("دیگر نشان نده"));
}

TEST_F(QuickSetupCardsTest, SetupCardChannelLineInFullMode)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    struct Case
    {
        const char* name;
        Json channels;
        Json keys;
        bool channelDone;
    };
    const Case cases[] = {
        {"nothing", Json::array(), Json::array(), false},
        {"telegram", active("telegram"), Json::array(), true},
        {"bale", active("bale"), Json::array(), true},
        {"instagram", active("instagram"), Json::array(), true},
        {"inactive telegram", Json::array({Json{{"type", "telegram"}, {"is_active", false}}}), Json::array(), false},
        {"an API key", Json::array(), Json::array({Json{{"id", 1}}}), true},
    };
    QuickSetupDashboardCard* card = setupCard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no product the store is not activated, so the card stays up in each case and only
        // its channel line changes.
        scriptReads(0, c.channels, c.keys);
        test::run(card->load());
        ASSERT_TRUE(card->isShown());
        EXPECT_EQ(lines(card, "checkLine").value(1),
                  QStringLiteral("اتصال کانال فروش") + (c.channelDone ? QStringLiteral(":done") : QStringLiteral(":open")));
    }
    // A product with a channel: activated, and the card is gone.
    scriptReads(1, active("bale"));
    test::run(card->load());
    EXPECT_FALSE(card->isShown());
    EXPECT_FALSE(card->isVisible());
}

TEST_F(QuickSetupCardsTest, SetupCardInInstagramMode)
{
    signIn();
    selectStore(2);
    test::run(QuickSetupService::markWizardSeen(*session));
    // Telegram with a product would complete setup in full mode. Store 2 is in Instagram mode,
    // where Telegram does not count, so the card stays with its second line open.
    scriptReads(1, active("telegram"));
    QuickSetupDashboardCard* card = setupCard();
    ASSERT_TRUE(card->isShown());
    EXPECT_EQ(lines(card, "checkLine"), (QStringList{"افزودن محصول:done", "اتصال اینستاگرام:open"}));
    bool mentionsAccount = false;
    for (QLabel* label : card->findChildren<QLabel*>())
        mentionsAccount |= label->text() == QStringLiteral("برای شروع فروش در اینستاگرام، حساب خود را وصل کنید.");
    EXPECT_TRUE(mentionsAccount);
}

TEST_F(QuickSetupCardsTest, DismissingHidesTheCardForGoodAndTellsTheHost)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    int changes = 0;
    QuickSetupDashboardCard* card = setupCard([&] { ++changes; });
    ASSERT_TRUE(card->isShown());
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    // The click may return before the dismissal is complete, so wait for onChanged before reading
    // the stored state.
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    EXPECT_FALSE(card->isShown());
    EXPECT_TRUE(test::run(QuickSetupService::loadPrefsForSession(*session)).dismissed);
    // Neither the card nor the shell offers setup for this store again.
    EXPECT_FALSE(test::run(QuickSetupService::shouldAutoLaunch(*session)));
}

TEST_F(QuickSetupCardsTest, ContinueReopensTheWizardWhereTheOwnerLeftOff)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    int changes = 0;
    QuickSetupDashboardCard* card = setupCard([&] { ++changes; });
    QTest::mouseClick(card->continueButton(), Qt::LeftButton);
    QuickSetupPage* wizard = nullptr;
    // The page has to be on top and done loading before its step means anything, so both are
    // waited for together.
    ASSERT_TRUE(test::waitUntil([&] {
        wizard = qobject_cast<QuickSetupPage*>(navigator->currentPage());
        return wizard && !wizard->isLoading();
    }));
    EXPECT_EQ(wizard->step(), QuickSetupStep::product);

    // Meanwhile the store got ready: the card goes once the wizard closes.
    scriptReads(1, active("telegram"));
    // The new replies must be in place before pop(), as closing the wizard makes the card load
    // again.
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    EXPECT_FALSE(card->isShown());
}

TEST_F(QuickSetupCardsTest, SetupCardReloadsForAnotherStore)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    QuickSetupDashboardCard* card = setupCard();
    ASSERT_TRUE(card->isShown());
    // Counted after the first load, so the checks below see only what later events add.
    const size_t reads = sentToEither("/products").size();
    // Shown again for the same store: nothing is read again.
    card->hide();
    card->show();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("/products").size(), reads);

    // Store 2 has no progress of its own yet: the wizard was not seen there.
    selectStore(2);
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(test::waitUntil([&] { return !card->isLoading(); }));
    EXPECT_EQ(sentToEither("/products").size(), reads + 1);
    // The header shows that the read was made for the new store and not the one the card was built
    // for.
    EXPECT_EQ(sentToEither("/products").back().header("x-store-id"), "2");
    EXPECT_FALSE(card->isShown());

    // Hidden while it has nothing to show, it still follows the store on screen.
    const size_t hidden = sentToEither("/products").size();
    selectStore(1);
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(test::waitUntil([&] { return !card->isLoading(); }));
    EXPECT_EQ(sentToEither("/products").size(), hidden + 1);
    // Store 1's wizard flag was kept while store 2 was open, so the card comes back.
    EXPECT_TRUE(card->isShown());
}

TEST_F(QuickSetupCardsTest, SetupCardStaysHiddenWhenTheStatusCannotLoad)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    // The number 5 stands where a list is expected, so the status cannot be built.
    primary->script("GET", "/channels", Reply::json(Json{{"data", 5}}));
    // setupCard() would wait for loading to end, which does not happen here.
    auto* card = new QuickSetupDashboardCard(*session);
    homeLayout->addWidget(card);
    // Wait until the request is out first; the client could otherwise be idle simply because
    // nothing was sent yet.
    ASSERT_TRUE(test::waitUntil([&] { return !sentToEither("/channels").empty(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(card->isLoading());
    EXPECT_FALSE(card->isVisible());
}

// --- the first-sale card

TEST_F(QuickSetupCardsTest, FirstSaleNeedsAnActivatedStoreAndShow)
{
    signIn();
    // show is true, but the scripted store has no product or channel, and the card needs both
    // conditions.
    FirstSaleDashboardCard* notReady = firstSaleCard(firstSale());
    EXPECT_FALSE(notReady->isShown());
    EXPECT_FALSE(notReady->isVisible());

    scriptReads(2, active("telegram"));
    FirstSaleDashboardCard* hidden = firstSaleCard(firstSale({{"show", false}}));
    EXPECT_FALSE(hidden->isShown());
    // Only the boolean true counts; the number 1 does not.
    FirstSaleDashboardCard* truthy = firstSaleCard(firstSale({{"show", 1}}));
    EXPECT_FALSE(truthy->isShown());

    FirstSaleDashboardCard* card = firstSaleCard(firstSale({{"payment_ready", true}}));
    ASSERT_TRUE(card->isShown());
    EXPECT_TRUE(card->isVisible());
    // Full mode, no Instagram and no account name: no self-serve read, no checkout line.
    EXPECT_EQ(selfServeReads(), 0u);
    EXPECT_EQ(lines(card, "firstSaleLine"),
              (QStringList{"پرداخت فروشگاه (کارت یا زرین\u200Cپال) پر است:done", "لینک بات یا اینستاگرام برای مشتری آماده است:open",
                           "هنوز سفارشی نیامده — سفارش آزمایشی نسازید:open"}));
    // No page registered for the payment settings yet, and nothing to share.
    EXPECT_TRUE(buttons(card).isEmpty());

    // The host's new summary shows at once, without a reload.
    card->setFirstSale(firstSale({{"share_ready", true}, {"bot_username", "naghsh_bot"}}));
    EXPECT_EQ(lines(card, "firstSaleLine").value(1), QStringLiteral("لینک بات یا اینستاگرام برای مشتری آماده است:done"));
    card->setFirstSale(firstSale({{"show", false}}));
    EXPECT_FALSE(card->isVisible());
}

TEST_F(QuickSetupCardsTest, CheckoutLineFollowsInstagram)
{
    signIn();
    scriptReads(2, active("telegram"));
    // An empty account name still asks, but shows neither the line nor the page button.
    FirstSaleDashboardCard* empty = firstSaleCard(firstSale({{"instagram_username", ""}}));
    ASSERT_TRUE(empty->isShown());
    EXPECT_EQ(selfServeReads(), 1u);
    EXPECT_FALSE(empty->checkoutApplies());
    EXPECT_EQ(lines(empty, "firstSaleLine").size(), 3);
    EXPECT_FALSE(buttons(empty).contains(QStringLiteral("صفحه اینستاگرام")));

    {
        std::lock_guard lock(primary->mutex());
        primary->data()["instagram_self_serve"] = Json{{"1", Json{{"enabled", true}}}};
    }
    // The checkout button needs a page to go to, so one is registered before the card is built.
    Routes::addPage(RouteId::selfServeCheckout, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    FirstSaleDashboardCard* card = firstSaleCard(firstSale({{"instagram_username", "naghsh.gallery"}}));
    ASSERT_TRUE(card->checkoutApplies());
    EXPECT_EQ(card->checkoutEnabled(), true);
    // Once checkout applies, its line takes the second place, where the link line stood without
    // it.
    EXPECT_EQ(lines(card, "firstSaleLine").value(1), QStringLiteral("خرید در دایرکت روشن است:done"));
    EXPECT_EQ(buttons(card), (QStringList{"خرید در دایرکت", "صفحه اینستاگرام"}));

    QTest::mouseClick(buttonOf(card, QStringLiteral("صفحه اینستاگرام")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !openedUrls.isEmpty(); }));
    EXPECT_EQ(openedUrls, (QStringList{"https://instagram.com/naghsh.gallery"}));

    // Back from the checkout settings the card reads them again.
    const size_t before = selfServeReads();
    QTest::mouseClick(buttonOf(card, QStringLiteral("خرید در دایرکت")), Qt::LeftButton);
    // Depth 2 is the home page with the checkout page on top; pop() must wait for it, or there is
    // no page to come back from.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    navigator->pop();
    EXPECT_TRUE(test::waitUntil([&] { return selfServeReads() > before; }));
}

TEST_F(QuickSetupCardsTest, CheckoutReadFailureCountsAsOff)
{
    signIn();
    selectStore(2);
    scriptReads(1, active("instagram"));
    // The error hits only the checkout read. The status still loads, so the card is shown and
    // reports checkout as off instead of hiding.
    primary->script("GET", "/channels/instagram/self-serve", Reply::error(500, "خطا"));
    // No account name is given: in store 2's Instagram mode checkout applies without one.
    FirstSaleDashboardCard* card = firstSaleCard(firstSale());
    ASSERT_TRUE(card->isShown());
    EXPECT_TRUE(card->checkoutApplies());
    EXPECT_EQ(lines(card, "firstSaleLine").value(1), QStringLiteral("خرید در دایرکت روشن است:open"));
}

TEST_F(QuickSetupCardsTest, CopyBotLink)
{
    signIn();
    scriptReads(2, active("telegram"));
    FirstSaleDashboardCard* card = firstSaleCard(firstSale({{"bot_username", "naghsh_bot"}}));
    QTest::mouseClick(buttonOf(card, QStringLiteral("کپی لینک بات")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://t.me/naghsh_bot"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("لینک بات کپی شد"));
    // A name is one path segment.
    EXPECT_EQ(FirstSaleDashboardCard::botLink(QStringLiteral("a/b?c")), QStringLiteral("https://t.me/a%2Fb%3Fc"));
}

TEST_F(QuickSetupCardsTest, TheTwoCardsNeverShowTogether)
{
    signIn();
    // Without this the setup card would stay hidden in both rounds, and the first round would show
    // no card at all.
    test::run(QuickSetupService::markWizardSeen(*session));
    // The Telegram channel is active both times, so the product count decides: with 0 the setup
    // card shows, with 1 the first-sale card does.
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        scriptReads(ready ? 1 : 0, active("telegram"));
        QuickSetupDashboardCard* setup = setupCard();
        FirstSaleDashboardCard* firstSaleView = firstSaleCard(firstSale());
        EXPECT_NE(setup->isShown(), firstSaleView->isShown());
    }
}

} // namespace
