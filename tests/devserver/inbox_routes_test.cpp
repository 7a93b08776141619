/*
 * Walks the inbox routes of a local backend over HTTP: listing and filtering chats, reading and
 * sending messages, uploading media, taking payments, approving the assistant's drafts and
 * changing settings. The fixture starts a server and signs the owner in once, and its helpers send
 * that token with a store id unless a test passes another user's. Customer messages are put
 * straight into the server with addCustomerMessage, since no client call makes them here. Several
 * tests are sequences in which a step relies on what the steps before it left behind, so their
 * order matters.
 */
#include "dev_server.h"
#include "inbox_data.h"
#include "route_client.h"
#include "seed_routes.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta::devserver;

namespace {

// The Instagram inbox of the local backend, as the client calls it: the
// Instagram store is store 2; store 1's only chat is a Telegram one.
class InboxRoutesTest : public ::testing::Test
{
protected:
    // The server has to start first, because signIn() needs its port. The owner's token is then
    // kept for the whole test.
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        token = signIn("09120000001");
    }

    // Returns the token without storing it, so a test can hold a second user's token beside the
    // owner's. A missing response gives an empty string.
    std::string signIn(const std::string& phone)
    {
        const auto res = client().Post("/api/auth/otp/verify", Json{{"phone", phone}, {"code", server.options().loginCode}}.dump(),
                                       "application/json");
        EXPECT_TRUE(res && res->status == 200);
        return res ? Json::parse(res->body).value("token", std::string()) : std::string();
    }

    // The token is a parameter and not read from the member, so that call() can act for another
    // user.
    httplib::Headers headers(int store, const std::string& as) const
    {
        return {{"Authorization", "Bearer " + as}, {"X-Store-Id", std::to_string(store)}};
    }
    httplib::Client client() { return orvanta::test::routeClient(server.port()); }

    // An empty as means the owner. A null body is sent as empty text, while Json::object() is sent
    // as {}. Any method other than GET, POST and PUT ends up as a DELETE, which carries no body.
    // No response gives status 0, and a body that is not JSON gives a discarded value, so refusals
    // can be checked without an exception.
    std::pair<int, Json> call(const std::string& method, const std::string& path, const Json& body = Json(), int store = 2,
                              std::string as = {})
    {
        const std::string full = "/api" + path;
        const std::string text = body.is_null() ? std::string() : body.dump();
        const httplib::Headers h = headers(store, as.empty() ? token : as);
        httplib::Client c = client();
        httplib::Result res = method == "GET"    ? c.Get(full.c_str(), h)
                              : method == "POST" ? c.Post(full.c_str(), h, text, "application/json")
                              : method == "PUT"  ? c.Put(full.c_str(), h, text, "application/json")
                                                 : c.Delete(full.c_str(), h);
        EXPECT_TRUE(res) << path;
        return {res ? res->status : 0, res ? Json::parse(res->body, nullptr, false) : Json()};
    }

    // Sends a multipart form to a chat of store 2 as the owner. The caption part is added only
    // when there is one, and has no file name or content type, which makes it a plain form field.
    std::pair<int, Json> upload(long long conversation, const std::string& bytes, const std::string& name, const std::string& type,
                                const std::string& caption = {})
    {
        httplib::MultipartFormDataItems items{{"file", bytes, name, type}};
        if (!caption.empty())
            items.push_back({"caption", caption, "", ""});
        httplib::Client c = client();
        const auto res = c.Post(("/api/conversations/" + std::to_string(conversation) + "/media").c_str(), headers(2, token), items);
        EXPECT_TRUE(res);
        return {res ? res->status : 0, res ? Json::parse(res->body, nullptr, false) : Json()};
    }

    // The query replaces the default one completely: a caller that passes its own gets no channel
    // filter unless it names one, as "window=expiring" does on purpose below.
    Json list(const std::string& query = "channel=instagram", int store = 2)
    {
        const auto [status, body] = call("GET", "/conversations?" + query, Json(), store);
        EXPECT_EQ(status, 200) << query;
        return body["data"];
    }

    // Returns a copy of the row, or null when the id is not listed. Comparing with Json()
    // therefore tests absence, and reading a key of a missing row yields null, which fails a
    // comparison instead of throwing.
    Json find(const Json& rows, long long id)
    {
        for (const Json& row : rows)
            if (row["id"] == id)
                return row;
        return Json();
    }

    DevServer server;
    // Set by SetUp(); call() falls back to it and upload() always uses it.
    std::string token;
};

TEST_F(InboxRoutesTest, ListsTheStoresChatsNewestFirstWithTheirFilters)
{
    const Json all = list();
    ASSERT_GE(all.size(), 30u);
    // The times are compared as text, which is right only while the rows share one format that
    // sorts by time. Equal times are allowed.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1]["last_message_at"].get<std::string>(), all[i]["last_message_at"].get<std::string>());
    for (const char* key : {"id", "channel", "customer", "unread_count", "can_reply", "preview", "last_message_at", "automation_paused",
                            "self_serve_checkout"})
        EXPECT_TRUE(all[0].contains(key)) << key;
    // Open, expiring and closed windows; a customer without an id.
    EXPECT_EQ(find(all, 301)["can_reply"], true);
    EXPECT_EQ(find(all, 304)["can_reply"], false);
    EXPECT_TRUE(find(all, 304)["customer"]["id"].is_null());
    EXPECT_EQ(find(all, 303)["automation_paused"], true);

    // Chat 302 waits for an answer and 307 does not, so the filter must keep one and drop the
    // other.
    const Json waiting = list("channel=instagram&needs_reply=1");
    EXPECT_NE(find(waiting, 302), Json());
    EXPECT_EQ(find(waiting, 307), Json());
    EXPECT_LT(waiting.size(), all.size());
    // Expiring means still answerable but close to the end: 303 is in, 301 is left out because its
    // window is not near closing, and the loop makes sure that no closed chat slips in.
    const Json expiring = list("channel=instagram&window=expiring");
    EXPECT_FALSE(expiring.empty());
    EXPECT_NE(find(expiring, 303), Json());
    for (const Json& row : expiring)
        EXPECT_EQ(row["can_reply"], true);
    EXPECT_EQ(find(expiring, 301), Json());

    // The full store's Instagram inbox starts empty: its only chat is on Telegram.
    EXPECT_TRUE(list("channel=instagram", 1).empty());
    EXPECT_EQ(list("channel=telegram", 1).size(), 1u);
    // Only Instagram's window closes: an old Telegram chat is not "expiring".
    EXPECT_TRUE(list("window=expiring", 1).empty());
}

TEST_F(InboxRoutesTest, TheCursorAsksOnlyForWhatChangedAndReadingClearsUnread)
{
    // The cursor is exclusive. Asking with the newest time returns nothing, although the chat
    // holding that time exists; only the message added next brings a row back.
    const std::string newest = list()[0]["last_message_at"];
    EXPECT_TRUE(list("channel=instagram&updated_after=" + newest).empty());
    const CustomerMessage written = addCustomerMessage(server, 301);
    const Json changed = list("channel=instagram&updated_after=" + newest);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["id"], 301);
    // Two unread messages from the seed and the one just added.
    EXPECT_EQ(changed[0]["unread_count"], 3);

    // after_id is exclusive too, so the id just below the new message's returns that message
    // alone.
    const long long before = written.message["id"].get<long long>() - 1;
    const auto [status, after] = call("GET", "/conversations/301/messages?after_id=" + std::to_string(before));
    ASSERT_EQ(status, 200);
    ASSERT_EQ(after["data"].size(), 1u);
    EXPECT_EQ(after["data"][0]["direction"], "inbound");
    // Fetching the messages was itself the act of reading: no separate call brings the count from
    // 3 to 0.
    EXPECT_EQ(find(list(), 301)["unread_count"], 0);
    // An id the server never gave is no cursor: the whole history.
    EXPECT_EQ(call("GET", "/conversations/301/messages?after_id=-17").second["data"].size(), 6u);
}

TEST_F(InboxRoutesTest, ANewCustomerStartsAChatWithACustomerRecord)
{
    // No conversation is named and a new customer is asked for, so a chat is created instead of an
    // existing one being continued.
    const CustomerMessage written = addCustomerMessage(server, std::nullopt, true);
    EXPECT_TRUE(written.newCustomer);
    // The list is newest first, so the chat just made must be its first row.
    const Json row = list()[0];
    EXPECT_EQ(row["id"], written.conversationId);
    EXPECT_EQ(row["unread_count"], 1);
    EXPECT_TRUE(row["customer"]["id"].is_number_integer());
    EXPECT_EQ(call("GET", "/customers/" + std::to_string(row["customer"]["id"].get<long long>())).first, 200);
}

TEST_F(InboxRoutesTest, SendsAreRefusedLikeTheService)
{
    struct Case
    {
        const char* what;
        long long conversation;
        Json body;
        int status;
    };
    // Spaces alone count as empty, so the text is trimmed before it is checked; the last case
    // shows that the trimmed text is also what gets stored. The closed window gives 422, an
    // unknown chat 404.
    const Case cases[] = {
        {"empty text", 301, Json{{"body", "   "}}, 422},
        {"closed window", 304, Json{{"body", "سلام"}}, 422},
        {"unknown chat", 999, Json{{"body", "سلام"}}, 404},
        {"text", 301, Json{{"body", "  ارسال امروز  "}}, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, body] = call("POST", "/conversations/" + std::to_string(c.conversation) + "/messages", c.body);
        EXPECT_EQ(status, c.status);
        if (status == 201) {
            EXPECT_GT(body["data"]["id"].get<long long>(), 0);
            EXPECT_EQ(body["data"]["direction"], "outbound");
            EXPECT_EQ(body["data"]["body"], "ارسال امروز");
        }
    }
    // Answering from the inbox pauses the chat's automation.
    EXPECT_EQ(find(list(), 301)["automation_paused"], true);
}

TEST_F(InboxRoutesTest, MediaIsKeptServedAndItsCaptionFollowsAsAMessage)
{
    // The answer describes the file only. Its body is a fixed label for an image, not the caption,
    // which is found further down as a message of its own.
    const auto [status, body] = upload(302, "PNGBYTES", "photo.png", "image/png", "این رنگ");
    ASSERT_EQ(status, 201);
    const Json sent = body["data"];
    EXPECT_EQ(sent["type"], "image");
    EXPECT_EQ(sent["body"], "تصویر");
    const std::string url = sent["meta"]["url"];
    // The stored url is relative to /api, and the file is served without a token or a store
    // header.
    const auto served = client().Get(("/api" + url).c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, "PNGBYTES");
    // The caption gets a higher id than the image, so a cursor at the image returns just the
    // caption.
    const Json after = call("GET", "/conversations/302/messages?after_id=" + std::to_string(sent["id"].get<long long>())).second["data"];
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["body"], "این رنگ");

    EXPECT_EQ(upload(302, "", "empty.png", "image/png").first, 422);
    EXPECT_EQ(upload(304, "x", "note.pdf", "application/pdf").first, 422);
    // One byte over the limit, the smallest size that must be refused.
    EXPECT_EQ(upload(302, std::string(inbox::maxUploadBytes + 1, 'x'), "big.mp4", "video/mp4").first, 422);
    EXPECT_EQ(upload(302, "OggS", "voice.ogg", "audio/ogg").second["data"]["type"], "audio");
}

// The payment road of a chat as the client walks it. An order made from the
// chat (confirmed, as the order form sends it) is asked for by card, the
// sample's photo (a text with an image attached) recorded as its receipt, and
// approved; then a card payment without an order, whose receipt is the photo
// the customer sends next.
TEST_F(InboxRoutesTest, AChatPaymentIsWalkedFromItsRequestToItsApprovedReceipt)
{
    // The order starts as cash on delivery; the approval further down is expected to turn its
    // method into card_to_card.
    const auto [made, created] =
        call("POST", "/orders",
             Json{{"customer_id", 22},
                  {"status", "confirmed"},
                  {"payment_method", "cod"},
                  {"lines", Json::array({Json{{"variant_id", 7057}, {"quantity", 1}, {"unit_price", 450000}}})}});
    ASSERT_EQ(made, 201);
    const long long order = created["data"]["id"].get<long long>();
    const std::string orderPath = "/orders/" + std::to_string(order);
    EXPECT_EQ(created["data"]["status"], "confirmed");

    const auto [asked, payment] = call("POST", "/conversations/302/payments/card", Json{{"order_id", order}});
    ASSERT_EQ(asked, 201);
    EXPECT_EQ(payment["data"]["order"]["id"], order);

    // Only a photo the customer sent is a receipt.
    for (const long long refused : {8LL, 9LL})
        EXPECT_EQ(call("POST", "/conversations/302/payments/receipt", Json{{"message_id", refused}, {"order_id", order}}).first, 422) << refused;
    // Message 10 is the one with the customer's photo, and its image url is what the paid order
    // shows as receipt_url below.
    const auto [recorded, receipt] = call("POST", "/conversations/302/payments/receipt", Json{{"message_id", 10}, {"order_id", order}});
    ASSERT_EQ(recorded, 200);
    EXPECT_EQ(receipt["data"]["order"]["id"], order);

    const auto [approved, paid] = call("POST", orderPath + "/payment/approve");
    ASSERT_EQ(approved, 200);
    EXPECT_EQ(paid["data"]["status"], "paid");
    EXPECT_EQ(paid["data"]["payment_method"], "card_to_card");
    EXPECT_EQ(paid["data"]["receipt_url"], "/storage/products/scarf-302.png");
    // Paid, it is reviewed no more, nor asked for by card again.
    EXPECT_EQ(call("POST", orderPath + "/payment/approve").first, 422);
    EXPECT_EQ(call("POST", orderPath + "/payment/reject").first, 422);
    EXPECT_EQ(call("POST", "/conversations/302/payments/card", Json{{"order_id", order}}).first, 422);

    // With an amount in place of an order_id the route makes an order itself and returns its id.
    const auto [askedAgain, second] = call("POST", "/conversations/302/payments/card", Json{{"amount", 250000}});
    ASSERT_EQ(askedAgain, 201);
    const long long waiting = second["data"]["order"]["id"].get<long long>();
    // With no conversation given, the message lands in chat 302, where a receipt is awaited.
    const CustomerMessage written = addCustomerMessage(server);
    EXPECT_EQ(written.conversationId, 302);
    // No order_id is sent: the server has to find the order that waits for a receipt in this chat.
    const auto [sentReceipt, attached] = call("POST", "/conversations/302/payments/receipt", Json{{"message_id", written.message["id"]}});
    ASSERT_EQ(sentReceipt, 200);
    EXPECT_EQ(attached["data"]["order"]["id"], waiting);
    const auto [approvedAgain, paidAgain] = call("POST", "/orders/" + std::to_string(waiting) + "/payment/approve");
    ASSERT_EQ(approvedAgain, 200);
    EXPECT_EQ(paidAgain["data"]["status"], "paid");
    // This receipt is served under a path built from the order's id, unlike the first one, which
    // kept the image's product path.
    EXPECT_EQ(paidAgain["data"]["receipt_url"], "/media/receipts/" + std::to_string(waiting) + ".jpg");
    // The order a payment request made has its line as the order page reads every order's.
    const Json& madeLine = paidAgain["data"]["items"][0];
    // value() with a null default turns a missing key into a failed comparison; operator[] on a
    // const object must not be used with a key that is absent. One item at 250000 gives a line
    // total of 250000.
    EXPECT_EQ(madeLine.value("title", Json()), "پرداخت در دایرکت");
    EXPECT_EQ(madeLine.value("quantity", Json()), 1);
    EXPECT_EQ(madeLine.value("unit_price", Json()), 250000);
    EXPECT_EQ(madeLine.value("line_total", Json()), 250000);
}

TEST_F(InboxRoutesTest, TheAssistantDraftsHoldsAndSendsReplies)
{
    EXPECT_EQ(call("POST", "/channels/instagram/smart-assistant/draft", Json{{"text", " "}, {"channel", "dm"}}).first, 422);
    const Json draft = call("POST", "/channels/instagram/smart-assistant/draft",
                            Json{{"text", "قیمتش چنده؟"}, {"channel", "dm"}, {"conversation_id", 302}})
                           .second["data"];
    EXPECT_FALSE(draft["draft"].get<std::string>().empty());
    EXPECT_GT(draft["cost_toman"].get<double>(), 0);

    const Json pending = call("GET", "/channels/instagram/smart-assistant/pending-replies?conversation_id=308").second["data"];
    ASSERT_EQ(pending.size(), 2u);
    const std::string approve = "/channels/instagram/smart-assistant/pending-replies/";
    // The blank text is refused and the reply stays pending, which is why the same id can be
    // approved on the next line.
    EXPECT_EQ(call("POST", approve + std::to_string(pending[0]["id"].get<long long>()) + "/approve", Json{{"text", "  "}}).first, 422);
    // An empty object means no edit: the draft is sent word for word.
    const auto [status, sent] = call("POST", approve + std::to_string(pending[0]["id"].get<long long>()) + "/approve", Json::object());
    ASSERT_EQ(status, 200);
    EXPECT_EQ(sent["data"]["body"], pending[0]["draft_text"]);
    EXPECT_EQ(sent["data"]["meta"]["source"], "smart_assistant");
    // A text in the body replaces the draft, and is trimmed before it is sent.
    const auto edited = call("POST", approve + std::to_string(pending[1]["id"].get<long long>()) + "/approve", Json{{"text", " ویرایش‌شده "}});
    EXPECT_EQ(edited.second["data"]["body"], "ویرایش‌شده");
    EXPECT_TRUE(call("GET", "/channels/instagram/smart-assistant/pending-replies?conversation_id=308").second["data"].empty());

    EXPECT_EQ(call("POST", approve + "1/reject").first, 200);
    // A rejected reply is gone, so rejecting it again finds nothing.
    EXPECT_EQ(call("POST", approve + "1/reject").first, 404);

    const Json usage = call("GET", "/conversations/308/ai-usage").second["data"];
    EXPECT_EQ(usage["replies"], 2);
    EXPECT_GT(usage["total_input_tokens"].get<long long>(), 0);
}

TEST_F(InboxRoutesTest, ChatActionsAndDeletionByRole)
{
    // Chat 303 is paused in the seed, so there is something to resume.
    const Json resumed = call("POST", "/conversations/303/resume-automation").second["data"];
    EXPECT_EQ(resumed["automation_paused"], false);

    const auto [status, ticket] = call("POST", "/conversations/301/support-ticket", Json::object());
    ASSERT_EQ(status, 201);
    // The larger page keeps the new ticket from being cut off by paging. It is looked up by
    // number, the key that the creating call returned.
    const Json tickets = call("GET", "/support/tickets?per_page=100").second["data"];
    bool listed = false;
    for (const Json& t : tickets)
        listed = listed || t["number"] == ticket["data"]["number"];
    EXPECT_TRUE(listed);

    const std::string agent = signIn("09120000003");
    // This role may delete a single chat but not the whole inbox. Both calls must come before the
    // owner's bulk deletion, which leaves no chat to delete.
    EXPECT_EQ(call("DELETE", "/conversations?channel=instagram", Json(), 2, agent).first, 403);
    EXPECT_EQ(call("DELETE", "/conversations/302", Json(), 2, agent).first, 200);
    EXPECT_EQ(find(list(), 302), Json());
    EXPECT_EQ(call("DELETE", "/conversations?channel=instagram").first, 200);
    EXPECT_TRUE(list().empty());
}

TEST_F(InboxRoutesTest, SettingsChangeOnlyTheKeyAWriterSends)
{
    const Json before = call("GET", "/channels/instagram/inbox-settings").second["data"];
    EXPECT_EQ(before["quick_replies"].size(), 3u);
    EXPECT_EQ(before["links"]["telegram_bot"], "https://t.me/termeh_wear_bot");
    const Json replies = Json::array({Json{{"id", "qr_1"}, {"label", "سلام"}, {"body", "درود"}}});
    // Only quick_replies is sent. The stored list is replaced, three entries by one, while links
    // and product_links must come back as they were.
    EXPECT_EQ(call("PUT", "/channels/instagram/inbox-settings", Json{{"quick_replies", replies}}).first, 200);
    const Json after = call("GET", "/channels/instagram/inbox-settings").second["data"];
    EXPECT_EQ(after["quick_replies"], replies);
    EXPECT_EQ(after["links"], before["links"]);
    EXPECT_EQ(after["product_links"], before["product_links"]);
    // A string where an array belongs is refused.
    EXPECT_EQ(call("PUT", "/channels/instagram/inbox-settings", Json{{"quick_replies", "x"}}).first, 422);
}

TEST_F(InboxRoutesTest, TheLongChatHoldsThousandsOfMessages)
{
    const Json messages = call("GET", "/conversations/" + std::to_string(inbox::longChatId) + "/messages").second["data"];
    // The whole history comes in one answer, with no paging.
    ASSERT_EQ(messages.size(), size_t(inbox::longChatMessages));
    // Ids must rise strictly, which also rules out duplicates. ASSERT stops at the first bad pair,
    // so one wrong order does not print thousands of failures.
    for (size_t i = 1; i < messages.size(); ++i)
        ASSERT_LT(messages[i - 1]["id"].get<long long>(), messages[i]["id"].get<long long>());
}

} // namespace
