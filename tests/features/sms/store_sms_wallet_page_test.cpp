/*
 * Drives the SMS wallet page: balance and packages, top-ups, the transaction log with its filters,
 * the settings switches and the store's own gateway. Tests open the page, act through its
 * accessors and compare the screen with the requests the backend recorded. Replies are scripted to
 * give failures or unusual data, and held where the order of answers matters; a held request has
 * to be seen arriving before the test goes on, and released before the page can settle. Top-ups
 * that open the payment sheet are launched rather than run, since they wait for the sheet to be
 * answered.
 */
#include "features/sms/store_sms_wallet_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/open_url_sheet.h"
#include "seed_routes.h"
#include "sms_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta::sms;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class WalletPageTest : public test::SmsTest
{
protected:
    // An embedded page has no app bar and shows its own refresh button instead. The settled check
    // only records a failure, so the page is returned even when loading timed out.
    StoreSmsWalletPage* openWallet(bool embedded = false)
    {
        auto* page = show(new StoreSmsWalletPage(*session, embedded));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // Used after each action that ends in a reload as well as on opening: old content stays during
    // a quiet reload, so only the fetching and busy flags tell that the new rows are in.
    bool settled(StoreSmsWalletPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching() && !page->isBusy(); }) && waitForIdle();
    }

    // Reads one named label from each row, in screen order. Spacers and rows without such a label
    // are skipped, so the size of the result is the number of matching rows, not of layout items.
    static QStringList titles(QVBoxLayout* rows, const char* name)
    {
        QStringList out;
        for (int i = 0; i < rows->count(); ++i)
            if (QWidget* w = rows->itemAt(i)->widget())
                if (auto* label = w->findChild<QLabel*>(QString::fromLatin1(name)))
                    out << label->text();
        return out;
    }
};

TEST_F(WalletPageTest, ABareWalletShowsItsDefaults)
{
    primary->script("GET", "/sms-wallet", Reply::json(Json{{"data", {{"balance", 1200.7}}}}), 1);
    auto* page = openWallet();
    // The fraction is cut off, not rounded: 1200.7 shows as 1200, where rounding would give 1201.
    EXPECT_EQ(page->balanceLabel()->text(), AppFormatters::money(qint64(1200)));
    EXPECT_FALSE(page->lowCard()->isVisibleTo(page));
    // The reply carries nothing but a balance, so this and the checks below pin what the page
    // assumes for each missing key. Manual sending is the one switch here that counts as on when
    // absent.
    EXPECT_EQ(page->minimumTopup(), 10000);
    for (const char* key : {"order_status_enabled", "marketing_enabled", "ig_cart_sms_enabled", "ig_form_sms_enabled"})
        EXPECT_FALSE(page->settingSwitch(QString::fromLatin1(key))->isChecked()) << key;
    EXPECT_TRUE(page->settingSwitch(QStringLiteral("manual_enabled"))->isChecked());
    // The mode box belongs to the order status switch and hides while that is off.
    EXPECT_FALSE(page->orderStatusMode()->isVisibleTo(page));
    EXPECT_TRUE(page->packagesBox()->findChildren<QWidget*>(QStringLiteral("packageCard")).isEmpty());
    EXPECT_EQ(page->provider(), QStringLiteral("orvanta"));
    EXPECT_FALSE(page->gatewayFields()->isVisibleTo(page));
    EXPECT_EQ(page->dispatchMode(), QStringLiteral("fallback_safir_then_sms"));
    EXPECT_TRUE(page->marketingWarning()->isVisibleTo(page));
    EXPECT_TRUE(page->appBar() != nullptr);

    auto* embedded = openWallet(true);
    EXPECT_EQ(embedded->appBar(), nullptr);
    EXPECT_TRUE(embedded->refreshButton()->isVisibleTo(embedded));
}

TEST_F(WalletPageTest, SeededWalletPackagesAndLog)
{
    auto* page = openWallet();
    EXPECT_TRUE(page->lowCard()->isVisibleTo(page));
    const auto cards = page->packagesBox()->findChildren<QWidget*>(QStringLiteral("packageCard"));
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("packageAmount"))->text(), AppFormatters::money(qint64(50000)));
    // A bonus is added behind the amount with a plus; the first package has none and shows its
    // amount alone.
    EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("packageAmount"))->text(),
              AppFormatters::money(qint64(200000)) + QStringLiteral(" + ") + AppFormatters::money(qint64(20000)) + QStringLiteral(" هدیه"));
    EXPECT_TRUE(page->orderStatusMode()->isVisibleTo(page));
    const QStringList kinds = titles(page->transactionRows(), "transactionTitle");
    // As many rows as the per_page=30 that the page asks for.
    EXPECT_EQ(kinds.size(), 30);
    EXPECT_TRUE(kinds.contains(QStringLiteral("پاسخ دستیار به دایرکت")));
    // A kind the page has no title for is shown by its raw key, so the row is not lost.
    EXPECT_TRUE(kinds.contains(QStringLiteral("legacy_notice")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("دستیار هوشمند (ویس)")));
    // Persian digits in each line: where a part meets one, a Persian comma, as a middle dot reads as zero.
    const QStringList lines = titles(page->transactionRows(), "transactionDetails");
    EXPECT_EQ(lines.size(), 30);
    // Looks for a digit and a middle dot with one space between them, in either order. U+2066 to
    // U+2069 are invisible direction marks; the pattern lets them stand in between, since the eye
    // still sees the dot beside the digit.
    const QRegularExpression dotBesideDigit(QStringLiteral("[۰-۹][\\x{2066}-\\x{2069}]* ·|· [\\x{2066}-\\x{2069}]*[۰-۹]"));
    for (const QString& details : lines)
        EXPECT_FALSE(details.contains(dotBesideDigit)) << details.toStdString();
    const QStringList statuses = titles(page->topupRows(), "topupStatus");
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("در انتظار"), QStringLiteral("ناموفق"), QStringLiteral("پرداخت‌شده")}));
    EXPECT_EQ(sent("GET", "/sms-wallet/transactions").back().rawQuery, "per_page=30");
    EXPECT_EQ(sent("GET", "/sms-wallet/topups").back().rawQuery, "per_page=30");
}

TEST_F(WalletPageTest, LogFilterQueriesAndAFailedChangePutsTheChipBack)
{
    auto* page = openWallet();
    // Choosing the filter that is already set must not load again, so the number of requests
    // before the call is kept for comparison.
    const size_t loads = sent("GET", "/sms-wallet/transactions").size();
    test::run(page->setTransactionFilter(QString()));
    EXPECT_EQ(sent("GET", "/sms-wallet/transactions").size(), loads);

    test::run(page->setTransactionFilter(QStringLiteral("ai")));
    // The backend records the keys sorted.
    EXPECT_EQ(sent("GET", "/sms-wallet/transactions").back().rawQuery, "kind_group=ai&per_page=30");
    for (const Json& tx : page->transactions())
        EXPECT_EQ(tx.value("kind", "").rfind("ai_", 0), 0u);
    test::run(page->setTransactionFilter(QStringLiteral("credit")));
    // Credit is a transaction type, not a group of kinds, so it goes out under another key than
    // "ai" did.
    EXPECT_EQ(sent("GET", "/sms-wallet/transactions").back().rawQuery, "per_page=30&type=credit");
    // Kept to prove that a failed change leaves the rows as they were, not only the filter's name.
    const Json credits = page->transactions();

    clearSnacks();
    primary->script("GET", "/sms-wallet/transactions", Reply::error(500, "خطای سرور"), 1);
    test::run(page->setTransactionFilter(QStringLiteral("order")));
    EXPECT_EQ(lastSnack(), QStringLiteral("خطای سرور"));
    EXPECT_EQ(page->transactionFilter(), QStringLiteral("credit"));
    // Chip 2 is the one for credit. Either sign of selection is accepted, the property or the
    // checked state, so the test does not fix how a chip marks itself.
    EXPECT_TRUE(page->filterChips()[2]->property("selected").toBool() || page->filterChips()[2]->isChecked());
    EXPECT_EQ(page->transactions(), credits);
    EXPECT_FALSE(page->isBusy());
}

TEST_F(WalletPageTest, TheLogShowsTheLastChosenFilter)
{
    auto* page = openWallet();
    // An empty log returns false: with no rows the loop would find nothing wrong, and a log that
    // had been emptied would pass as filtered.
    const auto onlyOfGroup = [page](const std::string& key, const std::string& value) {
        if (page->transactions().empty())
            return false;
        for (const Json& tx : page->transactions()) {
            if (tx.value(key, "").rfind(value, 0) != 0)
                return false;
        }
        return true;
    };

    // A choice made while a reload is on its way: the reload's rows, read
    // for the filter before it, do not take the chosen ones' place.
    auto wallet = primary->hold("GET", "/sms-wallet");
    page->reload(LoadMode::quiet);
    // Only when the wallet request has arrived is the reload known to be under way with the old
    // filter. Choosing earlier could let the reload start with the new one and test nothing.
    ASSERT_TRUE(test::waitUntil([&] { return wallet->arrived() == 1; }));
    // Runs to its end while the reload is still held, so the chosen rows are on screen before the
    // reload's answer is let go.
    test::run(page->setTransactionFilter(QStringLiteral("ai")));
    ASSERT_TRUE(onlyOfGroup("kind", "ai_"));
    wallet->release();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->transactionFilter(), QStringLiteral("ai"));
    EXPECT_TRUE(onlyOfGroup("kind", "ai_"));

    // A second choice while the first is read: the second wins, the first's
    // late answer changes nothing.
    auto first = primary->hold("GET", "/sms-wallet/transactions");
    // Launched, because its request is held and a run to completion would wait for a release that
    // comes further down.
    launch(page, page->setTransactionFilter(QStringLiteral("order")));
    ASSERT_TRUE(test::waitUntil([&] { return first->arrived() == 1; }));
    test::run(page->setTransactionFilter(QStringLiteral("credit")));
    // The older answer arrives last on purpose: a page that simply showed whatever came in latest
    // would now switch to the order rows.
    first->release();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->transactionFilter(), QStringLiteral("credit"));
    EXPECT_TRUE(onlyOfGroup("type", "credit"));
    // The late answer must not cause another read either: the newest request is still the one for
    // credit.
    EXPECT_EQ(sent("GET", "/sms-wallet/transactions").back().rawQuery, "per_page=30&type=credit");
}

TEST_F(WalletPageTest, CustomAmountTopUpPaidOnTheLocalPage)
{
    auto* page = openWallet();
    const qint64 before = page->balance();
    // One below the minimum of 10000, so the edge itself is tested. The error stands under the
    // field, and no request is made.
    page->customAmountField()->setText(QStringLiteral("9999"));
    test::run(page->payCustomAmount());
    EXPECT_EQ(page->customAmountError()->text(), QStringLiteral("حداقل مبلغ شارژ ") + AppFormatters::integer(10000) + QStringLiteral(" تومان است."));
    // An amount written in words has no digits to read and gets a different error from one that is
    // too small.
    page->customAmountField()->setText(QStringLiteral("ده هزار"));
    test::run(page->payCustomAmount());
    EXPECT_EQ(page->customAmountError()->text(), QStringLiteral("مبلغ معتبر وارد کنید."));
    EXPECT_TRUE(sent("POST", "/sms-wallet/topup").empty());

    page->customAmountField()->setText(QStringLiteral("۱۲٬۰۰۰"));
    launch(page, page->payCustomAmount());
    auto* sheet = shown<OpenUrlSheet>("openUrlSheet");
    ASSERT_NE(sheet, nullptr);
    // The Persian digits and their thousands separator are read as the plain number 12000, and no
    // package code goes with a custom amount.
    EXPECT_EQ(sent("POST", "/sms-wallet/topup").back().json(), (Json{{"amount", 12000}}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(page->isBusy());
    // Paid on the local page, then "paid — refresh".
    const QString token = opened.first().section(QLatin1Char('/'), -1);
    // The token is the part of the opened address after its last slash. Paying has to come before
    // the refresh click, as that click is what makes the page read the new balance.
    EXPECT_TRUE(devserver::payTopup(*primary, token.toStdString()));
    sheet->refreshButton()->click();
    // The balance is awaited rather than read once, because the reload started by the click
    // answers later.
    ASSERT_TRUE(test::waitUntil([&] { return page->balance() == before + 12000; }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(titles(page->topupRows(), "topupStatus").first(), QStringLiteral("پرداخت‌شده"));
}

TEST_F(WalletPageTest, TopUpLinksThatCannotBeOpened)
{
    auto* page = openWallet();
    // An empty address and one with a scheme that is not a web page are treated alike: the same
    // snack, no sheet and no browser. The page must also be free again, so that the user can
    // retry.
    for (const char* link : {"", "javascript:alert(1)"}) {
        clearSnacks();
        primary->script("POST", "/sms-wallet/topup", Reply::json(Json{{"data", {{"payment_url", link}}}}), 1);
        test::run(page->topup(std::nullopt, QStringLiteral("sms_50k")));
        EXPECT_EQ(lastSnack(), QStringLiteral("لینک پرداخت دریافت نشد")) << link;
        EXPECT_FALSE(page->isBusy());
        EXPECT_TRUE(opened.isEmpty());
    }
    // A package goes out by its code alone, without an amount.
    EXPECT_EQ(sent("POST", "/sms-wallet/topup").back().json(), (Json{{"package_code", "sms_50k"}}));
    EXPECT_EQ(root->findChild<OpenUrlSheet*>(), nullptr);

    // The browser does not open: the sheet still offers the link.
    browserOpens = false;
    setOsUrlOpenerForTesting([](const QUrl&) { return false; });
    launch(page, page->topup(std::nullopt, QStringLiteral("sms_200k")));
    auto* sheet = shown<OpenUrlSheet>("openUrlSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("openUrlMessage"))->text(), QStringLiteral("برای ادامه پرداخت از دکمه‌های زیر استفاده کنید."));
    // The task waits for the sheet, so it has to be answered before the page can settle.
    sheet->refreshButton()->click();
    ASSERT_TRUE(settled(page));
    // Takes back the opener set above, so that it does not outlast this test.
    setOsUrlOpenerForTesting({});
}

TEST_F(WalletPageTest, SettingsSwitchShowsWhatTheBackendSays)
{
    auto* page = openWallet();
    QCheckBox* manual = page->settingSwitch(QStringLiteral("manual_enabled"));
    ASSERT_TRUE(manual->isChecked());
    clearSnacks();
    primary->script("PATCH", "/sms-wallet/settings", Reply::error(500, "ذخیره نشد"), 1);
    manual->click();
    // Waits for the snack, not for the switch: the switch ends up checked as it began, so its
    // state alone would not show that the failed save is over.
    ASSERT_TRUE(test::waitUntil([&] { return lastSnack() == QStringLiteral("ذخیره نشد"); }));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(manual->isChecked());
    // The scripted failure has been used up, so the same click is now saved and the switch stays
    // off.
    manual->click();
    ASSERT_TRUE(test::waitUntil([&] { return !manual->isChecked(); }));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(manual->isChecked());
    // Only the switch that changed is sent; the others are not written back with values that may
    // have become old.
    EXPECT_EQ(sent("PATCH", "/sms-wallet/settings").back().json(), (Json{{"manual_enabled", false}}));

    QCheckBox* status = page->settingSwitch(QStringLiteral("order_status_enabled"));
    status->click();
    ASSERT_TRUE(test::waitUntil([&] { return !status->isChecked(); }));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->orderStatusMode()->isVisibleTo(page));
}

// A switch clicked is disabled while its change saves: the focus is not handed
// on to the next field (where typing would land) and is back on it after.
TEST_F(WalletPageTest, ASavingSwitchKeepsTheFocus)
{
    auto* page = openWallet();
    // Qt gives the keyboard focus to a widget only in the active window, so the window is made
    // active before setFocus.
    QApplication::setActiveWindow(root.get());
    QCheckBox* manual = page->settingSwitch(QStringLiteral("manual_enabled"));
    manual->setFocus(Qt::MouseFocusReason);
    // Holding the save keeps the switch in its disabled state long enough to be looked at.
    const auto hold = primary->hold("PATCH", "/sms-wallet/settings");
    manual->click();
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    EXPECT_FALSE(manual->isEnabled());
    // Qt by itself moves the focus on to the next widget when the focused one is disabled. Null
    // proves that no other field got it in the meantime.
    EXPECT_EQ(root->focusWidget(), nullptr);
    hold->release();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(root->focusWidget(), manual);
}

TEST_F(WalletPageTest, OwnGatewayKeyIsWriteOnly)
{
    selectStore(2);
    auto* page = openWallet();
    EXPECT_EQ(page->provider(), QStringLiteral("kavenegar"));
    EXPECT_TRUE(page->connectedChip()->isVisibleTo(page));
    // The saved key is never put into the field; the note beside it is the only sign that there is
    // one.
    EXPECT_TRUE(page->apiKeyField()->text().isEmpty());
    EXPECT_TRUE(page->savedKeyNote()->isVisibleTo(page));
    EXPECT_TRUE(page->isCustomGatewayActive());
    EXPECT_EQ(page->patternField(QStringLiteral("order_tracking"))->text(), QStringLiteral("tracking"));

    // Left empty, the saved key goes back unchanged, with the patterns the screen does not show.
    clearSnacks();
    test::run(page->saveGateway());
    // The first body is compared in two places: the key, which was not typed, and a pattern that
    // has no field. Both would be wiped if the page sent only what its form shows.
    Json body = sent("PUT", "/sms-wallet/gateway").back().json();
    EXPECT_EQ(body.value("api_key", ""), "kv-demo-7c1f0a2e");
    EXPECT_EQ(body["patterns"].value("legacy_promo", ""), "promo-1");
    EXPECT_EQ(lastSnack(), QStringLiteral("تنظیمات پنل پیامک ذخیره شد"));

    // A dispatch change sends the key just typed in the same request.
    page->apiKeyField()->setText(QStringLiteral(" new-key "));
    page->dispatchBox()->setCurrentIndex(page->dispatchBox()->findData(QStringLiteral("sms_only")));
    // The change of the box saves by itself, with no call from the test. Two requests are awaited
    // because the save above was the first.
    ASSERT_TRUE(test::waitUntil([&] { return sent("PUT", "/sms-wallet/gateway").size() == 2 && !page->isBusy(); }));
    body = sent("PUT", "/sms-wallet/gateway").back().json();
    // The typed key was " new-key " and goes out trimmed. Once saved, the field is emptied again.
    EXPECT_EQ(body.value("api_key", ""), "new-key");
    EXPECT_EQ(body.value("dispatch_mode", ""), "sms_only");
    EXPECT_TRUE(page->apiKeyField()->text().isEmpty());
}

TEST_F(WalletPageTest, ReloadKeepsUnsavedGatewayEditsAndProviderSwitchKeepsTexts)
{
    selectStore(2);
    auto* page = openWallet();
    page->senderLineField()->setText(QStringLiteral("3000999"));
    // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand; it
    // is how the page learns of an edit by the user.
    emit page->senderLineField()->textEdited(page->senderLineField()->text());
    page->patternField(QStringLiteral("order_paid"))->setText(QStringLiteral("paid-code"));
    page->chooseProvider(QStringLiteral("orvanta"));
    EXPECT_FALSE(page->gatewayFields()->isVisibleTo(page));
    // The backend still has the old provider and sender line here, so a reload that filled the
    // form again would undo both edits.
    page->reload(LoadMode::quiet);
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->provider(), QStringLiteral("orvanta"));
    EXPECT_EQ(page->senderLineField()->text(), QStringLiteral("3000999"));
    test::run(page->saveGateway());
    const Json body = sent("PUT", "/sms-wallet/gateway").back().json();
    EXPECT_EQ(body.value("provider", ""), "orvanta");
    // The sender line and the pattern go out although their fields are hidden under the platform's
    // own provider, so switching back later does not mean typing them again.
    EXPECT_EQ(body.value("sender_line", ""), "3000999");
    EXPECT_EQ(body["patterns"].value("order_paid", ""), "paid-code");
}

TEST_F(WalletPageTest, KeyOfSpacesIsNoPanelAndTheTestGoesOutInAsciiDigits)
{
    auto* page = openWallet();
    page->chooseProvider(QStringLiteral("kavenegar"));
    // Picked, not saved: the card says it becomes the panel on saving.
    EXPECT_FALSE(page->connectedChip()->isVisibleTo(page));
    EXPECT_TRUE(page->unsavedGatewayChip()->isVisibleTo(page));
    page->apiKeyField()->setText(QStringLiteral("   "));
    emit page->apiKeyField()->textEdited(page->apiKeyField()->text());
    // Whether a panel is active is judged from the form as it stands: three spaces count as no
    // key, while "abc" below counts at once, before any save. The connected chip, in contrast,
    // waits for the save.
    EXPECT_FALSE(page->isCustomGatewayActive());
    EXPECT_TRUE(page->marketingWarning()->isVisibleTo(page));
    page->apiKeyField()->setText(QStringLiteral("abc"));
    emit page->apiKeyField()->textEdited(page->apiKeyField()->text());
    EXPECT_TRUE(page->isCustomGatewayActive());
    EXPECT_FALSE(page->marketingWarning()->isVisibleTo(page));
    EXPECT_EQ(page->campaignSubtitle()->text(), QStringLiteral("ارسال پیامک انبوه، جشنواره‌ها و تخفیف‌ها به مخاطبان یا فایل اکسل"));

    clearSnacks();
    // The missing number is reported first, although the gateway is unsaved as well; the next
    // call, with a number, gets as far as the unsaved check.
    test::run(page->testGateway());
    EXPECT_EQ(lastSnack(), QStringLiteral("شماره موبایل تست را وارد کنید"));
    EXPECT_TRUE(sent("POST", "/sms-wallet/gateway/test").empty());
    // Before the save the test would reach the platform's lines: it is not sent.
    page->testMobileField()->setText(QStringLiteral(" ۰۹۱۲۱۲۳۴۵۶۷ "));
    clearSnacks();
    test::run(page->testGateway());
    EXPECT_EQ(lastSnack(), QStringLiteral("تست با درگاه ذخیره‌شده انجام می‌شود؛ اول «ذخیره درگاه پیامک» را بزنید."));
    EXPECT_TRUE(sent("POST", "/sms-wallet/gateway/test").empty());
    EXPECT_FALSE(page->connectedChip()->isVisibleTo(page));

    // Saving turns the chosen provider into the stored one, which swaps the two chips and lets the
    // same test call through.
    test::run(page->saveGateway());
    EXPECT_TRUE(page->connectedChip()->isVisibleTo(page));
    EXPECT_FALSE(page->unsavedGatewayChip()->isVisibleTo(page));
    clearSnacks();
    test::run(page->testGateway());
    // The outer spaces are gone and the Persian digits have become ASCII ones, both in the request
    // and in the snack.
    EXPECT_EQ(sent("POST", "/sms-wallet/gateway/test").back().json(), (Json{{"phone", "09121234567"}}));
    EXPECT_EQ(lastSnack(), QStringLiteral("پیامک آزمایشی به 09121234567 فرستاده شد."));
}

} // namespace

TEST_F(WalletPageTest, NothingHoldsTheBodyWiderThanANarrowWindow)
{
    // The log's seven filter chips wrap rather than stand in one row that
    // pushed the cards past a 500 px window's edge.
    StoreSmsWalletPage* page = openWallet();
    // The body is measured, not the page: a scroll area can be narrow while what it holds is too
    // wide.
    auto* body = page->findChild<QWidget*>(QStringLiteral("walletBody"));
    ASSERT_NE(body, nullptr);
    // The size hint tells how narrow the layout can get without the window being resized. 460
    // leaves 40 of the 500 pixels for what surrounds the body.
    EXPECT_LE(body->minimumSizeHint().width(), 460);
}
