// The showcase-pack and lead-form editors on screen: filled as an owner
// fills them, confirmed, and saved with the page; what the save sends.
#include "features/engage/engage_page.h"
#include "features/engage/engage_widgets.h"

#include "engage_fixture.h"

#include "core/async/launch.h"
#include "core/page/page_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/inbox_catalog_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::engage;
using namespace orvanta::test;

namespace {

// Drives the pack and form editors through their widgets and checks the request that the page
// finally sends. A test opens the page, launches an editor, waits for its sheet, fills it in and
// confirms, which changes the page's own form and marks it dirty. The page's save button then
// sends the whole list in one PUT, which the test reads back from the recording servers. Rows are
// redrawn after changes, so the helpers look them up again at each use, and steps that finish
// later are awaited before the next one.
class EngageEditorsTest : public EngageTest
{
protected:
    EngagePage* openPage() { return open(new EngagePage(*session)); }

    // The rows of a name the widget shows now (a redraw replaces them all).
    template<typename T = RecordCard>
    static QList<T*> rows(const QWidget* parent, const char* name)
    {
        QList<T*> out;
        // Replaced rows are still children until they are deleted, so findChildren returns them
        // too. A live row has no "removed" property, and the invalid QVariant that gives reads as
        // false.
        for (T* row : parent->findChildren<T*>(QString::fromLatin1(name)))
            if (!row->property("removed").toBool())
                out << row;
        return out;
    }

    static void click(const QWidget* parent, const char* name)
    {
        auto* button = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
        // ASSERT_NE returns from this helper alone, which is why it must return void. The calling
        // test carries on with the failure recorded.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // A question row's button (edit, delete …) of the editor as it is now.
    static void clickRow(const QWidget* sheet, int row, const char* button)
    {
        const QList<RecordCard*> questions = rows(sheet, "formQuestionRow");
        ASSERT_LT(row, questions.size());
        click(questions[row], button);
    }

    static QString checkedType(const QWidget* sheet)
    {
        // Collecting the checked chips, rather than stopping at the first, shows a broken
        // exclusive choice: two would give "text,phone" and none gives an empty string.
        QStringList checked;
        for (const char* type : {"text", "phone", "number", "choice"})
            if (sheet->findChild<QPushButton*>(QStringLiteral("type_") + QLatin1String(type))->isChecked())
                checked << QLatin1String(type);
        return checked.join(u',');
    }

    // Ids the editor made from the clock: checked for their prefix, then left out.
    static void dropMadeId(Json& record, const std::string& prefix)
    {
        // rfind with position 0 can match at the start alone, so this is a prefix test. A record
        // without an id yields an empty string and fails it.
        const std::string id = record.value("id", std::string());
        EXPECT_EQ(id.rfind(prefix, 0), 0u) << id;
        record.erase("id");
    }
};

TEST_F(EngageEditorsTest, APackIsBuiltInItsEditorAndSavedWhole)
{
    EngagePage* page = openPage();
    page->tabs()->setCurrentIndex(1);
    // Index -1 asks for a new pack. The editor runs as a coroutine, so the test goes on and fills
    // the sheet while it is open.
    launch(page, page->editPack(-1));
    auto* sheet = waitFor<AppFormSheet>(QStringLiteral("packEditor"));
    ASSERT_TRUE(sheet);
    auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("confirm"));
    EXPECT_FALSE(confirm->isEnabled()) << "no name and no product yet";
    // The spaces around the name and the line break after the intro are there to be trimmed; the
    // saved pack below has neither.
    type(sheet->findChild<QLineEdit*>(QStringLiteral("packName")), QStringLiteral("  تازه‌های پاییز "));
    type(sheet->findChild<QPlainTextEdit*>(QStringLiteral("packIntro")), QStringLiteral("سه محصول تازه\n"));
    EXPECT_FALSE(confirm->isEnabled()) << "no product yet";

    click(sheet, "pickProducts");
    InboxCatalogPicker* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Two products must be loaded before the wait ends, because both are read by index
        // straight after it.
        return (picker = root->findChild<InboxCatalogPicker*>()) && !picker->state().isFetching() && picker->products().size() >= 2;
    }));
    const Json first = picker->products()[0];
    const Json second = picker->products()[1];
    launch(picker, picker->pickProduct(first));
    launch(picker, picker->pickProduct(second));
    // Picking runs as a coroutine, so the selection has to reach two before the picker is
    // confirmed.
    ASSERT_TRUE(waitUntil([&] { return picker->selectedIds().size() == 2; }));
    picker->confirm();
    ASSERT_TRUE(waitUntil([&] { return rows(sheet, "packProductRow").size() == 2; }));
    // The second product goes first.
    click(rows(sheet, "packProductRow")[1], "arrow_upwardButton");
    ASSERT_TRUE(confirm->isEnabled());
    confirm->click();
    // The servers start with one pack, so the new one makes two rows. Confirming the sheet leaves
    // the form dirty; the request goes out with savePacks.
    ASSERT_TRUE(waitUntil([&] { return shown(page, "packRow") == 2; }));
    EXPECT_TRUE(page->vitrinesForm()->isDirty());

    page->findChild<QPushButton*>(QStringLiteral("savePacks"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->vitrinesForm()->isDirty() && !sent("PUT", "/channels/instagram/vitrines").empty(); }));
    // Waiting for idle before counting gives a second, unwanted PUT time to arrive and fail the
    // size check.
    ASSERT_TRUE(waitForIdle());
    const auto puts = sent("PUT", "/channels/instagram/vitrines");
    ASSERT_EQ(puts.size(), 1u);
    Json items = puts[0].json()["items"];
    ASSERT_EQ(items.size(), 2u);
    // The stored pack goes back as it came.
    EXPECT_EQ(items[0].dump(), R"({"id":"vit_best","name":"پرفروش‌های هفته","keywords":[],"product_ids":[401,405,403],)"
                               R"("intro_text":"این‌ها پرفروش‌ترین‌های این هفته‌اند 👇","enabled":true})");
    dropMadeId(items[1], "vit_");
    // The ids come from the picker's own records, second before first, to prove that the move with
    // the arrow reached the request.
    const Json made{{"name", "تازه‌های پاییز"},
                    {"keywords", Json::array()},
                    {"product_ids", Json::array({second["id"], first["id"]})},
                    {"intro_text", "سه محصول تازه"},
                    {"enabled", true}};
    EXPECT_EQ(items[1].dump(), made.dump());
    EXPECT_TRUE(snacked(QStringLiteral("ویترین‌ها ذخیره شد")));
}

TEST_F(EngageEditorsTest, ANewFormIsFilledInItsEditorAndSavedWhole)
{
    EngagePage* page = openPage();
    page->tabs()->setCurrentIndex(3);
    launch(page, page->editForm(-1));
    auto* sheet = waitFor<AppFormSheet>(QStringLiteral("formEditor"));
    ASSERT_TRUE(sheet);
    // A new form asks the customer's name first.
    ASSERT_EQ(rows(sheet, "formQuestionRow").size(), 1);
    type(sheet->findChild<QLineEdit*>(QStringLiteral("formName")), QStringLiteral(" نظرسنجی "));
    // Both the Persian and the Latin comma separate keywords. The empty piece between ",," is
    // dropped, but the repeated word is kept, so three keywords are saved.
    type(sheet->findChild<QLineEdit*>(QStringLiteral("formKeywords")), QStringLiteral("نظر، نظرسنجی,, نظر "));
    type(sheet->findChild<QLineEdit*>(QStringLiteral("formIntro")), QStringLiteral("دو سؤال کوتاه"));
    type(sheet->findChild<QLineEdit*>(QStringLiteral("formThanks")), QStringLiteral("ممنون"));

    // These three widgets serve one question after another, so the pointers stay usable, unlike
    // the question rows, which are replaced.
    auto* questionBox = sheet->findChild<QWidget*>(QStringLiteral("questionBox"));
    auto* label = sheet->findChild<QLineEdit*>(QStringLiteral("questionLabel"));
    auto* options = sheet->findChild<QLineEdit*>(QStringLiteral("questionOptions"));
    click(sheet, "addFormQuestion");
    ASSERT_TRUE(questionBox->isVisibleTo(sheet));
    EXPECT_EQ(checkedType(sheet), QStringLiteral("text"));
    type(label, QStringLiteral("موبایل"));
    click(sheet, "type_phone");
    EXPECT_EQ(checkedType(sheet), QStringLiteral("phone"));
    click(sheet, "applyQuestion");
    ASSERT_EQ(rows(sheet, "formQuestionRow").size(), 2);
    EXPECT_FALSE(questionBox->isVisibleTo(sheet));

    // A choice needs its options: without them Apply changes nothing.
    click(sheet, "addFormQuestion");
    type(label, QStringLiteral("رنگ"));
    click(sheet, "type_choice");
    ASSERT_TRUE(options->isVisibleTo(sheet));
    click(sheet, "applyQuestion");
    EXPECT_EQ(rows(sheet, "formQuestionRow").size(), 2);
    EXPECT_TRUE(questionBox->isVisibleTo(sheet));
    // With options given, the same open question can now be applied and becomes the third row.
    type(options, QStringLiteral("آبی، قرمز"));
    click(sheet, "applyQuestion");
    ASSERT_EQ(rows(sheet, "formQuestionRow").size(), 3);
    // The kind, a middle dot, then the options: the kind is no option of the list.
    const QLabel* kind = rows(sheet, "formQuestionRow").at(2)->findChild<QLabel*>(QStringLiteral("cardSubtitle"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->text(), QStringLiteral("انتخابی · آبی، قرمز"));

    auto* post = sheet->findChild<QComboBox*>(QStringLiteral("postAction"));
    post->setCurrentIndex(post->findData(QStringLiteral("discount_code")));
    // setCurrentIndex does not emit activated, which QComboBox reserves for a choice by the user.
    // It is emitted by hand so that the editor reacts as to a real choice and shows the code
    // field.
    emit post->activated(post->currentIndex());
    auto* code = sheet->findChild<QLineEdit*>(QStringLiteral("discountCode"));
    ASSERT_TRUE(code->isVisibleTo(sheet));
    type(code, QStringLiteral("OFF2026"));
    click(sheet, "confirm");
    ASSERT_TRUE(waitUntil([&] { return shown(page, "formRow") == 3; }));

    page->findChild<QPushButton*>(QStringLiteral("saveForms"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->formsForm()->isDirty() && !sent("PUT", "/channels/instagram/forms").empty(); }));
    ASSERT_TRUE(waitForIdle());
    const auto puts = sent("PUT", "/channels/instagram/forms");
    ASSERT_EQ(puts.size(), 1u);
    Json forms = puts[0].json()["forms"];
    ASSERT_EQ(forms.size(), 3u);
    EXPECT_EQ(forms[0]["id"], "form_signup");
    EXPECT_EQ(forms[1]["id"], "form_size");
    // A reference, so the ids are erased inside forms itself. The first question keeps its id
    // "name", which is fixed and not made from the clock.
    Json& form = forms[2];
    dropMadeId(form, "form_");
    dropMadeId(form["fields"][1], "f_");
    dropMadeId(form["fields"][2], "f_");
    // Parsing and dumping the expected text removes its line breaks and indentation, so both sides
    // are compact.
    EXPECT_EQ(form.dump(), Json::parse(R"({"name":"نظرسنجی","keywords":["نظر","نظرسنجی","نظر"],"intro_text":"دو سؤال کوتاه",
        "thank_you_text":"ممنون","fields":[{"id":"name","label":"نام","type":"text","required":true},
        {"label":"موبایل","type":"phone","required":true},{"label":"رنگ","type":"choice","required":true,"options":["آبی","قرمز"]}],
        "enabled":true,"post_action_type":"discount_code","post_action_vitrine_id":null,"post_action_discount_code":"OFF2026",
        "notify_human":true})")
                               .dump());
    EXPECT_TRUE(snacked(QStringLiteral("فرم‌ها ذخیره شد")));
}

TEST_F(EngageEditorsTest, AQuestionOfATypeTheEditorDoesNotOfferKeepsItsType)
{
    const Json forms = Json::parse(R"({"data":{"forms":[{"id":"f1","name":"خبرنامه","fields":[
        {"id":"name","label":"نام","type":"text"},{"id":"mail","label":"ایمیل","type":"email"},{"id":"age","label":"سن","type":"number"}]}]}})");
    // Either server may answer the page, so both get the same forms, and before the page opens and
    // reads them.
    for (auto* server : {primary.get(), fallback.get()})
        server->script("GET", "/channels/instagram/forms", devserver::Reply::json(forms));
    EngagePage* page = openPage();
    page->tabs()->setCurrentIndex(3);
    launch(page, page->editForm(0));
    auto* sheet = waitFor<AppFormSheet>(QStringLiteral("formEditor"));
    ASSERT_TRUE(sheet);
    // Opened after a question of an offered type, none of the chips is the
    // email question's, and Apply keeps its type.
    clickRow(sheet, 0, "editButton");
    EXPECT_EQ(checkedType(sheet), QStringLiteral("text"));
    clickRow(sheet, 1, "editButton");
    EXPECT_EQ(checkedType(sheet), QString());
    // The label changes without a chip being touched, so Apply has no checked type to take and
    // must keep "email".
    type(sheet->findChild<QLineEdit*>(QStringLiteral("questionLabel")), QStringLiteral("ایمیل شما"));
    click(sheet, "applyQuestion");
    // Choosing a chip still changes a type.
    clickRow(sheet, 2, "editButton");
    EXPECT_EQ(checkedType(sheet), QStringLiteral("number"));
    click(sheet, "type_phone");
    click(sheet, "applyQuestion");
    click(sheet, "confirm");
    ASSERT_TRUE(waitUntil([&] { return page->formsForm()->isDirty(); }));

    page->findChild<QPushButton*>(QStringLiteral("saveForms"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->formsForm()->isDirty() && !sent("PUT", "/channels/instagram/forms").empty(); }));
    ASSERT_TRUE(waitForIdle());
    const Json fields = sent("PUT", "/channels/instagram/forms")[0].json()["forms"][0]["fields"];
    ASSERT_EQ(fields.size(), 3u);
    // This question was opened but not applied, so it comes back with the type it had.
    EXPECT_EQ(fields[0]["type"], "text");
    EXPECT_EQ(fields[1]["id"], "mail");
    EXPECT_EQ(fields[1]["label"], "ایمیل شما");
    EXPECT_EQ(fields[1]["type"], "email");
    EXPECT_EQ(fields[2]["type"], "phone");
}

} // namespace
