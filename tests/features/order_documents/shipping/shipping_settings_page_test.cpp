/*
 * Tests the shipping settings from their number and method rules up to the whole page against a
 * development server. The plain tests cover how stored values become field texts and how drafts
 * become the body of a save. The page tests open a record, either scripted or the one the server
 * is seeded with, edit it through the widgets and save. They then check the PATCH that went out,
 * the message shown and what the page holds after its reload. Methods go by their place in the
 * list, which a save writes out as "sort".
 */
#include "features/order_documents/shipping_settings_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/order_documents/documents_fixture.h"
#include "features/order_documents/shipping_method_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

using devserver::Reply;
using test::DocumentsTest;
using test::run;
using test::waitUntil;

// Wraps a settings record in the "data" object in which the page expects the backend's answer.
Json record(const Json& data)
{
    return Json{{"data", data}};
}

class ShippingSettingsPageTest : public DocumentsTest
{
protected:
    // With an answer given, the primary server is scripted to return it; without one, the server's
    // own seeded record is loaded. The wait ends on a failed load as well, so tests that need a
    // form check the page's state themselves.
    ShippingSettingsPage* open(std::optional<Json> answer = std::nullopt)
    {
        if (answer)
            primary->script("GET", "/shipping/settings", Reply::json(*answer), 1);
        auto* page = show(new ShippingSettingsPage(*session));
        EXPECT_TRUE(waitUntil([&] { return !page->state().isFetching(); }));
        return page;
    }

    // Old messages are dismissed first, so that lastSnack() afterwards belongs to this save. A
    // click on a disabled button does nothing, so this sends only when the page offers to save.
    // The wait covers both the write and the reload that may follow it.
    void save(ShippingSettingsPage* page)
    {
        dismissSnacks();
        page->saveButton()->click();
        EXPECT_TRUE(waitUntil([&] { return !page->actions().isBusy() && !page->state().isFetching(); }) && waitForIdle());
    }

    // The recorded bodies are parsed anew on each call and returned by value, so keep a copy
    // before iterating over a part of one.
    std::vector<Json> patches() const
    {
        std::vector<Json> out;
        for (const auto& r : sent("PATCH", "/shipping/settings"))
            out.push_back(r.json());
        return out;
    }
};

// The two functions differ only for null and "": a price then shows "0", while a threshold stays
// empty. The empty text has a meaning of its own there, as a save sends it as null.
TEST(ShippingNumbersTest, StoredAmountsShowAsTheirFieldsShouldHoldThem)
{
    struct Case
    {
        Json value;
        QString price;
        QString threshold;
    };
    // A whole number loses its ".0", so 65000.0 shows as "65000", while 65000.5 keeps its
    // fraction. A boolean is no amount and shows as "0" in both fields.
    const Case cases[] = {
        {65000.0, "65000", "65000"},
        {65000.5, "65000.5", "65000.5"},
        {Json(), "0", ""},
        {"", "0", ""},
        {"65000", "65000", "65000"},
        // Cleaned as a save cleans it: never written back as 0.
        {"65,000", "65000", "65000"},
        {QStringLiteral("۶۵٬۰۰۰").toStdString(), "65000", "65000"},
        // Still no number: kept, so a save names it.
        {"abc", "abc", "abc"},
        {Json(0), "0", "0"},
        {true, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(shipping::numText(c.value), c.price);
        EXPECT_EQ(shipping::thresholdText(c.value), c.threshold);
    }
}

TEST(ShippingNumbersTest, MethodsAreReadAndWrittenByTheRecordsRules)
{
    // A record with nothing but a name shows the defaults: a fixed cost of 0, open to free
    // shipping, active, with no id and no tracking provider.
    const ShippingMethodDraft bare = ShippingMethodDraft::fromMap(Json{{"name", "پست"}});
    EXPECT_FALSE(bare.id);
    EXPECT_EQ(bare.costType, QStringLiteral("fixed"));
    EXPECT_TRUE(bare.freeShippingEligible);
    EXPECT_TRUE(bare.isActive);
    EXPECT_FALSE(bare.trackingProvider);
    EXPECT_EQ(bare.price, QStringLiteral("0"));

    const ShippingMethodDraft stored = ShippingMethodDraft::fromMap(
        Json{{"id", 7}, {"name", " تیپاکس "}, {"price", 12000}, {"cost_type", "cod"}, {"free_shipping_eligible", false},
             {"tracking_provider", "tipax"}, {"eta_text", " ۲ روز "}, {"is_active", "false"}, {"extra", 1}});
    // The id is kept as text even though the record holds the number 7, and it goes back out as
    // "7".
    EXPECT_EQ(stored.id, QStringLiteral("7"));
    EXPECT_FALSE(stored.freeShippingEligible);
    EXPECT_TRUE(stored.isActive); // only the boolean false is off
    // The arguments are the place in the list and the parsed price. The cost type "cod" overrides
    // the price, so 12000 goes out as 0. Name and delivery time are trimmed on the way out, and
    // the unknown key "extra" is not sent.
    EXPECT_EQ(stored.toJson(3, 12000).dump(),
              Json({{"id", "7"}, {"name", "تیپاکس"}, {"price", 0}, {"cost_type", "cod"}, {"free_shipping_eligible", false},
                    {"tracking_provider", "tipax"}, {"eta_text", "۲ روز"}, {"is_active", true}, {"sort", 3}})
                  .dump());
    // A method added on the page has no id until the next load; "other" goes out as null.
    ShippingMethodDraft added = shipping::presets().at(4).method;
    // The missing id leaves its key out, whereas the missing provider keeps its key with null.
    EXPECT_EQ(added.toJson(0, 0).dump(),
              Json({{"name", "تحویل حضوری در فروشگاه"}, {"price", 0}, {"cost_type", "free"}, {"free_shipping_eligible", true},
                    {"tracking_provider", nullptr}, {"eta_text", "با هماهنگی قبلی"}, {"is_active", true}, {"sort", 0}})
                  .dump());
}

TEST(ShippingNumbersTest, ASaveStopsAtABlankNameThenAtAmountsThatDoNotParse)
{
    ShippingMethodDraft a = ShippingMethodDraft::empty();
    a.name = QStringLiteral("پست");
    ShippingMethodDraft b = ShippingMethodDraft::empty();
    ShippingMethodDraft c = ShippingMethodDraft::empty();
    c.name = QStringLiteral("  ");
    // b was given no name and c has only spaces, so both are blank. The result 2 is b's place
    // counted from one, the number the message on the page shows.
    EXPECT_EQ(shipping::saveBody(true, {}, {&a, &b, &c}).blankName, 2);

    b.name = QStringLiteral("تیپاکس");
    c.name = QStringLiteral("پیک");
    struct Case
    {
        QString threshold;
        QString price;
        // Places of the amounts that don't parse: -1 stands for the threshold, other values are
        // list indexes counted from zero. b, the second method, is therefore 1 here, unlike in
        // blankName.
        QList<int> bad;
        Json sentThreshold;
        Json sentPrice;
    };
    // An empty threshold is sent as null but "0" as 0, and an empty price as 0. In the two rows
    // that are refused the sent values are never read, because there is no body to compare.
    const Case cases[] = {
        {"", "65,000", {}, Json(), 65000},
        {QStringLiteral("۵۰۰٬۰۰۰"), "", {}, 500000, Json(0)},
        {"0", "1200.5", {}, Json(0), 1200.5},
        {"abc", "12x", {-1, 1}, Json(), Json()},
        {"100", "--", {1}, Json(), Json()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.threshold + QLatin1Char('|') + k.price).toStdString());
        b.price = k.price;
        const shipping::SaveBody out = shipping::saveBody(false, k.threshold, {&a, &b, &c});
        EXPECT_FALSE(out.blankName);
        EXPECT_EQ(out.badAmounts, k.bad);
        // There is a body exactly when no amount was refused; one bad amount holds back the whole
        // save, not just its own method.
        ASSERT_EQ(out.body.has_value(), k.bad.isEmpty());
        if (out.body) {
            // JSON numbers compare by value, so 500000 matches whether it is held as an integer or
            // a float. The same amount sent as text would fail.
            EXPECT_EQ((*out.body)["free_shipping_min"], k.sentThreshold);
            EXPECT_EQ((*out.body)["methods"][1]["price"], k.sentPrice);
            // "sort" is the index in the list that was passed in: c is third, so 2.
            EXPECT_EQ((*out.body)["methods"][2]["sort"], 2);
        }
    }
    // A "cod" or "free" method is sent with 0 whatever its text says, and is never refused for it.
    b.price = QStringLiteral("junk");
    b.costType = QStringLiteral("free");
    // The price text is skipped for a "free" method, so "junk" neither blocks the save nor reaches
    // the body.
    EXPECT_EQ((*shipping::saveBody(true, {}, {&a, &b, &c}).body)["methods"][1]["price"], 0);
}

// A record without "enabled" and "methods" is still a valid one: the page shows content, not an
// error, and the switch starts off.
TEST_F(ShippingSettingsPageTest, ARecordWithoutMethodsShowsTheEmptyCardAndTheSwitchOff)
{
    ShippingSettingsPage* page = open(record(Json{{"free_shipping_min", nullptr}}));
    ASSERT_TRUE(page->state().hasContent());
    EXPECT_EQ(page->methodCount(), 0);
    // isVisibleTo asks whether the card would show if the page did, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(page->emptyCard()->isVisibleTo(page));
    EXPECT_FALSE(page->enabledSwitch()->isChecked());
    EXPECT_FALSE(page->warningCard()->isVisibleTo(page));
    EXPECT_TRUE(page->thresholdField()->text().isEmpty());
    EXPECT_EQ(page->listHeader()->text(), QStringLiteral("لیست روش\u200Cهای ارسال (0)"));
    EXPECT_EQ(page->enabledLine()->text(), QStringLiteral("خاموش است — هزینه ارسالی برای مشتری محاسبه نمی\u200Cشود"));
}

TEST_F(ShippingSettingsPageTest, TheSeededRecordShowsItsMethodsAndLinesFollowTyping)
{
    ShippingSettingsPage* page = open();
    ASSERT_EQ(page->methodCount(), 6);
    const QList<ShippingMethodCard*> cards = page->cards();
    ASSERT_EQ(cards.size(), 6);
    EXPECT_EQ(cards[0]->method().name, QStringLiteral("پست پیشتاز"));
    EXPECT_EQ(cards[1]->priceField()->text(), QStringLiteral("120000"));
    EXPECT_EQ(cards[2]->priceField()->text(), QStringLiteral("65000"));
    // On a "cod" card the price section gives way to an explanation, as there is no price for the
    // shop to set.
    EXPECT_FALSE(cards[3]->priceSection()->isVisibleTo(cards[3]));
    EXPECT_TRUE(cards[3]->codInfo()->isVisibleTo(cards[3]));
    EXPECT_FALSE(cards[4]->eligibleBox()->isVisibleTo(cards[4]));
    EXPECT_EQ(cards[4]->providerBox()->currentText(), QStringLiteral("سایر / بدون لینک خودکار"));
    EXPECT_FALSE(cards[5]->activeSwitch()->isChecked());

    // The threshold's line and a card's title and price line follow every keystroke.
    page->thresholdField()->clear();
    // Persian digits with a plain comma: the line has to read them as 500000, the way a save
    // would.
    page->thresholdField()->insert(QStringLiteral("۵۰۰,۰۰۰"));
    EXPECT_EQ(page->thresholdLine()->text(),
              QStringLiteral("خرید بالای ") + AppFormatters::money(500000) + QStringLiteral(" ارسال رایگان می\u200Cشود"));
    page->thresholdField()->clear();
    QTest::keyClicks(page->thresholdField(), QStringLiteral("0"));
    // A threshold of 0 gets the general explanation, not a sentence that names an amount.
    EXPECT_EQ(page->thresholdLine()->text(), QStringLiteral("اگر جمع اقلام به این مبلغ برسد، ارسال رایگان می\u200Cشود"));

    cards[0]->nameField()->clear();
    cards[0]->nameField()->insert(QStringLiteral("پست ویژه"));
    // The title joins the place in the list, counted from one, with the name as it stands in the
    // field.
    EXPECT_EQ(cards[0]->titleLabel()->toolTip(), QStringLiteral("روش 1 · پست ویژه"));
    cards[0]->priceField()->selectAll();
    QTest::keyClick(cards[0]->priceField(), Qt::Key_Backspace);
    // With the price emptied, the line falls back to its general text instead of showing an amount
    // of zero.
    EXPECT_EQ(cards[0]->priceLine()->text(), QStringLiteral("هزینه ثابت دریافتی از مشتری"));
    QTest::keyClicks(cards[0]->priceField(), QStringLiteral("70000"));
    EXPECT_EQ(cards[0]->priceLine()->text(), QStringLiteral("مبلغ: ") + AppFormatters::money(70000));

    // Choosing "cod" zeroes the price text; "fixed" leaves it.
    cards[0]->costButton(QStringLiteral("cod"))->click();
    EXPECT_EQ(cards[0]->method().price, QStringLiteral("0"));
    cards[0]->costButton(QStringLiteral("fixed"))->click();
    // Going through "cod" loses the price for good: the 70000 typed above doesn't come back with
    // "fixed".
    EXPECT_EQ(cards[0]->priceField()->text(), QStringLiteral("0"));
}

TEST_F(ShippingSettingsPageTest, TwentyMethodsAtMost)
{
    Json methods = Json::array();
    // Nineteen methods leave room for exactly one more, so a single click reaches the limit.
    for (int i = 0; i < 19; ++i)
        methods.push_back(Json{{"id", i + 1}, {"name", "روش " + std::to_string(i + 1)}, {"price", 1000}});
    ShippingSettingsPage* page = open(record(Json{{"enabled", false}, {"methods", methods}}));
    ASSERT_EQ(page->methodCount(), 19);
    EXPECT_TRUE(page->customButton()->isEnabled());
    // The warning is for methods that exist while shipping is switched off. With no methods, or
    // with the switch on, it stays hidden.
    EXPECT_TRUE(page->warningCard()->isVisibleTo(page));

    page->presetChips()[0]->click();
    EXPECT_EQ(page->methodCount(), 20);
    EXPECT_TRUE(page->enabledSwitch()->isChecked());
    EXPECT_FALSE(page->warningCard()->isVisibleTo(page));
    EXPECT_FALSE(page->customButton()->isEnabled());

    const QString before = lastSnack();
    // The chips still take clicks at the limit, unlike the custom button, and the click is
    // answered with a message instead of a method.
    page->presetChips()[1]->click();
    EXPECT_EQ(page->methodCount(), 20);
    EXPECT_EQ(lastSnack(), QStringLiteral("حداکثر ۲۰ روش ارسال مجاز است."));
    EXPECT_NE(before, lastSnack());
    // Called directly, past the disabled button, to show that the limit is kept by addMethod
    // itself.
    page->addMethod();
    EXPECT_EQ(page->methodCount(), 20);
}

TEST_F(ShippingSettingsPageTest, PresetsAddTheirMethodsAndAddingTurnsShippingOn)
{
    ShippingSettingsPage* page = open(record(Json::object()));
    for (int i = 0; i < 5; ++i)
        page->presetChips()[i]->click();
    page->presetChips()[0]->click(); // no duplicate check
    // Five presets and the first one again.
    ASSERT_EQ(page->methodCount(), 6);
    EXPECT_TRUE(page->enabledSwitch()->isChecked());
    struct Expect
    {
        QString name;
        QString cost;
        QString price;
        QString eta;
        bool eligible;
        // No value means a method without a tracking provider, which a save sends as null.
        std::optional<QString> provider;
    };
    const Expect expected[] = {
        {"پست پیشتاز (سراسر کشور)", "fixed", "65000", "۲ تا ۴ روز کاری", true, QStringLiteral("post")},
        {"تیپاکس (پس\u200Cکرایه - پرداخت در مقصد)", "cod", "0", "۱ تا ۳ روز کاری", true, QStringLiteral("tipax")},
        {"پیک موتوری (تحویل فوری شهر)", "fixed", "90000", "تحویل همان روز", false, QStringLiteral("snapp")},
        {"چاپار (اکسپرس)", "fixed", "75000", "۲ تا ۳ روز کاری", true, QStringLiteral("chapar")},
        {"تحویل حضوری در فروشگاه", "free", "0", "با هماهنگی قبلی", true, std::nullopt},
    };
    for (int i = 0; i < 5; ++i) {
        const ShippingMethodDraft& m = page->method(i);
        SCOPED_TRACE(m.name.toStdString());
        EXPECT_EQ(m.name, expected[i].name);
        EXPECT_EQ(m.costType, expected[i].cost);
        EXPECT_EQ(m.price, expected[i].price);
        EXPECT_EQ(m.eta, expected[i].eta);
        EXPECT_EQ(m.freeShippingEligible, expected[i].eligible);
        EXPECT_EQ(m.trackingProvider, expected[i].provider);
        EXPECT_TRUE(m.isActive);
        // Ids come from the backend, so a method added on the page has none before it is saved and
        // loaded again.
        EXPECT_FALSE(m.id);
    }
    // Removing every method leaves the switch as it was.
    while (page->methodCount() > 0)
        page->cards().first()->removeButton()->click();
    EXPECT_TRUE(page->enabledSwitch()->isChecked());
    // The empty card depends on the number of methods alone, so it shows here even though the
    // switch is on.
    EXPECT_TRUE(page->emptyCard()->isVisibleTo(page));
}

TEST_F(ShippingSettingsPageTest, MovesReorderTheListAndReachTheBackendThroughSort)
{
    ShippingSettingsPage* page = open();
    QList<ShippingMethodCard*> cards = page->cards();
    // The ends of the list have no neighbour to swap with, so the first card can't go up, nor the
    // last one down.
    EXPECT_FALSE(cards.first()->upButton()->isEnabled());
    EXPECT_TRUE(cards.first()->downButton()->isEnabled());
    EXPECT_FALSE(cards.last()->downButton()->isEnabled());

    cards[0]->downButton()->click(); // 1 2 3 … → 2 1 3 …
    // Lets the events of the first move run before the next click, so that the second move starts
    // from a settled list.
    ASSERT_TRUE(test::drainEvents());
    // The cards are asked for again because the list fetched above still has the order from before
    // the move.
    page->cards().last()->upButton()->click(); // … 5 6 → … 6 5
    ASSERT_TRUE(test::drainEvents());
    page->moveMethod(0, -1); // outside the list: nothing
    save(page);
    ASSERT_EQ(patches().size(), 1u);
    std::vector<std::string> ids;
    // A copy is needed: patches() returns a temporary, and a loop over a part of it would outlive
    // it.
    const Json methods = patches()[0]["methods"];
    for (const Json& m : methods) {
        // The ids must go out as text; get<std::string> throws on a number.
        ids.push_back(m["id"].get<std::string>());
        // The id has just been added, so the size is one more than the index: for the first method
        // 1 - 1 = 0.
        EXPECT_EQ(m["sort"], int(ids.size()) - 1);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "1", "3", "4", "6", "5"}));
    EXPECT_EQ(lastSnack(), QStringLiteral("تنظیمات ارسال ذخیره شد"));
    // Read after the reload that follows the save, so the new order has made the trip to the
    // backend and back.
    EXPECT_EQ(page->method(0).name, QStringLiteral("تیپاکس"));
}

TEST_F(ShippingSettingsPageTest, ABlankNameStopsTheSaveNamingTheFirstOne)
{
    ShippingSettingsPage* page = open(record(Json{{"methods", {{{"id", 1}, {"name", "پست"}}}}}));
    page->addMethod();
    page->addMethod();
    // The second and third methods are both without a name, but the message names only number 2,
    // the first of them. Nothing is sent and all three stay on the page to be filled in.
    page->save();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(lastSnack(), QStringLiteral("نام روش ارسال شماره 2 را وارد کنید"));
    EXPECT_TRUE(patches().empty());
    EXPECT_EQ(page->methodCount(), 3);
}

TEST_F(ShippingSettingsPageTest, AmountsThatDoNotParseAreFieldErrorsNotZeros)
{
    ShippingSettingsPage* page = open(record(Json{{"free_shipping_min", "500,000"},
                                                  {"methods", {{{"id", 1}, {"name", "پست"}, {"price", "65,000"}},
                                                               {{"id", 2}, {"name", "تیپاکس"}, {"price", "N/A"}}}}}));
    // Loading cleans what a save would clean.
    EXPECT_EQ(page->thresholdField()->text(), QStringLiteral("500000"));
    EXPECT_EQ(page->cards()[0]->priceField()->text(), QStringLiteral("65000"));
    // "N/A" stays as it is instead of turning into 0, so a save can point at it and the user sees
    // what was stored.
    EXPECT_EQ(page->cards()[1]->priceField()->text(), QStringLiteral("N/A"));
    page->save();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(patches().empty());
    // There is one such label per card, found in the order of the cards, so index 1 is the error
    // under the second price.
    EXPECT_TRUE(page->findChildren<QLabel*>(QStringLiteral("methodPriceFieldError"))[1]->isVisibleTo(page));

    page->cards()[1]->priceField()->setText(QStringLiteral("120000"));
    // setText doesn't emit textEdited, so the signal is sent by hand to make the change count as
    // typed.
    emit page->cards()[1]->priceField()->textEdited(QStringLiteral("120000"));
    save(page);
    ASSERT_EQ(patches().size(), 1u);
    // Amounts that were stored as text, like "500,000", are written back as numbers.
    EXPECT_EQ(patches()[0]["free_shipping_min"], 500000);
    EXPECT_EQ(patches()[0]["methods"][0]["price"], 65000);
    EXPECT_EQ(patches()[0]["methods"][1]["price"], 120000);
}

TEST_F(ShippingSettingsPageTest, AfterASaveNewMethodsCarryTheBackendsIdsAndTheOrderFormSeesThem)
{
    ShippingSettingsPage* page = open();
    page->presetChips()[3]->click();
    // An emptied threshold has to reach the backend as null, which is checked below.
    page->thresholdField()->clear();
    save(page);
    ASSERT_EQ(page->methodCount(), 7);
    // The seventh method, added from a chip without an id, has the backend's own after the save's
    // reload.
    EXPECT_EQ(page->method(6).id, QStringLiteral("7"));
    // Asks the backend again rather than the page, so the checks below are on what was really
    // stored.
    const Json stored = run(session->api().get(QStringLiteral("/shipping/settings")))["data"];
    EXPECT_TRUE(stored["free_shipping_min"].is_null());
    EXPECT_EQ(stored["methods"][6]["name"], "چاپار (اکسپرس)");
    // What the manual order form reads: ids, names, cost types, prices, the active flag.
    EXPECT_EQ(stored["methods"][0]["id"], 1);
    EXPECT_EQ(stored["methods"][1]["price"], 120000);
    EXPECT_EQ(stored["methods"][5]["is_active"], false);
}

TEST_F(ShippingSettingsPageTest, ARefusedSaveKeepsTheEditsAndAFailedLoadOffersRetry)
{
    ShippingSettingsPage* page = open();
    page->cards()[0]->providerBox()->setCurrentIndex(5);
    // QComboBox emits activated only when a user picks an item, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit page->cards()[0]->providerBox()->activated(5);
    primary->script("PATCH", "/shipping/settings", Reply::validation("methods.0.name", "نام روش تکراری است."), 1);
    save(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("نام روش تکراری است."));
    // The edit to "no provider" is still there after the refusal, and the save button stays on for
    // another try.
    EXPECT_FALSE(page->method(0).trackingProvider);
    EXPECT_TRUE(page->saveButton()->isEnabled());

    // The second answer parses, but its "methods" is a text and not a list; that has to count as a
    // failed load, not as a record without methods.
    for (const Reply& failure : {Reply::error(503, "سرویس در دسترس نیست."), Reply::json(Json{{"data", {{"methods", "x"}}}})}) {
        primary->script("GET", "/shipping/settings", failure, 1);
        fallback->script("GET", "/shipping/settings", failure, 1);
        // Opened without an answer of its own, so it meets the failure scripted on both servers
        // above.
        ShippingSettingsPage* failed = open();
        EXPECT_TRUE(failed->state().hasError());
        // With nothing loaded the button stays off, since a save would replace the stored methods
        // with an empty form.
        EXPECT_FALSE(failed->saveButton()->isEnabled());
    }
}

} // namespace
} // namespace orvanta
