// The Instagram forms against answers that do not hold their record: an
// error with retry and nothing saved over the stored settings.
#include "features/channels/instagram_comment_automation_page.h"
#include "features/channels/instagram_dm_automation_page.h"
#include "features/channels/instagram_self_serve_page.h"
#include "features/engage/assistant_page.h"

#include "support/bad_answers.h"

#include <QCheckBox>
#include <QComboBox>

using namespace orvanta;
using namespace orvanta::channels;
using namespace orvanta::engage;
using namespace orvanta::test;

namespace {

// The seeded store that sells on Instagram.
class BadAnswersInstagramFormsTest : public BadFormAnswersTest
{
protected:
    // Runs before each test of this class, so all its pages open on store 2. The base goes first,
    // so that the store is selected on a fixture already set up.
    void SetUp() override
    {
        BadFormAnswersTest::SetUp();
        selectStore(2);
    }
};

// Used by both checkout tests, so that the one for bad answers and the one for defaults press the
// same buttons.
const std::vector<QString> checkoutSaves{QStringLiteral("saveSelfServe"), QStringLiteral("appBarSave")};
// The assistant's three buttons lead to one and the same write, the PUT of the smart-assistant
// settings.
const std::vector<QString> assistantSaves{QStringLiteral("bannerSave"), QStringLiteral("appBarSave"), QStringLiteral("saveRules")};

// The settings' "data" must be an object, whose missing keys take their
// defaults; the welcome and the links are read on the side (a failure of
// theirs leaves them out, below).
FormRead checkoutSettings()
{
    // No .empty is given, unlike for the assistant below: absent data is not declared here as
    // settings never saved. The defaults come from an object without its keys, so "data": {} opens
    // the form while a list in its place is misshapen.
    return {.path = "/channels/instagram/self-serve"};
}

// The assistant's overview: its "data" a map, else empty, and so its "settings".
FormRead assistantOverview()
{
    // missingOrOther widens what counts as never saved: "data" as a list is taken like an absent
    // one and opens the defaults, where the checkout's read would have to end in an error.
    return {.path = "/channels/instagram/smart-assistant/overview", .empty = Empty::missingOrOther};
}

TEST_F(BadAnswersInstagramFormsTest, NoCheckoutOrAssistantIsSavedOverAMisshapenLoad)
{
    // Checkout lists its settings read alone. The welcome and the links do not hold back the save
    // of the rest when they fail, so listing them here would demand an error the page does not
    // give; they join in the defaults test below.
    expectNoWriteAfterMisshapenLoads({
        {.name = "checkout in DM",
         .make = [](SessionState& s) -> QWidget* { return new InstagramSelfServePage(s); },
         .reads = {checkoutSettings()},
         .saveButtons = checkoutSaves,
         .trigger =
             [](QWidget* page) {
                 // The switches and the payment choice save at once.
                 auto* checkout = static_cast<InstagramSelfServePage*>(page);
                 // A click on the switch is a way to save that passes by the buttons in
                 // checkoutSaves, so it has to be tried on its own.
                 checkout->toggle(QStringLiteral("require_follow"))->click();
                 // After a failed load the box may have no items, and a choice can only change if
                 // there is one to change to. With three items present the new one gets index 3
                 // and is selected by the next line; in an empty box it gets index 0, which Qt may
                 // already select as it is added.
                 checkout->methodBox()->addItem(QStringLiteral("card"), QStringLiteral("card"));
                 checkout->methodBox()->setCurrentIndex(checkout->methodBox()->count() - 1);
             }},
        {.name = "smart assistant",
         .make = [](SessionState& s) -> QWidget* { return new AssistantPage(s); },
         .reads = {assistantOverview()},
         .saveButtons = assistantSaves,
         .trigger = [](QWidget* page) { page->findChild<QCheckBox*>(QStringLiteral("assistantSwitch"))->click(); }},
    });
}

// One save of the checkout page makes three writes, one for each of its reads, while the assistant
// makes a single one. A default changed in either page has to be changed in the bodies here too.
TEST_F(BadAnswersInstagramFormsTest, CheckoutAndTheAssistantNeverSavedOpenWithTheirDefaultsAndSaveThem)
{
    // The bodies are written out in full, so a key left out of a save shows up as well as a wrong
    // value. Empty lists are spelled Json::array() to be expected as lists and not as null or an
    // object. In the assistant's body the ids must agree: the sole persona is "default", and so
    // active_persona_id and both sides of the switched-off ab_test name it. Sub-settings keep
    // their own defaults while the main switch is off, such as allow_audio_replies, which stays
    // true.
    expectDefaultsAfterEmptyLoads({
        {.name = "checkout in DM",
         .make = [](SessionState& s) -> QWidget* { return new InstagramSelfServePage(s); },
         .reads = {checkoutSettings(),
                   {.path = "/channels/instagram/welcome", .empty = Empty::missingOrOther},
                   {.path = "/channels/instagram/inbox-settings", .empty = Empty::missing}},
         .saveButtons = checkoutSaves,
         // The fourteen keys, the welcome and both links, all from their defaults.
         .emptySaves = {{"PUT /channels/instagram/self-serve",
                         {{"enabled", false},
                          {"send_product_preview", false},
                          {"fuzzy_search_enabled", true},
                          {"discount_codes_enabled", true},
                          {"catalog_as_vitrine", false},
                          {"require_follow", false},
                          {"follow_required_text", ""},
                          {"default_payment_method", "card"},
                          {"trigger_keywords", devserver::Json::array()},
                          {"max_catalog_list", 8},
                          {"checkout_session_timeout_minutes", 120},
                          {"catalog_product_ids", devserver::Json::array()},
                          {"help_media_items", devserver::Json::array()},
                          {"support_media_items", devserver::Json::array()}}},
                        {"PUT /channels/instagram/welcome", {{"enabled", true}, {"text", ""}}},
                        {"PUT /channels/instagram/inbox-settings", {{"product_links", {{"telegram", false}, {"bale", false}}}}}}},
        {.name = "smart assistant",
         .make = [](SessionState& s) -> QWidget* { return new AssistantPage(s); },
         .reads = {assistantOverview()},
         .saveButtons = assistantSaves,
         // One persona from the legacy keys' defaults, Tehran's hours of 10 to 18.
         .emptySaves = {{"PUT /channels/instagram/smart-assistant",
                         {{"enabled", false},
                          {"allow_audio_replies", true},
                          {"active_persona_id", "default"},
                          {"personas", devserver::Json::array({{{"id", "default"},
                                                                {"name", "پیش\u200Cفرض"},
                                                                {"tone", "friendly"},
                                                                {"custom_instructions", ""},
                                                                {"forbidden_topics", devserver::Json::array()}}})},
                          {"ab_test", {{"enabled", false}, {"persona_a_id", "default"}, {"persona_b_id", "default"}, {"traffic_b_percent", 50}}},
                          {"sales", {{"allow_checkout_handoff", true}, {"max_product_suggestions", 3}}},
                          {"hours",
                           {{"enabled", false},
                            {"timezone", "Asia/Tehran"},
                            {"windows", devserver::Json::array({{{"days", {6, 0, 1, 2, 3}}, {"start", "10:00"}, {"end", "18:00"}}})},
                            {"outside_message", ""}}},
                          {"escalation_keywords", devserver::Json::array()},
                          {"human_approval", {{"enabled", false}, {"keywords", devserver::Json::array()}}},
                          {"human_idle_resume_minutes", 30}}}}},
    });
}

TEST_F(BadAnswersInstagramFormsTest, NoKeywordRepliesAreSavedOverAMisshapenLoad)
{
    // The DM page has two reads, the replies and their stats, and a bad answer to either must stop
    // the save, though only the replies are edited. Besides pressing keywordSave, each case clicks
    // the enabled switch as a second way to a write. The casts are unchecked, so each must name
    // the type its own maker builds.
    expectNoWriteAfterMisshapenLoads({
        {"DM keywords",
         [](SessionState& s) -> QWidget* { return new InstagramDmAutomationPage(s, false); },
         {{"/channels/instagram/dm-automations"}, {"/channels/instagram/dm-automations/stats"}},
         {QStringLiteral("keywordSave")},
         [](QWidget* page) { static_cast<InstagramDmAutomationPage*>(page)->enabledSwitch()->click(); }},
        {"comment keywords",
         [](SessionState& s) -> QWidget* { return new InstagramCommentAutomationPage(s); },
         {{"/channels/instagram/comment-automations"}},
         {QStringLiteral("keywordSave")},
         [](QWidget* page) { static_cast<InstagramCommentAutomationPage*>(page)->enabledSwitch()->click(); }},
    });
}

} // namespace
