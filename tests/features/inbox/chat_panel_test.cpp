// One chat: its load, the poll's cursor and merge, the messaging window by
// channel and the header.
#include "features/inbox/chat_composer.h"
#include "features/inbox/chat_message_delegate.h"
#include "features/inbox/pending_reply_banner.h"
#include "inbox_fixture.h"

#include "core/async/launch.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/page_poll.h"
#include "engine/engine.h"
#include "seed_routes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::inbox;
using devserver::Reply;

namespace {

using ChatPanelTest = test::ChatTest;

TEST_F(ChatPanelTest, LoadsTheChatAndItsSettingsOnlyWhenNoneWereGiven)
{
    InboxChatPanel* panel = openChat(302);
    // The held reply is waited for separately, as it may come after the chat's own load.
    ASSERT_TRUE(test::waitUntil([&] { return panel->pendingBanner()->replyId() == 1; }));
    EXPECT_EQ(sent("/conversations/302").size(), 1u);
    const auto history = sent("/conversations/302/messages");
    ASSERT_EQ(history.size(), 1u);
    // The first load asks for the history without a cursor; after_id belongs to the polls.
    EXPECT_TRUE(history[0].query.empty());
    EXPECT_EQ(sent("/channels/instagram/inbox-settings").size(), 1u);
    ASSERT_TRUE(panel->settings());
    EXPECT_EQ(panel->messages().size(), 4u);
    // The assistant's reply held for this chat.
    EXPECT_TRUE(panel->pendingBanner()->isVisibleTo(panel));
    EXPECT_EQ(panel->pendingBanner()->field()->toPlainText(), QStringLiteral("بله، همین رنگ موجود است. برای ثبت سفارش کافی است «سفارش» را بفرستید."));
    // Held replies are asked for by conversation, so the banner does not show one that belongs to
    // another chat.
    EXPECT_EQ(queryOf(sent("/channels/instagram/smart-assistant/pending-replies")[0]), (std::map<QString, QString>{{"conversation_id", "302"}}));

    clearSent();
    // Default settings are enough to skip the request: it matters that settings were given, not
    // what they hold.
    openChat(302, InboxSettings{});
    EXPECT_TRUE(sent("/channels/instagram/inbox-settings").empty());
}

TEST_F(ChatPanelTest, LoadsWithoutSettingsWhenOnlyTheyFailAndShowsAFailedLoadsMessage)
{
    // The two failures weigh differently: without settings the chat still has content and
    // settings() stays empty, while a failed history turns the load into an error.
    scriptEither("GET", "/channels/instagram/inbox-settings", Reply::error(500, "x"), 1);
    InboxChatPanel* panel = openChat(301);
    EXPECT_TRUE(panel->state().hasContent());
    EXPECT_FALSE(panel->settings());
    EXPECT_EQ(panel->messages().size(), 5u);

    scriptEither("GET", "/conversations/301/messages", Reply::error(500, "سرویس در دسترس نیست"), 1);
    // The chat already has content from the first load, and this loud reload must still bring up
    // the error state.
    panel->reload(LoadMode::loud);
    ASSERT_TRUE(test::waitUntil([&] { return panel->state().hasError(); }));
    auto* error = panel->findChild<AppErrorState*>(QStringLiteral("chatError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("سرویس در دسترس نیست"));
    // The header still shows what the last load gave.
    EXPECT_EQ(panel->headerName()->text(), QStringLiteral("سمیرا کریمی"));
    // The failure was scripted for one request, so the retry gets a normal answer and the content
    // returns.
    error->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return panel->state().hasContent() && !panel->state().isFetching(); }));
}

// The chat starts empty and is polled three times. The first poll has no cursor and brings 50. The
// second asks after 50, gets 50 and 51, and adds 51. The third gets 51 again and adds nothing. The
// change count therefore goes 1, 2, 2.
TEST_F(ChatPanelTest, PollsAfterTheLastServerIdAndAddsOnlyUnseenMessages)
{
    scriptEither("GET", "/conversations/301/messages", test::listReply(Json::array()), 1);
    InboxChatPanel* panel = openChat(301);
    ASSERT_TRUE(panel->messages().empty());
    clearSent();
    // No history: no cursor at all.
    scriptEither("GET", "/conversations/301/messages",
                    test::listReply(Json::array({Json{{"id", 50}, {"direction", "inbound"}, {"type", "text"}, {"body", "سلام"}}})), 1);
    test::run(panel->pollMessages());
    ASSERT_EQ(sent("/conversations/301/messages").size(), 1u);
    EXPECT_TRUE(sent("/conversations/301/messages")[0].query.empty());
    EXPECT_EQ(test::ChatTest::messageIds(panel), (QList<qint64>{50}));
    EXPECT_EQ(changes, 1);

    // A message already shown comes again beside a new one: only the new one is added.
    scriptEither("GET", "/conversations/301/messages",
                    test::listReply(Json::array({Json{{"id", 50}, {"direction", "inbound"}, {"body", "سلام"}},
                                                 Json{{"id", 51}, {"direction", "inbound"}, {"body", "هستید؟"}}})),
                    1);
    test::run(panel->pollMessages());
    // The log was cleared before the first poll, so index 1 is the second poll, and its cursor is
    // the last id shown by then.
    EXPECT_EQ(queryOf(sent("/conversations/301/messages")[1]), (std::map<QString, QString>{{"after_id", "50"}}));
    EXPECT_EQ(test::ChatTest::messageIds(panel), (QList<qint64>{50, 51}));
    EXPECT_EQ(changes, 2);

    // Only what is shown: nothing changes, nobody is told.
    scriptEither("GET", "/conversations/301/messages", test::listReply(Json::array({Json{{"id", 51}, {"direction", "inbound"}}})), 1);
    test::run(panel->pollMessages());
    EXPECT_EQ(test::ChatTest::messageIds(panel), (QList<qint64>{50, 51}));
    EXPECT_EQ(changes, 2);
}

TEST_F(ChatPanelTest, AWriteOnTheBackendShowsWithinOnePoll)
{
    InboxChatPanel* panel = openChat(302);
    // Read before the new message is written, because the poll must ask after this id.
    const qint64 last = test::ChatTest::messageIds(panel).back();
    // The message is written straight into the backend, past the panel, so the panel learns of it
    // through the poll.
    const devserver::CustomerMessage written = devserver::addCustomerMessage(*primary, 302);
    test::run(panel->pollMessages());
    EXPECT_EQ(queryOf(sent("/conversations/302/messages").back()).at(QStringLiteral("after_id")), QString::number(last));
    EXPECT_EQ(test::ChatTest::messageIds(panel).back(), written.message["id"].get<qint64>());
}

TEST_F(ChatPanelTest, APollAnswerOlderThanALoadIsDropped)
{
    InboxChatPanel* panel = openChat(302);
    // The order makes the race: the poll's request arrives and is held, a reload starts meanwhile,
    // and only then is the poll let go. Its answer now belongs to a state older than the load.
    const auto held = primary->hold("GET", "/conversations/302/messages");
    // The id 999999 marks the poll's answer, so it can be recognised if it slips into the list.
    scriptEither("GET", "/conversations/302/messages",
                    test::listReply(Json::array({Json{{"id", 999999}, {"direction", "inbound"}, {"body", "دیر"}}})), 1);
    launch(panel, panel->pollMessages());
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    panel->reload(LoadMode::quiet);
    held->release();
    ASSERT_TRUE(waitForIdle());
    // Both the poll and the load must have ended. Checked earlier, the id would be absent merely
    // because the answer had not arrived yet.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->poll()->isInFlight() && !panel->state().isFetching(); }));
    EXPECT_FALSE(test::ChatTest::messageIds(panel).contains(999999));
}

TEST_F(ChatPanelTest, TheMessagingWindowCountsOnlyOnInstagram)
{
    struct Case
    {
        const char* what;
        Json record;
        bool open;
        QString status;
    };
    const Case cases[] = {
        {"instagram, open", test::chatRecord("instagram", true), true, QStringLiteral("\u2066@reyhaneh\u2069 · پنجره ۲۴ ساعته باز است")},
        {"instagram, closed", test::chatRecord("instagram", false), false, QStringLiteral("\u2066@reyhaneh\u2069 · پنجره بسته")},
        {"instagram, unknown", test::chatRecord("instagram", Json()), false, QStringLiteral("\u2066@reyhaneh\u2069 · پنجره بسته")},
        {"instagram, not a boolean", test::chatRecord("instagram", "true"), false, QStringLiteral("\u2066@reyhaneh\u2069 · پنجره بسته")},
        {"another channel", test::chatRecord("telegram", false), true, QStringLiteral("\u2066@reyhaneh\u2069")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scriptEither("GET", "/conversations/303", Reply::json(Json{{"data", c.record}}), 1);
        InboxChatPanel* panel = openChat(303);
        EXPECT_EQ(panel->canReply(), c.open);
        // The banner is the exact opposite of the composer: when the window is closed, it shows
        // while the field, the send button and the attach button are disabled.
        EXPECT_EQ(panel->closedBanner()->isVisibleTo(panel), !c.open);
        EXPECT_EQ(panel->composer()->field()->isEnabled(), c.open);
        EXPECT_EQ(panel->composer()->sendButton()->isEnabled(), c.open);
        EXPECT_EQ(panel->composer()->attachButton()->isEnabled(), c.open);
        EXPECT_EQ(panel->headerStatus()->text(), c.status);
    }
}

TEST_F(ChatPanelTest, TheHeaderNamesTheCustomerOrSaysWhoItIs)
{
    struct Case
    {
        Json name;
        QString header;
        QString title;
    };
    // The fallback depends on null and not on emptiness. A null name gives "مشتری" in the header
    // and "گفتگو" as the page title, while an empty string is kept as it is and leaves both blank.
    const Case cases[] = {
        {"ریحانه", QStringLiteral("ریحانه"), QStringLiteral("ریحانه")},
        {nullptr, QStringLiteral("مشتری"), QStringLiteral("گفتگو")},
        {"", QString(), QString()},
    };
    for (const Case& c : cases) {
        scriptEither("GET", "/conversations/303", Reply::json(Json{{"data", test::chatRecord("instagram", true, c.name)}}), 1);
        InboxChatPanel* panel = openChat(303);
        EXPECT_EQ(panel->headerName()->text(), c.header);
        EXPECT_EQ(panel->pageTitle(), c.title);
    }
}

} // namespace

namespace {

// A tile opens its link only on the web; a link of another scheme opens nothing.
TEST_F(ChatPanelTest, AMediaTileOpensOnlyWebLinks)
{
    engine::Engine engine;
    QStringList launched;
    // This handler takes the place of the platform's link opener: it records each address it is
    // asked for and reports success, so nothing really opens.
    engine.setMethodHandler(QStringLiteral("orvanta/url_launcher"), [&](QString, QVariant arguments) -> QCoro::Task<QVariant> {
        launched << arguments.toMap().value(QStringLiteral("url")).toString();
        co_return true;
    });
    const auto image = [](qint64 id, const char* url) {
        return Json{{"id", id}, {"direction", "inbound"}, {"type", "image"}, {"body", "تصویر"}, {"meta", Json{{"url", url}}}};
    };
    // The first three links have schemes other than the web's and must be ignored. The fourth is a
    // full https address and goes out unchanged. The fifth is a bare path, which has to be
    // completed with the backend's address before it can open.
    scriptEither("GET", "/conversations/302/messages",
                    test::listReply(Json::array({image(1, "javascript:alert(1)"), image(2, "file:///etc/passwd"), image(3, "tg://resolve?domain=x"),
                                                 image(4, "https://cdn.example.ir/a.jpg"), image(5, "/media/inbox/1")})),
                    1);
    InboxChatPanel* panel = openChat(302);
    // The list's signal is emitted directly for each of the five rows, so the test needs no mouse
    // position and covers what the panel does with a click.
    for (int row = 0; row < 5; ++row)
        emit panel->messageList()->rowPartClicked(row, ChatMessageDelegate::mediaPart);
    ASSERT_TRUE(test::waitUntil([&] { return launched.size() == 2; }));
    // Two launches are reached first, then idle, then the count is checked again, so that a late
    // third one would be noticed.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[0], QStringLiteral("https://cdn.example.ir/a.jpg"));
    EXPECT_TRUE(launched[1].endsWith(QStringLiteral("/media/inbox/1")));
    // The test server runs on the local machine, and its port is left out of the comparison.
    EXPECT_TRUE(launched[1].startsWith(QStringLiteral("http://127.0.0.1:")));
}

TEST_F(ChatPanelTest, BubblesSitOnTheirSidesWithinTheirWidths)
{
    InboxChatPanel* panel = openChat(302);
    ChatMessageDelegate* bubbles = panel->bubbles();
    const QRect row(0, 0, 1000, 200);
    // 300 letters are far too long for one line, so this bubble reaches the width limit that is
    // measured below.
    const Json outbound{{"direction", "outbound"}, {"body", QString(300, QLatin1Char('x')).toStdString()}};
    const Json inbound{{"direction", "inbound"}, {"body", "سلام"}};
    // Right to left: the shop's messages at the left (the end), the customer's at the right.
    EXPECT_LT(bubbles->bubbleRect(outbound, row, true).left(), 100);
    EXPECT_GT(bubbles->bubbleRect(inbound, row, true).right(), 900);
    EXPECT_GT(bubbles->bubbleRect(outbound, row, false).right(), 900);
    // In the 1000 wide row an embedded chat keeps its bubbles to 480 at most; once embedding is
    // off, the same text must pass 480 but stay within 720.
    EXPECT_LE(bubbles->bubbleRect(outbound, row, true).width(), 480);
    // This setting stays on the delegate, so the photo checks further down also run with the wider
    // limit.
    bubbles->setEmbedded(false);
    EXPECT_GT(bubbles->bubbleRect(outbound, row, true).width(), 480);
    EXPECT_LE(bubbles->bubbleRect(outbound, row, true).width(), 720);
    // A photo's tile lies inside its bubble and is the only part that opens.
    const Json photo{{"direction", "inbound"}, {"type", "image"}, {"body", "تصویر"}, {"meta", Json{{"url", "https://x.ir/a.jpg"}}}};
    const QRect tile = bubbles->tileRect(photo, row, true);
    EXPECT_EQ(tile.size(), ChatMessageDelegate::tileSize);
    EXPECT_TRUE(bubbles->bubbleRect(photo, row, true).contains(tile));
    // The tile's centre is used as the click point, being inside the tile whatever its exact place
    // in the bubble.
    EXPECT_EQ(bubbles->partAt(photo, row, tile.center(), true), RecordRowPart(ChatMessageDelegate::mediaPart));
    Json noLink = photo;
    noLink["meta"] = nullptr;
    // Without a link the same point counts as the plain body, so a click there has nothing to
    // open.
    EXPECT_EQ(bubbles->partAt(noLink, row, tile.center(), true), RecordRowPart::body);
}

} // namespace
