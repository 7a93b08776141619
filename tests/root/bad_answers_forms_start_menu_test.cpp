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

TEST_F(BadAnswersStartMenuFormsTest, NoStartMenuOrShowcaseIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({
        {"start menu and showcase",
         [](SessionState& s) -> QWidget* { return new EngagePage(s); },
         {{"/channels/instagram/messenger-profile", false, true},
          {"/channels/instagram/vitrines", false, true},
          {"/channels/instagram/story-automation", false, true},
          {"/channels/instagram/forms", false, true},
          {"/channels/instagram/form-submissions", true}},
         {QStringLiteral("saveProfile"), QStringLiteral("savePacks"), QStringLiteral("saveStory"), QStringLiteral("saveForms")}},
    });
}

} // namespace
