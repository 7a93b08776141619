// The canned replies editor: cards and their numbers, the limit, what is
// kept and sent, a half-filled card, and a save that is refused.
#include "core/async/launch.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/inbox_quick_replies_sheet.h"
#include "support/page_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvanta::test {
namespace {

using Saved = std::optional<QList<InboxQuickReply>>;

// Runs the dialog on a signed-in page. Once done is true, saved tells the outcome: no value after
// a cancel, a list after a save, and an empty list when the replies were cleared.
class QuickRepliesTest : public PageTest
{
protected:
    QuickRepliesDialog* open(QList<InboxQuickReply> replies)
    {
        done = false;
        // Everything goes in as parameters, which the coroutine's frame keeps; captures of this
        // temporary lambda would be gone while the dialog is still open.
        launch(page, [](QWidget* owner, SessionState* s, QList<InboxQuickReply> list, Saved* out, bool* finished) -> OwnedTask<> {
            *out = co_await showInboxQuickRepliesSheet(owner, list, *s);
            *finished = true;
        }(page, session.get(), std::move(replies), &saved, &done));
        QuickRepliesDialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = root->findChild<QuickRepliesDialog*>()) && dialog->isVisible(); }));
        return dialog;
    }

    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        selectStore(2);
        page = show(new QWidget);
    }

    QWidget* page = nullptr;
    Saved saved;
    bool done = false;
};

} // namespace

TEST_F(QuickRepliesTest, CardsNumbersAndTheLimit)
{
    QuickRepliesDialog* dialog = open({});
    // An empty list still opens with one blank card, and the only card cannot be removed.
    ASSERT_EQ(dialog->cardCount(), 1);
    EXPECT_FALSE(dialog->removeButton(0)->isEnabled());
    while (dialog->cardCount() < QuickRepliesDialog::maxCards)
        dialog->addCardButton()->click();
    EXPECT_FALSE(dialog->addCardButton()->isEnabled());
    // Cards count from 0 but are numbered from 1 in Persian digits, so card 19 shows ۲۰.
    EXPECT_EQ(dialog->card(19)->findChild<QLabel*>()->text(), QStringLiteral("۲۰"));
    // Going from 20 cards to 19 frees a place, so adding is allowed again.
    dialog->removeCard(3);
    EXPECT_TRUE(dialog->addCardButton()->isEnabled());
    EXPECT_EQ(dialog->cardCount(), 19);
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(saved);
}

TEST_F(QuickRepliesTest, KeepsCompleteRepliesTrimmedAndMarksAHalfFilledOne)
{
    // Three cards in the end: one complete, one with only a label, and one left blank. The
    // half-filled one stops the save, while the blank one is simply left out.
    QuickRepliesDialog* dialog = open({InboxQuickReply{QString(""), QStringLiteral("سلام"), QStringLiteral("درود")}});
    dialog->addCardButton()->click();
    dialog->labelField(1)->setText(QStringLiteral(" فقط برچسب "));
    dialog->addCardButton()->click();
    dialog->confirmActions()->confirmButton()->click();
    // Gives a request time to go out, so finding none sent means something.
    EXPECT_TRUE(waitForIdle());
    // Nothing sent; the card says why.
    EXPECT_TRUE(sentToEither("PUT", "/channels/instagram/inbox-settings").empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->card(1)->findChild<QLabel*>(QStringLiteral("quickReplyError"))->isVisibleTo(dialog));
    dialog->bodyField(1)->setPlainText(QStringLiteral("  متن  "));
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(sentToEither("PUT", "/channels/instagram/inbox-settings").size(), 1u);
    const Json body = sentToEither("PUT", "/channels/instagram/inbox-settings")[0].json();
    // Two of the three cards are sent, with the spaces around the second one's texts removed.
    ASSERT_EQ(body["quick_replies"].size(), 2u);
    EXPECT_EQ(body["quick_replies"][0], (Json{{"id", ""}, {"label", "سلام"}, {"body", "درود"}}));
    EXPECT_EQ(body["quick_replies"][1]["label"], "فقط برچسب");
    EXPECT_EQ(body["quick_replies"][1]["body"], "متن");
    // A new card gets an id beginning with "qr_", while the existing reply keeps its own, even an
    // empty one. rfind from position 0 tests for the prefix.
    EXPECT_TRUE(body["quick_replies"][1]["id"].get<std::string>().rfind("qr_", 0) == 0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 2);
}

TEST_F(QuickRepliesTest, CancelWaitsForTheSaveAndARefusalKeepsTheCards)
{
    QuickRepliesDialog* dialog = open({InboxQuickReply{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y")}});
    // The save is held at the server, so the dialog can be checked while it waits. The refusal is
    // scripted for one request, which lets the second save below succeed.
    auto hold = primary->hold("PUT", "/channels/instagram/inbox-settings");
    primary->script("PUT", "/channels/instagram/inbox-settings", devserver::Reply::validation("quick_replies", "فهرست نامعتبر است."), 1);
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() == 1; }));
    EXPECT_FALSE(dialog->confirmActions()->cancelButton()->isEnabled());
    // Rejecting during a save does nothing; the dialog must stay to show the answer.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    hold->release();
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->confirmActions()->cancelButton()->isEnabled());
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("فهرست نامعتبر است."));
    EXPECT_EQ(dialog->labelField(0)->text(), QStringLiteral("x"));
    // Empty cards only: the list is cleared.
    dialog->labelField(0)->clear();
    dialog->bodyField(0)->clear();
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The refused save was recorded too, so the last request is the one to read.
    EXPECT_EQ(sentToEither("PUT", "/channels/instagram/inbox-settings").back().json(), (Json{{"quick_replies", Json::array()}}));
    ASSERT_TRUE(saved);
    // A cleared list is a saved result, unlike the missing value after a cancel.
    EXPECT_TRUE(saved->isEmpty());
}

} // namespace orvanta::test
