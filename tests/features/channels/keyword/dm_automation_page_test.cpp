/*
 * Drives the Instagram DM keyword automation page through its public methods and widgets, with the
 * HTTP backend scripted or held by the fixture. A typical test scripts the settings reply, opens
 * the page and waits for its content, then changes something and reads the recorded PUT to see
 * what was saved. Scripts must be in place before the page opens or reloads, because that is when
 * it reads them. Since saving runs asynchronously, tests first wait for the request to be recorded
 * and then for the page to go idle before judging the result.
 */
#include "features/channels/instagram_dm_automation_page.h"
#include "features/channels/widgets/instagram_keyword_rule_editor.h"
#include "features/channels/widgets/keyword_form_parts.h"
#include "core/l10n/locale_controller.h"
#include "core/widgets/record_list_view.h"
#include "core/prefs/prefs.h"
#include "keyword_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace orvanta::channels;

namespace orvanta::test {
namespace {

// Kept as a std::string so that tests can append to it, as in dmPath + "/stats".
const std::string dmPath = "/channels/instagram/dm-automations";
const std::string commentPath = "/channels/instagram/comment-automations";

// Builds one stored rule as the server would send it. The default custom text gives the rule a
// reply, so a test that wants a rule without content has to override it with null through extra.
Json rule(const char* id, const char* keyword, Json extra = Json::object())
{
    Json out{{"id", id}, {"keyword", keyword}, {"custom_text", "سلام"}};
    // Extra fields are written last, so they replace the defaults: an extra custom_text of null
    // leaves the rule without a text instead of being ignored.
    for (auto& [key, value] : extra.items())
        out[key] = value;
    return out;
}

class DmAutomationPageTest : public KeywordTest
{
protected:
    // Opens the standalone page (not embedded) and waits for a successful load. Tests that expect
    // the load to fail or to hang build the page themselves, because this wait would not be met
    // for them.
    InstagramDmAutomationPage* open()
    {
        auto* page = show(new InstagramDmAutomationPage(*session, false));
        EXPECT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
        return page;
    }

    // Wraps the settings in the "data" envelope and scripts them on both servers, so the page gets
    // the same answer whichever one it asks. The page sees them on its next load, so call this
    // before open() or reloadPage().
    void scriptSettings(Json settings)
    {
        scriptBoth("GET", dmPath, devserver::Reply::json(Json{{"data", settings}}));
    }

    // Loads the open page afresh (a table's next row), as the refresh does.
    void reloadPage(InstagramDmAutomationPage* page)
    {
        page->reload();
        // Waits for idle, not for content: the page may still show content from the previous row,
        // so a wait on hasContent() could pass before the new settings arrive.
        EXPECT_TRUE(waitForIdle());
        EXPECT_TRUE(page->state().hasContent());
    }

    // Gives the body of the newest save, or a null Json when none was sent. Callers wait for a PUT
    // first, so that a missing request fails there and not as an odd value later.
    Json lastPut() const
    {
        const auto puts = sent(dmPath, "PUT");
        return puts.empty() ? Json() : puts.back().json();
    }

    // Opens the editor on the rule at that place (a new one without) and gives it once it shows.
    InstagramKeywordRuleEditor* openEditor(InstagramDmAutomationPage* page, std::optional<int> position)
    {
        // Launched and not run to its end: the task goes on while the editor is open, and the test
        // has to fill in and submit that editor in the meantime.
        launch(page, page->addOrEditRule(position));
        InstagramKeywordRuleEditor* editor = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // An editor from an earlier step may still be a child of the root, so only a visible
            // one counts. The pointer stays null when none appears in time, which callers check
            // with ASSERT_NE.
            for (InstagramKeywordRuleEditor* shown : root->findChildren<InstagramKeywordRuleEditor*>()) {
                if (shown->isVisible())
                    editor = shown;
            }
            return editor != nullptr;
        }));
        return editor;
    }

    // Keyword and custom text of each rule a save sent.
    static std::vector<std::pair<std::string, std::string>> keywordsAndTexts(const Json& rules)
    {
        // Ids are left out on purpose: this lets tests compare rules whose ids are equal or
        // generated, by content and order alone.
        std::vector<std::pair<std::string, std::string>> out;
        for (const Json& rule : rules)
            out.emplace_back(rule.value("keyword", ""), rule.value("custom_text", ""));
        return out;
    }
};

// Feeds the page odd stored values and checks what it makes of them. Only a real boolean true
// switches replies on, a missing cooldown switch counts as on, and the seconds are brought into
// the range 60 to 86400.
TEST_F(DmAutomationPageTest, ReadsTheCooldownAndSwitches)
{
    struct Case
    {
        Json enabled;
        Json cooldownEnabled;
        Json seconds;
        bool on;
        bool cooldownOn;
        int loaded;
    };
    // Seconds traced by row: 30 is raised to 60, 100000 is cut to 86400, 90.7 loses its fraction
    // and gives 90, and the string "600" is not read as a number, so the default of 300 applies.
    // Likewise the string "true" leaves the page switched off.
    const Case cases[] = {
        {true, nullptr, 30, true, true, 60},
        {"true", false, 100000, false, false, 86400},
        {nullptr, Json(), 90.7, false, true, 90},
        {false, true, "600", false, true, 300},
    };
    InstagramDmAutomationPage* page = nullptr;
    for (const Case& c : cases) {
        Json settings{{"enabled", c.enabled}, {"cooldown_seconds", c.seconds}, {"rules", Json::array()}};
        // A null in the table means the key is absent from the reply, which is how rows one and
        // three test the default of the cooldown switch.
        if (!c.cooldownEnabled.is_null() || c.cooldownEnabled.is_boolean())
            settings["cooldown_enabled"] = c.cooldownEnabled;
        scriptSettings(settings);
        // One page serves all rows: the first row opens it and later rows reload it, so each row
        // also shows that values from the row before do not linger.
        if (page)
            reloadPage(page);
        else
            page = open();
        EXPECT_EQ(page->enabledSwitch()->isChecked(), c.on);
        EXPECT_EQ(page->cooldownSwitch()->isChecked(), c.cooldownOn);
        EXPECT_EQ(page->form()->value(QStringLiteral("cooldown_seconds")), c.loaded);
    }
}

// Covers the wording of the gap between replies in both languages, then how the chips treat a
// stored gap that is not among them.
TEST_F(DmAutomationPageTest, CooldownLabelsAndChips)
{
    EXPECT_EQ(InstagramDmAutomationPage::cooldownLabel(7200), QStringLiteral("2 ساعت"));
    EXPECT_EQ(InstagramDmAutomationPage::cooldownLabel(86400), QStringLiteral("۲۴ ساعت"));
    // 90000 seconds is 25 hours, yet it reads as 24 hours: the label stops at the upper limit of
    // the setting.
    EXPECT_EQ(InstagramDmAutomationPage::cooldownLabel(90000), QStringLiteral("۲۴ ساعت"));
    EXPECT_EQ(InstagramDmAutomationPage::cooldownLabel(60), QStringLiteral("1 دقیقه"));
    EXPECT_EQ(InstagramDmAutomationPage::cooldownLabel(59), QStringLiteral("59 ثانیه"));
    {
        // The English locale is registered inside its own block, so the controller is gone at the
        // closing brace. The page opened further down is expected to speak Persian again.
        MemoryPrefs prefs;
        LocaleController english(prefs);
        english.setLocale(QStringLiteral("en"));
        english.registerAsCurrent();
        // Units are whole and rounded down: 119 seconds reads as 1 minute, not 2. The pairs around
        // 59 and 60 check the change of unit as well as the singular form.
        const std::pair<int, const char*> cases[] = {{1, "1 second"},   {59, "59 seconds"}, {60, "1 minute"}, {119, "1 minute"},
                                                     {300, "5 minutes"}, {3600, "1 hour"},  {7200, "2 hours"}, {86400, "24 hours"}};
        for (const auto& [seconds, text] : cases)
            EXPECT_EQ(InstagramDmAutomationPage::cooldownLabel(seconds), QString::fromUtf8(text)) << seconds;
        // The copy's count reads singular for one too.
        EXPECT_EQ(KeywordAutomationPage::copiedText(1, true), QStringLiteral("1 rule copied from DMs"));
        EXPECT_EQ(KeywordAutomationPage::copiedText(2, false), QStringLiteral("2 rules copied from comments"));
    }

    // A stored gap none of the chips offers selects no chip and is kept as it is.
    scriptSettings(Json{{"enabled", true}, {"cooldown_seconds", 7200}, {"rules", Json::array()}});
    InstagramDmAutomationPage* page = open();
    ASSERT_EQ(page->cooldownChips().size(), 4);
    for (QPushButton* chip : page->cooldownChips()) {
        EXPECT_FALSE(chip->isChecked()) << chip->objectName().toStdString();
        EXPECT_EQ(chip->property("variant").toString(), QStringLiteral("outlined")) << chip->objectName().toStdString();
    }
    // Showing a value no chip stands for must not change it, otherwise the next save of some other
    // setting would silently overwrite the stored 7200.
    EXPECT_EQ(page->form()->value(QStringLiteral("cooldown_seconds")), 7200);
    EXPECT_TRUE(page->cooldownSection()->subtitle().endsWith(QStringLiteral("2 ساعت"))) << page->cooldownSection()->subtitle().toStdString();
    // A chip replaces the stored value and saves the whole settings.
    page->cooldownChips().at(2)->click();
    ASSERT_TRUE(waitUntil([&] { return !sent(dmPath, "PUT").empty(); }));
    ASSERT_TRUE(waitForIdle());
    const Json body = lastPut();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // Comparing lists checks the order of the keys as well as their presence. The body has to
    // carry all four, because a save sends the whole settings and not just the changed field.
    EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "cooldown_enabled", "cooldown_seconds", "rules"}));
    EXPECT_EQ(body["cooldown_seconds"], 1800);
    EXPECT_EQ(body["enabled"], true);
}

// Switching the cooldown off saves at once, without the save button. The seconds must survive in
// the same body, so that switching it on again brings back the earlier gap of 1800.
TEST_F(DmAutomationPageTest, TurningTheCooldownOffKeepsTheSecondsAndSavesThem)
{
    scriptSettings(Json{{"enabled", true}, {"cooldown_enabled", true}, {"cooldown_seconds", 1800}, {"rules", Json::array({rule("kw_1", "قیمت")})}});
    InstagramDmAutomationPage* page = open();
    EXPECT_EQ(page->form()->value(QStringLiteral("rules")).size(), 1u) << page->form()->values().dump();
    page->cooldownSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return !sent(dmPath, "PUT").empty(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(lastPut()["cooldown_enabled"], false);
    EXPECT_EQ(lastPut()["cooldown_seconds"], 1800);
    EXPECT_EQ(lastPut()["rules"].size(), 1u) << lastPut().dump() << page->rules().size();
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("پاسخ کلیدواژه ذخیره شد"));
    // The statistics reload after the save.
    EXPECT_EQ(sent(dmPath + "/stats").size(), 2u);
}

// Guards stored rules against being overwritten by a page that has not read them. Until a load
// succeeds the form does not hold the server's settings, so neither saving nor copying may send
// anything.
TEST_F(DmAutomationPageTest, NoSaveOrCopyBeforeALoadLandedOrAfterItFailed)
{
    // Holding the settings read keeps the page in its loading state for as long as the checks
    // need, without relying on timing.
    auto hold = primary->hold("GET", dmPath);
    auto* page = show(new InstagramDmAutomationPage(*session, false));
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() >= 1; }));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->copyButton()->isEnabled());
    // Called directly, past the disabled buttons, to show that the methods refuse on their own.
    // The counts at the end of the test cover these calls too.
    run(page->save());
    run(page->copyFromOther());
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(page->copyButton()->isEnabled());

    // A list where the settings object belongs makes the load fail even though the request itself
    // succeeds. The save after it must send nothing, although an earlier load had worked.
    scriptSettings(Json::array());
    page->reload();
    ASSERT_TRUE(waitUntil([&] { return page->state().hasError(); }));
    run(page->save());
    ASSERT_TRUE(waitForIdle());
    // Checked once for both phases: no PUT went out before the load or after the failure, and the
    // comment rules were not even read for a copy.
    EXPECT_TRUE(sent(dmPath, "PUT").empty());
    EXPECT_TRUE(sent(commentPath).empty());
}

// A load is complete only when all its reads succeed, and the page shows the message of the one
// that failed. This table fails the statistics, the packs and the suggestions; a bad settings
// reply is covered by the test before.
TEST_F(DmAutomationPageTest, AnyOfTheFourReadsFailingIsAFailedLoad)
{
    // The page never loads: each row's read fails alone on a reload of the failed page.
    InstagramDmAutomationPage* page = nullptr;
    for (const std::string path : {"/channels/instagram/dm-automations/stats", "/channels/instagram/vitrines",
                                   "/channels/instagram/keyword-suggestions"}) {
        // Clearing first removes the failure of the previous row, so just one read fails per row.
        // It also drops the fixture's packs, which therefore have to be scripted again. The error
        // comes last because the second row scripts the same path as the packs.
        primary->clearScripts();
        fallback->clearScripts();
        scriptPacks();
        scriptBoth("GET", path, devserver::Reply::error(500, "خطای " + path));
        if (page)
            page->reload();
        else
            page = show(new InstagramDmAutomationPage(*session, false));
        // Waits for idle and not for the error state, since after the first row the page is
        // already in error and that wait would pass at once.
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(page->state().hasError()) << path;
        // The path is part of the message, so an error left over from the row before would not
        // match.
        EXPECT_EQ(page->state().errorMessage(), QString::fromStdString("خطای " + path));
    }
}

// Saves do not overlap: while one is on its way, further requests are merged into a single save
// that starts after it and sends the rules as they are then.
TEST_F(DmAutomationPageTest, ASaveAskedForDuringASaveIsFollowedByOneWithTheLatestRules)
{
    scriptSettings(Json{{"enabled", true}, {"rules", Json::array({rule("kw_1", "a"), rule("kw_2", "b"), rule("kw_3", "c")})}});
    InstagramDmAutomationPage* page = open();
    auto hold = primary->hold("PUT", dmPath);
    // Position 0 is deleted three times, as the list moves up after each one. The first save goes
    // out with two rules, b and c, and is held there.
    launch(page, page->deleteRule(0));
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() >= 1; }));
    // Two more changes while the first save is on its way: one save follows, with both.
    launch(page, page->deleteRule(0));
    launch(page, page->deleteRule(0));
    // Lets both launched deletions run up to the point where they wait on the held save. Releasing
    // the save earlier could let it finish before they had asked for theirs.
    ASSERT_TRUE(drainEvents());
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return sent(dmPath, "PUT").size() == 2; }));
    ASSERT_TRUE(waitForIdle());
    const auto puts = sent(dmPath, "PUT");
    // Counted again after idle, because the wait above passes as soon as the second save is
    // recorded and would not notice a third one.
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].json()["rules"].size(), 2u);
    EXPECT_EQ(puts[1].json()["rules"], Json::array());
    EXPECT_TRUE(page->rules().isEmpty());
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("noRules"))->isVisible());
}

// An edit must find its rule by something other than the id or the position alone: ids can be
// equal, and positions shift when the list changes while the editor is open.
TEST_F(DmAutomationPageTest, AnEditReplacesTheRuleItWasOpenedOnWhateverTheIds)
{
    // Read without ids, both rules carry the same one.
    scriptSettings(Json{{"enabled", true},
                        {"rules", Json::array({Json{{"keyword", "a"}, {"custom_text", "x"}}, Json{{"keyword", "b"}, {"custom_text", "y"}}})}});
    InstagramDmAutomationPage* page = open();
    ASSERT_EQ(page->rules().size(), 2);
    // Makes sure the equal ids are really there; without them the cases below would prove nothing
    // about ambiguous ids.
    ASSERT_EQ(page->rules().at(0).id, page->rules().at(1).id);
    using Saved = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        int position;
        const char* text;
        Saved saved;
    };
    // The rows build on each other: the second still expects "x2" from the first, so it also shows
    // that editing b leaves a untouched.
    const Case cases[] = {
        {0, "x2", Saved{{"a", "x2"}, {"b", "y"}}},
        {1, "y2", Saved{{"a", "x2"}, {"b", "y2"}}},
    };
    for (const Case& c : cases) {
        // Forgets the saves of the row before, otherwise the wait for a PUT would be met by an old
        // request.
        clearSent();
        InstagramKeywordRuleEditor* editor = openEditor(page, c.position);
        ASSERT_NE(editor, nullptr);
        editor->customField()->setPlainText(QString::fromUtf8(c.text));
        ASSERT_TRUE(editor->submit());
        ASSERT_TRUE(waitUntil([&] { return !sent(dmPath, "PUT").empty(); }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(keywordsAndTexts(lastPut()["rules"]), c.saved) << c.position;
        EXPECT_EQ(keywordsAndTexts(rulesToJson(page->rules())), c.saved) << c.position;
    }

    // The list changes while the editor is open: the edit still lands on the rule it was opened on.
    InstagramKeywordRuleEditor* editor = openEditor(page, 1);
    ASSERT_NE(editor, nullptr);
    // Removes rule a while the editor is open on b, so b moves from position 1 to 0. Using the old
    // position would now point past the end of the list.
    run(page->deleteRule(0));
    ASSERT_TRUE(waitForIdle());
    clearSent();
    editor->customField()->setPlainText(QStringLiteral("y3"));
    ASSERT_TRUE(editor->submit());
    ASSERT_TRUE(waitUntil([&] { return !sent(dmPath, "PUT").empty(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(keywordsAndTexts(lastPut()["rules"]), (Saved{{"b", "y3"}}));
}

// Keywords are compared trimmed and without regard to case, so "Price" and " price " count as the
// same one and raise the warning, even though the second rule is switched off.
TEST_F(DmAutomationPageTest, RuleCardsAndTheDuplicateWarning)
{
    scriptSettings(Json{{"enabled", true},
                        {"rules", Json::array({rule("kw_1", "Price", Json{{"product_id", 4}, {"product_name", "گلدان"},
                                                                         {"quick_replies", Json::array({Json{{"label", "سفارش"}, {"payload", "سفارش"}}})},
                                                                         {"require_follow", true}}),
                                               rule("kw_2", " price ", Json{{"enabled", false}, {"custom_text", nullptr}})})}});
    InstagramDmAutomationPage* page = open();
    EXPECT_TRUE(page->hasConflicts());
    EXPECT_TRUE(page->conflictBox()->isVisible());
    const Json& cards = page->ruleList()->records()->records();
    ASSERT_EQ(cards.size(), 2u);
    // The summary line joins just the parts that apply: product, then contents, then the follow
    // condition, then the state. The second rule has a null text and nothing else to send, so it
    // reads as having no content.
    EXPECT_EQ(cards[0]["line"], "محصول: گلدان · متن سفارشی، ۱ دکمه · فالو اجباری · فعال");
    EXPECT_EQ(cards[1]["line"], "بدون محتوا · غیرفعال");
    EXPECT_EQ(cards[0]["editTip"], "ویرایش");
}

// Follows a copy from the comment rules through filtering, saving and the message. Five rules come
// in and two are added; the count is told only once the save has succeeded.
TEST_F(DmAutomationPageTest, CopiesNewKeywordsFromCommentsAndTellsTheCountAfterTheSave)
{
    scriptSettings(Json{{"enabled", true}, {"rules", Json::array({rule("kw_1", "Price")})}});
    // Traced by rule: " price" matches the existing "Price", "size" is new, "SIZE" repeats the one
    // just copied, "color" is new, and the blank keyword is dropped. That leaves two.
    scriptBoth("GET", commentPath,
               devserver::Reply::json(Json{{"data", Json{{"rules", Json::array({rule("c1", " price"), rule("c2", "size"), rule("c3", "SIZE"),
                                                                               rule("c4", "color", Json{{"media_ids", Json::array({"17"})},
                                                                                                        {"quick_replies", Json::array({Json{{"label", "x"}}})}}),
                                                                               rule("c5", "  ")})}}}}));
    InstagramDmAutomationPage* page = open();
    auto hold = primary->hold("PUT", dmPath);
    launch(page, page->copyFromOther());
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() >= 1; }));
    // The save is still held here, so announcing the count now would promise something the server
    // has not accepted.
    EXPECT_NE(snackBars->lastShown(), QStringLiteral("2 قانون از کامنت کپی شد"));
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("2 قانون از کامنت کپی شد"); }));
    ASSERT_EQ(page->rules().size(), 3);
    // The suffix counts the rules copied, not their place in the source: "color" is fourth there
    // but gets _1. It keeps ids apart within one copy.
    EXPECT_TRUE(page->rules()[1].id.endsWith(QStringLiteral("_0")));
    EXPECT_TRUE(page->rules()[2].id.endsWith(QStringLiteral("_1")));
    // Posts belong to comments and have no meaning for a DM rule, so they are left behind, and the
    // buttons are not carried over either.
    EXPECT_TRUE(page->rules()[2].mediaIds.isEmpty());
    EXPECT_TRUE(page->rules()[2].quickReplies.isEmpty());
    ASSERT_TRUE(waitForIdle());

    // Again: every keyword is there now.
    dismissSnacks();
    run(page->copyFromOther());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("همه کلیدواژه‌ها از قبل وجود دارند"));
    // Still the one PUT from the first copy: when nothing is new, nothing is saved.
    EXPECT_EQ(sent(dmPath, "PUT").size(), 1u);
}

// When the save after a copy is refused, the server's own message is shown in place of the count,
// and the copied rule is kept so the user can correct it and save again.
TEST_F(DmAutomationPageTest, AFailedCopySaveTellsNoCount)
{
    scriptSettings(Json{{"enabled", true}, {"rules", Json::array()}});
    scriptBoth("GET", commentPath, devserver::Reply::json(Json{{"data", Json{{"rules", Json::array({rule("c1", "size")})}}}}));
    scriptBoth("PUT", dmPath, devserver::Reply::error(422, "قانون نامعتبر است."));
    InstagramDmAutomationPage* page = open();
    run(page->copyFromOther());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("قانون نامعتبر است."));
    // The copied rule stays on the page, unsaved.
    EXPECT_EQ(page->rules().size(), 1);
    EXPECT_TRUE(page->form()->isDirty());

    // A reply without a rules key is treated as an empty list and gets its own message, different
    // from the one for keywords that all exist already.
    scriptBoth("GET", commentPath, devserver::Reply::json(Json{{"data", Json::object()}}));
    dismissSnacks();
    run(page->copyFromOther());
    EXPECT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("قانونی در کامنت نیست"); }));
}

// Checks the conversion from suggestion to rule first, then the chips, and finally the whole way
// from a chip through the editor to the saved rule.
TEST_F(DmAutomationPageTest, SuggestionsMakeRulesInTheEditor)
{
    struct Case
    {
        Json suggestion;
        InstagramReplyType type;
        std::optional<qint64> product;
        QStringList names;
    };
    // The product id decides the reply type. "12" is read as 12 and 7.9 as 7, both giving a
    // product reply; "x12" is no id, so the rule falls back to text, while the product name is
    // still kept.
    const Case cases[] = {
        {Json{{"keyword", " قیمت "}, {"product_id", "12"}}, InstagramReplyType::product, 12, {}},
        {Json{{"keyword", "k"}, {"product_id", "x12"}, {"product_name", "گلدان"}}, InstagramReplyType::text, std::nullopt, {"گلدان"}},
        {Json{{"keyword", "k"}, {"product_id", 7.9}}, InstagramReplyType::product, 7, {}},
    };
    for (const Case& c : cases) {
        const InstagramKeywordRuleDraft made = KeywordAutomationPage::ruleFromSuggestion(c.suggestion);
        EXPECT_EQ(made.replyType, c.type) << c.suggestion.dump();
        EXPECT_EQ(made.productId, c.product) << c.suggestion.dump();
        EXPECT_EQ(made.productNames, c.names) << c.suggestion.dump();
        EXPECT_TRUE(made.id.startsWith(QStringLiteral("kw_")));
    }
    EXPECT_EQ(KeywordAutomationPage::ruleFromSuggestion(Json{{"keyword", " قیمت "}}).keyword, QStringLiteral("قیمت"));

    Json twelve = Json::array();
    for (int i = 0; i < 12; ++i)
        twelve.push_back(Json{{"keyword", "k" + std::to_string(i)}});
    // The page asks for 12 suggestions and shows at most 8 chips, so the reply here holds more
    // than fit, plus a blank one.
    twelve.push_back(Json{{"keyword", "   "}});
    scriptBoth("GET", "/channels/instagram/keyword-suggestions", devserver::Reply::json(Json{{"data", twelve}}));
    scriptSettings(Json{{"enabled", true}, {"rules", Json::array()}});
    InstagramDmAutomationPage* page = open();
    EXPECT_EQ(page->suggestionChips().size(), 8);
    EXPECT_EQ(queryOf(sent("/channels/instagram/keyword-suggestions").front())["limit"], "12");

    // A chip opens the editor on its rule; saving it there appends and saves it.
    page->suggestionChips().at(0)->click();
    InstagramKeywordRuleEditor* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = root->findChild<InstagramKeywordRuleEditor*>()) != nullptr && editor->isVisible(); }));
    EXPECT_EQ(editor->keywordField()->text(), QStringLiteral("k0"));
    editor->customField()->setPlainText(QStringLiteral("جواب"));
    ASSERT_TRUE(editor->submit());
    ASSERT_TRUE(waitUntil([&] { return !sent(dmPath, "PUT").empty(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(lastPut()["rules"][0]["keyword"], "k0");
    EXPECT_EQ(lastPut()["rules"][0]["custom_text"], "جواب");
}

TEST_F(DmAutomationPageTest, ShowcasePacksComeInEitherShape)
{
    InstagramDmAutomationPage* page = nullptr;
    // The packs may arrive as a bare list or under "items". Entries without an id, and entries
    // that are not objects such as the 5, are skipped, so both shapes leave one pack.
    for (const Json& data : {Json::array({Json{{"id", "p1"}, {"name", "A"}}, Json{{"name", "no id"}}, 5}),
                             Json{{"items", Json::array({Json{{"id", "p1"}, {"name", "A"}}, Json{{"name", "no id"}}})}}}) {
        scriptBoth("GET", "/channels/instagram/vitrines", devserver::Reply::json(Json{{"data", data}}));
        scriptSettings(Json{{"enabled", true}, {"rules", Json::array({rule("kw_1", "pack", Json{{"vitrine_id", "p1"}})})}});
        if (page)
            reloadPage(page);
        else
            page = open();
        ASSERT_EQ(page->vitrinePacks().size(), 1);
        EXPECT_EQ(page->vitrinePacks()[0].id, QStringLiteral("p1"));
        // The rule is stored with just the pack's id; its name is looked up in the loaded packs,
        // which is why the card can show it.
        EXPECT_EQ(page->rules()[0].vitrineName, QStringLiteral("A"));
        EXPECT_EQ(page->ruleList()->records()->records()[0]["line"], "بسته: A · متن سفارشی · فعال");
    }
}

// Covers the replies the simulator has to put into words: a match with product, pack and notes, an
// empty body, an explicit non-match with a note, and an error.
TEST_F(DmAutomationPageTest, TheSimulatorSaysWhatMatched)
{
    scriptSettings(Json{{"enabled", true}, {"rules", Json::array()}});
    InstagramDmAutomationPage* page = open();
    struct Case
    {
        devserver::Reply reply;
        QString shown;
    };
    const Case cases[] = {
        {devserver::Reply::json(Json{{"data", Json{{"matched", Json{{"keyword", "قیمت"}, {"product_name", "گلدان"}, {"vitrine_id", "p1"}}},
                                                    {"notes", Json::array({"یک", "دو"})}}}}),
         QStringLiteral("تطبیق: قیمت\nمحصول: گلدان\nویترین: p1\nیک\nدو")},
        {devserver::Reply::json(Json::object()), QStringLiteral("تطبیقی نبود")},
        {devserver::Reply::json(Json{{"data", Json{{"matched", false}, {"notes", Json::array({"خاموش"})}}}}), QStringLiteral("تطبیقی نبود\nخاموش")},
        {devserver::Reply::error(422, "متن نمونه الزامی است."), QStringLiteral("متن نمونه الزامی است.")},
    };
    page->simulateField()->setText(QStringLiteral("  قیمت گلدان "));
    for (const Case& c : cases) {
        scriptBoth("POST", "/channels/instagram/automations/simulate", c.reply);
        run(page->runSimulate());
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(page->simulateResult()->text(), c.shown);
        // The button must come back after every reply, the failed one included, or the user could
        // not try again.
        EXPECT_TRUE(page->simulateButton()->isEnabled());
    }
    const auto posts = sent("/channels/instagram/automations/simulate", "POST");
    ASSERT_FALSE(posts.empty());
    // The sample is sent trimmed, together with the channel, so the server tests it against the DM
    // rules.
    EXPECT_EQ(posts.front().json(), (Json{{"channel", "dm"}, {"text", "قیمت گلدان"}}));
    // A blank sample sends nothing.
    clearSent();
    page->simulateField()->setText(QStringLiteral("   "));
    run(page->runSimulate());
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/channels/instagram/automations/simulate", "POST").empty());
}

// Runs against the development server's own logic instead of scripted replies, so storing, naming
// products and matching are tested together.
TEST_F(DmAutomationPageTest, TheLocalBackendTestsAndNamesStoredRules)
{
    // Stored as the editor sends them: ids only, no names.
    run(session->api().put(QString::fromStdString(dmPath),
                           Json{{"enabled", true},
                                {"cooldown_enabled", true},
                                {"cooldown_seconds", 300},
                                {"rules", Json::array({rule("kw_1", "قیمت"), rule("kw_2", "مانتو", Json{{"product_id", 410}, {"product_ids", {410}}}),
                                                       rule("kw_3", "کد۱۲")})}}));
    InstagramDmAutomationPage* page = open();
    ASSERT_EQ(page->rules().size(), 3);
    EXPECT_EQ(page->rules().at(1).productName, QStringLiteral("مانتو تابستانه بلند"));
    // The longest keyword in the text wins.
    struct Case
    {
        const char* text;
        QString shown;
    };
    const Case cases[] = {
        {"قیمت مانتو چنده؟", QStringLiteral("تطبیق: مانتو\nمحصول: مانتو تابستانه بلند")},
        {"قیمت", QStringLiteral("تطبیق: قیمت")},
        {"سلام", QStringLiteral("تطبیقی نبود")},
        // Sent as typed: a keyword written with Persian digits matches a sample written so.
        {"کد۱۲ موجوده؟", QStringLiteral("تطبیق: کد۱۲")},
    };
    for (const Case& c : cases) {
        page->simulateField()->setText(QString::fromUtf8(c.text));
        run(page->runSimulate());
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(page->simulateResult()->text(), c.shown) << c.text;
    }
}

// Eight rules in a low window put the end of the list below the fold, so a ninth rule would be
// added out of sight unless the page scrolls to it.
TEST_F(DmAutomationPageTest, AnAddedRuleComesIntoView)
{
    Json rules = Json::array();
    for (int i = 0; i < 8; ++i)
        rules.push_back(rule(("kw_" + std::to_string(i)).c_str(), ("k" + std::to_string(i)).c_str()));
    scriptSettings(Json{{"enabled", true}, {"rules", rules}});
    resizeRoot(900, 500);
    InstagramDmAutomationPage* page = open();
    ASSERT_TRUE(waitForIdle());
    RecordListView* list = page->ruleList();
    auto* area = qobject_cast<QScrollArea*>(list->parentWidget());
    // The list does not scroll by itself here; the page around it does. The search climbs through
    // the parents until it meets that scroll area.
    for (QWidget* up = list->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    // Maps the row into the outer viewport and asks for the whole height to fit, so a row that is
    // merely peeking in does not count.
    const auto rowInView = [&](int row) {
        const QPoint top = list->viewport()->mapTo(area->viewport(), list->rowRect(row).topLeft());
        return top.y() >= 0 && top.y() + list->rowRect(row).height() <= area->viewport()->height();
    };
    // The last existing row must start out of view. Otherwise the new row might be visible without
    // any scrolling and the test would pass for nothing.
    ASSERT_FALSE(rowInView(7));
    launch(page, page->addOrEditRule());
    InstagramKeywordRuleEditor* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = root->findChild<InstagramKeywordRuleEditor*>()) != nullptr && editor->isVisible(); }));
    editor->keywordField()->setText(QStringLiteral("تازه"));
    editor->customField()->setPlainText(QStringLiteral("جواب"));
    ASSERT_TRUE(editor->submit());
    ASSERT_TRUE(waitUntil([&] { return page->rules().size() == 9 && rowInView(8); }))
        << list->rowRect(8).y() << " list h " << list->height() << " vp " << list->viewport()->height() << " bar "
        << area->verticalScrollBar()->value() << "/" << area->verticalScrollBar()->maximum() << " area vp " << area->viewport()->height()
        << " at " << list->viewport()->mapTo(area->viewport(), list->rowRect(8).topLeft()).y();
    ASSERT_TRUE(waitForIdle());
}

// Inside another page there is no app bar, so the page has to supply its title and keep the save
// button reachable in a row of its own.
TEST_F(DmAutomationPageTest, EmbeddedHasItsOwnTitleRow)
{
    auto* page = show(new InstagramDmAutomationPage(*session, true));
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
    EXPECT_EQ(page->appBar(), nullptr);
    auto* title = page->findChild<QLabel*>(QStringLiteral("embeddedTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("پاسخ کلیدواژه"));
    EXPECT_TRUE(page->saveButton()->isVisible());
}

TEST_F(DmAutomationPageTest, RecipientsShowOnlyWhenThereAreAny)
{
    scriptBoth("GET", dmPath + "/stats", devserver::Reply::json(Json{{"data", Json{{"total_sent", 1234.9}, {"recipients", Json::array()}}}}));
    InstagramDmAutomationPage* page = open();
    // Asked relative to the page, so the answer tells whether the section itself is hidden,
    // whatever the state of the windows around it.
    EXPECT_FALSE(page->recipientsSection()->isVisibleTo(page));
    // The total of 1234.9 is cut to 1234, not rounded up, and shown with Persian digits and
    // separator.
    EXPECT_EQ(page->statValues().at(0)->text(), QStringLiteral("۱٬۲۳۴"));
    // The row's refresh and the copy menu say what they do.
    auto* refresh = page->findChild<QPushButton*>(QStringLiteral("statsRefresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("بروزرسانی آمار"));
    EXPECT_EQ(page->copyButton()->toolTip(), QStringLiteral("کپی قوانین"));
}

} // namespace
} // namespace orvanta::test
