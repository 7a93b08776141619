// The start menu and showcase page's four forms against answers that do not
// hold their record: an error with retry and nothing saved over them.
#include "features/engage/engage_page.h"

#include "support/bad_answers.h"

using namespace orvanta;
using namespace orvanta::engage;
using namespace orvanta::test;

namespace {

// The seeded store that sells on Instagram.
class BadAnswersStartMenuFormsTest : public BadFormAnswersTest
{
protected:
    void SetUp() override
    {
        BadFormAnswersTest::SetUp();
        selectStore(2);
    }
};

// A missing "data" of any of the five reads is nothing stored yet.
LoadingForm startMenu()
{
    return {.name = "start menu and showcase",
            .make = [](SessionState& s) -> QWidget* { return new EngagePage(s); },
            .reads = {{.path = "/channels/instagram/messenger-profile", .empty = Empty::missing},
                      {.path = "/channels/instagram/vitrines", .empty = Empty::missing},
                      {.path = "/channels/instagram/story-automation", .empty = Empty::missing},
                      {.path = "/channels/instagram/forms", .empty = Empty::missing},
                      {.path = "/channels/instagram/form-submissions", .list = true, .empty = Empty::missing}},
            .saveButtons = {QStringLiteral("saveProfile"), QStringLiteral("savePacks"), QStringLiteral("saveStory"), QStringLiteral("saveForms")},
            // The start menu tab's "Save and sync": both lists, empty, and their switches off.
            .emptySaves = {{"PUT /channels/instagram/messenger-profile",
                            {{"ice_breakers", {{"enabled", false}, {"questions", devserver::Json::array()}}},
                             {"persistent_menu", {{"enabled", false}, {"items", devserver::Json::array()}}}}}}};
}

TEST_F(BadAnswersStartMenuFormsTest, NoStartMenuOrShowcaseIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({startMenu()});
}

TEST_F(BadAnswersStartMenuFormsTest, AStartMenuNeverSavedOpensWithItsDefaultsAndSavesThem)
{
    expectDefaultsAfterEmptyLoads({startMenu()});
}

} // namespace
