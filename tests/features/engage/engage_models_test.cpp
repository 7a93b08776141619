// The records of the start menu and showcase page: payloads, menus, packs,
// forms, story actions, keywords and the submissions' filter and CSV.
#include "features/engage/engage_models.h"
#include "features/engage/submission_row_delegate.h"

#include "core/api/api_exception.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "support/visual_order.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvanta;
using namespace orvanta::engage;

namespace {

// Checks the conversions behind the start menu and showcase page without building the page. Server
// JSON goes in through readers such as fromData and vitrinesFromData and comes out through body or
// toJson, whose dumped text is compared, so clean-up on reading shows again in what is written.
// Other tests cover the plain helpers for payloads, keywords, merging and question editing, and
// the filter, row texts and CSV of submissions. The two lists here are constant and serve the
// label tests as the known packs and forms.
const QList<NamedId> packs{{QStringLiteral("v1"), QStringLiteral("پرفروش")}};
const QList<NamedId> forms{{QStringLiteral("f1"), QStringLiteral("ثبت‌نام")}};

TEST(EngageModels, PayloadKindsAndLabels)
{
    struct Case
    {
        QString payload;
        QString kind;
        QString label;
    };
    const Case cases[] = {
        {QStringLiteral(" خرید "), QStringLiteral("order"), QStringLiteral("شروع خرید")},
        {QStringLiteral("سفارش"), QStringLiteral("order"), QStringLiteral("شروع خرید")},
        {QString(), QStringLiteral("order"), QStringLiteral("بدون عمل")},
        {QStringLiteral("وضعیت"), QStringLiteral("track"), QStringLiteral("پیگیری سفارش")},
        {QStringLiteral("vitrine:send:v1"), QStringLiteral("vitrine"), QStringLiteral("ویترین «\u2068پرفروش\u2069»")},
        {QStringLiteral("vitrine:send:gone"), QStringLiteral("vitrine"), QStringLiteral("ارسال ویترین")},
        {QStringLiteral("form:start:f1"), QStringLiteral("form"), QStringLiteral("فرم «\u2068ثبت‌نام\u2069»")},
        {QStringLiteral("form:start:"), QStringLiteral("form"), QStringLiteral("شروع فرم")},
        {QStringLiteral(" راهنما "), QStringLiteral("text"), QStringLiteral("راهنما")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(payloadKind(c.payload), c.kind) << c.payload.toStdString();
        EXPECT_EQ(actionLabel(c.payload, packs, forms), c.label) << c.payload.toStdString();
    }
}

TEST(EngageModels, PayloadsFromKinds)
{
    EXPECT_EQ(payloadFromKind(QStringLiteral("order"), {}, {}, {}), QStringLiteral("سفارش"));
    EXPECT_EQ(payloadFromKind(QStringLiteral("track"), {}, {}, {}), QStringLiteral("پیگیری"));
    // Blank text would leave a button with nothing to send, so it falls back to the order payload.
    // Other text is trimmed.
    EXPECT_EQ(payloadFromKind(QStringLiteral("text"), QStringLiteral("   "), {}, {}), QStringLiteral("سفارش"));
    EXPECT_EQ(payloadFromKind(QStringLiteral("text"), QStringLiteral(" help "), {}, {}), QStringLiteral("help"));
    EXPECT_EQ(payloadFromKind(QStringLiteral("vitrine"), {}, {}, QStringLiteral("v1")), QStringLiteral("vitrine:send:v1"));
    // The form id is the third argument and the pack id the fourth; both are strings, so swapping
    // them would still compile.
    EXPECT_EQ(payloadFromKind(QStringLiteral("form"), {}, QStringLiteral("f1"), {}), QStringLiteral("form:start:f1"));
    // A showcase or form button without a chosen one is refused, never "vitrine:send:".
    EXPECT_EQ(payloadFromKind(QStringLiteral("vitrine"), {}, {}, {}), std::nullopt);
    EXPECT_EQ(payloadFromKind(QStringLiteral("form"), {}, {}, {}), std::nullopt);
}

TEST(EngageModels, EnglishLabels)
{
    MemoryPrefs prefs;
    LocaleController english(prefs);
    english.setLocale(QStringLiteral("en"));
    // actionLabel takes no locale argument and reads the current one, so the controller has to be
    // registered before the labels are asked for.
    english.registerAsCurrent();
    EXPECT_EQ(actionLabel(QStringLiteral("خرید"), packs, forms), QStringLiteral("Start checkout"));
    EXPECT_EQ(actionLabel(QStringLiteral("vitrine:send:v1"), packs, forms), QStringLiteral("Showcase “\u2068پرفروش\u2069”"));
    EXPECT_EQ(actionLabel(QString(), packs, forms), QStringLiteral("No action"));
    const Json subs = Json::array({Json{{"form_name", "A"}}});
    // The flag chooses the language of the headings. A record without a customer name leaves its
    // cell empty, and no line break follows the last row.
    EXPECT_EQ(submissionsCsv(subs, false), QStringLiteral("Form,Customer\nA,"));
}

TEST(EngageModels, MessengerProfileReadsAndWrites)
{
    // An empty object is a valid profile with everything switched off, not an error.
    const MessengerProfile empty = MessengerProfile::fromData(Json::object());
    EXPECT_FALSE(empty.iceEnabled);
    EXPECT_TRUE(empty.questions.isEmpty());
    EXPECT_FALSE(empty.menuEnabled);

    // The 7 is no record and is skipped, the missing ids become "ib" and "pm", and the number 12
    // becomes the text "12". "yes" and 1 are not booleans, so both flags read as false.
    const Json data = Json::parse(R"({"ice_breakers":{"enabled":true,"questions":[{"title":"قیمت؟","payload":"خرید"},7,{"id":12,"title":"x"}]},
        "persistent_menu":{"enabled":"yes","items":[{"title":"سایت","type":"web_url","url":"https://a.ir"},{"id":"m2","title":"پیگیری","payload":"پیگیری"}]},
        "last_sync_ok":1,"last_sync_error":"bad url"})");
    const MessengerProfile profile = MessengerProfile::fromData(data);
    ASSERT_EQ(profile.questions.size(), 2);
    EXPECT_EQ(profile.questions[0].id, QStringLiteral("ib"));
    EXPECT_EQ(profile.questions[1].id, QStringLiteral("12"));
    EXPECT_EQ(profile.questions[1].payload, QString());
    EXPECT_FALSE(profile.menuEnabled);
    EXPECT_FALSE(profile.lastSyncOk);
    EXPECT_EQ(profile.lastSyncError, QStringLiteral("bad url"));
    ASSERT_EQ(profile.items.size(), 2);
    EXPECT_EQ(profile.items[0].id, QStringLiteral("pm"));
    EXPECT_EQ(profile.items[1].type, QStringLiteral("postback"));
    // The sync result is read but not sent back. A web_url item is written with its url and no
    // payload, a postback item the other way round, and a payload that was missing goes out as an
    // empty string.
    EXPECT_EQ(profile.body().dump(),
              R"({"ice_breakers":{"enabled":true,"questions":[{"id":"ib","title":"قیمت؟","payload":"خرید"},{"id":"12","title":"x","payload":""}]},)"
              R"("persistent_menu":{"enabled":false,"items":[{"id":"pm","type":"web_url","title":"سایت","url":"https://a.ir"},)"
              R"({"id":"m2","type":"postback","title":"پیگیری","payload":"پیگیری"}]}})");
}

TEST(EngageModels, RecordsOfTheWrongShapeAreUnreadable)
{
    // Odd single values are tolerated, but a container of the wrong kind makes the whole record
    // unreadable, since reading it as empty would lose the stored list at the next save.
    const Json bad[] = {
        Json::parse(R"({"ice_breakers":[]})"),
        Json::parse(R"({"ice_breakers":{"questions":{}}})"),
        Json::array(),
    };
    for (const Json& data : bad)
        EXPECT_THROW(MessengerProfile::fromData(data), ApiException) << data.dump();
    EXPECT_THROW(vitrinesFromData(Json::parse(R"({"items":[{"keywords":"a"}]})")), ApiException);
    EXPECT_THROW(vitrinesFromData(Json::parse(R"({"items":[{"product_ids":5}]})")), ApiException);
    EXPECT_THROW(formsFromData(Json::parse(R"({"forms":[{"fields":[{"options":"a"}]}]})")), ApiException);
    EXPECT_THROW(formsFromData(Json::parse(R"({"forms":{}})")), ApiException);
    EXPECT_THROW(StorySettings::fromData(Json::parse(R"({"on_reply":"text"})")), ApiException);
    // Here even an empty object is refused, unlike for the profile.
    EXPECT_THROW(submissionsFromAnswer(Json::object()), ApiException);
    // Null stands for nothing stored yet and reads without an error.
    EXPECT_NO_THROW(vitrinesFromData(Json()));
}

TEST(EngageModels, PacksReadAndWrite)
{
    // Of the product ids, 3 stays, "7" is read as a number and 4.9 is cut to 4, while "x", -2 and
    // 0 are dropped. The entry "skip" is no record and is left out of the list.
    const QList<Vitrine> list = vitrinesFromData(Json::parse(
        R"({"items":[{"name":"A","keywords":["x"],"product_ids":[3,"7","x",-2,0,4.9],"product_names":["a",5],"enabled":0},{"id":9,"enabled":false},"skip"]})"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, QStringLiteral("vit"));
    EXPECT_EQ(list[0].productIds, (QList<qint64>{3, 7, 4}));
    EXPECT_EQ(list[0].productNames, (QStringList{QStringLiteral("a"), QStringLiteral("5")}));
    // 0 is not a boolean, so the default applies, and a pack is enabled by default. The second
    // pack's real false is respected.
    EXPECT_TRUE(list[0].enabled);
    EXPECT_FALSE(list[1].enabled);
    // The keyword "x" that was read is not written back: the list goes out empty. The product
    // names are left out too, and a missing intro becomes null.
    EXPECT_EQ(vitrinesBody(list).dump(),
              R"({"items":[{"id":"vit","name":"A","keywords":[],"product_ids":[3,7,4],"intro_text":null,"enabled":true},)"
              R"({"id":"9","name":"","keywords":[],"product_ids":[],"intro_text":null,"enabled":false}]})");
    // Names are paired with the cleaned ids by position: 3 with "a" and 7 with "5". Product 4 has
    // no name left and shows its id as "#4".
    const QList<PackRow> rows = rowsOf(list[0]);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].name, QStringLiteral("5"));
    EXPECT_EQ(rows[2].name, QStringLiteral("#4"));
}

TEST(EngageModels, PickedProductsMergeIntoTheRows)
{
    const QList<PackRow> rows{{1, QStringLiteral("one"), {}, std::nullopt}, {2, QStringLiteral("two"), {}, std::nullopt},
                              {3, QStringLiteral("three"), {}, std::nullopt}};
    // The ids 1 and "3" match rows that are already there, "x" is unreadable and dropped, and 5
    // and 6 are new. Row 2 is not among them, so four rows remain: 1, 3, 5 and 6.
    const Json picked = Json::parse(R"([{"id":5,"name":"five","images":[{"url":"/i/5.jpg"}],"min_price":120000},
        {"id":"3","name":"renamed"},{"id":"x"},{"id":1},{"id":6,"primary_image":{"url":"/p.jpg"},"min_price":null}])");
    const QList<PackRow> merged = mergePicked(rows, picked);
    ASSERT_EQ(merged.size(), 4);
    // Kept rows first in their own order and with their own data; two was unticked.
    EXPECT_EQ(merged[0].name, QStringLiteral("one"));
    EXPECT_EQ(merged[1].name, QStringLiteral("three"));
    EXPECT_EQ(merged[2].id, 5);
    EXPECT_EQ(merged[2].imageUrl, QStringLiteral("/i/5.jpg"));
    EXPECT_EQ(merged[2].minPrice, 120000);
    // The picture can come from the images list, as for 5, or from primary_image, as here.
    EXPECT_EQ(merged[3].imageUrl, QStringLiteral("/p.jpg"));
    EXPECT_EQ(merged[3].minPrice, std::nullopt);
    // Null means that nothing was picked at all, so the rows stay as they are instead of counting
    // as unticked.
    EXPECT_EQ(mergePicked(rows, Json()).size(), 3);
}

TEST(EngageModels, FormsReadAndWrite)
{
    // Neither the form nor its fields have ids, so they get "form" and "f", and both fields share
    // the same one. The 3 is no field and is skipped. A null notify_human and a missing required
    // both read as true.
    const QList<FormDef> list = formsFromData(Json::parse(
        R"({"forms":[{"name":"F","keywords":["a",2],"fields":[{"label":"رنگ","type":"choice","options":["آبی"],"required":false},{"type":"rating"},3],"post_action_type":"vitrine","post_action_vitrine_id":12,"notify_human":null}]})"));
    ASSERT_EQ(list.size(), 1);
    const FormDef& form = list[0];
    EXPECT_EQ(form.id, QStringLiteral("form"));
    EXPECT_EQ(form.keywords, (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
    ASSERT_EQ(form.fields.size(), 2);
    EXPECT_FALSE(form.fields[0].required);
    EXPECT_EQ(form.fields[1].id, QStringLiteral("f"));
    EXPECT_TRUE(form.notifyHuman);
    EXPECT_EQ(form.postActionVitrineId, QStringLiteral("12"));
    // The type "rating" is written back unchanged, so a kind that was stored is not lost by
    // saving. The options key appears with the choice field but not with the rating one.
    EXPECT_EQ(form.toJson().dump(),
              R"({"id":"form","name":"F","keywords":["a","2"],"intro_text":null,"thank_you_text":null,)"
              R"("fields":[{"id":"f","label":"رنگ","type":"choice","required":false,"options":["آبی"]},{"id":"f","label":"","type":"rating","required":true}],)"
              R"("enabled":true,"post_action_type":"vitrine","post_action_vitrine_id":"12","post_action_discount_code":null,"notify_human":true})");
}

TEST(EngageModels, QuestionEditorMovesDeletesAndApplies)
{
    auto field = [](const char* id, bool required = true) {
        FormField f;
        f.id = QString::fromLatin1(id);
        f.label = f.id;
        f.required = required;
        return f;
    };
    // The second value is the index of the question being edited. -1 stands for a new question,
    // and an empty optional means that the editor is closed.
    QuestionEditing editing{{field("a"), field("b"), field("c", false)}, 2};
    // Removing a question ahead of the open one shifts the index from 2 to 1, so it still points
    // at "c". Without that shift, applying would run past the end of the list.
    editing.remove(0);
    ASSERT_EQ(editing.open, 1);
    // Applying an edited question keeps its id and makes it required.
    EXPECT_TRUE(editing.apply(QStringLiteral(" C2 "), QStringLiteral("text"), {}, 5));
    EXPECT_EQ(editing.fields[1].id, QStringLiteral("c"));
    EXPECT_EQ(editing.fields[1].label, QStringLiteral("C2"));
    EXPECT_TRUE(editing.fields[1].required);
    EXPECT_FALSE(editing.open);

    editing.open = -1;
    EXPECT_FALSE(editing.apply(QStringLiteral("  "), QStringLiteral("text"), {}, 5));
    // These options hold nothing but separators and spaces, so a choice would have no options and
    // is refused. The editor stays open on the new question.
    EXPECT_FALSE(editing.apply(QStringLiteral("رنگ"), QStringLiteral("choice"), QStringLiteral(" ,، "), 5));
    EXPECT_EQ(editing.open, -1);
    // The last argument supplies the number in a new question's id, so 77 gives "f_77". An edited
    // question ignores it, as "c" did above.
    EXPECT_TRUE(editing.apply(QStringLiteral("رنگ"), QStringLiteral("choice"), QStringLiteral("آبی، قرمز"), 77));
    ASSERT_EQ(editing.fields.size(), 3);
    EXPECT_EQ(editing.fields[2].id, QStringLiteral("f_77"));
    EXPECT_TRUE(editing.fields[2].required);

    // Switching a choice to text drops its options.
    editing.open = 2;
    EXPECT_TRUE(editing.apply(QStringLiteral("رنگ"), QStringLiteral("text"), QStringLiteral("آبی"), 80));
    EXPECT_TRUE(editing.fields[2].options.isEmpty());

    editing.open = 0;
    // The list goes from c, b, f_77 to b's place changed with c's, which puts "b" at index 1 while
    // closing the editor.
    editing.moveDown(0);
    EXPECT_EQ(editing.fields[1].id, QStringLiteral("b"));
    EXPECT_FALSE(editing.open);
    // The first question cannot go up nor the last one down; both calls must leave the list its
    // three entries.
    editing.moveUp(0);
    editing.moveDown(2);
    EXPECT_EQ(editing.fields.size(), 3);
    editing.open = 1;
    // The open question itself is removed, so the editor closes instead of passing to its
    // neighbour.
    editing.remove(1);
    EXPECT_FALSE(editing.open);
}

TEST(EngageModels, KeywordSplitting)
{
    // Latin commas, Persian commas and line breaks separate, pieces are trimmed and empty ones
    // dropped. Order and repeats are kept, so "a" comes out twice.
    EXPECT_EQ(splitKeywords(QStringLiteral(" a ،b,,c\nd, a")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a")}));
    EXPECT_TRUE(splitKeywords(QStringLiteral(" ,، \n")).isEmpty());
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i);
    // The second argument is a limit: of forty words the first thirty are kept.
    EXPECT_EQ(splitKeywords(forty.join(u','), 30), forty.mid(0, 30));
    // The joining mark is the Persian comma, which splitKeywords separates on again.
    EXPECT_EQ(joinKeywords({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a، b"));
}

TEST(EngageModels, StoryActions)
{
    const StorySettings story = StorySettings::fromData(Json::parse(R"({"enabled":true,"on_mention":{"type":"vitrine","vitrine_id":42,"keywords":["x"],"require_follow":true,"follow_required_text":"f"}})"));
    EXPECT_TRUE(story.enabled);
    // The data has no on_reply, so the action reads as "none", with null for its unset text and
    // ids.
    EXPECT_EQ(story.onReply.toJson().dump(),
              R"({"type":"none","text":null,"vitrine_id":null,"form_id":null,"keywords":[],"require_follow":false})");
    EXPECT_EQ(story.onMention.vitrineId, QStringLiteral("42"));
    // The change is made on a copy, so the story still writes its own "f" at the end. An empty
    // follow text is left out of the JSON altogether, while the unset text and form id are written
    // as null.
    StoryAction mention = story.onMention;
    mention.followRequiredText = QString();
    EXPECT_EQ(mention.toJson().dump(),
              R"({"type":"vitrine","text":null,"vitrine_id":"42","form_id":null,"keywords":["x"],"require_follow":true})");
    EXPECT_EQ(story.body()["on_mention"]["follow_required_text"], "f");
}

Json submission(const char* form, const char* customer, Json answers, const char* igsid = "")
{
    // The form name is built from the id, so "f1" gives "Form f1". The filter and CSV tests rely
    // on that text.
    return Json{{"form_id", form}, {"form_name", std::string("Form ") + form}, {"customer_name", customer}, {"igsid", igsid}, {"answers", std::move(answers)}};
}

// What a customer typed keeps its own order in the Persian row: a phone
// number's groups, a formula's "=" ahead, a Persian answer right to left.
TEST(EngageModels, SubmissionAnswersKeepTheirOrderInAPersianRow)
{
    const Json s = submission("f1", "سارا",
                              Json{{"1", Json{{"label", "موبایل"}, {"value", "+98 935 000 1122"}}},
                                   {"2", Json{{"label", "کد"}, {"value", "=A1+2"}}},
                                   {"3", Json{{"label", "آدرس"}, {"value", "تهران، خیابان آزادی"}}}});
    // Each answer is a chip of its own, laid out as the card paints it.
    QString shown;
    // visualOrder gives the characters in the order they are painted, so the checks below concern
    // what is seen, not how the string is stored.
    for (const QString& chip : SubmissionRowDelegate::answerTexts(s))
        shown += test::visualOrder(chip) + QLatin1Char('\n');
    for (const QString& typed : {QStringLiteral("+98 935 000 1122"), QStringLiteral("=A1+2")})
        EXPECT_TRUE(shown.contains(typed)) << shown.toStdString();
    QString persian = QStringLiteral("تهران، خیابان آزادی");
    // Text painted right to left reads backwards when taken from the left, so the Persian answer
    // is expected in reverse.
    std::reverse(persian.begin(), persian.end());
    EXPECT_TRUE(shown.contains(persian)) << shown.toStdString();
}

TEST(EngageModels, SubmissionFilter)
{
    // The answer "b" is plain text instead of a record, and the filter has to pass over it.
    const Json s = submission("f1", "Sara", Json{{"a", Json{{"label", "Secret label"}, {"value", "Blue"}}}, {"b", "skip"}}, "178IG");
    struct Case
    {
        QString form;
        QString query;
        bool passes;
    };
    // The query ignores case and matches part of the customer name, the igsid, the form name or an
    // answer's value: "8ig" is found in "178IG". Labels are not searched, so "secret" fails. Form
    // and query must both fit, which is why "blue" fails under f2.
    const Case cases[] = {
        {{}, {}, true},
        {QStringLiteral("f1"), {}, true},
        {QStringLiteral("f2"), {}, false},
        {{}, QStringLiteral("sar"), true},
        {{}, QStringLiteral("8ig"), true},
        {{}, QStringLiteral("form f1"), true},
        {{}, QStringLiteral("BLUE"), true},
        {{}, QStringLiteral("secret"), false},
        {QStringLiteral("f2"), QStringLiteral("blue"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(submissionPasses(s, c.form, c.query), c.passes) << c.form.toStdString() << "/" << c.query.toStdString();
}

TEST(EngageModels, SubmissionsCsv)
{
    const Json list = Json::array({
        submission("f1", "Sara", Json{{"1", Json{{"label", "Name"}, {"value", "Sara, J"}}}, {"2", Json{{"label", "Phone"}, {"value", "+98912"}}}}),
        submission("f2", "Ali", Json{{"1", Json{{"label", "Color"}, {"value", "=cmd"}}}, {"2", Json{{"label", "Color"}, {"value", "red\nblue"}}},
                                    {"3", Json{{"label", ""}, {"value", "dropped"}}}}),
        Json{{"form_id", 7}, {"answers", "none"}},
    });
    // Answer labels become columns in the order they first appear. Color occurs twice in the
    // second record and the later value stands, while the answer with an empty label gets no
    // column. Values with a comma or a line break are quoted. The last record has no form name, so
    // its id 7 is shown, and its unusable answers leave the cells empty.
    EXPECT_EQ(submissionsCsv(list, true), QStringLiteral("فرم,مشتری,Name,Phone,Color\n"
                                                         "Form f1,Sara,\"Sara, J\",+98912,\n"
                                                         "Form f2,Ali,,,\"red\nblue\"\n"
                                                         "7,,,,"));
    // Without submissions there are no answer columns either, just the two fixed headings.
    EXPECT_EQ(submissionsCsv(Json::array(), true), QStringLiteral("فرم,مشتری"));
}

} // namespace
