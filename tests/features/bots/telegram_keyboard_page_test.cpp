/*
 * Opens the keyboard layout page against the dev server and checks both what its controls show and
 * the JSON that a save sends. A test either scripts the server's answer before openPage, since the
 * page takes its values on opening, or leaves the seeded store to answer. It then works the
 * controls and reads the body through saveAndRead. The cases cover defaults for missing or
 * malformed sections, stored values the controls can't express, and the two places where Bale's
 * styles may sit.
 */
#include "features/bots/telegram_keyboard_page.h"

#include "bot_page_fixture.h"
#include "core/l10n/app_formatters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

const std::string keyboardPath = test::sectionPath("keyboard");

class KeyboardPageTest : public test::BotPageTest<TelegramKeyboardPage>
{
protected:
    // Gathers just the keys, in the order the page offers them, so a comparison also fails when
    // the styles are reordered.
    static QStringList choices(TelegramKeyboardPage* page)
    {
        QStringList out;
        for (const auto& [key, label] : page->layouts())
            out << key;
        return out;
    }
    // Finds the chosen style through the "layoutKey" property on the radio buttons, not through
    // their labels. An empty string means that none is checked.
    static QString checkedChoice(TelegramKeyboardPage* page)
    {
        for (QRadioButton* radio : page->layoutChoices()->findChildren<QRadioButton*>())
            if (radio->isChecked())
                return radio->property("layoutKey").toString();
        return {};
    }
};

TEST_F(KeyboardPageTest, MissingKeysTakeTheirDefaultsAndASaveSendsTheNineKeysInOrder)
{
    serveSection("keyboard", Json{{"reply_per_row", 2.7}});
    TelegramKeyboardPage* page = openPage();
    EXPECT_FALSE(page->toggle(QStringLiteral("persistent"))->isChecked());
    EXPECT_FALSE(page->toggle(QStringLiteral("first_item_alone"))->isChecked());
    EXPECT_TRUE(page->toggle(QStringLiteral("show_product_attributes"))->isChecked());
    // A fraction is cut, not rounded: the stored 2.7 becomes 2 and is sent as 2.
    EXPECT_EQ(page->slider(QStringLiteral("reply_per_row"))->value(), 2);
    EXPECT_EQ(page->sliderValue(QStringLiteral("products_per_page"))->text(), AppFormatters::integer(8));
    // No style list: the heading with no choices, the stored style sent back.
    EXPECT_TRUE(page->layouts().isEmpty());
    // A placeholder of nothing but spaces counts as none and must reach the server as null, not as
    // an empty string.
    page->placeholderField()->setText(QStringLiteral("   "));
    const Json body = saveAndRead(page, QStringLiteral("چیدمان ذخیره شد."), "keyboard");
    // Comparing the dumped text is stricter than comparing values: a 2.0 sent in place of 2 would
    // fail here.
    EXPECT_EQ(body.dump(), Json({{"reply_per_row", 2},
                                 {"inline_per_row", 2},
                                 {"product_per_row", 1},
                                 {"products_per_page", 8},
                                 {"persistent", false},
                                 {"first_item_alone", false},
                                 {"product_list_layout", "full_button"},
                                 {"show_product_attributes", true},
                                 {"input_field_placeholder", nullptr}})
                               .dump());
}

TEST_F(KeyboardPageTest, AValueOutOfItsSliderIsShownAndKeptUntilMoved)
{
    primary->script("GET", keyboardPath,
                    Reply::json(Json{{"data", {{"products_per_page", 30}, {"product_list_layout", "gone_style"}, {"input_field_placeholder", " جستجو "}}},
                                     {"layouts", {{"full_button", "کامل"}, {"photo_grid", "شبکه"}}}}));
    TelegramKeyboardPage* page = openPage();
    // The label shows the stored 30, which the slider can't reach, so the user sees the real value
    // and not the slider's limit.
    EXPECT_EQ(page->sliderValue(QStringLiteral("products_per_page"))->text(), AppFormatters::integer(30));
    EXPECT_EQ(choices(page), (QStringList{"full_button", "photo_grid"}));
    // A stored style not on offer: none is chosen, and it goes back as it was.
    EXPECT_TRUE(checkedChoice(page).isEmpty());
    // Saving without touching the slider must not pull 30 into its range. The placeholder, by
    // contrast, loses its outer spaces on the way out.
    Json body = saveAndRead(page, QStringLiteral("چیدمان ذخیره شد."), "keyboard");
    EXPECT_EQ(body["products_per_page"], 30);
    EXPECT_EQ(body["product_list_layout"], "gone_style");
    EXPECT_EQ(body["input_field_placeholder"], "جستجو");

    // Both saves announce themselves with the same text, so the first snack has to go or the
    // second wait could be met by it.
    snacks.clear();
    // Moving the slider ends the special treatment: from here its own value, 12, replaces the kept
    // 30.
    page->slider(QStringLiteral("products_per_page"))->setValue(12);
    page->chooseLayout(QStringLiteral("photo_grid"));
    EXPECT_EQ(checkedChoice(page), QStringLiteral("photo_grid"));
    body = saveAndRead(page, QStringLiteral("چیدمان ذخیره شد."), "keyboard");
    EXPECT_EQ(body["products_per_page"], 12);
    EXPECT_EQ(body["product_list_layout"], "photo_grid");
    // The page keeps what it sent: no reload.
    EXPECT_EQ(sent("GET", keyboardPath).size(), 1u);
}

TEST_F(KeyboardPageTest, EachBotsStylesComeFromWhereItPutsThem)
{
    // Telegram: beside "data"; the seeded store uses one of them.
    TelegramKeyboardPage* page = openPage();
    // This style list comes from the seeded store, as nothing has been scripted yet.
    EXPECT_EQ(choices(page), (QStringList{"full_button", "photo_grid", "compact_list", "carousel"}));
    EXPECT_EQ(checkedChoice(page), QStringLiteral("photo_grid"));

    // Bale: inside its envelope wins over beside it.
    primary->script("GET", "/channels/bale/settings/keyboard",
                    Reply::json(Json{{"data", {{"mode", "own"}, {"data", {{"product_list_layout", "b"}}}, {"layouts", {{"b", "بله"}}}}},
                                     {"layouts", {{"t", "تلگرام"}}}}),
                    1);
    // The Bale page is opened anew after each change of script, because the styles arrive with the
    // answer to its opening request.
    page = openPage(true);
    EXPECT_EQ(choices(page), QStringList{"b"});
    EXPECT_EQ(checkedChoice(page), QStringLiteral("b"));
    // Only beside it: used.
    primary->script("GET", "/channels/bale/settings/keyboard",
                    Reply::json(Json{{"data", {{"mode", "own"}}}, {"layouts", {{"t", "تلگرام"}}}}), 1);
    page = openPage(true);
    EXPECT_EQ(choices(page), QStringList{"t"});
    // This section reads one that is no object, at either level, as one never
    // saved: the defaults, under the note, ready to save.
    serveSection("keyboard", "broken", true);
    page = openPage(true);
    EXPECT_FALSE(page->state().hasError());
    EXPECT_TRUE(page->form().startsEmpty());
    EXPECT_TRUE(page->appBarSave()->isEnabled());
    // The same 8 that a missing key gives: a malformed section falls back to the ordinary
    // defaults.
    EXPECT_EQ(page->form().value(QStringLiteral("products_per_page")), 8);
    // Here the outer "data" is itself an array, so there is no envelope to look into at all.
    primary->script("GET", "/channels/bale/settings/keyboard", Reply::json(Json{{"data", Json::array({1})}}), 1);
    page = openPage(true);
    EXPECT_FALSE(page->state().hasError());
    EXPECT_TRUE(page->form().startsEmpty());
}

TEST_F(KeyboardPageTest, TheBaleKeyboardSavedHereBecomesItsOwn)
{
    TelegramKeyboardPage* page = openPage(true);
    // Shared: Telegram's values come through.
    EXPECT_TRUE(page->toggle(QStringLiteral("persistent"))->isChecked());
    // The shared value was on, so one click turns it off, and the body below must hold false.
    page->toggle(QStringLiteral("persistent"))->click();
    const Json body = saveAndRead(page, QStringLiteral("چیدمان ذخیره شد."), "keyboard", true);
    EXPECT_EQ(body["mode"], "own");
    EXPECT_EQ(body["data"]["persistent"], false);
    // One switch was changed, yet the whole section of nine keys is sent, since Bale's copy has to
    // stand without Telegram's.
    EXPECT_EQ(body["data"].size(), 9u);
    // Asks the server again instead of trusting the sent body, to show that the change of mode was
    // stored.
    EXPECT_EQ(run(session->api().get(QStringLiteral("/channels/bale/settings/keyboard")))["data"]["mode"], "own");
}

} // namespace
