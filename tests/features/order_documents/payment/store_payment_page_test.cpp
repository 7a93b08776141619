/*
 * Checks the store payment settings in two layers. The first tests call the store_payment
 * functions directly: reading a record, building the PUT body, making keys and composing the
 * endpoint address. The later ones drive the page through its widgets, scripting a GET where they
 * need a particular record and using the seeded one otherwise, then compare the last PUT, the
 * snack bar and the form. QR codes are decoded again with ZXing, so they are judged by the text a
 * reader gets. Unlike the layout form, this page refills itself from the reply to its save, which
 * is why scripted PUT replies matter here.
 */
#include "features/order_documents/store_payment_page.h"

#include "core/utils/open_external_url.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "features/order_documents/api_key_entry_page.h"
#include "features/order_documents/documents_fixture.h"
#include "features/order_documents/qr_code_view.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

// text() as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <set>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

using devserver::Reply;
using test::DocumentsTest;
using test::run;
using test::waitUntil;

// Gives an empty string when no valid code is found, so an unreadable image and an empty text look
// alike; callers compare against a text that is not empty.
QString decodeQr(const QImage& image)
{
    // The grayscale format has one byte per pixel, which is what the Lum view expects. The view
    // only points into these pixels, so the converted image must live until the read is done.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Qt pads each image row to a multiple of four bytes, so the row length is passed explicitly:
    // a row 101 pixels wide takes 104 bytes, and without it the rows would be read skewed.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

TEST(StorePaymentRecordTest, SwitchesAndTextsAreReadByTheirRules)
{
    // With no keys at all, card payment is on and the other switches are off, the same as for a
    // null value below.
    const StorePaymentSettings empty = store_payment::read(Json::object());
    EXPECT_TRUE(empty.cardEnabled);
    EXPECT_FALSE(empty.shetabEnabled);
    EXPECT_FALSE(empty.zarinpalEnabled);
    EXPECT_FALSE(empty.sandbox);
    EXPECT_TRUE(empty.cardNumber.isEmpty());

    struct Case
    {
        Json value;
        bool card;  // on unless exactly false
        bool other; // on only when exactly true
    };
    // Null, the text "false" and the number 1 are neither true nor false, so each leaves a switch
    // at its default: card on, the others off.
    const Case cases[] = {{true, true, true}, {false, false, false}, {Json(), true, false}, {"false", true, false}, {Json(1), true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const StorePaymentSettings s = store_payment::read(Json{{"card_enabled", c.value},
                                                                {"shetab_verify_enabled", c.value},
                                                                {"zarinpal_enabled", c.value},
                                                                {"zarinpal_sandbox", c.value},
                                                                {"card_number", nullptr},
                                                                {"card_holder", 12}});
        EXPECT_EQ(s.cardEnabled, c.card);
        EXPECT_EQ(s.shetabEnabled, c.other);
        EXPECT_EQ(s.zarinpalEnabled, c.other);
        EXPECT_EQ(s.sandbox, c.other);
        EXPECT_TRUE(s.cardNumber.isEmpty());
        // A number in a text field is read as its digits, while a null text reads as empty.
        EXPECT_EQ(s.cardHolder, QStringLiteral("12"));
    }
}

TEST(StorePaymentRecordTest, ThePutCarriesAllTenKeysTrimmedInOrder)
{
    StorePaymentSettings s;
    s.cardEnabled = false;
    // Outer spaces go and Persian digits become Latin, but the dash inside the number is kept: the
    // body carries "6037-9912".
    s.cardNumber = QStringLiteral(" ۶۰۳۷-۹۹۱۲ ");
    s.cardHolder = QStringLiteral(" مریم ");
    s.shetabKey = QStringLiteral(" abc ");
    s.merchantId = QStringLiteral("\tm-1 ");
    // Comparing the dumped text checks the order of the keys as well as their values. Fields never
    // set are still sent, as "" or false.
    EXPECT_EQ(store_payment::putBody(s).dump(), Json({{"card_enabled", false},
                                                      {"card_number", "6037-9912"},
                                                      {"card_holder", "مریم"},
                                                      {"card_bank", ""},
                                                      {"receipt_note", ""},
                                                      {"shetab_verify_enabled", false},
                                                      {"shetab_verify_api_key", "abc"},
                                                      {"zarinpal_enabled", false},
                                                      {"zarinpal_merchant_id", "m-1"},
                                                      {"zarinpal_sandbox", false}})
                                                    .dump());
}

TEST(StorePaymentRecordTest, KeysAreFortyLettersOrDigitsDrawnAfreshEachTime)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{40}$"));
    std::set<QString> seen;
    std::set<QChar> characters;
    // 300 keys of 40 characters make the 12 000 draws counted on below, enough for a character
    // missing from the alphabet to show up.
    for (int i = 0; i < 300; ++i) {
        const QString key = store_payment::generateApiKey();
        ASSERT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        seen.insert(key);
        for (QChar c : key)
            characters.insert(c);
    }
    EXPECT_EQ(seen.size(), 300u);
    // 12 000 draws reach every one of the 62 characters.
    EXPECT_EQ(characters.size(), 62u);

    // Each draw picks one character, in draw order: 0 → "A", 26 → "a", 61 → "9".
    int n = 0;
    // Position 52 is the first digit, "0", after 26 capitals and 26 small letters, so the four
    // draws spell "Aa90".
    const int draws[] = {0, 26, 61, 52};
    // The passed source replaces the random one. The generator must ask for a bound of 62, and the
    // index wraps so that forty draws are served from four values.
    const QString key = store_payment::generateApiKey([&](int bound) {
        EXPECT_EQ(bound, 62);
        return draws[n++ % 4];
    });
    EXPECT_TRUE(key.startsWith(QStringLiteral("Aa90Aa90")));

    struct Case
    {
        QString key;
        bool force;
        bool changes;
    };
    // A key of blanks counts as missing and gets replaced, while an existing key changes only when
    // force is set.
    const Case cases[] = {{"", false, true}, {"   ", false, true}, {"kept", false, false}, {"kept", true, true}};
    for (const Case& c : cases) {
        QString k = c.key;
        EXPECT_EQ(store_payment::ensureApiKey(k, c.force), c.changes) << c.key.toStdString();
        // Ties the return value to the string itself: reporting a change without making one, or
        // the reverse, fails here.
        EXPECT_EQ(k == c.key, !c.changes);
    }
}

TEST(StorePaymentRecordTest, TheEndpointIsTheBaseTheVerifierPathAndTheSlug)
{
    struct Case
    {
        QString base;
        Json store;
        QString endpoint;
    };
    // All trailing slashes of the base are dropped and the slug is trimmed. A missing or empty
    // slug leaves the literal {store_slug} in place. Reserved characters are percent-encoded, so
    // the slash in "a/b c" becomes %2F and cannot add another path segment.
    const Case cases[] = {
        {"https://api.example.ir/api", Json{{"slug", "naghsh"}}, "https://api.example.ir/api/shetab-verify/naghsh"},
        {"https://api.example.ir/api///", Json{{"slug", " naghsh "}}, "https://api.example.ir/api/shetab-verify/naghsh"},
        {"https://api.example.ir/api/", Json{{"slug", ""}}, "https://api.example.ir/api/shetab-verify/{store_slug}"},
        {"https://api.example.ir/api", Json(), "https://api.example.ir/api/shetab-verify/{store_slug}"},
        {"https://api.example.ir/api", Json{{"slug", "a/b c"}}, "https://api.example.ir/api/shetab-verify/a%2Fb%20c"},
        // A Persian slug reads as typed.
        {"https://api.example.ir/api", Json{{"slug", "گالری-نقش"}}, "https://api.example.ir/api/shetab-verify/گالری-نقش"},
        {"https://api.example.ir/api", Json{{"slug", "نقش?x#y%"}}, "https://api.example.ir/api/shetab-verify/نقش%3Fx%23y%25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store_payment::endpointUrl(c.base, c.store), c.endpoint) << c.base.toStdString();
}

TEST(StorePaymentRecordTest, TheQrCodeDecodesToItsText)
{
    // Covers a generated key of 40 characters, a single letter, and 64 characters, the longest key
    // the backend's own message allows.
    for (const QString& text : {store_payment::generateApiKey(), QStringLiteral("a"), QString(QStringLiteral("Z")).repeated(64)}) {
        const QrMatrix matrix = QrCodeView::encode(text);
        // An empty matrix must stop the test here, since there would be nothing to render or
        // decode.
        ASSERT_FALSE(matrix.isEmpty());
        EXPECT_EQ(decodeQr(QrCodeView::render(matrix, 4)), text);
    }
    // No text means no code at all, not a code that holds an empty string.
    EXPECT_TRUE(QrCodeView::encode(QString()).isEmpty());
}

// Helpers for tests that work on the page; they talk to the same primary backend the page uses.
class StorePaymentPageTest : public DocumentsTest
{
protected:
    // With data, just the first load gets the scripted record and later requests reach the
    // backend's own. Without it, the page shows what the backend holds. It returns after a failed
    // load too, so tests check the state themselves.
    StorePaymentPage* open(std::optional<Json> data = std::nullopt)
    {
        if (data)
            primary->script("GET", "/store/payment", Reply::json(Json{{"data", *data}}), 1);
        auto* page = show(new StorePaymentPage(*session));
        EXPECT_TRUE(waitUntil([&] { return !page->state().isFetching(); }));
        return page;
    }

    // Must not be used while a reply is held back: it waits for the action to finish, which cannot
    // happen before the release.
    void save(StorePaymentPage* page)
    {
        dismissSnacks();
        page->saveButton()->click();
        EXPECT_TRUE(waitUntil([&] { return !page->actions().isBusy(); }) && waitForIdle());
    }

    // A null Json when no PUT went out, so a comparison on the result fails in the test and back()
    // is not called on an empty vector.
    Json lastPut() const
    {
        const auto puts = sent("PUT", "/store/payment");
        return puts.empty() ? Json() : puts.back().json();
    }

    // Asks the backend directly, past the page, so a value that exists only in the form can be
    // told from a saved one.
    Json stored() { return run(session->api().get(QStringLiteral("/store/payment")))["data"]; }
};

TEST_F(StorePaymentPageTest, TheSeededRecordFillsTheFormAndHidesWhatIsOff)
{
    StorePaymentPage* page = open();
    ASSERT_TRUE(page->state().hasContent());
    EXPECT_TRUE(page->appBarSave()->isVisibleTo(page));
    EXPECT_TRUE(page->cardSwitch()->isChecked());
    EXPECT_EQ(page->cardNumberField()->text(), QStringLiteral("6037991234567890"));
    EXPECT_TRUE(page->cardFields()->isVisibleTo(page));
    EXPECT_FALSE(page->zarinpalFields()->isVisibleTo(page));
    EXPECT_FALSE(page->shetabFields()->isVisibleTo(page));
    EXPECT_TRUE(page->keyField()->text().isEmpty());
    // Built from the primary backend's address and the slug of the signed-in store, by the rules
    // tested above.
    EXPECT_EQ(page->endpointLabel()->text(), base(*primary) + QStringLiteral("/shetab-verify/naghsh-gallery"));
}

TEST_F(StorePaymentPageTest, AKeyIsMadeWhenVerificationIsOnAndStaysMadeUntilReplaced)
{
    // On without a key: a fresh one at once; the backend holds none until a save.
    StorePaymentPage* page = open(Json{{"shetab_verify_enabled", true}});
    const QString first = page->keyField()->text();
    EXPECT_EQ(first.size(), 40);
    // The scripted GET was used up by the page, so this reads the backend's own record. Making a
    // key must not write it there.
    EXPECT_TRUE(stored()["shetab_verify_api_key"].get<std::string>().empty());

    // Off without a key: nothing; switching on makes one; off and on again keeps it.
    page = open(Json{{"shetab_verify_enabled", false}});
    EXPECT_TRUE(page->keyField()->text().isEmpty());
    EXPECT_FALSE(page->copyKeyButton()->isEnabled());
    page->shetabSwitch()->click();
    const QString made = page->keyField()->text();
    EXPECT_EQ(made.size(), 40);
    // The second page makes its own key; the unsaved one from the first page is not carried over.
    EXPECT_NE(made, first);
    EXPECT_TRUE(page->copyKeyButton()->isEnabled());
    // Off, then on again. Switching on makes a key only when the field is blank, so the one
    // already made has to survive.
    page->shetabSwitch()->click();
    page->shetabSwitch()->click();
    EXPECT_EQ(page->keyField()->text(), made);

    // "New key" replaces any key, one from the backend too.
    page = open(Json{{"shetab_verify_enabled", true}, {"shetab_verify_api_key", "FromTheBackend"}});
    EXPECT_EQ(page->keyField()->text(), QStringLiteral("FromTheBackend"));
    page->newKeyButton()->click();
    EXPECT_NE(page->keyField()->text(), QStringLiteral("FromTheBackend"));
    EXPECT_EQ(page->keyField()->text().size(), 40);
}

TEST_F(StorePaymentPageTest, TheKeyIsMaskedAndItsCodeDrawnOnlyWhileShownButAlwaysSaved)
{
    // The key is 35 characters without its outer spaces, inside the 32 to 64 the backend accepts,
    // so the save further down can succeed.
    StorePaymentPage* page = open(Json{{"shetab_verify_enabled", true}, {"shetab_verify_api_key", "  Key0123456789abcdefghijKLMNOPQRSTUV  "}});
    EXPECT_EQ(page->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(page->qrCode()->isVisibleTo(page));
    // The hidden code must hold no text either, not merely be invisible.
    EXPECT_TRUE(page->qrCode()->text().isEmpty());

    page->showKeyButton()->click();
    EXPECT_TRUE(page->isKeyShown());
    ASSERT_TRUE(page->qrCode()->isVisibleTo(page));
    // Decodes a picture of the widget as painted on screen, which also covers its drawing and not
    // just the encoder. The code carries the trimmed key.
    EXPECT_EQ(decodeQr(page->qrCode()->grab().toImage()), QStringLiteral("Key0123456789abcdefghijKLMNOPQRSTUV"));
    page->showKeyButton()->click();
    EXPECT_FALSE(page->qrCode()->isVisibleTo(page));

    // The key is masked again at this point, and the real text must still go out.
    save(page);
    EXPECT_EQ(lastPut()["shetab_verify_api_key"], "Key0123456789abcdefghijKLMNOPQRSTUV");
    // Never kept on the machine.
    for (const QVariant& value : prefs.values())
        EXPECT_FALSE(value.toString().contains(QStringLiteral("Key0123456789"))) << value.toString().toStdString();
}

TEST_F(StorePaymentPageTest, ASaveSendsEveryFieldAndShowsTheSavedRecord)
{
    StorePaymentPage* page = open();
    page->cardHolderField()->setText(QStringLiteral(" زهرا "));
    page->cardSwitch()->click(); // off: fields hidden, values still sent
    EXPECT_FALSE(page->cardFields()->isVisibleTo(page));
    page->zarinpalSwitch()->click();
    // A merchant id has to be 36 characters long, which this one is, dashes included; a shorter
    // one would be refused.
    page->merchantField()->setText(QStringLiteral("123e4567-e89b-12d3-a456-426614174000"));
    page->sandboxSwitch()->setChecked(true);
    save(page);
    const Json put = lastPut();
    EXPECT_EQ(put.size(), 10u);
    EXPECT_EQ(put["card_enabled"], false);
    EXPECT_EQ(put["card_number"], "6037991234567890");
    EXPECT_EQ(put["card_holder"], "زهرا");
    EXPECT_EQ(put["zarinpal_sandbox"], true);
    EXPECT_EQ(lastSnack(), QStringLiteral("تنظیمات پرداخت ذخیره شد."));
    // The form now shows the name without the spaces typed around it, so it was refilled from the
    // saved record.
    EXPECT_EQ(page->cardHolderField()->text(), QStringLiteral("زهرا"));

    // A reply without a message: the fixed text; the form shows the reply's values,
    // and no key is made even with verification on.
    primary->script("PUT", "/store/payment",
                    Reply::json(Json{{"data", {{"card_enabled", true}, {"card_holder", "از سرور"}, {"shetab_verify_enabled", true}}}}), 1);
    save(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("ذخیره شد"));
    EXPECT_EQ(page->cardHolderField()->text(), QStringLiteral("از سرور"));
    EXPECT_TRUE(page->shetabSwitch()->isChecked());
    EXPECT_TRUE(page->keyField()->text().isEmpty());
}

TEST_F(StorePaymentPageTest, ARefusedSaveKeepsTheEditsAndEverythingWaitsWhileOneRuns)
{
    StorePaymentPage* page = open();
    page->shetabSwitch()->click();
    const QString key = page->keyField()->text();
    page->cardNumberField()->setText(QStringLiteral("۶۰۳۷۹۹"));
    primary->script("PUT", "/store/payment", Reply::validation("card_number", "شماره کارت باید ۱۶ رقم باشد."), 1);
    // Holds the scripted reply back until release(), which leaves the page in the middle of its
    // save while the locked fields are examined.
    auto answer = primary->hold("PUT", "/store/payment");
    dismissSnacks();
    // Clicks directly because save() would wait for an end that the held reply prevents.
    page->saveButton()->click();
    EXPECT_FALSE(page->cardSwitch()->isEnabled());
    EXPECT_FALSE(page->keyField()->isEnabled());
    EXPECT_FALSE(page->newKeyButton()->isEnabled());
    EXPECT_FALSE(page->appBarSave()->isEnabled());
    EXPECT_EQ(page->appBarSave()->text(), QStringLiteral("…"));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("در حال ذخیره…"));
    answer->release();
    ASSERT_TRUE(waitUntil([&] { return !page->actions().isBusy(); }));
    // The body carries Latin digits while the field, checked below, still has the Persian ones:
    // normalising happens on the way out and a refusal does not rewrite the form.
    EXPECT_EQ(lastPut()["card_number"], "603799");
    EXPECT_EQ(lastSnack(), QStringLiteral("شماره کارت باید ۱۶ رقم باشد."));
    EXPECT_EQ(page->keyField()->text(), key);
    EXPECT_EQ(page->cardNumberField()->text(), QStringLiteral("۶۰۳۷۹۹"));
    EXPECT_TRUE(page->cardSwitch()->isEnabled());
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("ذخیره تنظیمات"));
}

TEST_F(StorePaymentPageTest, TheBackendChecksWhatAServiceWould)
{
    StorePaymentPage* page = open();
    struct Case
    {
        std::function<void()> edit;
        QString message;
    };
    // The cases build on one another and their order matters: each edit first repairs what the one
    // before broke, so that only the new fault is left for the backend to report.
    const Case cases[] = {
        {[&] { page->cardNumberField()->setText(QStringLiteral("6037")); }, QStringLiteral("شماره کارت باید ۱۶ رقم باشد.")},
        {[&] {
             page->cardNumberField()->setText(QStringLiteral("6037991234567890"));
             page->cardHolderField()->clear();
         },
         QStringLiteral("نام صاحب کارت را وارد کنید.")},
        {[&] {
             page->cardHolderField()->setText(QStringLiteral("مریم"));
             page->zarinpalSwitch()->setChecked(true);
             page->merchantField()->setText(QStringLiteral("abc"));
         },
         QStringLiteral("مرچنت\u200Cآیدی زرین\u200Cپال معتبر نیست (۳۶ نویسه).")},
        {[&] {
             // Turning this switch off takes the bad merchant id out of the check, so the key that
             // is too short gets its turn.
             page->zarinpalSwitch()->setChecked(false);
             page->shetabSwitch()->setChecked(true);
             page->keyField()->setText(QStringLiteral("short"));
         },
         QStringLiteral("کلید API شتاب باید ۳۲ تا ۶۴ حرف و رقم لاتین باشد.")},
    };
    for (const Case& c : cases) {
        c.edit();
        // A refused save leaves the form as it was, which is what lets the next edit carry on from
        // here.
        save(page);
        EXPECT_EQ(lastSnack(), c.message);
    }
    // Replaces "short" with a generated key of 40 characters, which fits the required 32 to 64, so
    // the same form is now accepted.
    page->newKeyButton()->click();
    save(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("تنظیمات پرداخت ذخیره شد."));
    EXPECT_EQ(stored()["shetab_verify_api_key"].get<std::string>().size(), 40u);
}

TEST_F(StorePaymentPageTest, CopiesGoToTheClipboardAndTellWhatWasCopied)
{
    // Verification is on without a stored key, so the page makes one while loading.
    StorePaymentPage* page = open(Json{{"shetab_verify_enabled", true}});
    page->copyEndpointButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->endpointUrl());
    EXPECT_EQ(lastSnack(), QStringLiteral("مسیر API کپی شد"));
    // The copy must leave out the outer spaces, as the saved key does, or the pasted key would
    // differ from the one the backend holds.
    page->keyField()->setText(QStringLiteral("  abc  "));
    dismissSnacks();
    page->copyKeyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_EQ(lastSnack(), QStringLiteral("API Key کپی شد"));
}

TEST_F(StorePaymentPageTest, TheKeyEntryPageClosesOnceWithTheTrimmedKey)
{
    StorePaymentPage* page = open(Json{{"shetab_verify_enabled", true}, {"shetab_verify_api_key", "Before"}});
    // Null whenever another page is on top, so it serves both to wait for the entry page and to
    // tell that it is still open.
    const auto entryPage = [&] { return qobject_cast<ApiKeyEntryPage*>(navigator->currentPage()); };

    // Back, or a blank text: the key stays.
    page->scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return entryPage() != nullptr; }));
    entryPage()->keyField()->setText(QStringLiteral("   "));
    // A blank text does not confirm anything: the entry page stays open, and only going back
    // closes it, without a result.
    entryPage()->confirmButton()->click();
    EXPECT_NE(entryPage(), nullptr);
    entryPage()->goBack();
    ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() == page; }));
    EXPECT_EQ(page->keyField()->text(), QStringLiteral("Before"));

    page->scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return entryPage() != nullptr; }));
    // The pointer is kept because entryPage() gives null as soon as this page is no longer the
    // current one, and it is still needed after confirming.
    ApiKeyEntryPage* entry = entryPage();
    entry->keyField()->setText(QStringLiteral("  Pasted123  "));
    const int depth = navigator->depth();
    // There is no wait between this and the next two calls, so they arrive while the page is
    // already on its way out.
    entry->confirmButton()->click();
    // A second press (or enter) while it goes closes nothing more.
    entry->onKeyDetected(QStringLiteral("Other"));
    QTest::keyClick(entry->keyField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->keyField()->text() == QLatin1String("Pasted123"); }));
    // Exactly one page has gone. A second close would have taken the payment page away as well.
    EXPECT_EQ(navigator->depth(), depth - 1);
    EXPECT_EQ(navigator->currentPage(), page);
}

TEST_F(StorePaymentPageTest, TheReaderAppsStorePageOpensOrTheFailureIsTold)
{
    QStringList opened;
    bool opens = false;
    // Records the requested address and answers with the current value of opens, so the same
    // handler plays both the failure and the success.
    engine->setMethodHandler(QStringLiteral("orvanta/url_launcher"), [&](QString, QVariant arguments) -> QCoro::Task<QVariant> {
        opened.append(arguments.toMap().value(QStringLiteral("url")).toString());
        co_return QVariant(opens);
    });
    // The system opener is made to refuse too, so the first press has no way left to succeed and
    // no real browser is started during the test.
    setOsUrlOpenerForTesting([](const QUrl&) { return false; });
    StorePaymentPage* page = open(Json{{"shetab_verify_enabled", true}});
    // The press is noticed by a change in the last message, so the message shown before it has to
    // be remembered.
    const QString before = lastSnack();
    page->readerAppButton()->click();
    ASSERT_TRUE(waitUntil([&] { return lastSnack() != before; }));
    EXPECT_EQ(lastSnack(), QStringLiteral("باز کردن کافه\u200Cبازار ممکن نشد"));
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.first(), store_payment::readerAppUrl());

    opens = true;
    opened.clear();
    snackBars->clearQueue();
    const QString after = lastSnack();
    page->readerAppButton()->click();
    // Success shows no message, so the test waits for the address to be requested and then for
    // idle before checking that the last message is unchanged.
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(lastSnack(), after);
    // The opener is set through a free function and not through the fixture, so it is put back
    // here to keep it from reaching later tests.
    setOsUrlOpenerForTesting({});
}

TEST_F(StorePaymentPageTest, AFailedLoadOffersRetryAndNoSave)
{
    // An error status, and a "data" that is an array where an object is needed; both must end as a
    // failed load.
    for (const Reply& failure : {Reply::error(500, "خطای داخلی"), Reply::json(Json{{"data", Json::array()}})}) {
        primary->script("GET", "/store/payment", failure, 1);
        StorePaymentPage* page = open();
        EXPECT_TRUE(page->state().hasError());
        // On this page the app bar's save button is hidden after a failed load, whereas the layout
        // form merely disables it.
        EXPECT_FALSE(page->appBarSave()->isVisibleTo(page));
        // The failure was scripted for one GET, so the retry gets the stored record and the save
        // button comes back.
        page->reload();
        ASSERT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
        EXPECT_TRUE(page->appBarSave()->isVisibleTo(page));
    }
}

} // namespace
} // namespace orvanta
