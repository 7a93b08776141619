/*
 * Tests the support settings page: how its two flags are read, what a save sends, how failures are
 * handled, and how the cards are arranged by width. The page is opened against scripted or stored
 * sections, edited through widgets found by their keys, and judged by the PUT body and by what it
 * shows afterwards. A successful save is followed by a fresh GET, so the form ends up with the
 * backend's values rather than the typed ones, whereas a refused save leaves the typed text alone.
 */
#include "features/bots/telegram_support_page.h"

#include "bots_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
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

const char* const supportPath = "/channels/telegram/support";

// The widgets carry the section's own keys as object names, so one string finds both the field on
// the page and the value in the body.
class SupportPageTest : public test::BotsTest
{
protected:
    TelegramSupportPage* openPage(bool bale = false) { return open(new TelegramSupportPage(*session, bale)); }
    QCheckBox* check(QWidget* page, const char* name) const { return page->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    QLineEdit* field(QWidget* page, const char* name) const { return page->findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

// The two flags lean opposite ways: enabled is on only for a true, show_faq_first is off only for
// a false. Numbers count as neither, so 1 leaves enabled off and 0 leaves show_faq_first on.
TEST_F(SupportPageTest, FlagsReadByTheirOwnRules)
{
    const struct
    {
        Json section;
        bool enabled;
        bool faqFirst;
    } cases[] = {
        {Json::object(), false, true},
        {Json{{"enabled", "true"}, {"show_faq_first", nullptr}}, false, true},
        {Json{{"enabled", true}, {"show_faq_first", false}}, true, false},
        {Json{{"enabled", 1}, {"show_faq_first", 0}}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section.dump());
        primary->script("GET", supportPath, Reply::json(Json{{"data", c.section}}));
        // Both servers get the round's section, so the page cannot pick up a different one from
        // the fallback.
        fallback->script("GET", supportPath, Reply::json(Json{{"data", c.section}}));
        TelegramSupportPage* page = openPage();
        EXPECT_EQ(check(page, "enabled")->isChecked(), c.enabled);
        EXPECT_EQ(check(page, "show_faq_first")->isChecked(), c.faqFirst);
        // With support off the suggestion cannot be changed, but keeps its value.
        EXPECT_EQ(check(page, "show_faq_first")->isEnabled(), c.enabled);
        EXPECT_TRUE(field(page, "title")->text().isEmpty());
        // Each round opens a page of its own. The old one is closed and its work allowed to finish
        // before the next section is scripted.
        navigator->pop();
        ASSERT_TRUE(waitForIdle());
    }
}

// The field shows the username without its @, and the body carries it with exactly one, also when
// the user types the @ as here.
TEST_F(SupportPageTest, ASaveSendsTrimmedTextsWithTheAtAndReloads)
{
    TelegramSupportPage* page = openPage();
    EXPECT_EQ(page->title(), QStringLiteral("پشتیبانی تلگرام"));
    EXPECT_EQ(field(page, "telegram_username")->text(), QStringLiteral("naghsh_support"));
    field(page, "telegram_username")->setText(QStringLiteral("@naghsh_help"));
    field(page, "title")->setText(QStringLiteral("  پشتیبانی  "));
    check(page, "enabled")->click();
    // Forgets the GET of the first load, so the wait below is met only by the reload that follows
    // the save.
    clearRequests();
    page->appBarSave()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات پشتیبانی ذخیره شد.")));
    ASSERT_TRUE(waitUntil([&] { return !sent("GET", supportPath).empty(); }));
    ASSERT_TRUE(settled(page));
    const Json body = lastBody("PUT", supportPath);
    // All seven keys go out, including the body, phone and hours that were not touched.
    EXPECT_EQ(body, Json({{"enabled", false},
                          {"title", "پشتیبانی"},
                          {"body", "سوال‌تان را بنویسید؛ در ساعات کاری پاسخ می‌دهیم."},
                          {"phone", "02188001122"},
                          {"telegram_username", "@naghsh_help"},
                          {"hours", "شنبه تا پنجشنبه ۹ تا ۱۸"},
                          {"show_faq_first", true}}));
    // The form shows what the backend stored.
    EXPECT_EQ(field(page, "title")->text(), QStringLiteral("پشتیبانی"));
    EXPECT_FALSE(page->hasUnsavedInput());

    // A refused save keeps what was typed.
    primary->script("PUT", supportPath, Reply::error(422, "یوزرنیم معتبر نیست."), 1);
    field(page, "hours")->setText(QStringLiteral("همه روزه"));
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("یوزرنیم معتبر نیست.")));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(field(page, "hours")->text(), QStringLiteral("همه روزه"));
}

TEST_F(SupportPageTest, AFailedLoadOffersNoSaveAndTheBaleUsernameHasItsOwnLabel)
{
    // Both servers fail on the Telegram path only, so the Bale page opened next still loads and
    // can be saved.
    primary->script("GET", supportPath, Reply::error(500, "خطای سرور"));
    fallback->script("GET", supportPath, Reply::error(500, "خطای سرور"));
    TelegramSupportPage* page = openPage();
    EXPECT_TRUE(page->state().hasError());
    EXPECT_FALSE(page->appBarSave()->isEnabled());

    TelegramSupportPage* bale = openPage(true);
    EXPECT_EQ(bale->title(), QStringLiteral("پشتیبانی بله"));
    field(bale, "phone")->setText(QStringLiteral("02100000000"));
    bale->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات پشتیبانی ذخیره شد.")));
    // Bale wraps the section: the phone is under "data", beside a "mode" of "own".
    EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/support")["mode"], "own");
    EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/support")["data"]["phone"], "02100000000");
}

TEST_F(SupportPageTest, WideWindowsPutTheLinksBesideTheSettings)
{
    TelegramSupportPage* page = openPage();
    // The cards are looked up once and cardOrder() is compared by pointer, so a change of width
    // has to move these same widgets, not build new ones.
    QWidget* settings = page->findChild<QWidget*>(QStringLiteral("supportSettings"));
    QWidget* contact = page->findChild<QWidget*>(QStringLiteral("supportContact"));
    QWidget* links = page->findChild<QWidget*>(QStringLiteral("supportLinks"));
    root->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return page->cardOrder() == QList<QWidget*>{settings, links, contact}; }));
    // The untitled cards start with their content: no empty title's strip above it.
    const QWidget* firstSwitch = settings->findChild<QCheckBox*>(QStringLiteral("enabled"));
    ASSERT_NE(firstSwitch, nullptr);
    // Measures the switch's top edge in the card's own coordinates. At most 16 pixels leaves room
    // for padding but not for a title row.
    EXPECT_LE(firstSwitch->mapTo(settings, QPoint(0, 0)).y(), 16);
    // At 700 wide the contact card comes before the links again, so the width where the order
    // changes lies above 700 and at or below 1280.
    root->resize(700, 800);
    ASSERT_TRUE(waitUntil([&] { return page->cardOrder() == QList<QWidget*>{settings, contact, links}; }));
}

} // namespace
