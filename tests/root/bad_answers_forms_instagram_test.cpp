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
    void SetUp() override
    {
        BadFormAnswersTest::SetUp();
        selectStore(2);
    }
};

TEST_F(BadAnswersInstagramFormsTest, NoCheckoutOrAssistantIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({
        {"checkout in DM",
         [](SessionState& s) -> QWidget* { return new InstagramSelfServePage(s); },
         {{"/channels/instagram/self-serve", false, true}},
         {QStringLiteral("saveSelfServe"), QStringLiteral("appBarSave")},
         [](QWidget* page) {
             // The switches and the payment choice save at once.
             auto* checkout = static_cast<InstagramSelfServePage*>(page);
             checkout->toggle(QStringLiteral("require_follow"))->click();
             checkout->methodBox()->addItem(QStringLiteral("card"), QStringLiteral("card"));
             checkout->methodBox()->setCurrentIndex(checkout->methodBox()->count() - 1);
         }},
        {"smart assistant",
         [](SessionState& s) -> QWidget* { return new AssistantPage(s); },
         {{"/channels/instagram/smart-assistant/overview", false, true}},
         {QStringLiteral("bannerSave"), QStringLiteral("appBarSave"), QStringLiteral("saveRules")},
         [](QWidget* page) { page->findChild<QCheckBox*>(QStringLiteral("assistantSwitch"))->click(); }},
    });
}

TEST_F(BadAnswersInstagramFormsTest, NoKeywordRepliesAreSavedOverAMisshapenLoad)
{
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
