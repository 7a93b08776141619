// The smart assistant page against the local backend: the switch that saves
// at once, a failed instant save keeping its value, normalised answers, the trial
// that charges the wallet, personas and the pending replies sheet.
#include "features/engage/assistant_page.h"
#include "features/engage/pending_replies_sheet.h"

#include "engage_fixture.h"
#include "seed_routes.h"

#include "core/l10n/app_formatters.h"
#include "core/async/launch.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::engage;
using namespace orvanta::test;

namespace {

class AssistantPageTest : public EngageTest
{
protected:
    AssistantPage* openPage() { return open(new AssistantPage(*session)); }
    // Finds the balance among the labels of the wallet notice by its first word, and returns an
    // empty string when no label starts that way. The tests compare this line before and after a
    // trial, so they need not know the price of one.
    QString walletLine(AssistantPage* page)
    {
        for (QLabel* label : page->findChild<QWidget*>(QStringLiteral("walletNotice"))->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("موجودی")))
                return label->text();
        return {};
    }
};

// Two switches on the same page are followed through a save. The first save is accepted and leaves
// the form clean. The second is refused, and the handoff switch keeps what the user chose, unlike
// the assistant's own switch in the next test.
TEST_F(AssistantPageTest, TheSwitchSavesAtOnceAndKeepsItsValueWhenRefused)
{
    AssistantPage* page = openPage();
    ASSERT_TRUE(page->state().hasContent());
    auto* toggle = page->findChild<QCheckBox*>(QStringLiteral("assistantSwitch"));
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return sent("PUT", "/channels/instagram/smart-assistant").size() == 1; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("PUT", "/channels/instagram/smart-assistant")[0].json()["enabled"], true);
    EXPECT_FALSE(page->form()->isDirty());
    EXPECT_TRUE(toggle->isChecked());

    // The refusal is scripted on both backends, so the outcome does not depend on which of them
    // the client asks.
    for (auto* server : {primary.get(), fallback.get()})
        server->script("PUT", "/channels/instagram/smart-assistant", devserver::Reply::error(422, "ذخیره نشد."));
    page->tabs()->setCurrentIndex(2);
    auto* handoff = page->findChild<QCheckBox*>(QStringLiteral("handoffSwitch"));
    ASSERT_TRUE(handoff->isChecked());
    handoff->click();
    ASSERT_TRUE(snacked(QStringLiteral("ذخیره نشد.")));
    // The message can appear before the page has finished with the save, so the test also waits
    // for the switch to be enabled again and for idle before it reads the final state.
    ASSERT_TRUE(waitUntil([&] { return handoff->isEnabled(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(handoff->isChecked()) << "it keeps the new value";
    EXPECT_TRUE(page->form()->isDirty()) << "and the page stays unsaved";
}

// The assistant's switch is no edit: a refused save puts it back where the
// backend holds it, with nothing marked unsaved, while it runs or after; an
// edit made before it stays unsaved, and a save that lands takes it along.
TEST_F(AssistantPageTest, ARefusedSwitchGoesBackAndLeavesNothingUnsaved)
{
    AssistantPage* page = openPage();
    ASSERT_TRUE(page->state().hasContent());
    auto* toggle = page->findChild<QCheckBox*>(QStringLiteral("assistantSwitch"));
    auto* banner = page->findChild<QLabel*>(QStringLiteral("unsavedBanner"));
    auto* barSave = page->findChild<QPushButton*>(QStringLiteral("appBarSave"));
    ASSERT_FALSE(toggle->isChecked());
    // Reads the request log afresh at each call. The count runs through the whole test: one
    // refused save, a second refused one with an edit beside it, then the accepted one at index 2.
    const auto puts = [&] { return sent("PUT", "/channels/instagram/smart-assistant"); };

    for (auto* server : {primary.get(), fallback.get()})
        server->script("PUT", "/channels/instagram/smart-assistant", devserver::Reply::error(422, "ذخیره نشد."));
    // Holding the request keeps the save under way, so the banner and the bar's save button can be
    // checked in the middle of it. Without the hold the refusal could come back before these
    // checks ran.
    auto held = primary->hold("PUT", "/channels/instagram/smart-assistant");
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    EXPECT_TRUE(banner->isHidden()) << "turning it is no edit";
    EXPECT_TRUE(barSave->isHidden());
    held->release();
    ASSERT_TRUE(snacked(QStringLiteral("ذخیره نشد.")));
    ASSERT_TRUE(waitUntil([&] { return toggle->isEnabled(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(puts().size(), 1u);
    EXPECT_FALSE(toggle->isChecked()) << "back where the backend holds it";
    EXPECT_FALSE(page->form()->isDirty());
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(barSave->isHidden());

    // An edit made before stays unsaved; the switch still goes back.
    page->tabs()->setCurrentIndex(1);
    auto* instructions = page->findChild<QPlainTextEdit*>(QStringLiteral("instructions"));
    type(instructions, QStringLiteral("کوتاه جواب بده"));
    // The visible banner proves that the typed text counts as an edit. Without this the later
    // check that the banner is still there would show nothing.
    ASSERT_FALSE(banner->isHidden());
    page->tabs()->setCurrentIndex(0);
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return puts().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return toggle->isEnabled(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(page->form()->isDirty());
    // Asked without a name the form answers for the page as a whole, and with a name for one
    // field. Here the instructions keep the page unsaved while the switch's own field is clean
    // again.
    EXPECT_FALSE(page->form()->isDirty(QStringLiteral("enabled")));

    // Once the backend takes it, the switch and the edit are saved together.
    primary->clearScripts();
    fallback->clearScripts();
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return puts().size() == 3; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(puts()[2].json()["enabled"], true);
    // The request made by the switch carries the personas too, which is how the earlier edit gets
    // saved along with it and the banner goes away.
    EXPECT_EQ(puts()[2].json()["personas"][0]["custom_instructions"], "کوتاه جواب بده");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(page->form()->isDirty());
    EXPECT_TRUE(banner->isHidden());
}

// The suggestions slider saves when it is let go (or moved by a key), once,
// and keeps the new value, unsaved, when the save is refused.
TEST_F(AssistantPageTest, TheSuggestionsSliderSavesOnceLetGoAndKeepsItsValueWhenRefused)
{
    AssistantPage* page = openPage();
    ASSERT_TRUE(page->state().hasContent());
    page->tabs()->setCurrentIndex(2);
    auto* slider = page->findChild<QSlider*>(QStringLiteral("suggestionsSlider"));
    ASSERT_EQ(slider->value(), 3);
    // Picks the suggestions number out of each settings request in the order sent, so one list
    // shows both how many saves went out and what they carried.
    const auto suggestions = [&] {
        std::vector<Json> out;
        for (const auto& r : sent("PUT", "/channels/instagram/smart-assistant"))
            out.push_back(r.json()["sales"]["max_product_suggestions"]);
        return out;
    };

    for (auto* server : {primary.get(), fallback.get()})
        server->script("PUT", "/channels/instagram/smart-assistant", devserver::Reply::error(422, "ذخیره نشد."), 1);
    // Marking the slider as held down plays a drag. It goes from 3 through 2 to 1 with nothing
    // sent, and letting go sends a single request with the last value, 1.
    slider->setSliderDown(true);
    slider->setValue(2);
    slider->setValue(1);
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(suggestions().empty()) << "nothing goes while it is dragged";
    slider->setSliderDown(false);
    // Checked straight after the release, with no wait between, so the slider has to be disabled
    // in the same step that starts the save.
    EXPECT_FALSE(slider->isEnabled()) << "disabled while it saves";
    ASSERT_TRUE(snacked(QStringLiteral("ذخیره نشد.")));
    ASSERT_TRUE(waitUntil([&] { return slider->isEnabled(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(suggestions(), std::vector<Json>{1});
    EXPECT_EQ(slider->value(), 1) << "it keeps the new value";
    EXPECT_TRUE(page->form()->isDirty()) << "and the page stays unsaved";

    // Each backend was given one refusal, and the one that was not asked may still hold its own,
    // so both are cleared before the next save.
    primary->clearScripts();
    fallback->clearScripts();
    slider->setFocus();
    // A key press moves the slider without a drag, so there is no release to wait for. From 1 the
    // up key goes to 2, and the collected list becomes 1, 2.
    QTest::keyClick(slider, Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return suggestions().size() == 2; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(suggestions().size(), 2u) << "one request for one step";
    EXPECT_EQ(suggestions().back(), 2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_FALSE(page->form()->isDirty());
}

// The overview may lack the settings beside its other blocks: nothing is set
// yet, so the form shows the defaults and says so; an empty overview is no answer.
TEST_F(AssistantPageTest, SettingsNeverSavedStartFromTheDefaultsAndSaySo)
{
    // The reply has a status block but no settings, which is what the page has to tell apart from
    // an answer with nothing in it. The defaults expected below are a switched-off assistant and 3
    // suggestions.
    for (auto* server : {primary.get(), fallback.get()})
        server->script("GET", "/channels/instagram/smart-assistant/overview",
                       devserver::Reply::json(Json{{"data", Json{{"status", Json{{"platform_enabled", true}}}}}}));
    AssistantPage* page = openPage();
    ASSERT_TRUE(page->state().hasContent());
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("startsEmptyNote"))->isVisibleTo(page));
    EXPECT_FALSE(page->current().enabled);
    EXPECT_EQ(page->current().maxProductSuggestions, 3);
}

// Covers two limits that the page applies while the user types: the number of escalation words and
// the length of a persona's instructions. Both are checked before or apart from any answer of the
// backend.
TEST_F(AssistantPageTest, SavedSettingsComeBackNormalised)
{
    AssistantPage* page = openPage();
    page->tabs()->setCurrentIndex(2);
    auto* escalation = page->findChild<QPlainTextEdit*>(QStringLiteral("escalation"));
    QStringList words;
    // The remainder by 32 makes 35 words of which 32 differ: w0 to w31, then w0, w1 and w2 again.
    // Even with the repeats dropped there are more than 30, so the limit itself is put to the
    // test.
    for (int i = 0; i < 35; ++i)
        words << QStringLiteral("w%1").arg(i % 32);
    type(escalation, words.join(QStringLiteral("، ")));
    // The note is read before the save button is pressed, so the user learns of the cut while
    // still typing.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("escalationNote"))->text(), QStringLiteral("فقط ۳۰ کلیدواژه اول نگه داشته می‌شود."));
    page->findChild<QPushButton*>(QStringLiteral("saveRules"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->form()->isDirty() && sent("PUT", "/channels/instagram/smart-assistant").size() == 1; }));
    EXPECT_EQ(sent("PUT", "/channels/instagram/smart-assistant")[0].json()["escalation_keywords"].size(), 30u);
    EXPECT_TRUE(snacked(QStringLiteral("تنظیمات دستیار هوشمند ذخیره شد")));
    // The backend dropped nothing here but keeps at most 30 distinct words.
    EXPECT_EQ(page->current().escalationKeywords.size(), 30);

    // Instructions over 2000 characters are cut in the field, never refused after the fact.
    page->tabs()->setCurrentIndex(1);
    auto* instructions = page->findChild<QPlainTextEdit*>(QStringLiteral("instructions"));
    // The letter takes two bytes in UTF-8 but counts as one in a QString. Of 2100 letters 2000
    // remain, which shows that the limit counts characters and not bytes.
    type(instructions, QString(2100, u'ب'));
    EXPECT_EQ(page->current().personas[0].instructions.size(), 2000);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("instructionsCount"))->text(), QStringLiteral("2000/2000"));
}

TEST_F(AssistantPageTest, ToneChipsAndTheAppBarSave)
{
    AssistantPage* page = openPage();
    auto* barSave = page->findChild<QPushButton*>(QStringLiteral("appBarSave"));
    ASSERT_TRUE(barSave);
    EXPECT_TRUE(barSave->isHidden()) << "nothing to save yet";
    page->tabs()->setCurrentIndex(1);
    // The tone row is drawn again after each change: the chip on screen.
    auto chip = [page](const char* name) -> QPushButton* {
        for (QPushButton* b : page->findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (!b->property("removed").toBool() && !b->parentWidget()->property("removed").toBool())
                return b;
        return nullptr;
    };
    chip("tone_formal")->click();
    EXPECT_EQ(page->current().personas[0].tone, QStringLiteral("formal"));
    // Choosing the chosen chip keeps it chosen.
    QPushButton* formal = chip("tone_formal");
    formal->click();
    EXPECT_TRUE(formal->isChecked());
    EXPECT_FALSE(chip("tone_friendly")->isChecked());
    EXPECT_EQ(page->current().personas[0].tone, QStringLiteral("formal"));
    EXPECT_FALSE(barSave->isHidden());

    // The A/B section opens from its title.
    auto* abToggle = page->findChild<QToolButton*>(QStringLiteral("abToggle"));
    // isVisibleTo asks whether the box would show along with the page, so the answer depends on
    // the folded section and not on the state of the window.
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("abEnabled"))->isVisibleTo(page));
    abToggle->click();
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("abEnabled"))->isVisibleTo(page));

    barSave->click();
    // A clean form alone could be seen before the save has begun or come from some other path, so
    // the wait also asks for exactly one request.
    ASSERT_TRUE(waitUntil([&] { return !page->form()->isDirty() && sent("PUT", "/channels/instagram/smart-assistant").size() == 1; }));
    EXPECT_EQ(sent("PUT", "/channels/instagram/smart-assistant")[0].json()["personas"][0]["tone"], "formal");
    EXPECT_TRUE(barSave->isHidden());
}

// Follows the working hours from the picker to the stored text and the button's label, then checks
// that a day chip and the suggestions slider update in place.
TEST_F(AssistantPageTest, HoursReadHoursThenMinutesAndChipsKeepTheFocus)
{
    AssistantPage* page = openPage();
    page->tabs()->setCurrentIndex(2);
    page->findChild<QCheckBox*>(QStringLiteral("hoursSwitch"))->click();
    // The picker opens on the stored start, hours first even on a Persian
    // screen (a right-to-left time edit would put the minutes first).
    page->findChild<QPushButton*>(QStringLiteral("startTime"))->click();
    auto* dialog = waitFor<AppDialog>(QStringLiteral("timeDialog"));
    auto* time = dialog->findChild<QTimeEdit*>(QStringLiteral("timeEdit"));
    EXPECT_EQ(time->sectionAt(0), QDateTimeEdit::HourSection);
    EXPECT_EQ(time->text(), QStringLiteral("10:00"));
    // The time is stored as text with two digits for the hour, so 9:30 becomes 09:30, and the
    // button shows that same text after its label.
    time->setTime(QTime(9, 30));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return page->current().start == QStringLiteral("09:30"); }));
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("startTime"))->text(), QStringLiteral("از ساعت: 09:30"));

    // A day chip stays the same widget, so the keyboard keeps its place.
    auto* friday = page->findChild<QCheckBox*>(QStringLiteral("day_5"));
    EXPECT_FALSE(friday->isChecked());
    friday->setFocus();
    friday->click();
    EXPECT_TRUE(page->current().days.contains(5));
    EXPECT_EQ(page->findChild<QCheckBox*>(QStringLiteral("day_5")), friday);
    EXPECT_TRUE(friday->isChecked());
    // A widget has the focus only while its window is active, and a test run may have no active
    // window. The focus is therefore required just when the window can hold it.
    EXPECT_TRUE(friday->hasFocus() || !friday->isActiveWindow());

    // The slider says the number it stands at.
    auto* slider = page->findChild<QSlider*>(QStringLiteral("suggestionsSlider"));
    auto* value = page->findChild<QLabel*>(QStringLiteral("suggestionsValue"));
    EXPECT_EQ(value->text(), AppFormatters::integer(slider->value()));
    slider->setValue(1);
    // The label shows the number in Persian digits, so the expected text is the Persian one and
    // not the Latin 1.
    EXPECT_EQ(value->text(), QStringLiteral("۱"));
}

// Runs one paid trial from the question to the lower balance, then adds personas up to the limit.
// The personas are changed in the form and left there, so the test ends with an unsaved page.
TEST_F(AssistantPageTest, ATrialChargesTheWalletAndPersonasAreLimited)
{
    {
        // The lock guards the change to the backend's data and ends with the block, before the
        // page is opened and starts asking for that data. The balance has to be set first, as the
        // page shows what it read on opening.
        std::lock_guard lock(primary->mutex());
        devserver::smsWalletOf(*primary, 2)["balance"] = 100000;
    }
    AssistantPage* page = openPage();
    const QString before = walletLine(page);
    page->tabs()->setCurrentIndex(1);
    // A blank question sends nothing.
    page->findChild<QPushButton*>(QStringLiteral("tryReply"))->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("POST", "/channels/instagram/smart-assistant/preview").empty());
    type(page->findChild<QPlainTextEdit*>(QStringLiteral("previewText")), QStringLiteral("می‌خوام خرید کنم"));
    page->findChild<QPushButton*>(QStringLiteral("tryReply"))->click();
    auto* answer = page->findChild<QLabel*>(QStringLiteral("previewAnswer"));
    // The answer and the new balance are awaited one after the other, because the balance comes
    // from a reading of the overview that follows the trial.
    ASSERT_TRUE(waitUntil([&] { return answer->text().contains(QStringLiteral("Handoff")); }));
    ASSERT_TRUE(waitUntil([&] { return walletLine(page) != before; }));
    // One trial has been spent and 19 are left. The blank question before it took none, in line
    // with the empty request log.
    EXPECT_TRUE(answer->text().contains(QStringLiteral("آزمایش‌های باقی‌مانده امروز: 19")));
    EXPECT_EQ(sent("POST", "/channels/instagram/smart-assistant/preview")[0].json()["persona_id"], "default");

    auto* add = page->findChild<QPushButton*>(QStringLiteral("addPersona"));
    // The form starts with one persona, so two clicks reach the limit of three. The newest is
    // named by its position and becomes the active one. A further click adds nothing and shows the
    // message instead.
    add->click();
    add->click();
    EXPECT_EQ(page->current().personas.size(), 3);
    EXPECT_EQ(page->current().personas[2].name, QStringLiteral("شخصیت 3"));
    EXPECT_EQ(page->current().activePersonaId, page->current().personas[2].id);
    add->click();
    EXPECT_TRUE(snacked(QStringLiteral("حداکثر ۳ شخصیت")));
    EXPECT_EQ(page->current().personas.size(), 3);
    EXPECT_TRUE(page->form()->isDirty());
}

// The overview and the form live on the same page but are refreshed apart. The test types an edit,
// has a trial trigger a refresh, and checks that the edit outlasts both a refresh that succeeds
// and one that fails.
TEST_F(AssistantPageTest, TheOverviewRefreshesQuietlyAndKeepsTheFormsEdits)
{
    {
        std::lock_guard lock(primary->mutex());
        devserver::smsWalletOf(*primary, 2)["balance"] = 100000;
    }
    AssistantPage* page = openPage();
    const QString before = walletLine(page);
    page->tabs()->setCurrentIndex(1);
    auto* instructions = page->findChild<QPlainTextEdit*>(QStringLiteral("instructions"));
    type(instructions, QStringLiteral("کوتاه جواب بده"));
    ASSERT_TRUE(page->form()->isDirty());

    // While the refresh after a trial is on its way the page stays as it is.
    auto held = primary->hold("GET", "/channels/instagram/smart-assistant/overview");
    type(page->findChild<QPlainTextEdit*>(QStringLiteral("previewText")), QStringLiteral("سلام"));
    page->findChild<QPushButton*>(QStringLiteral("tryReply"))->click();
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    EXPECT_TRUE(page->state().hasContent());
    EXPECT_TRUE(page->tabs()->isVisible());
    EXPECT_EQ(walletLine(page), before);
    held->release();
    ASSERT_TRUE(waitUntil([&] { return walletLine(page) != before; }));
    ASSERT_TRUE(waitForIdle());
    // The new balance has arrived by now, yet the form is still unsaved and the typed text
    // unchanged: fresh overview data must not be written over the user's edits.
    EXPECT_TRUE(page->form()->isDirty());
    EXPECT_EQ(instructions->toPlainText(), QStringLiteral("کوتاه جواب بده"));

    // A refresh that fails keeps the overview on screen and says why.
    const QString charged = walletLine(page);
    for (auto* server : {primary.get(), fallback.get()})
        server->script("GET", "/channels/instagram/smart-assistant/overview", devserver::Reply::error(422, "سرویس در دسترس نیست."));
    page->findChild<QPushButton*>(QStringLiteral("tryReply"))->click();
    ASSERT_TRUE(snacked(QStringLiteral("سرویس در دسترس نیست.")));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(page->state().hasContent());
    EXPECT_EQ(walletLine(page), charged);
    EXPECT_EQ(instructions->toPlainText(), QStringLiteral("کوتاه جواب بده"));
}

// A trial spends one of the day's runs: one whose answer was lost is not
// sent again by itself, and the page reads its counts again.
TEST_F(AssistantPageTest, ATrialWhoseAnswerWasLostGoesOutOnce)
{
    AssistantPage* page = openPage();
    page->tabs()->setCurrentIndex(1);
    // Counts the readings on both backends, because a request sent again could go to the other
    // one. The count taken before the trial is the mark that the new reading has to pass.
    const auto overviews = [&] { return sentToEither("GET", "/channels/instagram/smart-assistant/overview").size(); };
    const std::size_t before = overviews();
    // The answer is lost once. A second attempt would get a normal reply and show up as another
    // request in the count below, so a hidden resend cannot go unnoticed.
    scriptEither("POST", "/channels/instagram/smart-assistant/preview", devserver::Reply::answerLost(), 1);
    type(page->findChild<QPlainTextEdit*>(QStringLiteral("previewText")), QStringLiteral("سلام"));
    auto* tryReply = page->findChild<QPushButton*>(QStringLiteral("tryReply"));
    tryReply->click();
    ASSERT_TRUE(waitUntil([&] { return overviews() > before && tryReply->isEnabled(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("POST", "/channels/instagram/smart-assistant/preview").size(), 1u);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("previewAnswer"))->isVisibleTo(page));
    EXPECT_TRUE(page->state().hasContent());
}

// Takes the replies through the sheet's whole course: a blank draft, an edit kept across reloads,
// one approval, and rejections until none is left. The counter goes up through the callback given
// to the sheet, which is how its owner hears of a change.
TEST_F(AssistantPageTest, PendingRepliesAreApprovedFromTheSheet)
{
    AssistantPage* page = openPage();
    int changed = 0;
    auto* sheet = new PendingRepliesSheet(*session, [&] { ++changed; });
    // Giving a widget a new parent hides it, so show() has to come after this. The parent also
    // takes over deleting the sheet.
    sheet->setParent(root.get());
    sheet->show();
    launch(sheet, sheet->load());
    ASSERT_TRUE(waitUntil([&] { return sheet->state().hasContent(); }));
    // At least two replies are needed: one is approved, and another must remain for the rejections
    // further down.
    ASSERT_GE(sheet->replies().size(), 2u);
    EXPECT_EQ(sheet->list()->records()->rowCount(), int(sheet->replies().size())) << "one card per reply, on the list core";
    const qint64 id = json::wholePart(sheet->replies()[0]["id"]).value();
    const std::string approvePath = "/channels/instagram/smart-assistant/pending-replies/" + std::to_string(id) + "/approve";

    // The draft is edited in its dialog; spaces only cannot be approved.
    launch(sheet, sheet->editDraft(id));
    auto* dialog = waitFor<AppDialog>(QStringLiteral("draftDialog"));
    ASSERT_TRUE(dialog);
    type(dialog->findChild<QPlainTextEdit*>(QStringLiteral("draftField")), QStringLiteral("   "));
    dialog->accept();
    // The spaces are kept in the draft just as typed. It is approve() that turns them down, with a
    // message and without sending anything.
    ASSERT_TRUE(waitUntil([&] { return sheet->draftText(id) == QStringLiteral("   "); }));
    launch(sheet, sheet->approve(id));
    EXPECT_TRUE(snacked(QStringLiteral("متن پاسخ نمی‌تواند خالی باشد.")));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("POST", approvePath).empty());

    // An edit survives a reload of the sheet, also one that failed first.
    sheet->setDraft(id, QStringLiteral("بله موجوده"));
    // This failure has no count and would meet the later load as well, so the scripts are cleared
    // before the sheet is loaded again.
    for (auto* server : {primary.get(), fallback.get()})
        server->script("GET", "/channels/instagram/smart-assistant/pending-replies", devserver::Reply::error(500, "خطای سرور"));
    launch(sheet, sheet->load());
    ASSERT_TRUE(waitUntil([&] { return sheet->state().hasError(); }));
    for (auto* server : {primary.get(), fallback.get()})
        server->clearScripts();
    launch(sheet, sheet->load());
    ASSERT_TRUE(waitUntil([&] { return sheet->state().hasContent(); }));
    EXPECT_EQ(sheet->draftText(id), QStringLiteral("بله موجوده"));
    // The draft is checked in the list's record too, since the cards are drawn from the records
    // and not from draftText().
    EXPECT_EQ(json::text(sheet->list()->records()->record(0), "draft"), QStringLiteral("بله موجوده"));

    const size_t before = sheet->replies().size();
    launch(sheet, sheet->approve(id));
    ASSERT_TRUE(waitUntil([&] { return sheet->replies().size() == before - 1; }));
    // The approval sends the edited text and not the one the backend proposed.
    EXPECT_EQ(sent("POST", approvePath)[0].json()["text"], "بله موجوده");
    EXPECT_TRUE(snacked(QStringLiteral("پاسخ با موفقیت تأیید و ارسال شد.")));
    EXPECT_EQ(changed, 1);

    // The rest rejected one by one: the empty view follows the last.
    while (!sheet->replies().empty()) {
        const size_t left = sheet->replies().size();
        launch(sheet, sheet->reject(json::wholePart(sheet->replies()[0]["id"]).value()));
        ASSERT_TRUE(waitUntil([&] { return sheet->replies().size() == left - 1; }));
        ASSERT_TRUE(waitForIdle());
    }
    EXPECT_TRUE(waitFor<QWidget>(QStringLiteral("pendingEmpty")));
    // One approval and before - 1 rejections make before calls in all. With 3 replies at the start
    // that is 1 + 2 = 3.
    EXPECT_EQ(changed, int(before));
    Q_UNUSED(page);
}

// Joins the page to the backend's behaviour: the approval rules are set on the page, and a
// customer message that contains one of the words must then add a pending reply.
TEST_F(AssistantPageTest, ASensitiveCustomerMessageWaitsForApproval)
{
    AssistantPage* page = openPage();
    page->tabs()->setCurrentIndex(2);
    page->findChild<QCheckBox*>(QStringLiteral("approvalSwitch"))->click();
    type(page->findChild<QPlainTextEdit*>(QStringLiteral("approvalKeywords")), QStringLiteral("موجوده، سایز"));
    page->tabs()->setCurrentIndex(0);
    // Turning the assistant on saves at once and takes the approval edits along, so no separate
    // save is needed. The form being clean again shows that the save has landed.
    page->findChild<QCheckBox*>(QStringLiteral("assistantSwitch"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->form()->isDirty(); }));
    ASSERT_TRUE(waitForIdle());
    const Json stored = sent("PUT", "/channels/instagram/smart-assistant").back().json();
    // The typed text is split at the Persian comma and the space after it is trimmed, which leaves
    // two words in the order they were typed.
    EXPECT_EQ(stored["human_approval"]["keywords"].dump(), R"(["موجوده","سایز"])");
    size_t pendingBefore = 0;
    {
        std::lock_guard lock(primary->mutex());
        // Counts the pending replies over all conversations, and one that has no such list counts
        // as zero. The total before is needed because the backend already holds some. The lock
        // ends with this block, before the message is added, and is taken again for the second
        // count.
        for (const Json& c : primary->data()["conversations"])
            pendingBefore += c.value("pending_replies", Json::array()).size();
    }
    // The first generated message asks "is this model still available?".
    devserver::addCustomerMessage(*primary, std::nullopt, true);
    std::lock_guard lock(primary->mutex());
    size_t pendingAfter = 0;
    for (const Json& c : primary->data()["conversations"])
        pendingAfter += c.value("pending_replies", Json::array()).size();
    // The message asks whether the model is available and so contains the first of the two words.
    // Exactly one more reply has to be waiting, neither none nor two.
    EXPECT_EQ(pendingAfter, pendingBefore + 1);
}

} // namespace
