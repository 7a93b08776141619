/*
 * Drives the layout settings form through its widgets and checks both ends: what the fields show
 * after a load, and which PATCH body leaves after a save. A test scripts a GET answer where it
 * needs a particular record, opens the page for the invoice or the label kind, edits fields and
 * saves. Scripting has to come before opening or reloading, because that is when the page fetches.
 * A successful save is followed by a reload, so later assertions see what the backend returned and
 * not just what was typed. Both kinds share one page class and differ in path, defaults, size
 * bounds and themes.
 */
#include "features/order_documents/layout_settings_page.h"

#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/order_documents/documents_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

using devserver::Reply;
using test::DocumentsTest;
using test::run;
using test::waitUntil;

// The kind given to patches() has to be the one the page was opened with, since the request path
// is taken from it.
class LayoutSettingsPageTest : public DocumentsTest
{
protected:
    // Returns once fetching has ended, with content or with an error, so a test that needs content
    // has to check the state itself.
    LayoutSettingsPage* open(const LayoutSettingsKind& kind)
    {
        auto* page = show(new LayoutSettingsPage(*session, kind));
        EXPECT_TRUE(waitUntil([&] { return !page->state().isFetching(); }));
        return page;
    }

    // Saves and waits for the save and its reload to end.
    void save(LayoutSettingsPage* page)
    {
        // Older messages go first, so that this save's own snack bar shows at once and lastSnack()
        // can read it.
        dismissSnacks();
        page->saveButton()->click();
        // Both conditions are needed: the action may be over while the reload still runs, and the
        // fields would then be compared before they are refilled.
        EXPECT_TRUE(waitUntil([&] { return !page->actions().isBusy() && !page->state().isFetching(); }));
    }

    // Bodies keep the order in which sent() lists them, so back() is the latest save when a test
    // saves more than once.
    std::vector<Json> patches(const LayoutSettingsKind& kind)
    {
        std::vector<Json> out;
        for (const auto& r : sent("PATCH", kind.path.toStdString()))
            out.push_back(r.json());
        return out;
    }
};

TEST_F(LayoutSettingsPageTest, AnEmptyRecordShowsEachPagesDefaults)
{
    struct Case
    {
        const LayoutSettingsKind* kind;
        QString themeLabel;
        QString width;
        QString height;
        QString hint;
    };
    // The two kinds differ in first theme, size and accent hint: 210 by 297 for the invoice, 90 by
    // 145 for the label.
    const Case cases[] = {
        {&LayoutSettingsKind::invoice(), QStringLiteral("کلاسیک رسمی"), "210", "297", "#0B5C3B"},
        {&LayoutSettingsKind::label(), QStringLiteral("ایران\u200Cپست (رسمی)"), "90", "145", "#1F4E3D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->path.toStdString());
        // Nothing stored yet: an empty record (an answer without one cannot be read).
        primary->script("GET", c.kind->path.toStdString(), Reply::json(Json{{"data", Json::object()}}), 1);
        LayoutSettingsPage* page = open(*c.kind);
        ASSERT_TRUE(page->state().hasContent());
        EXPECT_EQ(page->title(), c.kind->title);
        EXPECT_EQ(page->themeBox()->currentText(), c.themeLabel);
        // The answer carries no theme_labels, so the list has to come from the themes built into
        // the kind.
        EXPECT_EQ(page->themeBox()->count(), c.kind->builtInThemes.size());
        EXPECT_EQ(page->widthField()->text(), c.width);
        EXPECT_EQ(page->heightField()->text(), c.height);
        EXPECT_EQ(page->fontHeading()->text(), QStringLiteral("مقیاس فونت: 1.00"));
        // The accent value is the same for both kinds while the placeholder follows the kind: the
        // label form holds #0B5C3B but hints #1F4E3D.
        EXPECT_EQ(page->accentField()->text(), QStringLiteral("#0B5C3B"));
        EXPECT_EQ(page->accentField()->placeholderText(), c.hint);
        for (QCheckBox* flag : page->flagSwitches())
            EXPECT_TRUE(flag->isChecked()) << flag->text().toStdString();
        EXPECT_TRUE(page->partyName()->text().isEmpty());
        EXPECT_TRUE(page->partyAddress()->toPlainText().isEmpty());
        EXPECT_TRUE(page->presetChips().isEmpty());
        // An empty record still counts as loaded content, so the defaults can be saved right away;
        // a failed load, by contrast, disables the button.
        EXPECT_TRUE(page->saveButton()->isEnabled());
    }
}

TEST_F(LayoutSettingsPageTest, StoredValuesAreReadByTheRules)
{
    // A stored width of 90.7 loses its fraction and shows as 90; rounding would give 91. The
    // postal code is a JSON number and has to come out as text.
    const Json data = {{"width_mm", 90.7},        {"height_mm", 150},    {"font_scale", 1.25},
                       {"show_order_id", nullptr}, {"show_tracking", "false"}, // only the boolean false is off
                       {"show_barcode", false},    {"sender", {{"name", "گالری"}, {"postal_code", 1315693511}}}};
    primary->script("GET", "/shipping-label/settings", Reply::json(Json{{"data", data}, {"theme_labels", Json::object()}}), 1);
    LayoutSettingsPage* page = open(LayoutSettingsKind::label());
    EXPECT_EQ(page->widthField()->text(), QStringLiteral("90"));
    EXPECT_EQ(page->heightField()->text(), QStringLiteral("150"));
    EXPECT_EQ(page->fontHeading()->text(), QStringLiteral("مقیاس فونت: 1.25"));
    // The slider holds a step and not the scale itself: 1.25 sits at 10 here, and 7 gives 1.10 in
    // the save test, which fits steps of 0.05 counted from 0.75.
    EXPECT_EQ(page->fontSlider()->value(), 10);
    const QList<QCheckBox*>& flags = page->flagSwitches();
    EXPECT_TRUE(flags[0]->isChecked());
    EXPECT_TRUE(flags[1]->isChecked());
    EXPECT_FALSE(flags[2]->isChecked());
    EXPECT_EQ(page->partyName()->text(), QStringLiteral("گالری"));
    EXPECT_EQ(page->partyPostal()->text(), QStringLiteral("1315693511"));
    // An empty label table keeps the list shown so far; one with entries replaces it in its order.
    EXPECT_EQ(page->themeBox()->count(), 10);

    // "b" stands before "a" on purpose: sorting the keys would put the label of "a" first, and the
    // check of item 0 would fail.
    primary->script("GET", "/shipping-label/settings",
                    Reply::json(Json{{"data", {{"theme", "b"}}}, {"theme_labels", {{"b", "دوم"}, {"a", "اول"}}}}), 1);
    page->reload();
    // The page already had content before this reload, so waiting for content alone could pass on
    // the old form. The count of 2 shows that the new labels have arrived.
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent() && page->themeBox()->count() == 2; }));
    EXPECT_EQ(page->themeBox()->itemText(0), QStringLiteral("دوم"));
    EXPECT_EQ(page->themeBox()->currentText(), QStringLiteral("دوم"));

    primary->script("GET", "/shipping-label/settings", Reply::json(Json{{"data", Json::object()}}), 1);
    page->reload();
    // The theme was "b" until now, so its change to the default iran_post marks the end of this
    // reload.
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent() && page->values().theme == QLatin1String("iran_post"); }));
    EXPECT_EQ(page->themeBox()->count(), 2);
    // The default theme is not among these labels: nothing is shown as chosen.
    EXPECT_EQ(page->themeBox()->currentIndex(), -1);
}

TEST_F(LayoutSettingsPageTest, SizesAreKeptWithinBoundsAndTypedDigitsParse)
{
    struct Case
    {
        const LayoutSettingsKind* kind;
        QString width;
        QString height;
        int sentWidth;
        int sentHeight;
    };
    // Sizes are clamped before sending: the lower bound is 40 for both kinds, the upper one 210 by
    // 297 for the invoice and 210 by 210 for the label. Persian and Arabic digits parse like Latin
    // ones, and outer spaces are dropped. The fourteen-digit width is too large for a 32-bit int,
    // yet it must end at the upper bound 210 and not as a parse error.
    const Case cases[] = {
        {&LayoutSettingsKind::invoice(), "500", "400", 210, 297},
        {&LayoutSettingsKind::label(), "500", "300", 210, 210},
        {&LayoutSettingsKind::invoice(), "10", "10", 40, 40},
        {&LayoutSettingsKind::label(), "-5", "40", 40, 40},
        {&LayoutSettingsKind::label(), QStringLiteral("۱۰۰"), QStringLiteral("١٥٠"), 100, 150},
        {&LayoutSettingsKind::invoice(), " 148 ", "210", 148, 210},
        {&LayoutSettingsKind::invoice(), "99999999999999", "297", 210, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.width + QLatin1Char('x') + c.height).toStdString());
        // Requests recorded for the previous case would otherwise be counted too, and the check
        // for exactly one PATCH would fail.
        clearSent();
        LayoutSettingsPage* page = open(*c.kind);
        page->widthField()->setText(c.width);
        page->heightField()->setText(c.height);
        save(page);
        const auto patched = patches(*c.kind);
        ASSERT_EQ(patched.size(), 1u);
        EXPECT_EQ(patched[0]["width_mm"], c.sentWidth);
        EXPECT_EQ(patched[0]["height_mm"], c.sentHeight);
        // The form ends up with the size that was sent, in Latin digits: a typed 500 reads 210
        // afterwards.
        EXPECT_EQ(page->widthField()->text(), QString::number(c.sentWidth));
    }
}

TEST_F(LayoutSettingsPageTest, ASizeThatDoesNotParseIsAFieldErrorAndNothingIsSent)
{
    // A typed fraction such as 12.5 is refused, although a stored 90.7 is accepted and cut to 90.
    // The last value starts with valid Persian digits, so parsing must not stop at the first bad
    // character and keep the 12.
    for (const QString& typed : {QStringLiteral("abc"), QString(), QStringLiteral("12.5"), QStringLiteral("۱۲a")}) {
        SCOPED_TRACE(typed.toStdString());
        clearSent();
        LayoutSettingsPage* page = open(LayoutSettingsKind::invoice());
        page->heightField()->setText(typed);
        page->saveButton()->click();
        // Waiting for idle gives a wrongly sent PATCH time to be recorded; without it the
        // emptiness check could pass too early.
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(patches(LayoutSettingsKind::invoice()).empty());
        EXPECT_TRUE(page->heightError()->isVisibleTo(page));
        EXPECT_FALSE(page->widthError()->isVisibleTo(page));
        // What was typed stays for the user to fix; the stored size is never replaced by a default.
        EXPECT_EQ(page->heightField()->text(), typed);
        EXPECT_EQ(page->heightField()->property("error").toBool(), true);
    }
}

TEST_F(LayoutSettingsPageTest, PresetChipsFollowTheTypedSize)
{
    // The second preset gives its width as 90.0, which must still match the whole number 90. The
    // third has a text width and no height, so it has no usable size.
    const Json presets = Json::array({Json{{"label", "۱۰۰×۱۵۰"}, {"width_mm", 100}, {"height_mm", 150}},
                                      Json{{"label", "۹۰×۱۴۵"}, {"width_mm", 90.0}, {"height_mm", 145}},
                                      Json{{"label", "بی‌اندازه"}, {"width_mm", "x"}}});
    primary->script("GET", "/shipping-label/settings", Reply::json(Json{{"data", Json::object()}, {"presets", presets}}), 1);
    LayoutSettingsPage* page = open(LayoutSettingsKind::label());
    const QList<QPushButton*> chips = page->presetChips();
    ASSERT_EQ(chips.size(), 3);
    // Asks the page for its chips on each call, so the result reflects the current widgets and not
    // the list taken earlier.
    const auto selected = [&] {
        QList<bool> out;
        for (QPushButton* chip : page->presetChips())
            out.append(documents_ui::isChipSelected(chip));
        return out;
    };
    // The empty record falls back to the label's 90 by 145, which is the size of the second
    // preset.
    EXPECT_EQ(selected(), (QList<bool>{false, true, false}));

    chips[0]->click();
    EXPECT_EQ(page->widthField()->text(), QStringLiteral("100"));
    EXPECT_EQ(page->heightField()->text(), QStringLiteral("150"));
    EXPECT_EQ(selected(), (QList<bool>{true, false, false}));

    // The height goes in with Persian digits, so the match has to compare parsed numbers: ۱۴۵
    // equals the preset's 145.
    page->heightField()->clear();
    page->heightField()->insert(QStringLiteral("۱۴۵"));
    page->widthField()->clear();
    QTest::keyClicks(page->widthField(), QStringLiteral("90"));
    EXPECT_EQ(selected(), (QList<bool>{false, true, false}));

    // A preset without sizes moves nothing.
    chips[2]->click();
    EXPECT_EQ(page->widthField()->text(), QStringLiteral("90"));
}

TEST_F(LayoutSettingsPageTest, AStoredThemeTheListLacksIsKeptUntilAnotherIsChosen)
{
    primary->script("GET", "/order-invoice/settings", Reply::json(Json{{"data", {{"theme", "retro"}}}}));
    LayoutSettingsPage* page = open(LayoutSettingsKind::invoice());
    // The box falls back to showing the default theme's label, but that is display only; the save
    // below must still send "retro".
    EXPECT_EQ(page->themeBox()->currentText(), QStringLiteral("کلاسیک رسمی"));
    save(page);
    ASSERT_EQ(patches(LayoutSettingsKind::invoice()).size(), 1u);
    EXPECT_EQ(patches(LayoutSettingsKind::invoice())[0]["theme"], "retro");

    const int modern = page->themeBox()->findData(QStringLiteral("modern"));
    page->themeBox()->setCurrentIndex(modern);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to stand for a real pick.
    emit page->themeBox()->activated(modern);
    save(page);
    EXPECT_EQ(patches(LayoutSettingsKind::invoice()).back()["theme"], "modern");
}

TEST_F(LayoutSettingsPageTest, ASaveWritesTheRecordInOrderThenReloadsAndTells)
{
    LayoutSettingsPage* page = open(LayoutSettingsKind::invoice());
    ASSERT_TRUE(page->state().hasContent());
    page->accentField()->setText(QStringLiteral("  #AA3300 "));
    page->flagSwitches()[1]->setChecked(true); // show_order_status, stored off
    page->partyPhone()->setText(QStringLiteral("۰۲۱۸۸۰۰۰۰۰۲"));
    page->fontSlider()->setValue(7);
    EXPECT_EQ(page->fontHeading()->text(), QStringLiteral("مقیاس فونت: 1.10"));
    save(page);

    const auto patched = patches(LayoutSettingsKind::invoice());
    ASSERT_EQ(patched.size(), 1u);
    // Keys are gathered in the order they have in the body, so a reordered record fails here even
    // when its values are right.
    std::vector<std::string> keys;
    for (const auto& [key, value] : patched[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"theme", "width_mm", "height_mm", "font_scale", "accent_color", "show_payment_method",
                                              "show_customer_note", "show_order_status", "seller"}));
    EXPECT_EQ(patched[0]["accent_color"], "#AA3300");
    EXPECT_EQ(patched[0]["font_scale"], 1.1);
    EXPECT_EQ(patched[0]["show_order_status"], true);
    EXPECT_EQ(patched[0]["seller"]["phone"], "02188000002");
    EXPECT_EQ(lastSnack(), QStringLiteral("تنظیمات فاکتور ذخیره شد"));
    // Read again after the save: the form shows what the backend now holds.
    EXPECT_GE(sent("GET", "/order-invoice/settings").size(), 2u);
    EXPECT_EQ(page->accentField()->text(), QStringLiteral("#AA3300"));
    EXPECT_EQ(page->partyPhone()->text(), QStringLiteral("02188000002"));
}

TEST_F(LayoutSettingsPageTest, ARefusedSaveKeepsTheEditedForm)
{
    LayoutSettingsPage* page = open(LayoutSettingsKind::label());
    page->accentField()->setText(QStringLiteral("green"));
    page->widthField()->setText(QStringLiteral("300"));
    save(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("رنگ تأکید باید کد رنگ شش\u200Cرقمی مثل #0B5C3B باشد."));
    EXPECT_EQ(page->accentField()->text(), QStringLiteral("green"));
    // The width was clamped from 300 to 210 before sending, and that stays in the field even
    // though the save was refused. The bad colour is left as typed so it can be corrected.
    EXPECT_EQ(page->widthField()->text(), QStringLiteral("210"));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(page->appBarSave()->isEnabled());
}

TEST_F(LayoutSettingsPageTest, AFailedLoadOffersRetryAndNothingToSave)
{
    // Three ways to fail: an error status, a "data" that is a string and not an object, and a body
    // that is an array without any "data".
    for (const Reply& failure : {Reply::error(500, "خطای داخلی"), Reply::json(Json{{"data", "settings"}}), Reply::json(Json::array())}) {
        SCOPED_TRACE(failure.body);
        primary->script("GET", "/order-invoice/settings", failure, 1);
        LayoutSettingsPage* page = open(LayoutSettingsKind::invoice());
        EXPECT_TRUE(page->state().hasError());
        EXPECT_FALSE(page->appBarSave()->isEnabled());
        EXPECT_FALSE(page->saveButton()->isEnabled());
        // The buttons are disabled, so save() is called directly to show that the method itself
        // sends nothing without a loaded record.
        page->save();
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(sent("PATCH", "/order-invoice/settings").empty());

        // The scripted failure covers a single GET, so this reload gets the backend's regular
        // answer and the form recovers.
        page->reload();
        ASSERT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
        EXPECT_TRUE(page->appBarSave()->isEnabled());
    }
}

} // namespace
} // namespace orvanta
