/*
 * Drives the wallet part of the customer page the way a user would: open customer 14, click a
 * button, fill in the dialog and confirm. Each test then looks at both ends, the request that
 * reached the development server and what the page shows afterwards. Requests and reloads finish
 * asynchronously, so the checks wait for a condition before reading labels or recorded requests.
 * Most replies come from the seeded backend, and a test scripts or serves its own where it needs a
 * particular answer.
 */
#include "features/customers/customer_page_fixture.h"

using namespace orvanta::customers;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;
using test::orders;
using test::type;

namespace {

using CustomerWalletTest = test::CustomerPageTest;

TEST_F(CustomerWalletTest, WalletAmountIsCheckedInsideAndSentAsWholeToman)
{
    open(14);
    // Taken after the page has opened, so that a reload caused by the change shows up as exactly
    // one more read.
    const size_t loads = gets(14);
    find<QPushButton>("walletCreditButton")->click();
    QDialog* d = dialog("walletDialog");
    ASSERT_NE(d, nullptr);
    auto* amount = d->findChild<QLineEdit*>(QStringLiteral("walletAmount"));
    // Not a whole amount: the dialog says so and stays, nothing is sent.
    for (const char* bad : {"", "0"}) {
        amount->setText(QString::fromUtf8(bad));
        press(d, "confirmButton");
        ASSERT_TRUE(test::waitUntil([&] { return d->findChild<QLabel*>(QStringLiteral("dialogError"))->isVisible(); }));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("dialogError"))->text(), QStringLiteral("مبلغ معتبر وارد کنید."));
        EXPECT_TRUE(d->isVisible());
    }
    // Cleared so that the earlier text cannot mix with what is typed next.
    amount->clear();
    type(amount, QStringLiteral("12.5"));
    EXPECT_EQ(amount->text(), QStringLiteral("125")); // the "." cannot be typed
    amount->clear();
    type(amount, QStringLiteral("۵۰۰۰"));
    d->findChild<QLineEdit*>(QStringLiteral("walletNote"))->setText(QStringLiteral("  هدیه  "));
    press(d, "confirmButton");
    ASSERT_TRUE(test::waitUntil([&] { return sent("/customers/14/wallet") == 1; }));
    // A successful change makes the page read the customer again. The balance is checked only
    // after that read, since the label would still show the old amount before it.
    ASSERT_TRUE(test::waitUntil([&] { return gets(14) == loads + 1; }));
    settle();
    const Json body = sentToEither("/customers/14/wallet")[0].json();
    // The Persian digits go out as the number 5000 and the note loses its padding.
    EXPECT_EQ(body, (Json{{"amount", 5000}, {"type", "credit"}, {"note", "هدیه"}}));
    // The balance before the 5000 credit was therefore 800000, which is why the debit of 900000 in
    // the next test is refused.
    EXPECT_EQ(text("walletBalance"), AppFormatters::money(805000.0));
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("کیف پول شارژ شد."); }));
}

TEST_F(CustomerWalletTest, ARefusedDebitKeepsTheDialogWithTheError)
{
    open(14);
    const size_t loads = gets(14);
    find<QPushButton>("walletDebitButton")->click();
    QDialog* d = dialog("walletDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("کسر از کیف پول"));
    d->findChild<QLineEdit*>(QStringLiteral("walletAmount"))->setText(QStringLiteral("900000"));
    press(d, "confirmButton");
    ASSERT_TRUE(test::waitUntil([&] { return d->findChild<QLabel*>(QStringLiteral("dialogError"))->isVisible(); }));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("dialogError"))->text(), QStringLiteral("مبلغ کسر از موجودی کیف پول بیشتر است."));
    // The typed amount survives the refusal, so it can be corrected without starting over.
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("walletAmount"))->text(), QStringLiteral("900000"));
    // While it is open no other change can start.
    EXPECT_FALSE(find<QPushButton>("walletCreditButton")->isEnabled());
    EXPECT_FALSE(find<QToolButton>("profileEditButton")->isEnabled());
    // A refused change does not reload the customer.
    EXPECT_EQ(gets(14), loads);
    press(d, "cancelButton");
    ASSERT_TRUE(test::waitUntil([&] { return find<QPushButton>("walletCreditButton")->isEnabled(); }));
    // The debit was sent, so the refusal came back from the server and was not a check made inside
    // the dialog.
    EXPECT_EQ(sentToEither("/customers/14/wallet")[0].json()["type"], "debit");
}

TEST_F(CustomerWalletTest, TopupReviewBodies)
{
    struct Case
    {
        bool approve;
        QString reason;
        std::string path;
        Json body; // null: no body at all
    };
    // Approving sends no body. Rejecting sends one only when the reason has text left after
    // trimming, and then as "note".
    const Case cases[] = {
        {true, {}, "/customers/14/wallet/topups/41/approve", Json()},
        {false, QStringLiteral("   "), "/customers/14/wallet/topups/41/reject", Json()},
        {false, QStringLiteral(" فیش ناخوانا "), "/customers/14/wallet/topups/41/reject", Json{{"note", "فیش ناخوانا"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The scripted empty reply stands in for the seeded backend, so top-up 41 stays pending
        // and the next row finds its buttons again.
        primary->script("POST", c.path, Reply::json(Json::object()), 1);
        open(14);
        auto* button = find<QToolButton>(c.approve ? "approveTopupButton" : "rejectTopupButton");
        ASSERT_NE(button, nullptr);
        button->click();
        QDialog* d = dialog("topupReviewDialog");
        ASSERT_NE(d, nullptr);
        if (!c.approve)
            d->findChild<QLineEdit*>(QStringLiteral("rejectReason"))->setText(c.reason);
        press(d, "confirmButton");
        ASSERT_TRUE(test::waitUntil([&] { return sent(c.path) == 1; }));
        const auto request = sentToEither(c.path)[0];
        // A null Json marks a request whose body has no bytes at all, which differs from sending
        // "null" or an empty object.
        if (c.body.is_null())
            EXPECT_TRUE(request.body.empty());
        else
            EXPECT_EQ(request.json(), c.body);
        ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("ثبت شد"); }));
        // The second and third rows share the reject path, so without this the count of one would
        // not hold for the third. Dropping the scripts also lets the last part reach the seeded
        // backend.
        clearSent();
        primary->clearScripts();
    }
    // Against the seeded backend: approving credits the wallet and the buttons go.
    open(14);
    find<QToolButton>("approveTopupButton")->click();
    press(dialog("topupReviewDialog"), "confirmButton");
    // The old button has to be gone and the balance label present again before text() reads it.
    ASSERT_TRUE(test::waitUntil([&] { return find<QToolButton>("approveTopupButton") == nullptr && find<QLabel>("walletBalance"); }));
    settle();
    // This is the 800000 starting balance plus a top-up of 250000.
    EXPECT_EQ(text("walletBalance"), AppFormatters::money(1050000.0));
    EXPECT_EQ(text("topupStatus"), QStringLiteral("تأیید شده"));
}

TEST_F(CustomerWalletTest, OnlyWebReceiptsAreFetched)
{
    // The two top-ups give their receipt under different keys, receipt_image_url and receipt_url,
    // and both keys are read.
    Json record{{"id", 14},
                {"wallet_topups", Json::array({Json{{"id", 1}, {"status", "pending"}, {"amount", 100}, {"receipt_image_url", "file:///etc/passwd"}},
                                               Json{{"id", 2}, {"status", "approved"}, {"amount", 100}, {"receipt_url", "/media/receipts/1001.jpg"}}})}};
    serve(14, record);
    open(14);
    page->tabs()->setCurrentIndex(1);
    const auto images = page->findChildren<AppCachedImage*>();
    ASSERT_EQ(images.size(), 2);
    // The refused receipt still gets an image widget, but with an empty URL, so there is nothing
    // to load and the failure label is shown in its place.
    EXPECT_TRUE(images[0]->url().isEmpty());
    EXPECT_EQ(images[0]->state(), AppCachedImage::State::Empty);
    EXPECT_NE(images[0]->findChild<QLabel*>(QStringLiteral("receiptFailed")), nullptr);
    // A path without a host is completed with the local server's address.
    EXPECT_TRUE(images[1]->url().startsWith(QStringLiteral("http://127.0.0.1")));
}

} // namespace
