// Reading and writing the smart assistant's settings, and its persona, day and time rules.
#include "features/engage/assistant_settings.h"

#include "core/api/api_exception.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::engage;

namespace {

// Reads AssistantSettings from JSON, changes it in memory and writes it back, pinning what comes
// out. The first tests parse text with fromJson and compare the fields, the output of toJson or
// both, so defaults, clamping and clean-up are seen at either end. The last two tests edit an
// object through its persona and day methods and call the free time and template helpers. The
// tests share no state.
TEST(AssistantSettings, DefaultsAndLegacyPersona)
{
    const AssistantSettings s = AssistantSettings::fromJson(Json::parse(R"({"tone":"formal","custom_instructions":"old"})"));
    ASSERT_EQ(s.personas.size(), 1);
    EXPECT_EQ(s.personas[0].id, QStringLiteral("default"));
    EXPECT_EQ(s.personas[0].name, QStringLiteral("پیش‌فرض"));
    EXPECT_EQ(s.personas[0].tone, QStringLiteral("formal"));
    EXPECT_EQ(s.trafficBPercent, 50);
    EXPECT_EQ(s.days, (QList<int>{6, 0, 1, 2, 3}));
    EXPECT_EQ(s.start, QStringLiteral("10:00"));
    EXPECT_TRUE(s.allowAudioReplies);
    EXPECT_EQ(s.humanIdleResumeMinutes, 30);
    const Json written = s.toJson();
    // Comparing the dumped text checks key order and the absence of extra keys as well as the
    // values.
    EXPECT_EQ(written["personas"].dump(),
              R"([{"id":"default","name":"پیش‌فرض","tone":"formal","custom_instructions":"old","forbidden_topics":[]}])");
    EXPECT_EQ(written["hours"].dump(),
              R"({"enabled":false,"timezone":"Asia/Tehran","windows":[{"days":[6,0,1,2,3],"start":"10:00","end":"18:00"}],"outside_message":""})");
}

TEST(AssistantSettings, ClampsNumbers)
{
    struct Case
    {
        const char* json;
        int traffic;
        int suggestions;
        int resume;
    };
    // The first case lies outside the limits: 150 becomes 100, 0 becomes 1 and -5 becomes 0. In
    // the second, 33.4 gives 33, 7 stops at 3 and 5000 at 1440. In the third, null falls back to
    // the default 50 and 2.9 loses its fraction to give 2.
    const Case cases[] = {
        {R"({"ab_test":{"traffic_b_percent":150},"sales":{"max_product_suggestions":0},"human_idle_resume_minutes":-5})", 100, 1, 0},
        {R"({"ab_test":{"traffic_b_percent":33.4},"sales":{"max_product_suggestions":7},"human_idle_resume_minutes":5000})", 33, 3, 1440},
        {R"({"ab_test":{"traffic_b_percent":null},"sales":{"max_product_suggestions":2.9},"human_idle_resume_minutes":45})", 50, 2, 45},
    };
    for (const Case& c : cases) {
        const Json written = AssistantSettings::fromJson(Json::parse(c.json)).toJson();
        EXPECT_EQ(written["ab_test"]["traffic_b_percent"], c.traffic) << c.json;
        EXPECT_EQ(written["sales"]["max_product_suggestions"], c.suggestions) << c.json;
        EXPECT_EQ(written["human_idle_resume_minutes"], c.resume) << c.json;
    }
}

TEST(AssistantSettings, HoursAndKeywords)
{
    // Days 7 and -1 are out of range, so 3 is left, once. The second window is not kept, and the
    // missing end falls back to 18:00.
    const AssistantSettings s = AssistantSettings::fromJson(Json::parse(
        R"({"hours":{"enabled":true,"windows":[{"days":[7,3,-1,3.5],"start":"09:30"},{"days":[1]}],"outside_message":" later "},
            "escalation_keywords":["شکایت","",5],"human_approval":{"enabled":true,"keywords":["سایز"]}})"));
    EXPECT_EQ(s.days, (QList<int>{3}));
    EXPECT_EQ(s.start, QStringLiteral("09:30"));
    EXPECT_EQ(s.end, QStringLiteral("18:00"));
    EXPECT_EQ(s.escalationKeywords, (QStringList{QStringLiteral("شکایت"), QStringLiteral("5")}));
    const Json written = s.toJson();
    EXPECT_EQ(written["hours"]["windows"].size(), 1u);
    EXPECT_EQ(written["hours"]["outside_message"], "later");
    EXPECT_EQ(written["human_approval"]["keywords"].dump(), R"(["سایز"])");
    // When no listed day is usable, the default days return instead of an empty list.
    const AssistantSettings none = AssistantSettings::fromJson(Json::parse(R"({"hours":{"windows":[{"days":[9]}]}})"));
    EXPECT_EQ(none.days, (QList<int>{6, 0, 1, 2, 3}));
}

TEST(AssistantSettings, WrongKindsAreUnreadable)
{
    // A wrong kind throws, even the text "3" for a number, whereas null in ClampsNumbers takes the
    // default.
    for (const char* text : {R"({"personas":"x"})", R"({"hours":[]})", R"({"sales":{"max_product_suggestions":"3"}})", R"([])"})
        EXPECT_THROW(AssistantSettings::fromJson(Json::parse(text)), ApiException) << text;
}

TEST(AssistantSettings, PersonasAddRemoveAndAb)
{
    AssistantSettings s = AssistantSettings::fromJson(Json::object());
    EXPECT_TRUE(s.addPersona(100));
    EXPECT_EQ(s.personas[1].name, QStringLiteral("شخصیت 2"));
    EXPECT_EQ(s.activePersonaId, QStringLiteral("p100"));
    EXPECT_TRUE(s.addPersona(200));
    EXPECT_EQ(s.personas[2].name, QStringLiteral("شخصیت 3"));
    // Three personas are the limit; a fourth is refused and the list stays as it was.
    EXPECT_FALSE(s.addPersona(300));
    EXPECT_EQ(s.personas.size(), 3);

    s.personaAId = QStringLiteral("p200");
    s.personaBId = QStringLiteral("p100");
    s.activePersonaId = QStringLiteral("p200");
    // References to the removed persona move to a remaining one, here default, while personaBId
    // keeps p100.
    EXPECT_TRUE(s.removePersona(QStringLiteral("p200")));
    EXPECT_EQ(s.activePersonaId, QStringLiteral("default"));
    EXPECT_EQ(s.personaAId, QStringLiteral("default"));
    EXPECT_EQ(s.personaBId, QStringLiteral("p100"));
    EXPECT_TRUE(s.removePersona(QStringLiteral("default")));
    EXPECT_FALSE(s.removePersona(QStringLiteral("p100")));
    EXPECT_EQ(s.activeIndex(), 0);

    // A blank name is written as the id.
    s.personas[0].name = QStringLiteral("   ");
    EXPECT_EQ(s.toJson()["personas"][0]["name"], "p100");
}

TEST(AssistantSettings, DaysAndTimes)
{
    AssistantSettings s;
    s.days = {6};
    // The last open day cannot be switched off, so the list does not become empty this way.
    s.toggleDay(6, false);
    EXPECT_EQ(s.days, (QList<int>{6}));
    s.toggleDay(5, true);
    EXPECT_EQ(s.days, (QList<int>{5, 6}));
    EXPECT_EQ(timeParts(QStringLiteral("18"), 18), (std::pair<int, int>{18, 0}));
    // An unreadable hour takes the fallback 10, while the minute 7 is still read.
    EXPECT_EQ(timeParts(QStringLiteral("x:7"), 10), (std::pair<int, int>{10, 7}));
    EXPECT_EQ(timeText(7, 5), QStringLiteral("07:05"));
    EXPECT_EQ(templateText(QStringLiteral("other")), templateText(QStringLiteral("faq")));
}

} // namespace
