/*
 * Checks the bot menu editor at two levels. The functions in menu that lay out, sort, read and
 * write items are called directly, without a page or server. The page tests then edit items
 * through their cards and follow the change into items(), the preview and the saved body. One save
 * makes two requests, the keyboard section first and the menu second, and a failed keyboard
 * request stops the menu from being sent. Several tests therefore look at the recorded requests
 * and their order, not just at the last body.
 */
#include "features/bots/telegram_menu_page.h"

#include "bot_page_fixture.h"
#include "features/bots/menu_items.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// Builds an item with just the fields the preview needs; the key follows from the label, so "A"
// gets "custom_A".
Json item(const char* label, bool active = true, bool solo = false)
{
    return Json{{"key", std::string("custom_") + label}, {"label", label}, {"is_active", active}, {"solo_row", solo}};
}

// Joins each row into one string, so {"B", "C"} becomes "B|C" and a failed comparison prints the
// rows readably.
QStringList flat(const QList<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(QLatin1Char('|'));
    return out;
}

TEST(MenuPreviewTest, RowsFollowTheWidthTheFirstAloneAndOwnRows)
{
    const Json five = Json::array({item("A"), item("B"), item("C"), item("D"), item("E")});
    // With three a row and the first alone, A takes a row, B, C and D fill the next, and E is left
    // over. In the own-row case B closes A's row although it has space for one more, and C starts
    // a fresh one. A blank label is drawn as a dash so that its button still takes its place.
    const struct
    {
        const char* name;
        Json items;
        // Held between 1 and 4 before rows are filled: 9 acts as 4 and gives "A|B|C|D" and "E",
        // while 0 acts as 1 and puts every button on its own row.
        int perRow;
        // Applies to the first active item. X is inactive and skipped beforehand, so A is the one
        // that stands alone.
        bool firstAlone;
        // With nothing active this is an empty list, not a list holding one empty row.
        QStringList rows;
    } cases[] = {
        {"four a row, first alone", five, 4, true, {"A", "B|C|D|E"}},
        {"three a row, first alone", five, 3, true, {"A", "B|C|D", "E"}},
        {"own row in the middle", Json::array({item("A"), item("B", true, true), item("C"), item("D")}), 2, false, {"A", "B", "C|D"}},
        {"the first active is the first", Json::array({item("X", false), item("A"), item("B"), item("C")}), 2, true, {"A", "B|C"}},
        {"blank label", Json::array({item("  "), item("B")}), 2, false, {"—|B"}},
        {"width held within 1 to 4", five, 9, false, {"A|B|C|D", "E"}},
        {"width below 1", Json::array({item("A"), item("B")}), 0, false, {"A", "B"}},
        {"none active", Json::array({item("A", false)}), 2, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flat(menu::previewRows(c.items, c.perRow, c.firstAlone)), c.rows) << c.name;
}

TEST(MenuItemTest, ItemsAreReadSortedAndWrittenAsTheBackendTakesThem)
{
    // "orders" and "profile" share position 2 and must keep the order they came in, so the sort
    // has to be stable.
    const Json loaded = menu::sortedByPosition(Json::array({menu::itemOf(Json{{"key", "cart"}, {"position", 3}}),
                                                            menu::itemOf(Json{{"key", "home"}, {"position", 1}}),
                                                            menu::itemOf(Json{{"key", "orders"}, {"position", 2}}),
                                                            menu::itemOf(Json{{"key", "profile"}, {"position", 2}})}));
    QStringList keys;
    for (const Json& i : loaded)
        keys << json::text(i, "key");
    EXPECT_EQ(keys, (QStringList{"home", "orders", "profile", "cart"}));

    // A system item is written as one whatever kind it came with.
    const Json system = menu::itemBody(menu::itemOf(Json{{"key", "cart"}, {"kind", "link"}, {"label", "  سبد  "}, {"url", "  "}}), 4);
    EXPECT_EQ(system.dump(), Json({{"key", "cart"}, {"kind", "system"}, {"label", "سبد"}, {"is_active", false}, {"solo_row", false},
                                   {"position", 4}, {"style", nullptr}, {"icon_custom_emoji_id", nullptr}, {"url", nullptr},
                                   {"web_app_url", nullptr}, {"reply_text", nullptr}})
                                 .dump());
    // A key outside the system ones keeps the kind it came with. A missing label is written as an
    // empty string, unlike the optional fields, which become null.
    const Json custom = menu::itemBody(menu::itemOf(Json{{"key", "custom_1"}, {"kind", "message"}, {"url", " https://x "}, {"style", "danger"}}), 0);
    EXPECT_EQ(custom["kind"], "message");
    EXPECT_EQ(custom["url"], "https://x");
    EXPECT_EQ(custom["style"], "danger");
    EXPECT_EQ(custom["label"], "");
    // The key alone decides; neither item here has a kind.
    EXPECT_TRUE(menu::isSystem(Json{{"key", "home"}}));
    EXPECT_FALSE(menu::isSystem(Json{{"key", "custom_9"}}));
    // A new key never repeats one in the list.
    EXPECT_EQ(menu::newCustomKey(Json::array({Json{{"key", "custom_5"}}, Json{{"key", "custom_6"}}}), 5), QStringLiteral("custom_7"));
}

// The page edits two sections at once, so its tests need both paths.
const std::string keyboardPath = test::sectionPath("keyboard");
const std::string menuPath = test::sectionPath("menu");

class MenuPageTest : public test::BotPageTest<TelegramMenuPage>
{
protected:
    static QStringList keysOf(const Json& items)
    {
        QStringList out;
        for (const Json& i : items)
            out << json::text(i, "key");
        return out;
    }
};

TEST_F(MenuPageTest, TheKeyboardValuesAreHeldWithinTheirBounds)
{
    // Missing or null "persistent" reads as on, and a missing width as 2. Stored widths are
    // brought into 1 to 4, so 0 gives 1 and 7 gives 4, while 2.6 is cut to 2.
    const struct
    {
        Json keyboard;
        bool persistent;
        int perRow;
    } cases[] = {
        {Json::object(), true, 2}, {Json{{"reply_per_row", 0}}, true, 1}, {Json{{"reply_per_row", 7}, {"persistent", false}}, false, 4},
        {Json{{"reply_per_row", 2.6}, {"persistent", nullptr}}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyboard.dump());
        serveSection("keyboard", c.keyboard);
        TelegramMenuPage* page = openPage();
        EXPECT_EQ(page->persistentSwitch()->isChecked(), c.persistent);
        EXPECT_EQ(page->perRowSlider()->value(), c.perRow);
        EXPECT_FALSE(page->syncLabelsSwitch()->isChecked());
        // Correcting a stored value while loading isn't an edit by the user, so the page must not
        // report unsaved input.
        EXPECT_FALSE(page->hasUnsavedInput());
        // Called directly, and it sends both sections even though nothing was changed.
        page->save();
        ASSERT_TRUE(settled(page));
        // The corrected values are sent, and just the three keyboard keys this page edits, without
        // the rest of that section.
        EXPECT_EQ(lastBody("PUT", keyboardPath),
                  Json({{"persistent", c.persistent}, {"first_item_alone", false}, {"reply_per_row", c.perRow}}));
    }
}

TEST_F(MenuPageTest, TheSeededMenuIsSortedAndSavedInItsNewOrder)
{
    TelegramMenuPage* page = openPage();
    // The seed holds the system items out of order.
    EXPECT_EQ(keysOf(page->items()).mid(0, 4), (QStringList{"categories", "cart", "home", "orders"}));
    const auto cards = page->itemCards();
    // Must hold before the cards are indexed below.
    ASSERT_EQ(cards.size(), 9);
    // System items have neither a kind nor a delete.
    EXPECT_EQ(cards[0]->kindBox(), nullptr);
    EXPECT_EQ(cards[0]->removeButton(), nullptr);
    // The first card can't move up and the last can't move down, so a move stays within the list.
    EXPECT_FALSE(cards[0]->upButton()->isEnabled());
    EXPECT_FALSE(cards.back()->downButton()->isEnabled());
    ASSERT_NE(cards.back()->kindBox(), nullptr);
    // The preview: the first button alone, then two a row, home on its own.
    const QStringList rows = flat(page->preview()->rows());
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0], json::text(page->items()[0], "label"));
    // "cart" is alone although two would fit, because "home" comes next and takes a row of its
    // own.
    EXPECT_EQ(rows[1], json::text(page->items()[1], "label"));
    EXPECT_EQ(rows[2], json::text(page->items()[2], "label"));

    // Moving "cart" down swaps it with the item after it, so "home" goes up to index 1.
    cards[1]->downButton()->click();
    EXPECT_EQ(keysOf(page->items()).mid(0, 3), (QStringList{"categories", "home", "cart"}));
    const Json menu = saveAndRead(page, QStringLiteral("منو ذخیره شد."), "menu");
    EXPECT_EQ(menu["sync_labels"], false);
    // Positions are numbered afresh from 0 in list order on saving, so the stored numbers can't
    // disagree with the order on screen.
    for (size_t i = 0; i < menu["items"].size(); ++i)
        EXPECT_EQ(menu["items"][i]["position"], int(i));
    EXPECT_EQ(menu["items"][1]["key"], "home");
    EXPECT_EQ(menu["items"][0]["kind"], "system");
    // The keyboard went first, with its three keys only.
    const auto all = allSentToEither();
    // Minus one means not found. A missing menu request would leave menuAt at -1 and fail the
    // order check below.
    int keyboardAt = -1;
    int menuAt = -1;
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[size_t(i)].method == "PUT" && all[size_t(i)].path == keyboardPath)
            keyboardAt = i;
        if (all[size_t(i)].method == "PUT" && all[size_t(i)].path == menuPath)
            menuAt = i;
    }
    // Has to stop the test on failure, since keyboardAt is used as an index further down.
    ASSERT_GE(keyboardAt, 0);
    EXPECT_LT(keyboardAt, menuAt);
    EXPECT_EQ(all[size_t(keyboardAt)].json().size(), 3u);
}

TEST_F(MenuPageTest, ACustomButtonIsAddedEditedAndKeptAfterTheSave)
{
    TelegramMenuPage* page = openPage();
    const size_t before = page->items().size();
    page->addCustomButton()->click();
    ASSERT_EQ(page->items().size(), before + 1);
    // A copy, so the key can still be compared after the card has changed the item.
    const Json added = page->items().back();
    EXPECT_TRUE(json::text(added, "key").startsWith(QLatin1String("custom_")));
    EXPECT_EQ(added["kind"], "message");
    EXPECT_EQ(added["label"], "دکمه جدید");
    EXPECT_EQ(added["is_active"], true);

    menu::MenuItemCard* card = page->itemCards().back();
    // isVisibleTo asks whether the field would show if the card did, so the answer doesn't depend
    // on a window being on screen. A message offers its reply text and a link its address.
    EXPECT_TRUE(card->replyField()->isVisibleTo(card));
    EXPECT_FALSE(card->urlField()->isVisibleTo(card));
    // The entry is found by the kind stored with it, which keeps the test free of the visible
    // wording and the order of the box.
    card->kindBox()->setCurrentIndex(card->kindBox()->findData(QStringLiteral("link")));
    EXPECT_TRUE(card->urlField()->isVisibleTo(card));
    card->urlField()->setText(QStringLiteral("  https://naghsh.gallery  "));
    // Back to a message: the link typed stays and is sent.
    card->kindBox()->setCurrentIndex(card->kindBox()->findData(QStringLiteral("message")));
    card->labelField()->setText(QStringLiteral("وبلاگ ما"));
    card->styleBox()->setCurrentIndex(card->styleBox()->findData(QStringLiteral("success")));
    // The preview follows.
    EXPECT_TRUE(flat(page->preview()->rows()).join(QLatin1Char('|')).contains(QStringLiteral("وبلاگ ما")));

    page->syncLabelsSwitch()->click();
    const Json body = saveAndRead(page, QStringLiteral("منو ذخیره شد."), "menu");
    EXPECT_EQ(body["sync_labels"], true);
    const Json sentItem = body["items"].back();
    EXPECT_EQ(sentItem["key"], added["key"]);
    EXPECT_EQ(sentItem["kind"], "message");
    // The hidden field's text is still sent, without its outer spaces, so changing the kind back
    // and forth loses nothing.
    EXPECT_EQ(sentItem["url"], "https://naghsh.gallery");
    EXPECT_EQ(sentItem["style"], "success");
    // The reply field was left empty, which is sent as null.
    EXPECT_EQ(sentItem["reply_text"], nullptr);
    // No reload: the key the page made stays, and the switch stays on.
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->items().back()["key"], added["key"]);
    EXPECT_TRUE(page->syncLabelsSwitch()->isChecked());
    EXPECT_EQ(sent("GET", menuPath).size(), 1u);
    // A second save with no edit in between, to show that the switch is still sent as on and
    // wasn't reset by the first.
    page->save();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastBody("PUT", menuPath)["sync_labels"], true);
    // The backend renamed the inline button after the menu's label.
    const Json texts = run(session->api().get(QStringLiteral("/channels/telegram/texts")));
    for (const Json& t : texts["data"])
        if (t["key"] == "btn_categories")
            EXPECT_EQ(t["value"], page->items()[0]["label"]);

    // Removing: a custom item goes; a system one has nothing to remove it with.
    page->itemCards().back()->removeButton()->click();
    // The last card is the added one, so removing it brings the count back to where the test
    // began.
    EXPECT_EQ(page->items().size(), before);
}

TEST_F(MenuPageTest, AFailedKeyboardSaveSendsNoMenuAndAFailedMenuKeepsTheEdits)
{
    TelegramMenuPage* page = openPage();
    page->itemCards().front()->labelField()->setText(QStringLiteral("دسته‌ها"));
    // The trailing 1 limits the script to one answer, so the next save gets past the keyboard and
    // reaches the menu.
    primary->script("PUT", keyboardPath, Reply::error(500, "خطای چیدمان"), 1);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("خطای چیدمان")));
    ASSERT_TRUE(settled(page));
    // The menu is held back when the keyboard fails, so nothing of it is stored after a failed
    // first step.
    EXPECT_TRUE(sent("PUT", menuPath).empty());
    // Save has to be available again, or the user couldn't retry after the error.
    EXPECT_TRUE(page->appBarSave()->isEnabled());

    snacks.clear();
    primary->script("PUT", menuPath, Reply::error(422, "منو پذیرفته نشد"), 1);
    page->save();
    // Waits for whatever message comes first and checks its text afterwards, so a wrong message
    // fails on its wording and not by running out of time.
    ASSERT_TRUE(waitUntil([&] { return !snacks.isEmpty(); }));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(snacks.back().contains(QStringLiteral("منو پذیرفته نشد")));
    // The refused label stays in the field and still counts as unsaved, so the user can correct it
    // or try again.
    EXPECT_EQ(page->itemCards().front()->labelField()->text(), QStringLiteral("دسته‌ها"));
    EXPECT_TRUE(page->hasUnsavedInput());

    // The next save sends both again.
    clearRequests();
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("منو ذخیره شد.")));
    // The keyboard was already accepted in the previous attempt, yet it is sent again: a retry
    // repeats the whole save, not just the failed half.
    EXPECT_EQ(sent("PUT", keyboardPath).size(), 1u);
    EXPECT_EQ(lastBody("PUT", menuPath)["items"][0]["label"], "دسته‌ها");
}

TEST_F(MenuPageTest, SavingBalesMenuMakesItsMenuAndKeyboardItsOwn)
{
    // Store 1's Bale keyboard still follows Telegram.
    ASSERT_EQ(run(session->api().get(QStringLiteral("/channels/bale/settings/keyboard")))["data"]["mode"], "shared");
    TelegramMenuPage* page = openPage(true);
    // Bale's own menu, with its own order.
    EXPECT_EQ(keysOf(page->items()).front(), QStringLiteral("cart"));
    // Nothing was edited; saving is enough to give Bale its own copy of both sections.
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("منو ذخیره شد.")));
    EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/keyboard")["mode"], "own");
    // The envelope's data holds the page's three keyboard keys, as Telegram's body does at its top
    // level.
    EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/keyboard")["data"].size(), 3u);
    EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/menu")["mode"], "own");
    EXPECT_TRUE(lastBody("PUT", "/channels/bale/settings/menu")["data"].contains("items"));
    // Read from the server, so this covers the stored mode, which was "shared" at the start.
    EXPECT_EQ(run(session->api().get(QStringLiteral("/channels/bale/settings/keyboard")))["data"]["mode"], "own");
}

} // namespace
