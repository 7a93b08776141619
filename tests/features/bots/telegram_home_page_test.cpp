/*
 * Checks the form for a bot's home section: its switches, layout and list of slides. Most tests
 * serve a section, open the page on it, and read both what the form shows and the body that a save
 * sends, because the form repairs what it loads and writes it back in a fixed shape. Scripted PUT
 * answers leave the stored section alone; the tests without them save to the local backend and see
 * the result in a fresh load. The product picker and Bale's copy of the section come last.
 */
#include "features/bots/telegram_home_page.h"

#include "bot_page_fixture.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/record_list_model.h"
#include "features/bots/home_product_picker.h"
#include "features/bots/home_slides.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

const std::string homePath = test::sectionPath("home");

class HomePageTest : public test::BotPageTest<TelegramHomePage>
{
protected:
    // The switches have the section's own keys as object names, so one name serves for the record
    // and for the widget.
    QCheckBox* toggle(TelegramHomePage* page, const char* name) { return page->findChild<QCheckBox*>(QString::fromLatin1(name)); }
};

// A section never saved comes as an empty record: its defaults, under the
// note that it starts empty. An answer without the section is no section
// (the bad-answer table of every form covers those).
TEST_F(HomePageTest, ASectionNeverSavedShowsItsDefaultsAndSaysSo)
{
    for (const Json& answer : {Json{{"data", Json::object()}}}) {
        SCOPED_TRACE(answer.dump());
        // Scripted for one request and set before the page opens, so that its first load takes
        // this answer.
        primary->script("GET", homePath, Reply::json(answer), 1);
        TelegramHomePage* page = openPage();
        ASSERT_TRUE(page->state().hasContent());
        EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("startsEmptyNote"))->isVisibleTo(page));
        EXPECT_FALSE(toggle(page, "enabled")->isChecked());
        // The one switch that is on by default; the other two start off.
        EXPECT_TRUE(toggle(page, "show_on_start")->isChecked());
        EXPECT_FALSE(toggle(page, "show_categories_after")->isChecked());
        // Off with the section, saved all the same.
        EXPECT_FALSE(page->dependentSwitches()->isEnabled());
        EXPECT_EQ(page->layoutBox()->currentData().toString(), QStringLiteral("photo_cards"));
        EXPECT_EQ(page->maxItems(), 8);
        EXPECT_TRUE(page->slides().empty());
        EXPECT_TRUE(page->previewLines()->text().endsWith(QStringLiteral("هنوز اسلایدی اضافه نشده.")));
    }
}

TEST_F(HomePageTest, FlagsReadTheirOwnSideAndAnUnknownLayoutIsSavedAsTheFirst)
{
    // Only a real true or false is taken. In the first case "true", null and 1 are none of these,
    // so each switch falls back to its default: off, on, off. The second case has real flags, all
    // opposite to the defaults.
    const struct
    {
        Json section;
        bool enabled, onStart, categories;
    } cases[] = {
        {Json{{"enabled", "true"}, {"show_on_start", nullptr}, {"show_categories_after", 1}}, false, true, false},
        {Json{{"enabled", true}, {"show_on_start", false}, {"show_categories_after", true}, {"layout", "carousel"}}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section.dump());
        serveSection("home", c.section);
        TelegramHomePage* page = openPage();
        EXPECT_EQ(toggle(page, "enabled")->isChecked(), c.enabled);
        EXPECT_EQ(toggle(page, "show_on_start")->isChecked(), c.onStart);
        EXPECT_EQ(toggle(page, "show_categories_after")->isChecked(), c.categories);
        EXPECT_EQ(page->dependentSwitches()->isEnabled(), c.enabled);
        // The scripted answer stands in for the backend's, and its message is the notice that
        // saveAndRead waits for.
        primary->script("PUT", homePath, Reply::json(Json{{"message", "ok"}}), 1);
        const Json body = saveAndRead(page, QStringLiteral("ok"), "home");
        // A missing layout and the unknown "carousel" are both saved as the first one.
        EXPECT_EQ(body["layout"], "photo_cards");
        EXPECT_EQ(body["show_on_start"], c.onStart);
        EXPECT_EQ(body["show_categories_after"], c.categories);
        // Neither section has a maximum, and saving doesn't add one.
        EXPECT_FALSE(body.contains("max_items"));
        // Both rounds wait for the same "ok"; left in place, the first would satisfy the wait of
        // the second.
        snacks.clear();
    }
}

TEST_F(HomePageTest, SlidesAreReadAndWrittenAsTheBackendTakesThem)
{
    // The positions 5, 0 and none don't sort the list: the slides stay in the order received and
    // are numbered anew from 0 when saved.
    const Json items = Json::array({
        Json{{"type", "banner"}, {"position", 5}, {"title", " حراج "}, {"url", " https://x.ir "}, {"product_id", 9}},
        Json{{"id", "p1"}, {"type", "product"}, {"position", 0}, {"product_id", 301.0}, {"product_name", "تابلو"}, {"url", "https://y"}},
        Json{{"id", 77}, {"type", "video"}, {"url", "https://z"}},
    });
    serveSection("home", Json{{"items", items}, {"max_items", 2.9}});
    TelegramHomePage* page = openPage();
    // More slides than the maximum load all the same; "max_items" 2.9 is 2.
    EXPECT_EQ(page->maxItems(), 2);
    ASSERT_EQ(page->slides().size(), 3u);
    const QString localId = json::text(page->slides()[0], "id");
    // The first slide came without an id, so it gets a local one: "[#", five hex digits and "]".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[#[0-9a-f]{5}\\]$")).match(localId).hasMatch()) << localId.toStdString();
    const auto cards = page->slideCards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("slideHeading"))->text(), QStringLiteral("محصول: تابلو"));
    EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("slideProductId"))->text(), QStringLiteral("شناسه محصول: 301"));
    // An unknown kind reads as a banner without the link field.
    EXPECT_EQ(cards[2]->findChild<QLabel*>(QStringLiteral("slideHeading"))->text(), QStringLiteral("بنر"));
    EXPECT_EQ(cards[2]->field(QStringLiteral("url")), nullptr);
    EXPECT_NE(cards[0]->field(QStringLiteral("url")), nullptr);
    // The first slide can't go further up, nor the last one further down.
    EXPECT_FALSE(cards[0]->upButton()->isEnabled());
    EXPECT_FALSE(cards[2]->downButton()->isEnabled());
    EXPECT_TRUE(page->previewLines()->text().contains(AppFormatters::integer(1) + QStringLiteral(". بنر — حراج")));
    EXPECT_TRUE(page->previewLines()->text().contains(AppFormatters::integer(2) + QStringLiteral(". محصول — تابلو")));
    EXPECT_TRUE(page->previewLines()->text().contains(AppFormatters::integer(3) + QStringLiteral(". بنر — بدون عنوان")));

    // Both additions are refused while the list is full.
    page->addBannerButton()->click();
    EXPECT_TRUE(waitForSnack(QStringLiteral("حداکثر 2 اسلاید")));
    // Both refusals have the same text; clearing the first makes the next wait prove the second.
    snacks.clear();
    page->addProductButton()->click();
    EXPECT_TRUE(waitForSnack(QStringLiteral("حداکثر 2 اسلاید")));
    ASSERT_TRUE(waitForIdle());
    // The refusal comes before the picker loads anything, so no product was asked for.
    EXPECT_TRUE(sent("GET", "/products").empty());
    EXPECT_EQ(page->slides().size(), 3u);

    primary->script("PUT", homePath, Reply::json(Json{{"data", Json::object()}}), 1);
    const Json sentItems = saveAndRead(page, QStringLiteral("ذخیره شد"), "home")["items"];
    ASSERT_EQ(sentItems.size(), 3u);
    // Compared as text, so the form of each value counts too. The title and link are trimmed,
    // position 5 becomes 0, the missing texts are sent as empty strings, and the banner loses its
    // product id.
    EXPECT_EQ(sentItems[0].dump(), Json({{"id", localId.toStdString()}, {"type", "banner"}, {"position", 0}, {"product_id", nullptr},
                                         {"title", "حراج"}, {"caption", ""}, {"image_url", ""}, {"button_label", ""}, {"url", "https://x.ir"}})
                                       .dump());
    EXPECT_EQ(sentItems[1]["product_id"], 301);
    // A product slide is sent without a link, even though it was loaded with one.
    EXPECT_EQ(sentItems[1]["url"], nullptr);
    EXPECT_EQ(sentItems[1]["position"], 1);
    // A numeric id goes back as text.
    EXPECT_EQ(sentItems[2]["id"], "77");
    // The unknown kind was shown as a banner, but its type is saved as it came; only its link is
    // dropped.
    EXPECT_EQ(sentItems[2]["type"], "video");
    EXPECT_EQ(sentItems[2]["url"], nullptr);
    EXPECT_EQ(sentItems[2]["product_id"], nullptr);
}

TEST_F(HomePageTest, ASaveLoadsTheSectionAgainAndARefusalKeepsTheEdits)
{
    TelegramHomePage* page = openPage();
    // Three slides with a maximum of six leave room for the addition below.
    ASSERT_EQ(page->slides().size(), 3u);
    EXPECT_EQ(page->maxItems(), 6);
    page->addBannerButton()->click();
    ASSERT_EQ(page->slides().size(), 4u);
    const QString id = json::text(page->slides().back(), "id");
    EXPECT_TRUE(id.startsWith(QLatin1String("[#")));
    home::SlideCard* card = page->slideCards().back();
    card->field(QStringLiteral("title"))->setText(QStringLiteral("بنر تازه"));
    card->field(QStringLiteral("url"))->setText(QStringLiteral("http://naghsh.gallery/new"));
    EXPECT_TRUE(page->previewLines()->text().contains(AppFormatters::integer(4) + QStringLiteral(". بنر — بنر تازه")));
    page->save();
    // Plain http is refused, and the slide stays in the list with its title so that the link alone
    // needs changing.
    ASSERT_TRUE(waitForSnack(QStringLiteral("لینک بنر باید با https:// شروع شود.")));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->slides().size(), 4u);
    EXPECT_EQ(page->slideCards().back()->field(QStringLiteral("title"))->text(), QStringLiteral("بنر تازه"));

    // Counted after the refused save, so the one additional load below belongs to the save that
    // succeeds.
    const size_t loads = sent("GET", homePath).size();
    page->slideCards().back()->field(QStringLiteral("url"))->setText(QStringLiteral("https://naghsh.gallery/new"));
    // Move it to the top, then save.
    for (int i = 0; i < 3; ++i)
        page->slideCards()[3 - i]->upButton()->click();
    // Three clicks took the slide from index 3 through 2 and 1 to 0. The cards are fetched again
    // for each click because its card is then the one at 3 - i.
    EXPECT_EQ(json::text(page->slides().front(), "id"), id);
    page->save();
    ASSERT_TRUE(waitForSnack(QStringLiteral("صفحه خانگی ذخیره شد.")));
    ASSERT_TRUE(settled(page));
    // What the backend stored came back in a fresh load.
    EXPECT_EQ(sent("GET", homePath).size(), loads + 1);
    // The locally made id survives the save, so the slide is still the same one after the reload.
    EXPECT_EQ(json::text(page->slides().front(), "id"), id);
    EXPECT_EQ(lastBody("PUT", homePath)["items"][0]["position"], 0);
    EXPECT_FALSE(page->hasUnsavedInput());
    // A product slide is sent by its id and comes back named.
    for (const Json& slide : page->slides())
        if (slide["type"] == "product")
            EXPECT_FALSE(json::text(slide, "product_name").isEmpty()) << slide.dump();
    // Removal at once.
    page->slideCards().front()->removeButton()->click();
    // Four slides become three without a question asked or a save.
    EXPECT_EQ(page->slides().size(), 3u);
}

TEST_F(HomePageTest, AProductIsPickedFromTheActiveOnes)
{
    TelegramHomePage* page = openPage();
    page->addProductButton()->click();
    auto* list = waitForOpen<RecordListView>(QStringLiteral("productPickerList"));
    ASSERT_NE(list, nullptr);
    const auto lists = sent("GET", "/products");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front().queryValue("status"), "active");
    EXPECT_EQ(lists.front().queryValue("per_page"), "50");
    // Busy while the sheet is open.
    EXPECT_FALSE(page->addBannerButton()->isEnabled());
    // Copied before the sheet closes, as the list and its records belong to the sheet.
    const Json first = list->records()->record(0);
    // Closes the sheet with row 0 as the choice, the same row that was just copied.
    closeSheet(list, 0);
    ASSERT_TRUE(waitUntil([&] { return page->slides().size() == 4; }));
    const Json slide = page->slides().back();
    EXPECT_EQ(slide["type"], "product");
    EXPECT_EQ(slide["product_id"], first["id"]);
    // The product's name fills both the editable title and the product name of the slide.
    EXPECT_EQ(slide["title"], first["name"]);
    EXPECT_EQ(slide["product_name"], first["name"]);
    EXPECT_TRUE(page->addBannerButton()->isEnabled());

    // No active product: nothing to pick.
    snacks.clear();
    primary->script("GET", "/products", Reply::json(Json{{"data", Json::array()}}), 1);
    page->addProductButton()->click();
    // With nothing to choose from, a notice takes the place of a choice and the slides stay as
    // they were.
    EXPECT_TRUE(waitForSnack(QStringLiteral("محصول فعالی یافت نشد")));
    EXPECT_EQ(page->slides().size(), 4u);
}

TEST_F(HomePageTest, APickedProductWithoutANameIsNamedByItsId)
{
    // Two pictures and no name: the first picture is used, and the id 42 gives the name "#42".
    const auto picked = home::pickedOf(Json{{"id", 42}, {"images", {{{"url", "/a.png"}}, {{"url", "/b.png"}}}}});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("#42"));
    EXPECT_EQ(picked->imageUrl, QStringLiteral("/a.png"));
    EXPECT_TRUE(home::pickedOf(Json{{"id", 5}, {"name", "x"}, {"images", Json::array()}})->imageUrl.isEmpty());
}

TEST_F(HomePageTest, BalesHomeFollowsTelegramUntilSavedThenIsItsOwn)
{
    TelegramHomePage* page = openPage(true);
    // Shared: Telegram's slides come through the envelope.
    EXPECT_EQ(page->slides().size(), 3u);
    // Saving on Bale's side is what ends the sharing: the body itself carries the mode "own".
    EXPECT_EQ(saveAndRead(page, QStringLiteral("صفحه خانگی ذخیره شد."), "home", true)["mode"], "own");
    // Asks the backend directly, which shows that the mode was stored and not merely sent.
    EXPECT_EQ(run(session->api().get(QStringLiteral("/channels/bale/settings/home")))["data"]["mode"], "own");
}

} // namespace
