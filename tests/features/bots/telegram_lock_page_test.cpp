/*
 * Exercises the channel lock page: adding, switching and removing channels, then saving the list
 * to the dev server. Typed names pass through the page's rules into channels(), the rows are drawn
 * from that list, and a save sends it together with the lock's own switch. After a save the form
 * takes over the section in the answer, or keeps what it sent when the answer has none. Tests that
 * script an opening answer do so before openPage, and snacks are cleared where an earlier message
 * could satisfy a later wait.
 */
#include "features/bots/telegram_lock_page.h"

#include "bot_page_fixture.h"
#include "core/widgets/app_empty_state.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

const std::string lockPath = test::sectionPath("lock");

class LockPageTest : public test::BotPageTest<TelegramLockPage>
{
protected:
    // Returns the row titles in display order without their direction marks, and checks on the way
    // that both marks are there.
    QStringList titles(TelegramLockPage* page) const
    {
        QStringList out;
        // Each title an isolated "@name": the marks that keep the "@" ahead are left out here.
        for (QLabel* label : page->channelRows()->findChildren<QLabel*>(QStringLiteral("channelTitle"))) {
            // U+2066 opens a left-to-right isolate and U+2069 closes it. For a channel named one
            // the label holds six characters, and mid(1, 4) leaves the four of "@one".
            EXPECT_TRUE(label->text().startsWith(QChar(0x2066)) && label->text().endsWith(QChar(0x2069))) << label->text().toStdString();
            out << label->text().mid(1, label->text().size() - 2);
        }
        return out;
    }
};

TEST_F(LockPageTest, AddingAChannelFollowsItsRules)
{
    primary->script("GET", lockPath,
                    Reply::json(Json{{"data", {{"enabled", true}, {"channels", {{{"username", "shop_news"}, {"is_active", true}}}}}}}));
    // The cases share one page and run in order, so a name accepted earlier is still in the list
    // for the later ones. Outer spaces and a single leading "@" are dropped before the checks.
    // "@abc" leaves three characters and is refused, "abcd" has four and passes, and "@@wxyz"
    // loses one "@" and is stored as "@wxyz". Duplicates are compared with case, so "Shop_News" is
    // accepted beside "shop_news".
    const struct
    {
        const char* typed;
        const char* refusal; // none: added
        const char* added;
    } cases[] = {
        {"@abc", "نام کاربری کانال معتبر نیست", nullptr},
        {"   ", "نام کاربری کانال معتبر نیست", nullptr},
        {"shop_news", "این کانال قبلاً اضافه شده", nullptr},
        {"@shop_news", "این کانال قبلاً اضافه شده", nullptr},
        {"  abcd  ", nullptr, "abcd"},
        {"@@wxyz", nullptr, "@wxyz"},
        {"Shop_News", nullptr, "Shop_News"},
    };
    TelegramLockPage* page = openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Neighbouring cases expect the same refusal, so a snack left from the one before would
        // hide a missing message.
        snacks.clear();
        const int before = int(page->channels().size());
        page->usernameField()->setText(QString::fromUtf8(c.typed));
        page->addButton()->click();
        if (c.refusal) {
            EXPECT_TRUE(waitForSnack(QString::fromUtf8(c.refusal)));
            EXPECT_EQ(int(page->channels().size()), before);
            // The field keeps what was typed.
            EXPECT_EQ(page->usernameField()->text(), QString::fromUtf8(c.typed));
            continue;
        }
        // Stops here if nothing was added, as back() below would then be looking at an older
        // channel.
        ASSERT_EQ(int(page->channels().size()), before + 1);
        // A new channel starts active and with an explicit null title, and the field is emptied
        // for the next name.
        EXPECT_EQ(page->channels().back(), Json({{"username", c.added}, {"title", nullptr}, {"is_active", true}}));
        EXPECT_TRUE(page->usernameField()->text().isEmpty());
    }
    // Enter adds as the button does.
    page->usernameField()->setText(QStringLiteral("enter_channel"));
    QTest::keyClick(page->usernameField(), Qt::Key_Return);
    EXPECT_EQ(page->channels().back()["username"], "enter_channel");
    // Each row shows "@" and the name as it is stored, also one stored with its own "@".
    EXPECT_EQ(titles(page), (QStringList{QStringLiteral("@shop_news"), QStringLiteral("@abcd"), QStringLiteral("@@wxyz"),
                                         QStringLiteral("@Shop_News"), QStringLiteral("@enter_channel")}));
    EXPECT_EQ(titles(page).back(), QStringLiteral("@enter_channel"));
}

TEST_F(LockPageTest, LoadedChannelsKeepTheirOtherKeysAndAMissingFlagIsInactive)
{
    // Three stored shapes: a full object with a key beyond the usual three, an object without its
    // flag, and a bare string in place of an object.
    const Json channels = Json::array({Json{{"username", "one"}, {"title", "کانال یک"}, {"is_active", true}, {"member_count", 12}},
                                       Json{{"username", "two"}, {"title", nullptr}},
                                       "@legacy"});
    serveSection("lock", Json{{"enabled", "true"}, {"channels", channels}});
    TelegramLockPage* page = openPage();
    const auto toggles = page->channelRows()->findChildren<QCheckBox*>(QStringLiteral("channelActive"));
    // Must hold before the lists are indexed below.
    ASSERT_EQ(toggles.size(), 3);
    EXPECT_TRUE(toggles[0]->isChecked());
    EXPECT_FALSE(toggles[1]->isChecked());
    const auto lines = page->channelRows()->findChildren<QLabel*>(QStringLiteral("channelLine"));
    EXPECT_EQ(lines[1]->text(), QStringLiteral("غیرفعال"));
    EXPECT_EQ(titles(page), (QStringList{QStringLiteral("@one"), QStringLiteral("@two"), QStringLiteral("@legacy")}));
    // "true" as text is not on.
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("lockEnabled"))->isChecked());

    primary->clearScripts();
    page->appBarSave()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("قفل کانال ذخیره شد.")));
    const Json body = lastBody("PUT", lockPath);
    EXPECT_EQ(body["enabled"], false);
    // The whole object goes back, member_count included, so a save doesn't strip what the server
    // keeps on a channel.
    EXPECT_EQ(body["channels"][0], channels[0]);
    // Without a flag it goes back without one, unless its switch is turned.
    EXPECT_EQ(body["channels"][1], channels[1]);
    // The bare string is turned into an object on loading: its "@" is dropped, and no flag is made
    // up for it.
    EXPECT_EQ(body["channels"][2], Json({{"username", "legacy"}}));

    // The switches are looked up again because the list found earlier dates from before the save.
    page->channelRows()->findChildren<QCheckBox*>(QStringLiteral("channelActive"))[1]->click();
    // Turning the switch writes the flag that was missing and leaves the null title alone.
    EXPECT_EQ(page->channels()[1], Json({{"username", "two"}, {"title", nullptr}, {"is_active", true}}));
}

TEST_F(LockPageTest, RemovingTheLastChannelShowsTheEmptyStateAndSavesAnEmptyList)
{
    TelegramLockPage* page = openPage();
    ASSERT_EQ(page->channels().size(), 2u);
    // The buttons are searched for on every turn, since a removal changes the rows. The loop ends
    // only because each click takes one channel away.
    while (!page->channels().empty())
        page->channelRows()->findChildren<QToolButton*>(QStringLiteral("removeChannel")).front()->click();
    EXPECT_NE(page->channelRows()->findChild<AppEmptyState*>(QStringLiteral("noChannels")), nullptr);
    // Removing channels counts as an edit just as typing does, even with no channel left.
    EXPECT_TRUE(page->hasUnsavedInput());
    page->appBarSave()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("قفل کانال ذخیره شد.")));
    // An emptied list is sent as an empty array, not as null and not by leaving the key out, so
    // the server can tell that it was cleared.
    EXPECT_EQ(lastBody("PUT", lockPath)["channels"], Json::array());
    EXPECT_FALSE(page->hasUnsavedInput());
}

TEST_F(LockPageTest, TheFormShowsWhatWasStoredOrKeepsWhatWasSent)
{
    TelegramLockPage* page = openPage();
    // This pointer is used across two saves, so the page has to update the switch in place and not
    // replace it.
    auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("lockEnabled"));
    ASSERT_TRUE(enabled->isChecked());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("lockEnabledLine"))->text(), QStringLiteral("قفل روشن است"));

    // The backend's answer holds the section as it stored it.
    primary->script("PUT", lockPath,
                    Reply::json(Json{{"data", {{"enabled", false}, {"channels", {{{"username", "stored"}, {"is_active", true}}}}}}}), 1);
    // Added so that the answer and the form differ: if "newchannel" were still listed after the
    // save, the page would have ignored what the server stored.
    page->usernameField()->setText(QStringLiteral("newchannel"));
    page->addButton()->click();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("ذخیره شد")));
    ASSERT_TRUE(settled(page));
    // Nobody clicked the switch before this save, so its new state can only come from the answer.
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_EQ(titles(page), QStringList{QStringLiteral("@stored")});

    // An answer without the section keeps what was sent, not an empty lock.
    snacks.clear();
    // The answer's message is the text the snack shows, which is what the wait below looks for.
    primary->script("PUT", lockPath, Reply::json(Json{{"message", "ثبت شد"}}), 1);
    // The answer before this one left the switch off, so the click turns it on.
    enabled->click();
    page->usernameField()->setText(QStringLiteral("kept_channel"));
    page->addButton()->click();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("ثبت شد")));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(enabled->isChecked());
    // One name came from the earlier answer and the other was typed since; both stay when the
    // answer brings no section.
    EXPECT_EQ(titles(page), (QStringList{QStringLiteral("@stored"), QStringLiteral("@kept_channel")}));
    // A successful save settles the form even without a section in the answer, with what was sent
    // as the new starting point.
    EXPECT_FALSE(page->hasUnsavedInput());
}

TEST_F(LockPageTest, TheBaleLockIsSavedInItsOwnEnvelopeAndTheHubCountsIt)
{
    TelegramLockPage* page = openPage(true);
    EXPECT_EQ(page->title(), QStringLiteral("قفل کانال بله"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("lockInfoText"))->text().endsWith(QStringLiteral("https://ble.ir")));
    // Bale starts with no channels although the seeded Telegram lock has two, so the lists are
    // separate.
    EXPECT_TRUE(page->channels().empty());
    page->findChild<QCheckBox*>(QStringLiteral("lockEnabled"))->click();
    page->usernameField()->setText(QStringLiteral("naghsh_bale"));
    page->addButton()->click();
    const Json body = saveAndRead(page, QStringLiteral("قفل کانال ذخیره شد."), "lock", true);
    // Bale's body wraps the section: "mode" stands beside "data", and the keys that Telegram sends
    // at the top level sit one step deeper.
    EXPECT_EQ(body["mode"], "own");
    EXPECT_EQ(body["data"]["enabled"], true);
    EXPECT_EQ(body["data"]["channels"][0]["username"], "naghsh_bale");
    const Json stored = run(session->api().get(QStringLiteral("/channels/bale/settings/lock")));
    // In the answer read back, the outer "data" is the server's usual wrapper and the inner one
    // belongs to the envelope.
    EXPECT_EQ(stored["data"]["mode"], "own");
    EXPECT_EQ(stored["data"]["data"]["channels"].size(), 1u);
}

} // namespace
