// The assistant in a chat: its draft for the customer's last text, and the
// replies it holds until they are sent, edited and sent, or rejected.
#include "features/inbox/chat_composer.h"
#include "features/inbox/pending_reply_banner.h"
#include "inbox_fixture.h"

#include "core/widgets/page_actions.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvanta;
using namespace orvanta::inbox;
using devserver::Reply;

namespace {

class ChatAssistantTest : public test::ChatTest
{
};

TEST_F(ChatAssistantTest, TheDraftAnswersTheLastInboundTextAndReplacesTheBox)
{
    // The newest inbound message is a voice note ("audio"): the text before it is asked about.
    InboxChatPanel* panel = openChat(303);
    panel->composer()->setText(QStringLiteral("نوشته من"));
    panel->composer()->draftButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown().startsWith(QStringLiteral("پیش\u200cنویس در فیلد قرار گرفت")); }));
    const auto asked = sent("/channels/instagram/smart-assistant/draft", "POST");
    ASSERT_EQ(asked.size(), 1u);
    // The text is the customer's earlier message and not the "audio" body of the voice note. The
    // platform stands in the path, while the body's channel is "dm".
    EXPECT_EQ(asked[0].json(), (Json{{"text", "سلام، سفارش دیروزم کی ارسال میشه؟"}, {"channel", "dm"}, {"conversation_id", 303}}));
    EXPECT_NE(panel->composer()->text(), QStringLiteral("نوشته من"));
    EXPECT_FALSE(panel->composer()->text().isEmpty());
    EXPECT_TRUE(snackBars->lastShown().endsWith(QStringLiteral("هزینه: ۴۲۰ تومان")));
    // What was typed is one undo away.
    panel->composer()->field()->undo();
    // This works only if the draft goes in as an ordinary edit: QPlainTextEdit::setPlainText would
    // clear the undo history.
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("نوشته من"));
}

TEST_F(ChatAssistantTest, NoDraftWithoutCustomerTextAndNothingForAnEmptyOne)
{
    // Neither message can be asked about: the first is text but outbound, the second is inbound
    // but of type audio, although its body is not empty.
    primary->script("GET", "/conversations/303/messages",
                    test::listReply(Json::array({Json{{"id", 1}, {"direction", "outbound"}, {"body", "سلام"}},
                                                 Json{{"id", 2}, {"direction", "inbound"}, {"type", "audio"}, {"body", "audio"}}})),
                    1);
    InboxChatPanel* panel = openChat(303);
    clearSent();
    test::run(panel->suggestDraft());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("اول متن پیام یا کامنت مشتری لازم است."));
    // Idle first, so that a late request would be in the log before its absence is checked.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/channels/instagram/smart-assistant/draft", "POST").empty());

    InboxChatPanel* other = openChat(301);
    other->composer()->setText(QStringLiteral("نوشته من"));
    // A draft of two blanks counts as empty, so it must not replace what was typed.
    primary->script("POST", "/channels/instagram/smart-assistant/draft", Reply::json(Json{{"data", Json{{"draft", "  "}}}}), 1);
    test::run(other->suggestDraft());
    EXPECT_EQ(other->composer()->text(), QStringLiteral("نوشته من"));
    EXPECT_FALSE(other->actions().isBusy());
}

TEST_F(ChatAssistantTest, SendingAPendingReplyUnchangedSendsTheServersDraft)
{
    InboxChatPanel* panel = openChat(308);
    // The held reply may arrive after the chat itself, so the edit below waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return panel->pendingBanner()->replyId() == 2; }));
    // The field is edited on purpose before the plain send button is clicked. The empty body
    // checked below shows that the edit is not sent, and the last message of the chat shows that
    // the server's own draft was.
    panel->pendingBanner()->field()->selectAll();
    panel->pendingBanner()->field()->insertPlainText(QStringLiteral("ویرایش شده"));
    clearSent();
    panel->pendingBanner()->sendButton()->click();
    // Reply 3 alone would not prove that the history is back, so the wait also covers the
    // notification and the end of the fetch.
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1 && !panel->state().isFetching() && panel->pendingBanner()->replyId() == 3; }));
    const auto approved = sent("/channels/instagram/smart-assistant/pending-replies/2/approve", "POST");
    ASSERT_EQ(approved.size(), 1u);
    EXPECT_EQ(approved[0].json(), Json::object());
    // The chat loaded again: the sent reply, and the next one held.
    EXPECT_EQ(sent("/conversations/308/messages").size(), 1u);
    EXPECT_EQ(panel->messages().back()["body"], "سلام، هزینه ارسال به شیراز ۶۵ هزار تومان است.");
    EXPECT_EQ(panel->pendingBanner()->field()->toPlainText(), QStringLiteral("ارسال با پست پیشتاز معمولاً دو تا سه روز کاری طول می‌کشد."));
}

TEST_F(ChatAssistantTest, EditAndSendSendsTheEditedTextAndRejectWaitsForTheNextLoad)
{
    InboxChatPanel* panel = openChat(308);
    ASSERT_TRUE(test::waitUntil([&] { return panel->pendingBanner()->replyId() == 2; }));
    panel->pendingBanner()->field()->selectAll();
    // The blanks at both ends follow two paths: the field keeps them when the same reply loads
    // again, but the approval sends the text trimmed, as "متن من".
    panel->pendingBanner()->field()->insertPlainText(QStringLiteral("  متن من  "));
    // Loaded again, the same reply keeps the edit.
    test::run(panel->loadPendingReply());
    EXPECT_EQ(panel->pendingBanner()->field()->toPlainText(), QStringLiteral("  متن من  "));
    panel->pendingBanner()->editSendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1 && panel->pendingBanner()->replyId() == 3; }));
    EXPECT_EQ(sent("/channels/instagram/smart-assistant/pending-replies/2/approve", "POST")[0].json(), (Json{{"text", "متن من"}}));

    // The log is emptied after the approval, so the check at the end sees only what the rejection
    // caused.
    clearSent();
    panel->pendingBanner()->rejectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->pendingBanner()->isVisibleTo(panel); }));
    const auto rejected = sent("/channels/instagram/smart-assistant/pending-replies/3/reject", "POST");
    ASSERT_EQ(rejected.size(), 1u);
    // Rejecting sends no body at all, unlike an unchanged approval, which sends an empty object.
    EXPECT_TRUE(rejected[0].body.empty());
    ASSERT_TRUE(waitForIdle());
    // A rejection adds no message to the chat, so the history is not asked for again; hiding the
    // banner is enough.
    EXPECT_TRUE(sent("/conversations/308/messages").empty());
}

TEST_F(ChatAssistantTest, AFailedApprovalKeepsTheBannerAsEdited)
{
    InboxChatPanel* panel = openChat(308);
    ASSERT_TRUE(test::waitUntil([&] { return panel->pendingBanner()->replyId() == 2; }));
    panel->pendingBanner()->field()->selectAll();
    panel->pendingBanner()->field()->insertPlainText(QStringLiteral("نسخه من"));
    // The approval is refused with 422, so reply 2 is still waiting. The banner has to keep its id
    // and the edited text, and its button has to be usable again, for a second attempt without
    // retyping.
    primary->script("POST", "/channels/instagram/smart-assistant/pending-replies/2/approve", Reply::error(422, "پنجره بسته است"), 1);
    test::run(panel->approvePendingReply(true));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("پنجره بسته است"));
    EXPECT_EQ(panel->pendingBanner()->replyId(), 2);
    EXPECT_EQ(panel->pendingBanner()->field()->toPlainText(), QStringLiteral("نسخه من"));
    EXPECT_TRUE(panel->pendingBanner()->sendButton()->isEnabled());
}

} // namespace
