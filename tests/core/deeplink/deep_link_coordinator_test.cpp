/*
 * Checks how links become actions and how the coordinator hands those actions on. The parse tests
 * call the static parseRoute and parseUri and need no setup. The coordinator tests work on one
 * shared instance: init ties it to an engine, the launch route becomes pending without a signal,
 * and a pushed route sets pending at once and is published later through actionPublished. Pending
 * keeps the latest action until consumePending takes it. Because the instance outlives each test,
 * the fixture resets it before and after, and a further init has an effect only after such a
 * reset.
 */
#include "core/deeplink/deep_link_coordinator.h"

#include "core/timings.h"
#include "engine/engine.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <vector>

namespace orvanta {
namespace {

// For failure messages only: an empty optional prints as null, since it holds no action to call
// toString() on.
QString describe(const std::optional<DeepLinkAction>& action)
{
    return action ? action->toString() : QStringLiteral("null");
}

// ---- parsing ---------------------------------------------------------------

struct ParseCase
{
    const char* uri;
    // An empty optional means that the link must be ignored.
    std::optional<DeepLinkAction> expected;
};

const QString smsWallet = QStringLiteral("sms-wallet");

TEST(DeepLinkParseTest, LinksGiveTheirActions)
{
    // Some rows offer two possible answers and so fix the order of decision. A fragment with an
    // action beats the outer link: ?order_id=1#/orders/2 gives order 2. The custom scheme's host
    // comes before the general query keys: briefing?id=7&briefing=x gives 7. Path segments are
    // split before decoding: 1%2F2 is one segment that reads 1/2 and is no integer, where
    // splitting afterwards would leave 2 as the last segment. 9223372036854775807 still fits a
    // signed 64-bit integer but lies above the largest accepted id; 9223372036854775808 does not
    // fit at all.
    const ParseCase cases[] = {
        // Forms the service hands out.
        {"https://app.orvanta.ir/#/orders/12", OrderDeepLinkAction(12)},
        {"https://app.orvanta.ir/#/platform-tickets/3", PlatformTicketDeepLinkAction(3)},
        {"/coo/briefings/7", BriefingDeepLinkAction(7)},
        {"https://app.orvanta.ir/x?order_id=12", OrderDeepLinkAction(12)},
        {"https://app.orvanta.ir/?briefing=7", BriefingDeepLinkAction(7)},
        {"/?ticket=3", PlatformTicketDeepLinkAction(3)},
        {"/inbox?conversation=40", InboxDeepLinkAction(40)},
        {"/platform-tickets?id=3", PlatformTicketDeepLinkAction(3)},
        {"/billing", BillingDeepLinkAction(smsWallet)},
        {"/?page=billing", BillingDeepLinkAction(smsWallet)},
        {"orvanta://briefing?id=7", BriefingDeepLinkAction(7)},
        {"orvanta://dashboard?briefing_id=7", BriefingDeepLinkAction(7)},
        {"orvanta://billing?tab=sms-wallet", BillingDeepLinkAction(smsWallet)},

        // Query keys come before path segments, in their own order.
        {"/orders/12?briefing=7", BriefingDeepLinkAction(7)},
        {"/orders/12?ticket=3", PlatformTicketDeepLinkAction(3)},
        {"/?order=4&briefing_id=9", BriefingDeepLinkAction(9)},
        {"/?order_id=1&order=2", OrderDeepLinkAction(1)},
        // A present key is not replaced by its alternative.
        {"/?briefing=abc&briefing_id=7", std::nullopt},
        {"/?order_id=x&order=2", std::nullopt},
        {"/?ticket_id=x&ticket=2", std::nullopt},

        // Path: the last segment must be an integer; the words pick the kind in order.
        {"/order/abc", std::nullopt},
        {"/orders/12/", std::nullopt},
        {"/ORDERS/12", OrderDeepLinkAction(12)},
        {"/coo/orders/5", BriefingDeepLinkAction(5)},
        {"/briefing/tickets/5", BriefingDeepLinkAction(5)},
        {"/support/ticket/5", PlatformTicketDeepLinkAction(5)},
        {"/platform-tickets/5", PlatformTicketDeepLinkAction(5)},
        {"/platform-tickets?ticket_id=5", PlatformTicketDeepLinkAction(5)},
        {"/platform-tickets?ticket_id=x&id=5", std::nullopt},
        {"/products/12", std::nullopt},

        // Billing: every form but the custom scheme's own names the SMS wallet.
        {"/billing/sms", BillingDeepLinkAction(smsWallet)},
        {"/?tab=sms-wallet", BillingDeepLinkAction(smsWallet)},
        {"/?billing", BillingDeepLinkAction(smsWallet)},
        {"/?tab=invoices", std::nullopt},
        {"orvanta://billing", BillingDeepLinkAction()},
        {"orvanta://billing?tab=invoices", BillingDeepLinkAction(QStringLiteral("invoices"))},
        {"ORVANTA://BILLING", BillingDeepLinkAction()},
        {"https://billing/?tab=invoices", std::nullopt},

        // Inbox, with or without a usable conversation.
        {"/inbox", InboxDeepLinkAction()},
        {"/inbox?conversation=x", InboxDeepLinkAction()},
        {"/conversations?conversation_id=9", InboxDeepLinkAction(9)},
        {"/inbox?conversation=x&conversation_id=9", InboxDeepLinkAction()},
        {"/?page=inbox", InboxDeepLinkAction()},

        // Custom scheme: the host counts only for briefing, dashboard and billing.
        {"orvanta://orders/12", std::nullopt},
        {"orvanta://dashboard?briefing=8", BriefingDeepLinkAction(8)},
        {"orvanta://briefing?id=7&briefing=x", BriefingDeepLinkAction(7)},
        {"orvanta://briefing?briefing=x&briefing_id=7", std::nullopt},
        {"orvanta://briefing", std::nullopt},

        // Fragments: with or without a leading slash; one that stands for
        // nothing leaves the outer link to decide.
        {"https://x.ir/#orders/12", OrderDeepLinkAction(12)},
        {"https://x.ir/?order_id=1#/orders/2", OrderDeepLinkAction(2)},
        {"https://x.ir/#/inbox?conversation=4", InboxDeepLinkAction(4)},
        {"https://x.ir/billing#/settings", BillingDeepLinkAction(smsWallet)},
        {"https://x.ir/?order_id=1#", OrderDeepLinkAction(1)},
        {"orvanta://billing#/nothing", BillingDeepLinkAction()},

        // Integers as QString::toLongLong reads them.
        {"/orders/+12", OrderDeepLinkAction(12)},
        {"/orders/-3", std::nullopt},
        {"/orders/007", OrderDeepLinkAction(7)},
        {"/?order_id=+12", OrderDeepLinkAction(12)},
        {"/?order_id=%2012%20", OrderDeepLinkAction(12)},
        {"/orders/0x10", std::nullopt},
        {"/orders/1.5", std::nullopt},
        {"/orders/9223372036854775807", std::nullopt},
        {"/orders/9223372036854775808", std::nullopt},
        {"/?order_id=99999999999999999999999", std::nullopt},

        // Encoded keys and values are decoded; a repeated key keeps its last value.
        {"/?order%5Fid=12", OrderDeepLinkAction(12)},
        {"/?tab=sms%2Dwallet", BillingDeepLinkAction(smsWallet)},
        {"/?order_id=1&order_id=2", OrderDeepLinkAction(2)},
        {"/orders/1%2F2", std::nullopt},

        {"/", std::nullopt},
        {"", std::nullopt},
        {"/orders/12 x", std::nullopt}, // not a valid URL
    };
    for (const auto& c : cases) {
        const std::optional<DeepLinkAction> actual = DeepLinkCoordinator::parseRoute(QString::fromUtf8(c.uri));
        EXPECT_EQ(actual, c.expected) << c.uri << " gave " << qPrintable(describe(actual)) << ", expected "
                                      << qPrintable(describe(c.expected));
    }
}

// A link with a control character, or whose id is no record's id, does nothing.
TEST(DeepLinkParseTest, ControlCharactersAndIdsOutOfRangeDoNothing)
{
    // Accepted ids run from 1 to 9007199254740992, which is 2^53; one more is refused. A control
    // character rejects the whole link, even in a parameter that names no record, as in
    // note=a%00b. In a fragment it has the same effect: #/orders/2%00 does not fall back to the
    // outer order_id=1, unlike a fragment that merely has no action.
    const ParseCase cases[] = {
        {"/?order_id=9%00", std::nullopt},
        {"/?order_id=%009", std::nullopt},
        {"/orders/9%00", std::nullopt},
        {"/orders/9%0A", std::nullopt},
        {"/orders/9%0d%0a", std::nullopt},
        {"/orders/12?note=a%00b", std::nullopt},
        {"/?order_id=5&x=%1B", std::nullopt},
        {"/billing?x=%7F", std::nullopt},
        {"/billing?x=%C2%85", std::nullopt}, // C1 NEL, encoded as UTF-8
        {"orvanta://briefing?id=7%00", std::nullopt},
        {"https://x.ir/?order_id=1#/orders/2%00", std::nullopt},
        {"/?order_id=0", std::nullopt},
        {"/?order_id=-1", std::nullopt},
        {"/?ticket=-3", std::nullopt},
        {"/orders/0", std::nullopt},
        {"/coo/briefings/-7", std::nullopt},
        {"/orders/9007199254740992", OrderDeepLinkAction(9007199254740992LL)},
        {"/orders/9007199254740993", std::nullopt},
        {"orvanta://briefing?id=-7", std::nullopt},
        // The inbox opens; a conversation that is no id is left out.
        {"/inbox?conversation=-4", InboxDeepLinkAction()},
    };
    for (const auto& c : cases) {
        const std::optional<DeepLinkAction> actual = DeepLinkCoordinator::parseRoute(QString::fromUtf8(c.uri));
        EXPECT_EQ(actual, c.expected) << c.uri << " gave " << qPrintable(describe(actual));
    }
    // Raw control characters never make a valid link either.
    for (const QString& raw : {QStringLiteral("/orders/9") + QChar(0), QStringLiteral("/orders/9\n"),
                               QStringLiteral("/orders/\t9")})
        EXPECT_EQ(DeepLinkCoordinator::parseRoute(raw), std::nullopt) << qPrintable(raw.toUtf8().toPercentEncoding());
}

TEST(DeepLinkParseTest, OneLengthLimitForEveryLink)
{
    const QString head = QStringLiteral("/orders/5?pad=");
    // The head has 14 characters and the padding fills the rest, so the route is exactly
    // kMaxRouteLength long. The pad parameter does not affect the action, so length alone decides
    // between the two results below.
    const QString atLimit = head + QString(engine::kMaxRouteLength - head.size(), u'x');
    EXPECT_EQ(DeepLinkCoordinator::parseRoute(atLimit), DeepLinkAction(OrderDeepLinkAction(5)));
    EXPECT_EQ(DeepLinkCoordinator::parseRoute(atLimit + u'x'), std::nullopt);
}

TEST(DeepLinkParseTest, FragmentThatIsNoUrlLeavesTheOuterLinkToDecide)
{
    // Only a leniently read link can carry such a fragment.
    const QUrl uri(QStringLiteral("https://x.ir/?order_id=1#//[broken"));
    // QUrl's default tolerant mode accepts the link as a whole. The fragment alone would be read
    // as a host with an unclosed bracket, because it starts with two slashes, and that makes it
    // invalid. Without this check the test could pass a broken outer link and prove nothing about
    // the fragment.
    ASSERT_TRUE(uri.isValid());
    // parseUri takes the QUrl as it is, so the leniently read link reaches the fragment handling
    // without going through parseRoute.
    EXPECT_EQ(DeepLinkCoordinator::parseUri(uri), DeepLinkAction(OrderDeepLinkAction(1)));
}

TEST(DeepLinkParseTest, HostileLinksEndWithoutAction)
{
    // Digits far beyond 64 bits.
    const QString huge = QStringLiteral("/orders/") + QString(1 << 20, u'9');
    // 1 << 20 gives 1,048,576 nines. The result must be no action, not a number that has wrapped
    // round into a valid id.
    EXPECT_EQ(DeepLinkCoordinator::parseRoute(huge), std::nullopt);

    // A '#' inside a fragment is data, so nesting does not recurse.
    QString nested = QStringLiteral("https://x.ir/");
    // Only the first '#' starts the fragment; the other 9999 belong to its text. A parser that
    // called itself for each of them would go 10000 levels deep.
    for (int i = 0; i < 10000; ++i)
        nested += QStringLiteral("#/");
    // The link is 13 + 20000 + 8 = 20021 characters long and must still give an action, so this
    // case also needs kMaxRouteLength to be at least that large.
    EXPECT_EQ(DeepLinkCoordinator::parseRoute(nested + QStringLiteral("orders/5")),
              DeepLinkAction(OrderDeepLinkAction(5)));

    // Encoded bytes that are not UTF-8, and raw ones.
    EXPECT_EQ(DeepLinkCoordinator::parseRoute(QStringLiteral("/inbox?conversation=%FF%C0%80")), DeepLinkAction(InboxDeepLinkAction()));
    // fromUtf8 turns the invalid bytes into replacement characters before the parser sees them, so
    // the last segment is text and not an integer.
    EXPECT_EQ(DeepLinkCoordinator::parseRoute(QString::fromUtf8("/\xff\xfe/orders/\xc0\x80")), std::nullopt);
}

// ---- coordinator -----------------------------------------------------------

class DeepLinkCoordinatorTest : public ::testing::Test
{
protected:
    // The coordinator is a process-wide instance, so an earlier test could leave an engine, a
    // pending action or a remembered link behind. The reset has to come before the connection and
    // before a test calls init.
    void SetUp() override
    {
        coordinator->resetForTesting();
        // The listener is the context object of the connection. When it is destroyed with the
        // fixture, Qt disconnects the lambda, which would otherwise keep a dangling this inside a
        // coordinator that lives on.
        QObject::connect(coordinator, &DeepLinkCoordinator::actionPublished, &listener,
                         [this](const DeepLinkAction& action) { published.push_back(action); });
    }

    // Runs before the fixture's members are destroyed, so the coordinator is reset while the
    // engine it was given still exists.
    void TearDown() override { coordinator->resetForTesting(); }

    DeepLinkCoordinator* coordinator = DeepLinkCoordinator::instance();
    engine::Engine engine;
    QObject listener;
    // Actions in the order in which the signal delivered them. Pending is separate state, and
    // reading one does not change the other.
    std::vector<DeepLinkAction> published;
};

// Collects the debug output while it lives.
class DebugCapture
{
public:
    // A Qt message handler is a plain function without a user pointer, which is why the collected
    // messages and the previous handler are static. There is one slot for the previous handler, so
    // captures must not overlap.
    DebugCapture() { s_previous = qInstallMessageHandler(&DebugCapture::handle); }
    ~DebugCapture() { qInstallMessageHandler(s_previous); }
    // Outlives the capture, so a test can read it after the handler has been restored. It is not
    // emptied by the constructor: clear it before each capture.
    static inline QStringList messages;

private:
    // Replaces the previous handler instead of chaining to it, so warnings and other types are
    // dropped while a capture is alive.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg)
            messages.append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(DeepLinkCoordinatorTest, LaunchLinkWaitsAsPendingWithoutBeingPublished)
{
    engine.setInitialRoute(QStringLiteral("orvanta://billing?tab=sms-wallet"));
    coordinator->init(engine);
    EXPECT_TRUE(coordinator->isStarted());
    // Gives a signal that was queued by mistake the time to arrive. Checking published straight
    // after init would pass even if the launch link were going to be published.
    ASSERT_TRUE(test::waitUntilQuiet());

    EXPECT_TRUE(published.empty());
    EXPECT_EQ(coordinator->consumePending(), DeepLinkAction(BillingDeepLinkAction(smsWallet)));
    // The first call emptied the slot, so the launch action can be acted on only once.
    EXPECT_EQ(coordinator->consumePending(), std::nullopt);
}

TEST_F(DeepLinkCoordinatorTest, LaunchWithoutLinkOrWithUnknownLinkLeavesNothingPending)
{
    for (const QString& route : {QString(), QStringLiteral("/"), QStringLiteral("/settings")}) {
        // init does nothing on a coordinator that is already started, so without this reset the
        // second and third routes would never be looked at.
        coordinator->resetForTesting();
        engine.setInitialRoute(route);
        DebugCapture::messages.clear();
        {
            DebugCapture capture;
            coordinator->init(engine);
        }
        EXPECT_EQ(coordinator->pending(), std::nullopt) << qPrintable(route);
        // A launch route that parses but has no action is normal and must stay silent, unlike one
        // that cannot be parsed.
        EXPECT_TRUE(DebugCapture::messages.isEmpty()) << qPrintable(route);
    }
}

TEST_F(DeepLinkCoordinatorTest, UnparsableLaunchLinkIsLoggedAndIgnored)
{
    // The bracket of the IPv6 host is never closed, so this is no valid URL, although its tail
    // looks like a link to order 12.
    engine.setInitialRoute(QStringLiteral("http://[::1/orders/12"));
    DebugCapture::messages.clear();
    {
        DebugCapture capture;
        coordinator->init(engine);
    }
    EXPECT_EQ(coordinator->pending(), std::nullopt);
    ASSERT_EQ(DebugCapture::messages.size(), 1);
    EXPECT_TRUE(DebugCapture::messages.first().startsWith(QStringLiteral("DeepLink: Failed to parse default route: ")))
        << qPrintable(DebugCapture::messages.first());
    // The fixed prefix is 41 characters long, counting the blank at its end, so a longer message
    // must carry a reason.
    EXPECT_GT(DebugCapture::messages.first().size(), 41); // the reason follows

    // Started all the same: later links arrive.
    engine.pushRoute(QStringLiteral("/orders/12"));
    EXPECT_EQ(coordinator->pending(), DeepLinkAction(OrderDeepLinkAction(12)));
}

TEST_F(DeepLinkCoordinatorTest, PushedLinksArePublishedInOrderAfterThePushReturnsAndTheLastStaysPending)
{
    coordinator->init(engine);
    engine.pushRoute(QStringLiteral("/orders/1"));
    engine.pushRoute(QStringLiteral("/inbox?conversation=2"));
    EXPECT_TRUE(published.empty()) << "delivered within the push";
    // Pending is already set when the push returns, before any signal, and the second link has
    // replaced the first.
    EXPECT_EQ(coordinator->pending(), DeepLinkAction(InboxDeepLinkAction(2)));

    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published[0], DeepLinkAction(OrderDeepLinkAction(1)));
    EXPECT_EQ(published[1], DeepLinkAction(InboxDeepLinkAction(2)));

    // Taking it from the signal does not take it from pending.
    EXPECT_EQ(coordinator->consumePending(), DeepLinkAction(InboxDeepLinkAction(2)));
    EXPECT_EQ(coordinator->consumePending(), std::nullopt);
}

TEST_F(DeepLinkCoordinatorTest, PushedRouteWithoutActionIsNotHandled)
{
    // didPushRouteInformation returns true when the coordinator claims a route and false when it
    // has no action, which leaves the route to others.
    coordinator->init(engine);
    EXPECT_TRUE(coordinator->didPushRouteInformation(QStringLiteral("/orders/3")));
    EXPECT_FALSE(coordinator->didPushRouteInformation(QStringLiteral("/settings")));
    EXPECT_FALSE(coordinator->didPushRouteInformation(QStringLiteral("not a url")));
    // The unhandled ones leave the earlier link pending and publish nothing.
    EXPECT_EQ(coordinator->pending(), DeepLinkAction(OrderDeepLinkAction(3)));
    // Two waits are needed: the first makes sure that the one expected action has arrived, the
    // second leaves room for a surplus one. Only then does a size of 1 show that the other two
    // routes published nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !published.empty(); }));
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(DeepLinkCoordinatorTest, NothingIsReceivedBeforeInitAndInitRunsOnce)
{
    // Order 1 is pushed while no engine is tied to the coordinator, and it is not kept for later:
    // after init, pending holds order 2 from the launch route.
    engine.pushRoute(QStringLiteral("/orders/1"));
    EXPECT_EQ(coordinator->pending(), std::nullopt);

    engine.setInitialRoute(QStringLiteral("/orders/2"));
    coordinator->init(engine);
    engine::Engine other;
    other.setInitialRoute(QStringLiteral("/orders/3"));
    // A second init is ignored completely. It neither reads the other engine's launch route (order
    // 3) nor listens to its pushes (order 4), while the first engine stays connected and still
    // delivers order 5.
    coordinator->init(other);
    EXPECT_EQ(coordinator->pending(), DeepLinkAction(OrderDeepLinkAction(2)));

    other.pushRoute(QStringLiteral("/orders/4"));
    EXPECT_EQ(coordinator->pending(), DeepLinkAction(OrderDeepLinkAction(2)));
    engine.pushRoute(QStringLiteral("/orders/5"));
    EXPECT_EQ(coordinator->pending(), DeepLinkAction(OrderDeepLinkAction(5)));
}

TEST_F(DeepLinkCoordinatorTest, ABurstOfOneLinkIsTakenOnce)
{
    // Only deepLinkRepeat differs from the current timings. The burst of 200 pushes and the direct
    // call after it must fit inside these 500 ms, and the last step has to wait until they are
    // over.
    ScopedTimings shortWindow([] {
        AppTimings t = AppTimings::current();
        t.deepLinkRepeat = std::chrono::milliseconds(500);
        return t;
    }());
    coordinator->init(engine);
    for (int i = 0; i < 200; ++i)
        engine.pushRoute(QStringLiteral("/orders/9"));
    // Claimed, so nothing else handles the copies either.
    EXPECT_TRUE(coordinator->didPushRouteInformation(QStringLiteral("/orders/9")));
    ASSERT_TRUE(test::waitUntil([&] { return !published.empty(); }));
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(published.size(), 1u);

    // Another link is taken at once, and then the first one again.
    engine.pushRoute(QStringLiteral("/orders/10"));
    // Order 9 is accepted again although its window may still be open, because order 10 came in
    // between. Published is then 9, 10, 9.
    engine.pushRoute(QStringLiteral("/orders/9"));
    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 3; }));
    EXPECT_EQ(published[1], DeepLinkAction(OrderDeepLinkAction(10)));
    EXPECT_EQ(published[2], DeepLinkAction(OrderDeepLinkAction(9)));

    // Once the window has passed, the same link counts again.
    coordinator->consumePending();
    // Each poll pushes the link again. Repeats inside the window leave the emptied pending slot
    // alone, and the first push accepted after it fills the slot and ends the wait. That push is
    // the fourth publication.
    ASSERT_TRUE(test::waitUntil([&] {
        engine.pushRoute(QStringLiteral("/orders/9"));
        return coordinator->pending().has_value();
    }));
    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 4; }));
}

TEST_F(DeepLinkCoordinatorTest, TheLaunchLinkRepeatedByASecondStartIsTakenOnce)
{
    engine.setInitialRoute(QStringLiteral("orvanta://briefing?id=7"));
    coordinator->init(engine);
    // The launch link takes part in the repeat check too. Otherwise this push would be published
    // and would set pending a second time.
    engine.pushRoute(QStringLiteral("orvanta://briefing?id=7"));
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(coordinator->consumePending(), DeepLinkAction(BriefingDeepLinkAction(7)));
    EXPECT_EQ(coordinator->consumePending(), std::nullopt);
}

TEST_F(DeepLinkCoordinatorTest, ResetDropsPublicationsStillQueued)
{
    coordinator->init(engine);
    engine.pushRoute(QStringLiteral("/orders/1"));
    // The push has only queued its signal at this point. If the reset left it in the queue, it
    // could still be delivered afterwards, even into the next test, which uses the same
    // coordinator.
    coordinator->resetForTesting();
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_TRUE(published.empty());
}

} // namespace
} // namespace orvanta
