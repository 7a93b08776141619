// Selling in a chat: the texts of links and categories, the payment
// dialog's fields, the quick-action bar, a card payment through its receipt
// to its approval, and refusals.
#include "config/app_config.h"
#include "core/async/launch.h"
#include "core/inbox/inbox_settings.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/page_actions.h"
#include "features/inbox/chat_composer.h"
#include "features/inbox/inbox_fixture.h"
#include "features/inbox/inbox_selling.h"
#include "seed_routes.h"
#include "support/printers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <mutex>

namespace orvanta::test {
namespace {

namespace selling = inbox::selling;

// Checks how shop content leaves a chat, first as plain text functions and then through a live
// panel talking to a local test server. The panel tests open conversation 302, act through a chip,
// a dialog or a direct call, wait until the work has settled, and then compare three views: the
// recorded requests, the panel's state and the snack bar. Flows that stop for a choice are
// launched and stepped through by clicks, while the others are run to their end. The server's
// records add up during a test, so a count of requests holds from the start or from the last
// clearing.
class ChatSellingTest : public ChatTest
{
protected:
    // With nothing posted this gives a null Json, so a comparison fails as a plain mismatch
    // instead of reading the back of an empty list.
    Json lastSentBody(const std::string& path)
    {
        const auto posts = sent(path, "POST");
        return posts.empty() ? Json() : posts.back().json();
    }

    // Looks the order up in the server's own data, not in the panel, so a test can tell whether an
    // action really changed the order or just the screen.
    std::string orderStatus(qint64 id) const
    {
        // Held for the whole loop, because the loop walks references into the server's data rather
        // than a copy.
        std::lock_guard lock(primary->mutex());
        for (const Json& order : primary->data()["orders"])
            if (order.value("id", Json()) == id)
                return order.value("status", std::string());
        // An unknown order gives an empty string, which equals none of the statuses the tests
        // expect and so fails them.
        return {};
    }
};

} // namespace

// Reads one table of typed texts through the field reader. Persian and Arabic digits count like
// Latin ones, and words, spaces and a leading # are skipped.
TEST(ChatSellingTexts, PaymentFieldsReadDigitsOfAnyScript)
{
    struct Case
    {
        const char* text;
        // No digits at all is nullopt, which is kept apart from a typed 0: "تومان" gives nullopt,
        // "0" gives 0.
        std::optional<qint64> value;
        // A decimal mark sets this flag but its digits are still joined to the rest: "12.5" reads
        // as 125 with decimal true. A caller has to look at the flag before using the value, or it
        // would ask for ten times the amount. Grouping marks leave the flag unset, so "۱۲٬۰۰۰" is
        // simply 12000.
        bool decimal;
    };
    const Case cases[] = {
        {"۵۰۰۰۰", 50000, false},
        {"٥٠٠", 500, false},
        {"12,000 تومان", 12000, false},
        {"۱۲٬۰۰۰", 12000, false},
        {"#42", 42, false},
        {"  ", std::nullopt, false},
        {"تومان", std::nullopt, false},
        {"12.5", 125, true},
        {"۱۲٫۵", 125, true},
        {"0", 0, false},
    };
    for (const Case& c : cases) {
        const selling::NumberField field = selling::readNumberField(QString::fromUtf8(c.text));
        // The typed text is added to the failure message, since the rows share these two checks
        // and could not be told apart otherwise.
        EXPECT_EQ(field.value, c.value) << c.text;
        EXPECT_EQ(field.decimal, c.decimal) << c.text;
    }
}

// Pins the exact wording sent to customers, line breaks included, and the fallbacks used when a
// name or a link is absent.
TEST(ChatSellingTexts, LinksAndCategories)
{
    EXPECT_EQ(selling::productLinkText(selling::LinkKind::telegram, QStringLiteral("شال"), QStringLiteral("https://t.me/b?start=p_1")),
              QStringLiteral("🛍 شال\n🔗 خرید در تلگرام:\nhttps://t.me/b?start=p_1"));
    // An empty product name falls back to the general word for a product, so the first line is not
    // left with a bare icon.
    EXPECT_EQ(selling::productLinkText(selling::LinkKind::website, {}, QStringLiteral("https://s/p/1")),
              QStringLiteral("🛍 محصول\n🔗 مشاهده در سایت:\nhttps://s/p/1"));
    InboxChannelLinks none;
    // With no links at all the text invites the customer to visit the shop; as soon as one link
    // exists, as in the cases below, the link lines take the place of that sentence.
    EXPECT_EQ(selling::categoryText(Json{{"name", "کیف"}}, none),
              QStringLiteral("📂 دسته «کیف»\nبرای مشاهده محصولات این دسته از فروشگاه ما دیدن کنید."));
    // A category without a name is called by the word for category itself. Just the first line is
    // compared, as the rest does not depend on the name.
    EXPECT_EQ(selling::categoryText(Json::object(), none).split(QLatin1Char('\n')).first(), QStringLiteral("📂 دسته «دسته»"));
    InboxChannelLinks site;
    site.website = QStringLiteral("https://shop.ir");
    EXPECT_EQ(selling::categoryText(Json{{"name", "کیف"}}, site), QStringLiteral("📂 دسته «کیف»\n🌐 سایت: https://shop.ir"));
    // The initializer is positional, so it depends on the field order of InboxChannelLinks. The
    // first value, "bot", must not turn up in the text, while t, b and w each get a line in that
    // order.
    InboxChannelLinks all{QStringLiteral("bot"), QStringLiteral("t"), {}, QStringLiteral("b"), QStringLiteral("w")};
    EXPECT_EQ(selling::categoryText(Json{{"name", "کیف"}}, all), QStringLiteral("📂 دسته «کیف»\n🤖 تلگرام: t\n💬 بله: b\n🌐 سایت: w"));
    EXPECT_EQ(selling::channelLinkText(QStringLiteral("وبسایت"), QStringLiteral("https://w")), QStringLiteral("🔗 وبسایت:\nhttps://w"));
    // A failure that says the gateway is not active gains a hint on where to set up store payment;
    // the next check shows that another failure passes through unchanged.
    EXPECT_TRUE(selling::paymentFailureText(QStringLiteral("درگاه فعال نیست.")).endsWith(QStringLiteral("پرداخت فروشگاه تنظیم کنید.")));
    EXPECT_EQ(selling::paymentFailureText(QStringLiteral("خطا")), QStringLiteral("خطا"));
    // A fractional id is cut, not rounded: 7.8 becomes 7. Digits in a string are accepted too.
    EXPECT_EQ(selling::showcaseId(Json{{"id", 7.8}}), 7);
    EXPECT_EQ(selling::showcaseId(Json{{"id", "12"}}), 12);
    // Zero, negative numbers and text that is not a number give no id.
    EXPECT_FALSE(selling::showcaseId(Json{{"id", 0}}));
    EXPECT_FALSE(selling::showcaseId(Json{{"id", -3}}));
    EXPECT_FALSE(selling::showcaseId(Json{{"id", "x"}}));
}

TEST_F(ChatSellingTest, TheBarFollowsTheStoresLinksAndRepliesLeaveTypedTextAlone)
{
    inbox::InboxChatPanel* panel = openChat(302);
    ASSERT_TRUE(panel->quickActionBar()->isVisible());
    // The Instagram store has a Telegram shop and a website, no Bale shop.
    EXPECT_TRUE(panel->quickChip(QStringLiteral("telegram"))->isVisible());
    EXPECT_FALSE(panel->quickChip(QStringLiteral("bale"))->isVisible());
    EXPECT_TRUE(panel->quickChip(QStringLiteral("website"))->isVisible());
    EXPECT_TRUE(panel->quickChip(QStringLiteral("canned"))->isVisible());
    // Every action chip wears an icon of the app's set.
    for (const char* key : {"catalog", "vitrine", "payment", "telegram", "bale", "website", "canned"})
        EXPECT_FALSE(panel->quickChip(QString::fromLatin1(key))->icon().isNull()) << key;
    const QList<QPushButton*> replies = panel->quickReplyChips();
    // Stops the test here when the count is off, because the second chip is used by its index
    // below.
    ASSERT_EQ(replies.size(), 3);
    // The draft is in place before any chip is clicked, so finding it unchanged afterwards shows
    // that neither a canned reply nor a link went through the reply box.
    panel->composer()->setText(QStringLiteral("در حال نوشتن"));
    replies[1]->click();
    ASSERT_TRUE(waitUntil([&] { return sent("/conversations/302/messages", "POST").size() == 1; }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lastSentBody("/conversations/302/messages")["body"],
              "سفارش‌ها تا ساعت ۱۴ همان روز تحویل پست می‌شوند؛ ارسال دو تا سه روز کاری طول می‌کشد.");
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("در حال نوشتن"));

    panel->quickChip(QStringLiteral("website"))->click();
    // The count is two because the canned reply's post is still in the record; the body compared
    // next is that of the newest post.
    ASSERT_TRUE(waitUntil([&] { return sent("/conversations/302/messages", "POST").size() == 2; }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lastSentBody("/conversations/302/messages")["body"], "🔗 وبسایت:\nhttps://termeh.example.ir");
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("در حال نوشتن"));
}

TEST_F(ChatSellingTest, ACardPaymentWaitsForItsReceiptAndIsApproved)
{
    inbox::InboxChatPanel* panel = openChat(302);
    EXPECT_FALSE(panel->paymentReviewBar()->isVisible());
    // An amount without an order: the absent order id is left out of the body rather than sent as
    // null.
    run(panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lastSentBody("/conversations/302/payments/card"), (Json{{"amount", 250000}}));
    ASSERT_TRUE(panel->paymentReviewOrderId());
    // Copied out now, because the panel drops its id once the payment is approved and the path
    // checked at the end still needs it.
    const qint64 order = *panel->paymentReviewOrderId();
    EXPECT_EQ(panel->paymentReviewLabel(), QStringLiteral("سفارش #%1 — در انتظار رسید").arg(order));
    EXPECT_TRUE(panel->paymentReviewBar()->isVisible());
    // The payment message came into the chat without waiting for the poll.
    EXPECT_TRUE(panel->messages().back()["body"].get<std::string>().find("6219861034567812") != std::string::npos);

    // The customer's next message is the receipt photo.
    const devserver::CustomerMessage written = devserver::addCustomerMessage(*primary);
    // The call names no conversation, so this makes sure the photo landed in the chat that is
    // open; otherwise the poll below would not bring it.
    EXPECT_EQ(written.conversationId, 302);
    EXPECT_EQ(written.message["type"], "image");
    run(panel->pollMessages());
    const Json photo = panel->messages().back();
    ASSERT_EQ(photo["type"], "image");
    run(panel->attachReceiptFromMessage(photo));
    EXPECT_TRUE(waitForIdle());
    // The receipt is tied to both the message holding the photo and the order under review.
    EXPECT_EQ(lastSentBody("/conversations/302/payments/receipt"), (Json{{"message_id", photo["id"]}, {"order_id", order}}));
    EXPECT_EQ(panel->paymentReviewLabel(), QStringLiteral("سفارش #%1 — رسید ثبت شد").arg(order));

    panel->approvePaymentButton()->click();
    // The click starts work that ends later, and the cleared order id is the sign that the
    // approval went through.
    ASSERT_TRUE(waitUntil([&] { return !panel->paymentReviewOrderId().has_value(); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sent("/orders/" + std::to_string(order) + "/payment/approve", "POST").size(), 1u);
    EXPECT_FALSE(panel->paymentReviewBar()->isVisible());
}

TEST_F(ChatSellingTest, OtherMethodsShowNoReviewBarAndRefusalsPointToStorePayment)
{
    inbox::InboxChatPanel* panel = openChat(302);
    // The reverse of the card case: an order id without an amount, so the body holds the order id
    // alone.
    run(panel->requestPayment(QStringLiteral("zarinpal"), std::nullopt, 2001));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lastSentBody("/conversations/302/payments/zarinpal"), (Json{{"order_id", 2001}}));
    EXPECT_FALSE(panel->paymentReviewOrderId());

    dismissSnacks();
    run(panel->requestPayment(QStringLiteral("shetab"), 1000, std::nullopt));
    EXPECT_TRUE(waitForIdle());
    // The server's reason is followed by the settings hint. The comparison is exact, so the
    // zero-width non-joiner is spelled as an escape to keep it visible in the source.
    EXPECT_EQ(snackBars->lastShown(),
              QStringLiteral("تأیید خودکار شتاب برای فروشگاه فعال نیست. از منو → تنظیمات فروشگاه و کانال\u200Cها → پرداخت فروشگاه تنظیم کنید."));
    EXPECT_FALSE(panel->paymentReviewOrderId());
    // A refused request must give up the busy state too, or the panel's other actions would stay
    // blocked.
    EXPECT_FALSE(panel->actions().isBusy());
}

TEST_F(ChatSellingTest, TheDialogRefusesAFractionUnderItsFieldAndSendsDigitsOfAnyScript)
{
    inbox::InboxChatPanel* panel = openChat(302);
    // Launched rather than run, because the flow pauses for the method and then for the dialog,
    // and the clicks that let it go on come from this same test.
    launch(panel, panel->startPaymentFlow());
    QPushButton* card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = root->findChild<QPushButton*>(QStringLiteral("paymentMethod_card"))) && card->isVisible(); }));
    card->click();
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->findChild<AppDialog*>(QStringLiteral("paymentRequestDialog"))) && dialog->isVisible(); }));
    auto* amount = dialog->findChild<QLineEdit*>(QStringLiteral("paymentAmount"));
    // This reads as 1205 with the decimal flag set, so the dialog has to stay open with an error
    // instead of asking for 1205.
    amount->setText(QStringLiteral("۱۲۰٫۵"));
    dialog->confirmActions()->confirmButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    // Visibility is asked relative to the dialog, which tests whether the label itself was shown.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("paymentAmountError"))->isVisibleTo(dialog));
    // The same field is corrected in the open dialog: the grouping mark and the currency word are
    // skipped and 120000 goes out.
    amount->setText(QStringLiteral("۱۲۰٬۰۰۰ تومان"));
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sent("/conversations/302/payments/card", "POST").size() == 1; }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lastSentBody("/conversations/302/payments/card"), (Json{{"amount", 120000}}));
}

TEST_F(ChatSellingTest, NeitherAmountNorOrderSendsNothing)
{
    inbox::InboxChatPanel* panel = openChat(302);
    launch(panel, panel->startPaymentFlow());
    QPushButton* zarinpal = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (zarinpal = root->findChild<QPushButton*>(QStringLiteral("paymentMethod_zarinpal"))) && zarinpal->isVisible(); }));
    zarinpal->click();
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->findChild<AppDialog*>(QStringLiteral("paymentRequestDialog"))) && dialog->isVisible(); }));
    // A zero is a readable number but counts as no amount here, and the order field is left empty,
    // so there is nothing to ask payment for.
    dialog->findChild<QLineEdit*>(QStringLiteral("paymentAmount"))->setText(QStringLiteral("0"));
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("مبلغ یا شناسه سفارش را وارد کنید"); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/conversations/302/payments/zarinpal", "POST").empty());
    EXPECT_FALSE(panel->actions().isBusy());
}

TEST_F(ChatSellingTest, AProductCardAndAShowcaseReloadTheChat)
{
    inbox::InboxChatPanel* panel = openChat(302);
    // An empty choice of products ends without a request.
    run(panel->sendVitrine({}));
    EXPECT_TRUE(sent("/conversations/302/vitrine", "POST").empty());
    // Reset so that the count below covers the product card alone and not what opening the chat
    // may have added.
    changes = 0;
    run(panel->sendProduct(401));
    EXPECT_TRUE(waitForIdle());
    ASSERT_EQ(sent("/conversations/302/products", "POST").size(), 1u);
    EXPECT_EQ(lastSentBody("/conversations/302/products"), (Json{{"product_id", 401}}));
    EXPECT_EQ(panel->messages().back()["type"], "product");
    EXPECT_EQ(changes, 1);
    // The reload rebuilt the canned-reply chips of the shown bar: their strip still holds them whole.
    const QList<QPushButton*> chips = panel->quickReplyChips();
    ASSERT_FALSE(chips.isEmpty());
    auto* strip = panel->findChild<QScrollArea*>(QStringLiteral("quickReplyStrip"));
    ASSERT_TRUE(strip);
    // Strictly taller than a chip's preferred height, so a strip that kept a collapsed height
    // after the rebuild would fail here.
    EXPECT_GT(strip->height(), chips.front()->sizeHint().height());
    dismissSnacks();
    run(panel->sendVitrine({401, 403}));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lastSentBody("/conversations/302/vitrine"), (Json{{"product_ids", Json::array({401, 403})}}));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("ویترین ۲ محصول ارسال شد"));
}

// A product picked from the catalog goes as the kind chosen: a card, or a
// purchase link whose bot comes from the store's links; a bot without a
// usable link is told by name and nothing is sent.
TEST_F(ChatSellingTest, CatalogPicksSendTheirKindOrNameTheMissingBot)
{
    InboxSettings settings;
    settings.links.telegramBot = AppConfig::telegramLinkHost() + QStringLiteral("/termeh_wear_bot");
    // A bare name is no link to build on.
    settings.links.baleBot = QStringLiteral("termeh_wear_bot");
    inbox::InboxChatPanel* panel = openChat(302, settings);
    struct Case
    {
        const char* kind;
        std::string path; // where it goes; empty: nothing is sent
        QString told;
    };
    const Case cases[] = {
        {"telegram", "/conversations/302/messages", {}},
        {"bale", {}, QStringLiteral("ربات بله متصل نیست")},
        {"website", "/conversations/302/messages", {}},
        {"card", "/conversations/302/products", QStringLiteral("کارت محصول ارسال شد")},
    };
    // A QPointer turns null when the picker is deleted, so a new picker that happens to reuse the
    // old address is not mistaken for the previous one.
    QPointer<InboxCatalogPicker> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        dismissSnacks();
        // Each row counts its own requests; without this the website row would also see the post
        // of the telegram row on the same path.
        clearSent();
        panel->quickChip(QStringLiteral("catalog"))->click();
        InboxCatalogPicker* picker = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // A picker from the row before may still be around, so it is skipped, and the new one
            // counts when its products have loaded, since the first of them is read next.
            for (InboxCatalogPicker* open : root->findChildren<InboxCatalogPicker*>())
                if (open->isVisible() && open != previous && open->state().hasContent() && !open->products().empty())
                    picker = open;
            return picker != nullptr;
        }));
        previous = picker;
        // Taken as a copy, so the values stay valid for the checks below even after the picker has
        // closed.
        const Json product = picker->products()[0];
        const qint64 id = product["id"].get<qint64>();
        const QString name = json::text(product, "name");
        launch(picker, picker->pickProduct(product));
        QPushButton* kind = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            kind = root->findChild<QPushButton*>(QStringLiteral("sendKind_") + QString::fromLatin1(c.kind));
            return kind && kind->isVisible();
        }));
        kind->click();
        // With nothing to be sent there is no request to wait for, so the message is the sign that
        // the flow has ended.
        if (c.path.empty()) {
            ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == c.told; }));
            ASSERT_TRUE(waitForIdle());
            EXPECT_TRUE(sentToEither("POST", "/conversations/302/messages").empty());
            EXPECT_TRUE(sentToEither("POST", "/conversations/302/products").empty());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return sent(c.path, "POST").size() == 1; }));
        ASSERT_TRUE(waitForIdle());
        const Json body = lastSentBody(c.path);
        if (c.path.ends_with("/products")) {
            EXPECT_EQ(body, (Json{{"product_id", id}}));
            EXPECT_EQ(snackBars->lastShown(), c.told);
            continue;
        }
        const QString text = json::text(body, "body");
        // Wrapped in QLatin1String to compare the characters; two plain char pointers would be
        // compared by address.
        if (QLatin1String(c.kind) == QLatin1String("telegram"))
            EXPECT_EQ(text, QStringLiteral("🛍 %1\n🔗 خرید در تلگرام:\n%2/termeh_wear_bot?start=p_%3")
                                .arg(name, AppConfig::telegramLinkHost())
                                .arg(id));
        else
            EXPECT_TRUE(text.startsWith(QStringLiteral("🛍 %1\n🔗 مشاهده در سایت:\n").arg(name))) << text.toStdString();
    }
}

// Rejecting a receipt cancels its order and takes the bar away; a refused
// review leaves the bar for another try.
TEST_F(ChatSellingTest, ARejectedPaymentCancelsItsOrderAndARefusedReviewKeepsTheBar)
{
    inbox::InboxChatPanel* panel = openChat(302);
    run(panel->requestPayment(QStringLiteral("card"), 180000, std::nullopt));
    EXPECT_TRUE(waitForIdle());
    ASSERT_TRUE(panel->paymentReviewOrderId());
    const qint64 order = *panel->paymentReviewOrderId();
    const std::string reject = "/orders/" + std::to_string(order) + "/payment/reject";

    dismissSnacks();
    // The refusal is set on both servers before the click, so whichever one gets the request gives
    // the same answer.
    scriptEither("POST", reject, devserver::Reply::error(422, "این سفارش قفل است."), 1);
    panel->rejectPaymentButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("این سفارش قفل است."); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(panel->paymentReviewOrderId(), order);
    EXPECT_TRUE(panel->paymentReviewBar()->isVisible());
    EXPECT_TRUE(panel->rejectPaymentButton()->isEnabled());
    // The scripted answer stands in for the server's own handling, so the order must still be
    // untouched there.
    EXPECT_EQ(orderStatus(order), "pending");

    // With the scripts gone the second click reaches the server's real handling, which changes the
    // order. The record is cleared as well, so the refused try is not counted in the single
    // request expected below.
    primary->clearScripts();
    fallback->clearScripts();
    clearSent();
    dismissSnacks();
    panel->rejectPaymentButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !panel->paymentReviewOrderId().has_value(); }));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(sent(reject, "POST").size(), 1u);
    EXPECT_TRUE(sent("/orders/" + std::to_string(order) + "/payment/approve", "POST").empty());
    EXPECT_FALSE(panel->paymentReviewBar()->isVisible());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("رسید رد و سفارش لغو شد."));
    // Read from the server, since a hidden bar and a message alone would not prove that the order
    // was cancelled.
    EXPECT_EQ(orderStatus(order), "cancelled");
}

} // namespace orvanta::test
