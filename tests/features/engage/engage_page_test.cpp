// The start menu and showcase page against the local backend: its load (all
// or nothing), the start menu's editors and sync, the forms save that keeps
// the other tabs' edits, the submissions' search and CSV, and the leave guard.
#include "features/engage/engage_page.h"
#include "features/engage/engage_widgets.h"

#include "engage_fixture.h"

#include "core/widgets/edit_session.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/search_field.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include "core/widgets/app_dialog_actions.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::engage;
using namespace orvanta::test;

namespace {

// Signing in and the two local servers come from EngageTest. This class only adds openPage(), so
// each test works on a page of its own.
class EngagePageTest : public EngageTest
{
protected:
    // Called once per test: the tests count requests from the first load on, and a second page
    // would add its own GETs to those counts.
    EngagePage* openPage() { return open(new EngagePage(*session)); }
};

// The CSV's format is checked once, on the string from submissionsCsv(). The clipboard and the
// searched list are then only compared with that same string.
TEST_F(EngagePageTest, LoadsEverySetAndCopiesTheSubmissionsAsCsv)
{
    EngagePage* page = openPage();
    ASSERT_TRUE(page->state().hasContent());
    ASSERT_EQ(sent("GET", "/channels/instagram/form-submissions").size(), 1u);
    EXPECT_EQ(sent("GET", "/channels/instagram/form-submissions")[0].queryValue("limit"), "50");
    // The seeded store fills the asked limit exactly. The search checks below use this 50 as the
    // count of the unfiltered list.
    EXPECT_EQ(page->submissions().size(), 50u);
    // Other tests build on these seeded counts: the one question is sent along with a saved menu,
    // and deleting one of the two forms leaves one.
    EXPECT_EQ(shown(page, "questionRow"), 1);
    EXPECT_EQ(shown(page, "formRow"), 2);

    const QString csv = page->submissionsCsv();
    EXPECT_TRUE(csv.startsWith(QStringLiteral("فرم,مشتری,نام,قد,سبک,موبایل,شهر,نشانی,کد پستی,ساعت تماس,اینستاگرام\n")));
    // Newlines stand between the lines and not after the last, so pasting the text adds no empty
    // row.
    EXPECT_FALSE(csv.endsWith(u'\n'));
    // An answer that a spreadsheet would run as a formula is turned into text. =HYPERLINK("x")
    // gets an apostrophe in front, its inner quotes are doubled and the cell is quoted, which
    // gives "'=HYPERLINK(""x"")".
    EXPECT_TRUE(csv.contains(QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"")));
    EXPECT_TRUE(csv.contains(QStringLiteral("+989121234567")));
    auto* copy = page->findChild<QPushButton*>(QStringLiteral("copyCsv"));
    page->tabs()->setCurrentIndex(3);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), csv);
    // The message opens with a right-to-left mark. Without it the Latin "CSV" as first word would
    // make the line's direction left to right.
    EXPECT_TRUE(snacked(QStringLiteral("\u200fCSV کپی شد")));

    // Search narrows the list; the copy keeps every row.
    auto* list = page->findChild<RecordListView*>(QStringLiteral("submissionList"));
    auto* search = page->findChild<SearchField*>(QStringLiteral("submissionSearch"));
    search->setText(QStringLiteral("rez"));
    // Both bounds are needed: an ignored search would leave 50 rows, and one that matches nothing
    // would leave 0. The counts are read with no wait, so the filter has to run within setText().
    EXPECT_GT(list->records()->rowCount(), 0);
    EXPECT_LT(list->records()->rowCount(), 50);
    search->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(list->records()->rowCount(), 0);
    EXPECT_EQ(page->submissionsCsv(), csv);
}

TEST_F(EngagePageTest, AReplyOfTheWrongShapeAppliesNothing)
{
    // Primary and fallback both get the script, so whichever answers gives this reply. It is valid
    // JSON, so the refusal has to come from the check of its shape and not from the parser.
    for (auto* server : {primary.get(), fallback.get()})
        server->script("GET", "/channels/instagram/forms", devserver::Reply::json(Json::parse(R"({"data":{"forms":[{"name":"x","fields":{}}]}})")));
    EngagePage* page = openPage();
    EXPECT_TRUE(page->state().hasError());
    // The replies for these two sets are not scripted. That they stay unloaded shows that one bad
    // set holds back the good ones too.
    EXPECT_FALSE(page->profileForm()->isLoaded());
    EXPECT_FALSE(page->vitrinesForm()->isLoaded());
}

TEST_F(EngagePageTest, AMenuItemThatSendsAShowcaseIsSavedAndSynced)
{
    EngagePage* page = openPage();
    // An index of -1 adds an item instead of editing one. The call is launched, not waited for,
    // because it needs the sheet's answer and the test has to fill in the sheet meanwhile.
    launch(page, page->editMenuItem(-1));
    auto* sheet = waitFor<AppFormSheet>(QStringLiteral("menuEditor"));
    ASSERT_TRUE(sheet);
    type(sheet->findChild<QLineEdit*>(QStringLiteral("menuTitle")), QStringLiteral("ویترین"));
    auto* kind = sheet->findChild<QComboBox*>(QStringLiteral("actionKind"));
    kind->setCurrentIndex(kind->findData(QStringLiteral("vitrine")));
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test emits it to let the editor react to the new kind.
    emit kind->activated(kind->currentIndex());
    sheet->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    ASSERT_TRUE(waitUntil([&] { return shown(page, "menuRow") == 1; }));
    // Confirming the sheet only changes the form on the page. Nothing reaches the server until
    // saveProfile is clicked, so the page has to count as unsaved here.
    EXPECT_TRUE(page->profileForm()->isDirty());
    EXPECT_TRUE(page->hasUnsavedInput());

    page->findChild<QPushButton*>(QStringLiteral("saveProfile"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->profileForm()->isDirty(); }));
    const auto puts = sent("PUT", "/channels/instagram/messenger-profile");
    ASSERT_EQ(puts.size(), 1u);
    // The payload is "vitrine:send:" followed by the showcase's id. The test chose only the kind
    // of action, so vit_best is what the editor had selected by itself.
    EXPECT_EQ(puts[0].json()["persistent_menu"]["items"][0]["payload"], "vitrine:send:vit_best");
    // The save sends the whole profile: the untouched question goes out along with the new menu
    // item.
    EXPECT_EQ(puts[0].json()["ice_breakers"]["questions"].size(), 1u);
    EXPECT_TRUE(snacked(QStringLiteral("ذخیره و با اینستاگرام همگام شد.")));

    // A link that is not https is stored, but Instagram refuses the sync.
    launch(page, page->editMenuItem(-1));
    sheet = waitFor<AppFormSheet>(QStringLiteral("menuEditor"));
    type(sheet->findChild<QLineEdit*>(QStringLiteral("menuTitle")), QStringLiteral("سایت"));
    sheet->findChild<QRadioButton*>(QStringLiteral("typeWebUrl"))->setChecked(true);
    type(sheet->findChild<QLineEdit*>(QStringLiteral("menuUrl")), QStringLiteral("http://shop.example"));
    sheet->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    // The first save left the form clean, so being dirty again means that the second item has
    // reached it. Saving before that could send the old menu.
    ASSERT_TRUE(waitUntil([&] { return page->profileForm()->isDirty(); }));
    page->findChild<QPushButton*>(QStringLiteral("saveProfile"))->click();
    auto* line = page->findChild<QLabel*>(QStringLiteral("syncLine"));
    // The prefix marks the failed sync and is waited for first. The reason after it must then name
    // https, so that the owner can tell what to change.
    ASSERT_TRUE(waitUntil([&] { return line->text().startsWith(QStringLiteral("خطای همگام‌سازی: ")); }));
    EXPECT_TRUE(line->text().contains(QStringLiteral("https")));
}

TEST_F(EngagePageTest, AShowcaseButtonNeedsAChosenShowcase)
{
    EngagePage* page = openPage();
    // No pack left: a "send showcase" question cannot be confirmed.
    page->vitrinesForm()->setValue(QStringLiteral("packs"), Json::array());
    launch(page, page->editQuestion(-1));
    auto* sheet = waitFor<AppFormSheet>(QStringLiteral("questionEditor"));
    type(sheet->findChild<QLineEdit*>(QStringLiteral("questionTitle")), QStringLiteral("ویترین؟"));
    auto* kind = sheet->findChild<QComboBox*>(QStringLiteral("actionKind"));
    kind->setCurrentIndex(kind->findData(QStringLiteral("vitrine")));
    emit kind->activated(kind->currentIndex());
    // Said at once, with where to make one, before the owner tries to confirm.
    auto* why = sheet->findChild<QLabel*>(QStringLiteral("actionWhy"));
    EXPECT_TRUE(why->isVisible());
    EXPECT_TRUE(why->text().contains(QStringLiteral("«ویترین‌ها»")));
    // The refused confirm must leave all as it was: the reason still showing, the sheet open and
    // only the seeded question in the list.
    sheet->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    EXPECT_TRUE(why->isVisible());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(shown(page, "questionRow"), 1);
    sheet->closeButton()->click();
    // Waiting for the sheet to go lets the launched editQuestion() finish before the fixture is
    // torn down.
    ASSERT_TRUE(waitUntil([&] { return !root->findChild<AppFormSheet*>(QStringLiteral("questionEditor")); }));
}

TEST_F(EngagePageTest, AnEditorWithoutATitleStaysOpenWithWhatWasChosen)
{
    EngagePage* page = openPage();
    launch(page, page->editMenuItem(-1));
    auto* sheet = waitFor<AppFormSheet>(QStringLiteral("menuEditor"));
    auto* kind = sheet->findChild<QComboBox*>(QStringLiteral("actionKind"));
    kind->setCurrentIndex(kind->findData(QStringLiteral("track")));
    emit kind->activated(kind->currentIndex());
    sheet->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    // Runs the events that the click queued. Without this the sheet could still look open only
    // because its closing had not been handled yet.
    ASSERT_TRUE(drainEvents());
    ASSERT_TRUE(sheet->isVisible());
    auto* why = sheet->findChild<QLabel*>(QStringLiteral("titleWhy"));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(kind->currentData().toString(), QStringLiteral("track"));
    EXPECT_FALSE(page->profileForm()->isDirty());

    // The same sheet is filled in and confirmed again: a refused confirm has to leave the editor
    // waiting for another one, with "track" still chosen.
    type(sheet->findChild<QLineEdit*>(QStringLiteral("menuTitle")), QStringLiteral("پیگیری"));
    sheet->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    ASSERT_TRUE(waitUntil([&] { return shown(page, "menuRow") == 1; }));
    EXPECT_TRUE(page->profileForm()->isDirty());
    EXPECT_TRUE(waitUntil([&] { return !root->findChild<AppFormSheet*>(QStringLiteral("menuEditor")); }));
}

TEST_F(EngagePageTest, SavingFormsKeepsTheOtherTabsEdits)
{
    EngagePage* page = openPage();
    page->tabs()->setCurrentIndex(3);
    // The unsaved change on the stories comes first, so that saving and reloading the forms has
    // something it could wrongly overwrite.
    page->findChild<QCheckBox*>(QStringLiteral("storySwitch"))->click();
    ASSERT_TRUE(page->storyForm()->isDirty());
    // Delete the second form and save the forms.
    QList<RecordCard*> rows;
    for (RecordCard* row : page->findChildren<RecordCard*>(QStringLiteral("formRow")))
        if (!row->property("removed").toBool())
            rows << row;
    ASSERT_EQ(rows.size(), 2);
    auto* note = page->findChild<QLabel*>(QStringLiteral("formsSaveNote"));
    // isVisibleTo() asks whether anything between the note and the page hides it, so the answer
    // does not depend on the page itself being on screen.
    EXPECT_TRUE(note->isVisibleTo(page));
    rows[1]->findChild<QToolButton*>(QStringLiteral("deleteButton"))->click();
    ASSERT_TRUE(page->formsForm()->isDirty());
    // The banner says it now; the note would say the same twice.
    EXPECT_FALSE(note->isVisibleTo(page));
    page->findChild<QPushButton*>(QStringLiteral("saveForms"))->click();
    // The first GET was the page's load and the second is the reload after the save. The request
    // is seen before its answer is applied, hence the wait for idle before the form is checked.
    ASSERT_TRUE(waitUntil([&] { return sent("GET", "/channels/instagram/forms").size() == 2; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(page->formsForm()->isDirty());
    // The PUT carries the full list of forms that remain, so the deleted one is simply absent: two
    // forms less one gives a size of 1.
    EXPECT_EQ(sent("PUT", "/channels/instagram/forms")[0].json()["forms"].size(), 1u);
    EXPECT_EQ(sent("GET", "/channels/instagram/story-automation").size(), 1u) << "the stories are not read again";
    EXPECT_TRUE(page->storyForm()->isDirty());
    EXPECT_EQ(shown(page, "formRow"), 1);
    EXPECT_TRUE(note->isVisibleTo(page));
    EXPECT_TRUE(snacked(QStringLiteral("فرم‌ها ذخیره شد")));
}

TEST_F(EngagePageTest, LeavingWithAnUnsavedTabAsks)
{
    EngagePage* page = openPage();
    ASSERT_EQ(navigator->depth(), 2);
    page->findChild<QCheckBox*>(QStringLiteral("menuSwitch"))->click();
    // goBack() returns true both when it asks and when it leaves, so the depth is what tells the
    // two apart: 2 while the page stays, 1 once it is gone.
    EXPECT_TRUE(page->goBack());
    auto* ask = waitFor<AppDialog>(QStringLiteral("leaveDialog"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->confirmActions()->confirmButton()->text(), QStringLiteral("خروج"));
    EXPECT_EQ(ask->confirmActions()->cancelButton()->text(), QStringLiteral("بمانم"));
    ask->reject();
    // The dialog must be gone before the next goBack(), or the test could not tell an old question
    // from a new one.
    ASSERT_TRUE(waitUntil([&] { return !root->findChild<AppDialog*>(QStringLiteral("leaveDialog")); }));
    EXPECT_EQ(navigator->depth(), 2);
    page->findChild<QCheckBox*>(QStringLiteral("menuSwitch"))->click();
    EXPECT_FALSE(page->hasUnsavedInput()) << "switched back to what was loaded";
    // With nothing to lose no question comes, and the page is popped within the call: the depth is
    // read with no wait.
    EXPECT_TRUE(page->goBack());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(EngagePageTest, StoryActionsAreSavedWhole)
{
    EngagePage* page = openPage();
    page->tabs()->setCurrentIndex(2);
    // The fields are looked up inside replyEditor, so what is entered here ends up in on_reply,
    // while on_mention goes out with the type "none".
    auto* editor = page->findChild<QWidget*>(QStringLiteral("replyEditor"));
    // This local name hides the fixture's type() helper, which is why the calls below spell out
    // EngageTest::type.
    auto* type = editor->findChild<QComboBox*>(QStringLiteral("storyType"));
    type->setCurrentIndex(type->findData(QStringLiteral("text")));
    emit type->activated(type->currentIndex());
    auto* text = editor->findChild<QLineEdit*>(QStringLiteral("storyText"));
    ASSERT_TRUE(waitUntil([&] { return text->isVisible(); }));
    EngageTest::type(text, QStringLiteral("ممنون از ریپلای"));
    auto* keywords = editor->findChild<QLineEdit*>(QStringLiteral("storyKeywords"));
    // Keywords are split at the Persian comma, the Latin comma and the newline, and empty pieces
    // are dropped: "a،b,,c\nd" gives a, b, c and d.
    EngageTest::type(keywords, QStringLiteral("a،b,,c\nd"));
    page->findChild<QPushButton*>(QStringLiteral("saveStory"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->storyForm()->isDirty(); }));
    const Json body = sent("PUT", "/channels/instagram/story-automation")[0].json();
    // Comparing the dumped text checks the order of the keys too, and that the ids which a text
    // action does not use go out as null instead of being left out.
    EXPECT_EQ(body["on_reply"].dump(),
              R"({"type":"text","text":"ممنون از ریپلای","vitrine_id":null,"form_id":null,"keywords":["a","b","c","d"],"require_follow":false})");
    EXPECT_EQ(body["on_mention"]["type"], "none");

    // A showcase action without a chosen showcase is not saved.
    type->setCurrentIndex(type->findData(QStringLiteral("vitrine")));
    emit type->activated(type->currentIndex());
    page->findChild<QPushButton*>(QStringLiteral("saveStory"))->click();
    EXPECT_TRUE(snacked(QStringLiteral("برای «ارسال ویترین» یک ویترین انتخاب کنید.")));
    // Waiting for idle gives a PUT sent by mistake the time to arrive. The count then still has to
    // be 1, from the first save.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("PUT", "/channels/instagram/story-automation").size(), 1u);
}

} // namespace
