/*
 * Exercises the bot's payment and checkout page: how stored values become switches and fields,
 * what a save sends, and how much of an answer is taken back. A section is served or changed on
 * the test server, the page is opened and edited, and the helper that saves returns the PUT body
 * for comparison. Much of it turns on the difference between what the page shows and what it
 * sends, since hidden, disabled and Bale-only values still go out. Other tests leave for a store
 * page and return, which makes the page load again, in full or in part depending on unsaved edits.
 */
#include "features/bots/telegram_payment_page.h"

#include "bot_page_fixture.h"
#include "core/widgets/navigator.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

const std::string paymentPath = test::sectionPath("payment");

class PaymentPageTest : public test::BotPageTest<TelegramPaymentPage>
{
protected:
    // The store's payment page and loyalty page: a page that closes when told.
    void registerStorePages()
    {
        for (RouteId id : {RouteId::storePayment, RouteId::loyalty}) {
            Routes::addPage(id, [this](const RouteArgs&) -> QWidget* {
                auto* visited = new QWidget;
                // leaveVisitedPage() recognises the page by this name, so the two must match.
                visited->setObjectName(QStringLiteral("visitedPage"));
                visits++;
                return visited;
            });
        }
    }
    // Waits until the visited page is really on top before popping. Popping earlier would close
    // the payment page itself. A failed wait returns from this helper only, not from the test that
    // called it.
    void leaveVisitedPage()
    {
        ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() && navigator->currentPage()->objectName() == QLatin1String("visitedPage"); }));
        navigator->pop();
    }

    // Counts both routes together, so one visit to each gives 2.
    int visits = 0;
};

// An empty object stands for a bot that has never stored this section, so all that is shown and
// sent here comes from the page's own defaults.
TEST_F(PaymentPageTest, AnEmptySectionShowsTheDefaultsAndSendsTheSeventeenKeys)
{
    serveSection("payment", Json::object());
    TelegramPaymentPage* page = openPage();
    const std::pair<const char*, bool> flags[] = {
        {"collect_phone", true},          {"collect_address", true}, {"iran_phone_only", false}, {"cod_enabled", true},
        {"card_enabled", true},           {"wallet_enabled", true},  {"shetab_verify_enabled", false}, {"send_order_qr", true},
        {"discount_codes_enabled", true}, {"zarinpal_enabled", false},
    };
    for (const auto& [key, on] : flags)
        EXPECT_EQ(page->toggle(QString::fromLatin1(key))->isChecked(), on) << key;
    EXPECT_EQ(page->lineField(QStringLiteral("qr_size"))->text(), QStringLiteral("280"));
    EXPECT_EQ(page->textField(QStringLiteral("qr_payload_template"))->toPlainText(), QStringLiteral("ORVANTA-ORDER-{order_id}|{store_slug}"));
    EXPECT_EQ(page->lineField(QStringLiteral("qr_color"))->text(), QStringLiteral("000000"));
    EXPECT_EQ(page->lineField(QStringLiteral("qr_bgcolor"))->text(), QStringLiteral("ffffff"));
    EXPECT_EQ(page->cardLine()->text(), QStringLiteral("ابتدا در پرداخت فروشگاه شماره کارت را وارد کنید"));
    EXPECT_EQ(page->zarinpalLine()->text(), QStringLiteral("ابتدا در پرداخت فروشگاه مرچنت\u200Cآیدی را وارد کنید"));
    // The Telegram page shows no Bale wallet.
    EXPECT_EQ(page->toggle(QStringLiteral("bale_wallet_enabled")), nullptr);
    EXPECT_EQ(page->baleTokenBlock(), nullptr);

    // An emptied size does not go out as empty text or zero: the default 280 is sent, as a number.
    page->lineField(QStringLiteral("qr_size"))->clear();
    // The scripted message is the one saveAndRead() is told to wait for.
    primary->script("PUT", paymentPath, Reply::json(Json{{"message", "ok"}}), 1);
    const Json body = saveAndRead(page, QStringLiteral("ok"), "payment");
    QStringList keys;
    // The keys are collected in the order the body holds them and compared as a list, so order
    // matters as well as presence.
    for (const auto& [key, value] : body.items())
        keys << QString::fromStdString(key);
    EXPECT_EQ(keys, (QStringList{"collect_phone", "collect_address", "iran_phone_only", "cod_enabled", "card_enabled", "wallet_enabled",
                                 "bale_wallet_enabled", "bale_provider_token", "shetab_verify_enabled", "send_order_qr", "qr_size",
                                 "qr_payload_template", "qr_caption", "qr_color", "qr_bgcolor", "discount_codes_enabled",
                                 "zarinpal_enabled"}));
    EXPECT_EQ(body["qr_size"], 280);
    EXPECT_EQ(body["bale_wallet_enabled"], false);
}

// Each value has its own reading. A null collect_phone counts as on, the text "true" is not a true
// and leaves iran_phone_only off, a card number stored as a number counts as present, and a
// merchant id of one space counts as missing.
TEST_F(PaymentPageTest, StoredValuesAreReadByTheirRulesAndTheSizeParsedFromAnyDigits)
{
    const Json section{{"collect_phone", nullptr},        {"iran_phone_only", "true"},       {"qr_size", "۳۰۰"},
                       {"bale_wallet_enabled", true},     {"bale_provider_token", "WALLET-abc"}, {"card_number", 6037991234567890LL},
                       {"zarinpal_merchant_id", " "}};
    serveSection("payment", section);
    TelegramPaymentPage* page = openPage();
    EXPECT_TRUE(page->toggle(QStringLiteral("collect_phone"))->isChecked());
    EXPECT_FALSE(page->toggle(QStringLiteral("iran_phone_only"))->isChecked());
    // The field shows the size as it was stored, in Persian digits. It becomes the number 300 only
    // in the body.
    EXPECT_EQ(page->lineField(QStringLiteral("qr_size"))->text(), QStringLiteral("۳۰۰"));
    EXPECT_EQ(page->cardLine()->text(), QStringLiteral("مشخصات از پرداخت فروشگاه خوانده می\u200Cشود"));
    EXPECT_EQ(page->zarinpalLine()->text(), QStringLiteral("ابتدا در پرداخت فروشگاه مرچنت\u200Cآیدی را وارد کنید"));

    // Phones off: the Iranian-only switch is off too, its value still sent.
    page->toggle(QStringLiteral("collect_phone"))->click();
    EXPECT_FALSE(page->toggle(QStringLiteral("iran_phone_only"))->isEnabled());
    // The QR off: its fields are hidden and still sent.
    page->toggle(QStringLiteral("send_order_qr"))->click();
    EXPECT_FALSE(page->qrFields()->isVisibleTo(page));
    primary->script("PUT", paymentPath, Reply::json(Json{{"message", "ok"}}), 1);
    const Json body = saveAndRead(page, QStringLiteral("ok"), "payment");
    EXPECT_EQ(body["qr_size"], 300);
    EXPECT_EQ(body["collect_phone"], false);
    EXPECT_EQ(body["iran_phone_only"], false);
    EXPECT_EQ(body["send_order_qr"], false);
    // The section had no colour, so the default goes out, even with the QR fields hidden.
    EXPECT_EQ(body["qr_color"], "000000");
    // Not on the Telegram page, sent back as loaded.
    EXPECT_EQ(body["bale_wallet_enabled"], true);
    EXPECT_EQ(body["bale_provider_token"], "WALLET-abc");
    // The card number belongs to the store's payment settings: it decides the text of the card
    // line and is not sent back from here.
    EXPECT_FALSE(body.contains("card_number"));
}

// Here the dependent switch is loaded on while its parent is off. Being disabled must not turn it
// off: it stays checked and goes out as true.
TEST_F(PaymentPageTest, PhonesLoadedOffLeaveIranianNumbersOnlyDisabledAndSent)
{
    serveSection("payment", Json{{"collect_phone", false}, {"iran_phone_only", true}});
    TelegramPaymentPage* page = openPage();
    // Both switches are held across the save, so the page has to keep its widgets and not build
    // new ones.
    QCheckBox* phones = page->toggle(QStringLiteral("collect_phone"));
    QCheckBox* iranOnly = page->toggle(QStringLiteral("iran_phone_only"));
    EXPECT_FALSE(phones->isChecked());
    EXPECT_TRUE(iranOnly->isChecked());
    EXPECT_FALSE(iranOnly->isEnabled());
    primary->script("PUT", paymentPath, Reply::json(Json{{"message", "ok"}}), 1);
    const Json body = saveAndRead(page, QStringLiteral("ok"), "payment");
    EXPECT_EQ(body["collect_phone"], false);
    EXPECT_EQ(body["iran_phone_only"], true);
    EXPECT_FALSE(iranOnly->isEnabled()) << "a save gives back only what it disabled";
    phones->click();
    EXPECT_TRUE(iranOnly->isEnabled());
}

// Runs several saves on one page, each starting from the state the last one left. It opens with
// the server's own stored section, which has a size of 320 and a card number.
TEST_F(PaymentPageTest, ASaveTakesBackFiveKeysAndTheBackendsRefusals)
{
    TelegramPaymentPage* page = openPage();
    EXPECT_EQ(page->lineField(QStringLiteral("qr_size"))->text(), QStringLiteral("320"));
    EXPECT_EQ(page->cardLine()->text(), QStringLiteral("مشخصات از پرداخت فروشگاه خوانده می\u200Cشود"));

    // A size the backend refuses shows under its field; what was typed stays.
    page->lineField(QStringLiteral("qr_size"))->setText(QStringLiteral("50"));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("اندازه QR باید بین ۱۲۰ تا ۱۰۰۰ پیکسل باشد.")));
    ASSERT_TRUE(settled(page));
    // The size did reach the backend as 50, so the range of 120 to 1000 is enforced there and not
    // by the page before sending.
    EXPECT_EQ(lastBody("PUT", paymentPath)["qr_size"], 50);
    // The error label is named after the key, with "Error" added.
    const QLabel* error = page->findChild<QLabel*>(QStringLiteral("qr_sizeError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(page));
    EXPECT_EQ(page->lineField(QStringLiteral("qr_size"))->text(), QStringLiteral("50"));

    // Every method off is refused too.
    snacks.clear();
    page->lineField(QStringLiteral("qr_size"))->setText(QStringLiteral("400"));
    // click() flips a switch, so this turns the three off only because they were on. Two are
    // turned on again below, and the wallet stays off.
    for (const char* key : {"cod_enabled", "card_enabled", "wallet_enabled"})
        page->toggle(QString::fromLatin1(key))->click();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("حداقل یک روش پرداخت باید فعال بماند.")));
    ASSERT_TRUE(settled(page));

    // The answer's five keys land; the rest stays as on screen.
    snacks.clear();
    page->toggle(QStringLiteral("cod_enabled"))->click();
    page->toggle(QStringLiteral("card_enabled"))->click();
    // The answer disagrees with the screen on purpose. Its card and Zarinpal values are taken
    // over, while cod_enabled, sent here as false, must be ignored, so that switch stays on.
    primary->script("PUT", paymentPath,
                    Reply::json(Json{{"data", {{"card_enabled", false}, {"card_number", ""}, {"zarinpal_merchant_id", "m-1"},
                                               {"zarinpal_enabled", true}, {"cod_enabled", false}}}}),
                    1);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("ذخیره شد")));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->toggle(QStringLiteral("card_enabled"))->isChecked());
    EXPECT_TRUE(page->toggle(QStringLiteral("zarinpal_enabled"))->isChecked());
    EXPECT_TRUE(page->toggle(QStringLiteral("cod_enabled"))->isChecked());
    EXPECT_EQ(page->cardLine()->text(), QStringLiteral("ابتدا در پرداخت فروشگاه شماره کارت را وارد کنید"));
    EXPECT_EQ(page->zarinpalLine()->text(), QStringLiteral("مرچنت از پرداخت فروشگاه"));

    // An answer without the section changes nothing on screen.
    snacks.clear();
    // With no "data" in the answer, the values taken from the save before must survive: the card
    // stays off and the merchant line stays as it was.
    primary->script("PUT", paymentPath, Reply::json(Json{{"message", "بدون بخش"}}), 1);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("بدون بخش")));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->toggle(QStringLiteral("card_enabled"))->isChecked());
    EXPECT_EQ(page->zarinpalLine()->text(), QStringLiteral("مرچنت از پرداخت فروشگاه"));
}

// The GET count tells the loads apart: one on opening, a second after the first visit and a third
// after the second. Waiting for the count comes before waiting to settle, because the page may
// look settled before the new load has begun.
TEST_F(PaymentPageTest, ComingBackFromTheStorePagesKeepsUnsavedEdits)
{
    registerStorePages();
    TelegramPaymentPage* page = openPage();
    ASSERT_TRUE(page->storePaymentLink()->isVisibleTo(page));
    // Meanwhile the store's card changes.
    {
        // The data is shared with the running server, so it is changed under its lock. The block
        // ends the lock before the page goes on, so it is not held while the waits below need an
        // answer.
        std::lock_guard lock(primary->mutex());
        // Entries are taken by reference, or the change would be made to a copy and the page would
        // never see it.
        for (Json& entry : primary->data()["store_payment"])
            if (entry["store_id"] == 1)
                entry["card_number"] = "";
    }
    // Without edits the page loads in full.
    page->storePaymentLink()->click();
    leaveVisitedPage();
    ASSERT_TRUE(waitUntil([&] { return sent("GET", paymentPath).size() == 2; }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->cardLine()->text(), QStringLiteral("ابتدا در پرداخت فروشگاه شماره کارت را وارد کنید"));

    // With edits on screen, only the five keys come back.
    page->textField(QStringLiteral("qr_caption"))->setPlainText(QStringLiteral("کپشن تایپ\u200Cشده"));
    page->toggle(QStringLiteral("wallet_enabled"))->click();
    {
        std::lock_guard lock(primary->mutex());
        for (Json& entry : primary->data()["store_payment"])
            if (entry["store_id"] == 1)
                entry["card_number"] = "6219861034567890";
        // Changes the caption on the server as well, so that a full load would replace the typed
        // text and be noticed. The new card number, by contrast, has to arrive.
        primary->data()["bot_sections"]["1"]["telegram"]["payment"]["qr_caption"] = "از سرور";
    }
    page->loyaltyLink()->click();
    leaveVisitedPage();
    ASSERT_TRUE(waitUntil([&] { return sent("GET", paymentPath).size() == 3; }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(page->textField(QStringLiteral("qr_caption"))->toPlainText(), QStringLiteral("کپشن تایپ\u200Cشده"));
    EXPECT_FALSE(page->toggle(QStringLiteral("wallet_enabled"))->isChecked());
    EXPECT_EQ(page->cardLine()->text(), QStringLiteral("مشخصات از پرداخت فروشگاه خوانده می\u200Cشود"));
    // Taking in the store's values must not mark the page as saved, as the caption and the wallet
    // switch are still unsent.
    EXPECT_TRUE(page->hasUnsavedInput());
}

TEST_F(PaymentPageTest, TheBaleWalletTokenIsObscuredAndSentTrimmedInTheEnvelope)
{
    TelegramPaymentPage* page = openPage(true);
    QCheckBox* wallet = page->toggle(QStringLiteral("bale_wallet_enabled"));
    ASSERT_NE(wallet, nullptr);
    EXPECT_FALSE(page->baleTokenBlock()->isVisibleTo(page));
    wallet->click();
    EXPECT_TRUE(page->baleTokenBlock()->isVisibleTo(page));
    QLineEdit* token = page->lineField(QStringLiteral("bale_provider_token"));
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    // Two spaces in front and one behind are typed on purpose; the body must hold the token
    // without them.
    token->setText(QStringLiteral("  WALLET-TEST-1234567890123456 "));
    const Json body = saveAndRead(page, QStringLiteral("تنظیمات پرداخت ربات ذخیره شد."), "payment", true);
    EXPECT_EQ(body["mode"], "own");
    EXPECT_EQ(body["data"]["bale_wallet_enabled"], true);
    EXPECT_EQ(body["data"]["bale_provider_token"], "WALLET-TEST-1234567890123456");
    // No message shown to the user may carry the token. std::as_const keeps the loop from
    // detaching a shared Qt container.
    for (const QString& shown : std::as_const(snacks))
        EXPECT_FALSE(shown.contains(QStringLiteral("WALLET-TEST")));
}

// The switch between the two layouts lies somewhere between 500 and 1280 wide. The compact one has
// its own save button and a shorter title, and only one of the two buttons shows at a time.
TEST_F(PaymentPageTest, TheSaveButtonsFollowTheWidth)
{
    TelegramPaymentPage* page = openPage();
    resizeRoot(500);
    // The layout changes some time after the resize, so the first check of each width waits and
    // the rest can follow directly.
    ASSERT_TRUE(waitUntil([&] { return !page->appBarSave()->isVisibleTo(page); }));
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("compactSave"))->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("introTitle"))->text(), QStringLiteral("پرداخت و چکاوت ربات"));
    resizeRoot(1280);
    ASSERT_TRUE(waitUntil([&] { return page->appBarSave()->isVisibleTo(page); }));
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("compactSave"))->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("introTitle"))->text(), QStringLiteral("پرداخت و چکاوت ربات تلگرام"));
}

} // namespace
