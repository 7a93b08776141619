/*
 * Exercises the settings page for Safir messages: its form, the checks before saving, the test
 * message and the statistics. Tests act on the page's widgets, wait for the snack bar that reports
 * the outcome, and then compare the requests recorded by the backend. The settings are read and
 * saved under one path, while the test message has a path of its own.
 */
#include "features/bots/bale_safir_page.h"

#include "bots_fixture.h"
#include "core/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// Used for reading and for saving, so the tests tell the two apart by the HTTP method.
const char* const safirPath = "/channels/bale/settings/safir";

// Adds only shortcuts for this page; the session, backends and snack bar records come from the
// base fixture.
class SafirPageTest : public test::BotsTest
{
protected:
    BaleSafirPage* openPage() { return open(new BaleSafirPage(*session)); }
    // Finds a box by its object name and gives null if there is none. Callers use the result at
    // once, so a renamed box crashes the test. For the events and the SMS fallback the object name
    // is also the JSON key.
    QCheckBox* check(QWidget* page, const char* name) const { return page->findChild<QCheckBox*>(QString::fromLatin1(name)); }
};

TEST_F(SafirPageTest, DefaultsOfAnEmptySectionAndRightToLeftInEitherLanguage)
{
    BaleSafirPage* page = openPage();
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(check(page, "safirEnabled")->isChecked());
    for (const char* name : {"send_order_created", "send_order_paid", "send_order_shipped", "fallback_to_sms"}) {
        EXPECT_TRUE(check(page, name)->isChecked()) << name;
        // Operable only while Safir is on.
        EXPECT_FALSE(check(page, name)->isEnabled()) << name;
    }
    EXPECT_EQ(page->lastSentLabel()->text(), QStringLiteral("هنوز ارسالی ثبت نشده"));
    EXPECT_EQ(page->totalSentLabel()->text(), QStringLiteral("۰ پیام"));
    // The owner's number waits in the test field; the key hides behind dots.
    EXPECT_EQ(page->testPhoneField()->text(), QStringLiteral("09120000001"));
    EXPECT_EQ(page->accessKeyField()->echoMode(), QLineEdit::Password);
    page->revealKeyButton()->click();
    EXPECT_EQ(page->accessKeyField()->echoMode(), QLineEdit::Normal);

    // Off: nothing is checked and bot_id goes as null; the events with their values.
    check(page, "send_order_paid")->setChecked(false);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات سفیر بله ذخیره شد.")));
    // With Safir off, an empty key is accepted and an empty bot number becomes null. The whole
    // form is sent, including the boxes that cannot be operated, so the stored choices are not
    // lost.
    EXPECT_EQ(lastBody("PUT", safirPath), Json({{"mode", "own"},
                                           {"data",
                                            {{"enabled", false},
                                             {"api_access_key", ""},
                                             {"bot_id", nullptr},
                                             {"send_order_created", true},
                                             {"send_order_paid", false},
                                             {"send_order_shipped", true},
                                             {"fallback_to_sms", true}}}}));
}

// Each refused form must stay on the page, and the first complete one must be saved.
TEST_F(SafirPageTest, TheChecksRunOnlyWhileSafirIsOn)
{
    BaleSafirPage* page = openPage();
    check(page, "safirEnabled")->click();
    const struct
    {
        const char* key;
        const char* botId;
        const char* refusal;
    } cases[] = {
        {"", "12345678", "لطفاً کلید دسترسی (API Access Key) را وارد کنید."},
        {"3fa9c1d2", "", "لطفاً شناسه عددی بات (Bot ID) را به درستی وارد کنید."},
        {"3fa9c1d2", "0", "لطفاً شناسه عددی بات (Bot ID) را به درستی وارد کنید."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.botId);
        // The last two cases expect the same message, so one left over from the case before would
        // end the wait too early.
        snacks.clear();
        page->accessKeyField()->setText(QString::fromLatin1(c.key));
        page->botIdField()->setText(QString::fromLatin1(c.botId));
        page->save();
        ASSERT_TRUE(waitForSnack(QString::fromUtf8(c.refusal)));
        // Lets the page finish before looking for a save request; checking earlier could miss one
        // that is just leaving.
        ASSERT_TRUE(settled(page));
        EXPECT_TRUE(sent("PUT", safirPath).empty());
    }
    page->accessKeyField()->setText(QStringLiteral("  3fa9c1d2  "));
    page->botIdField()->setText(QStringLiteral("12345678"));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات سفیر بله ذخیره شد.")));
    // The spaces around the key are cut off for the request only, and the bot number goes out as a
    // JSON number, not as text.
    const Json body = lastBody("PUT", safirPath)["data"];
    EXPECT_EQ(body["api_access_key"], "3fa9c1d2");
    EXPECT_EQ(body["bot_id"], 12345678);
    // The form keeps its values; nothing is read again.
    EXPECT_EQ(page->accessKeyField()->text(), QStringLiteral("  3fa9c1d2  "));
}

TEST_F(SafirPageTest, ATestSendsTheNumberAsTypedAndRefreshesOnlyTheStatistics)
{
    // Stored through the API before the page opens, because the backend refuses a test message
    // while the saved settings have Safir off.
    run(session->api().put(QString::fromLatin1(safirPath),
                           Json{{"mode", "own"}, {"data", {{"enabled", true}, {"api_access_key", "3fa9c1d2"}, {"bot_id", 12345678}}}}));
    BaleSafirPage* page = openPage();
    ASSERT_TRUE(check(page, "safirEnabled")->isChecked());

    // A blank number sends nothing.
    page->testPhoneField()->setText(QStringLiteral("   "));
    page->testButton()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("لطفاً شماره موبایل تست را وارد کنید.")));
    EXPECT_TRUE(sent("POST", "/channels/bale/safir/test").empty());

    // Unsaved edits and the typed number stay after a test.
    page->botIdField()->setText(QStringLiteral("999"));
    page->testPhoneField()->setText(QStringLiteral(" ۰۹۱۲۳۴۵۶۷۸۹ "));
    // Forgets the earlier requests, so the checks below see only what this test message causes.
    clearRequests();
    page->testButton()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("پیام تست سفیر به 09123456789 ارسال شد.")));
    EXPECT_EQ(snackBars->lastTone(), SnackTone::success);
    // The success message alone does not show that the statistics were read again; the count going
    // from zero to one does.
    ASSERT_TRUE(waitUntil([&] { return page->totalSentLabel()->text() == QStringLiteral("۱ پیام"); }));
    ASSERT_TRUE(settled(page));
    // The spaces around the number are cut off but its Persian digits are sent as typed. The ASCII
    // form appears only in the message shown to the user.
    EXPECT_EQ(lastBody("POST", "/channels/bale/safir/test"), Json({{"phone", "۰۹۱۲۳۴۵۶۷۸۹"}}));
    EXPECT_NE(page->lastSentLabel()->text(), QStringLiteral("هنوز ارسالی ثبت نشده"));
    EXPECT_EQ(page->botIdField()->text(), QStringLiteral("999"));
    EXPECT_EQ(page->testPhoneField()->text(), QStringLiteral(" ۰۹۱۲۳۴۵۶۷۸۹ "));

    // A refusal is told in red; nothing is read again.
    clearRequests();
    page->testPhoneField()->setText(QStringLiteral("12345"));
    page->testButton()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("شماره موبایل معتبر نیست.")));
    EXPECT_EQ(snackBars->lastTone(), SnackTone::error);
    ASSERT_TRUE(settled(page));
    // Only a successful test changes the statistics, so after a refusal there is no reason to read
    // them again.
    EXPECT_TRUE(sent("GET", safirPath).empty());
}

TEST_F(SafirPageTest, ATestWhileSafirIsOffIsRefusedByTheBackend)
{
    BaleSafirPage* page = openPage();
    // The owner's number is already in the test field, so the click passes the check for a blank
    // number and the request reaches the backend.
    page->testButton()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("سفیر بله خاموش است؛ ابتدا آن را روشن و ذخیره کنید.")));
    EXPECT_EQ(page->totalSentLabel()->text(), QStringLiteral("۰ پیام"));
}

TEST_F(SafirPageTest, AFailedLoadOffersNoSave)
{
    // Both backends fail, otherwise the fallback could still fill the form.
    primary->script("GET", safirPath, Reply::error(500, "خطای سرور"));
    fallback->script("GET", safirPath, Reply::error(500, "خطای سرور"));
    BaleSafirPage* page = openPage();
    EXPECT_TRUE(page->state().hasError());
    // Saving is blocked because the form does not hold the stored settings, and sending it would
    // overwrite them with defaults.
    EXPECT_FALSE(page->appBarSave()->isEnabled());
}

TEST_F(SafirPageTest, AWideWindowShowsTwoColumns)
{
    BaleSafirPage* page = openPage();
    // The layout has to follow the window in both directions, so it is widened first and then
    // narrowed. The exact width at which it changes is left open between 600 and 1280.
    root->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return page->isTwoColumns(); }));
    root->resize(600, 800);
    ASSERT_TRUE(waitUntil([&] { return !page->isTwoColumns(); }));
}

} // namespace
