/*
 * Drives the bot texts page against a test backend and checks what it shows and what it sends. A
 * test usually serves a list of items, opens the page, picks a tab by index, opens a card's editor
 * by row, changes its fields and then reads the body of the save. Rows count within the current
 * tab, so the tab has to be chosen before a row is opened. Other tests cover reloads, empty tabs,
 * text direction, long lists and mouse presses. The last one calls the item helpers directly,
 * without a page.
 */
#include "features/bots/telegram_texts_page.h"

#include "bot_page_fixture.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/bots/bot_text_items.h"
#include "support/visual_order.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

const std::string textsPath = test::sectionPath("texts");

// The label and default are built from the key, so a test can foresee them: "btn_hint" gets a
// default ending in btn_hint, which the editor shows as placeholder. A null meta leaves the "meta"
// key out altogether instead of storing a null.
Json textItem(const char* key, const char* group, const char* value = "", Json meta = Json())
{
    Json item{{"key", key}, {"group", group}, {"label", std::string("برچسب ") + key}, {"default", std::string("پیش‌فرض ") + key}, {"value", value}};
    if (!meta.is_null())
        item["meta"] = std::move(meta);
    return item;
}

// The rows differ on purpose: "btn_hint" has a button's key but sits among the texts, "misc" is in
// a group that neither tested tab shows, the "btn_cart" link has spaces to trim, and the last item
// has no key and must not appear as a row.
const Json items = Json::array({
    textItem("welcome", "texts", "سلام"),
    textItem("btn_hint", "texts", "", Json{{"style", "danger"}, {"url", "https://kept"}}),
    textItem("misc", "other", "دیگر"),
    textItem("btn_cart", "buttons", "سبد", Json{{"style", "primary"}, {"icon_custom_emoji_id", "123"}, {"url", " https://x "}}),
    Json{{"key", ""}, {"group", "texts"}, {"value", "بی\u200Cکلید"}},
});

class TextsPageTest : public test::BotPageTest<TelegramTextsPage>
{
protected:
    // Reads the list's own model, so the result covers just the tab on show, in row order.
    static QStringList shownKeys(TelegramTextsPage* page)
    {
        QStringList keys;
        const RecordListModel* model = page->list()->records();
        for (int i = 0; i < model->rowCount(); ++i)
            keys << json::text(model->record(i), "key");
        return keys;
    }
};

TEST_F(TextsPageTest, TabsShowTheirGroupsAndASaveSendsEveryKeyedItem)
{
    serveSection("texts", items);
    TelegramTextsPage* page = openPage();
    EXPECT_EQ(shownKeys(page), (QStringList{"welcome", "btn_hint"}));
    EXPECT_EQ(page->guideLine()->text(), QStringLiteral("خالی بگذارید تا متن پیش\u200Cفرض استفاده شود. تگ\u200Cهای HTML تلگرام مجاز است."));
    // On the messages tab a "btn_" text has no button settings.
    texts::TextCardEditor* editor = page->editRow(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->styleBox(), nullptr);
    EXPECT_EQ(editor->valueField()->placeholderText(), QStringLiteral("پیش‌فرض btn_hint"));

    page->showTab(1);
    // Changing the tab closes the open editor, so the pointer taken on the first tab must not be
    // used again before it is reassigned.
    EXPECT_EQ(page->editor(), nullptr);
    EXPECT_EQ(shownKeys(page), QStringList{"btn_cart"});
    EXPECT_TRUE(page->guideLine()->text().startsWith(QStringLiteral("متن دکمه + استایل/آیکون.")));
    editor = page->editRow(0);
    ASSERT_NE(editor->styleBox(), nullptr);
    EXPECT_EQ(editor->styleBox()->currentData().toString(), QStringLiteral("primary"));
    // Open at first: it has a link.
    EXPECT_TRUE(editor->advancedButton()->isChecked());
    // Blanks alone count as empty: the save below sends null for this field, not three spaces.
    editor->emojiField()->setText(QStringLiteral("   "));

    primary->script("PUT", textsPath, Reply::json(Json{{"message", "ok"}}), 1);
    const Json body = saveAndRead(page, QStringLiteral("ok"), "texts");
    // The body is built from the items, not from the visible rows: "misc" is sent although neither
    // tab listed it, and the empty "btn_hint" goes as an empty string.
    EXPECT_EQ(body["texts"].dump(), Json({{"welcome", "سلام"}, {"btn_hint", ""}, {"misc", "دیگر"}, {"btn_cart", "سبد"}, {"", nullptr}}).dump());
    // The messages tab offers no settings for this item, yet its style and link are sent back as
    // loaded. Without them, saving a text could lose settings the user never saw.
    EXPECT_EQ(body["button_meta"]["btn_hint"].dump(),
              Json({{"style", "danger"}, {"icon_custom_emoji_id", nullptr}, {"url", "https://kept"}, {"web_app_url", nullptr}}).dump());
    EXPECT_EQ(body["button_meta"]["btn_cart"].dump(),
              Json({{"style", "primary"}, {"icon_custom_emoji_id", nullptr}, {"url", "https://x"}, {"web_app_url", nullptr}}).dump());
    EXPECT_FALSE(body["button_meta"].contains("welcome"));
    // An answer without the list keeps the items.
    EXPECT_EQ(page->items().size(), items.size());
}

TEST_F(TextsPageTest, TheDefaultButtonEmptiesALabelAndItsSettings)
{
    serveSection("texts", items);
    TelegramTextsPage* page = openPage();
    page->showTab(1);
    texts::TextCardEditor* editor = page->editRow(0);
    editor->resetButton()->click();
    EXPECT_TRUE(editor->valueField()->toPlainText().isEmpty());
    EXPECT_EQ(editor->styleBox()->currentData().toString(), QString());
    EXPECT_TRUE(editor->emojiField()->text().isEmpty());
    EXPECT_TRUE(editor->urlField()->text().isEmpty());
    EXPECT_TRUE(page->hasUnsavedInput());
    // Nothing is sent until the save.
    ASSERT_TRUE(waitForIdle());
    // Checked after the idle wait, since a request still on its way would otherwise be missed.
    EXPECT_TRUE(sent("PUT", textsPath).empty());
    primary->script("PUT", textsPath, Reply::json(Json{{"message", "ok"}}), 1);
    const Json body = saveAndRead(page, QStringLiteral("ok"), "texts");
    // A cleared label is sent as an empty string, while cleared settings are sent as null.
    EXPECT_EQ(body["texts"]["btn_cart"], "");
    EXPECT_EQ(body["button_meta"]["btn_cart"].dump(),
              Json({{"style", nullptr}, {"icon_custom_emoji_id", nullptr}, {"url", nullptr}, {"web_app_url", nullptr}}).dump());
}

TEST_F(TextsPageTest, WhatWasTypedSurvivesAReloadAndASaveAnswerNamesTheItems)
{
    TelegramTextsPage* page = openPage();
    // No items are served here, so the rows come from the backend's own data and are found by key.
    // A key that is not listed gives -1.
    const int welcome = page->rowOf(QStringLiteral("welcome"));
    ASSERT_GE(welcome, 0);
    page->editRow(welcome)->valueField()->setPlainText(QStringLiteral("درود!"));
    // Meanwhile another text changes on the backend.
    {
        // The lock guards data the backend also uses. Its scope ends before the reload, which
        // needs the backend to answer.
        std::lock_guard lock(primary->mutex());
        primary->data()["bot_sections"]["1"]["telegram"]["texts"]["values"]["cart_empty"] = "سبد خالی است";
    }
    page->reload(LoadMode::quiet);
    ASSERT_TRUE(settled(page));
    // The reload keeps the unsaved text in the open editor, while the untouched item below takes
    // its new value.
    EXPECT_EQ(page->editor()->valueField()->toPlainText(), QStringLiteral("درود!"));
    const int cartEmpty = page->rowOf(QStringLiteral("cart_empty"));
    EXPECT_EQ(json::text(page->list()->records()->record(cartEmpty), "value"), QStringLiteral("سبد خالی است"));

    // The answer lists one key fewer and one more.
    Json listed = Json::array();
    // Fetched before the save, so this list does not hold the text just typed.
    const Json current = run(session->api().get(QStringLiteral("/channels/telegram/texts")));
    for (const Json& item : current["data"])
        if (item["key"] != "cart_empty")
            listed.push_back(item);
    listed.push_back(textItem("fresh_key", "texts", "تازه"));
    primary->script("PUT", textsPath, Reply::json(Json{{"data", listed}}), 1);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("ذخیره شد")));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastBody("PUT", textsPath)["texts"]["welcome"], "درود!");
    EXPECT_EQ(page->rowOf(QStringLiteral("cart_empty")), -1);
    const int fresh = page->rowOf(QStringLiteral("fresh_key"));
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(json::text(page->list()->records()->record(fresh), "value"), QStringLiteral("تازه"));
    EXPECT_FALSE(page->hasUnsavedInput());
    // The editor stayed where the user typed.
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->key(), QStringLiteral("welcome"));
}

TEST_F(TextsPageTest, ATabWithoutItemsSaysSo)
{
    serveSection("texts", Json::array({textItem("welcome", "texts")}));
    TelegramTextsPage* page = openPage(false);
    page->showTab(1);
    // The message stands in the list's state widget, which is null again once a tab has rows.
    auto* empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("موردی نیست."));
    page->showTab(0);
    EXPECT_EQ(page->list()->stateWidget(), nullptr);
}

// A description from the backend that names a command keeps the command's
// slash before it in the Persian line, in the list and in the open editor.
TEST_F(TextsPageTest, ACommandInADescriptionReadsInItsOrder)
{
    Json welcome = textItem("welcome", "texts", "سلام");
    welcome["description"] = "اولین پیامی که مشتری بعد از /start می‌بیند.";
    serveSection("texts", Json::array({welcome}));
    TelegramTextsPage* page = openPage();
    texts::TextCardEditor* editor = page->editRow(0);
    ASSERT_NE(editor, nullptr);
    const QLabel* description = nullptr;
    for (const QLabel* label : editor->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("start")))
            description = label;
    }
    ASSERT_NE(description, nullptr);
    // The drawn order is compared, not the stored text, which has the slash first either way. In a
    // right-to-left line a slash between Persian and Latin letters takes the line's direction, so
    // without extra care it would be drawn as "start/".
    const QString shown = test::visualOrder(description->text(), Qt::RightToLeft, description->font());
    EXPECT_TRUE(shown.contains(QStringLiteral("/start"))) << shown.toStdString();
}

TEST_F(TextsPageTest, HundredsOfTextsOpenWithoutAnEditorEach)
{
    Json many = Json::array();
    // Multiples of 3 become buttons, 100 of the 300, which leaves 200 rows on the first tab.
    for (int i = 0; i < 300; ++i)
        many.push_back(textItem(("t" + std::to_string(i)).c_str(), i % 3 ? "texts" : "buttons", i % 2 ? "متنی برای آزمایش" : ""));
    serveSection("texts", many, true);
    TelegramTextsPage* page = openPage(true);
    EXPECT_EQ(page->list()->records()->rowCount(), 200);
    EXPECT_TRUE(page->findChildren<texts::TextCardEditor*>().isEmpty());
    EXPECT_TRUE(page->findChildren<QPlainTextEdit*>().isEmpty());
    EXPECT_TRUE(page->guideLine()->text().contains(QStringLiteral("پیام\u200Cرسان")));
    page->list()->scrollToRow(150);
    page->editRow(150);
    EXPECT_EQ(page->findChildren<texts::TextCardEditor*>().size(), 1);
    page->editRow(20);
    // The former editor may outlive the move for a moment, so the count is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return page->findChildren<texts::TextCardEditor*>().size() == 1; }));
    // The first tab skips multiples of 3, so its rows run t1, t2, t4, t5 and so on. Each pair of
    // rows spans three numbers: row 20 starts the eleventh pair, 3 * 10 + 1 = 31.
    EXPECT_EQ(page->editor()->key(), QStringLiteral("t31"));

    // A Bale save goes in its envelope.
    page->editor()->valueField()->setPlainText(QStringLiteral("  ویرایش  "));
    const Json body = saveAndRead(page, QStringLiteral("متن\u200Cهای ربات ذخیره شد."), "texts", true);
    EXPECT_EQ(body["mode"], "own");
    EXPECT_EQ(body["data"]["texts"]["t31"], "ویرایش");
    // All 300 texts are sent, including the 100 on the other tab and those that never had an
    // editor.
    EXPECT_EQ(body["data"]["texts"].size(), 300u);
}

TEST_F(TextsPageTest, APressOnACardHalfInViewLeavesItWhereItIs)
{
    Json buttons = Json::array();
    for (const char* key : {"btn_a", "btn_b", "btn_c", "btn_d"})
        buttons.push_back(textItem(key, "buttons", "متن"));
    serveSection("texts", buttons);
    TelegramTextsPage* page = openPage();
    page->window()->resize(800, 520);
    page->showTab(1);
    RecordListView* list = page->list();
    // Row positions mean nothing until the list has been laid out at its new size.
    ASSERT_TRUE(waitUntil([&] { return list->viewport()->height() > 0 && list->rowRect(1).isValid(); }));
    // The second card runs past the bottom: press on its visible part.
    const QRect second = list->rowRect(1);
    // The test depends on this: a card wholly in view would give the list no reason to scroll.
    ASSERT_GT(second.bottom(), list->viewport()->height());
    // Halfway between the card's top and the viewport's bottom edge. With a top of 300 and a
    // height of 400 the press lands at 350, on the part in view.
    const QPoint at(second.center().x(), (second.top() + list->viewport()->height()) / 2);
    const int scrolled = list->verticalScrollBar()->value();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    // If the press scrolled the list, the card would move under the pointer and the release could
    // land on another one.
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list->rowRect(1), second);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    // The release opened that card.
    ASSERT_TRUE(waitUntil([&] { return page->editor() != nullptr; }));
    EXPECT_EQ(page->editor()->key(), QStringLiteral("btn_b"));
}

TEST(TextItemsTest, ButtonItemsAndTheirMeta)
{
    // Either the group or the "btn_" prefix is enough to make an item a button.
    EXPECT_TRUE(texts::isButtonItem(Json{{"key", "x"}, {"group", "buttons"}}));
    EXPECT_TRUE(texts::isButtonItem(Json{{"key", "btn_x"}, {"group", "texts"}}));
    EXPECT_FALSE(texts::isButtonItem(Json{{"key", "x"}, {"group", "texts"}}));
    // Missing settings are filled in for the form: null for the style, empty strings for the text
    // fields.
    EXPECT_EQ(texts::metaOf(Json()).dump(), Json({{"style", nullptr}, {"icon_custom_emoji_id", ""}, {"url", ""}, {"web_app_url", ""}}).dump());
    // For sending, text fields are trimmed and blank ones become null, so " u " goes as "u". An
    // unfamiliar style passes through unchanged.
    EXPECT_EQ(texts::metaBody(Json{{"style", "odd"}, {"icon_custom_emoji_id", "  "}, {"url", " u "}, {"web_app_url", ""}}).dump(),
              Json({{"style", "odd"}, {"icon_custom_emoji_id", nullptr}, {"url", "u"}, {"web_app_url", nullptr}}).dump());
}

} // namespace
