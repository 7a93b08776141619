// The order documents' settings forms (payment, invoice and label layout,
// shipping) as forms: what the user typed survives a reload, leaving with
// it asks first, and a form whose load failed saves nothing.
#include "features/order_documents/layout_settings_page.h"
#include "features/order_documents/shipping_method_card.h"
#include "features/order_documents/shipping_settings_page.h"
#include "features/order_documents/store_payment_page.h"

#include "core/widgets/app_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "features/order_documents/documents_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

using devserver::Reply;
using test::DocumentsTest;
using test::waitUntil;

// Types text key by key, as a keyboard would; QTest::keyClicks takes only ASCII.
void type(QWidget* widget, const QString& text)
{
    // sendEvent delivers at once, so the whole text is in the widget when this returns. Real key
    // events matter because QLineEdit emits textEdited for typed text but not for setText.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Runs a settings page on a navigator with a root page below it, so that going back has somewhere
// to land. The tests read the dialogs, the navigator's depth and the requests that were sent.
class SettingsFormsTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        show(new QWidget);
    }

    // The order counts: open dialogs are rejected first, as a failed assertion may leave one
    // waiting for its answer. Then the widgets go and pending work is waited out while route still
    // holds the coroutine, and the base class comes last.
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<AppDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        root.reset();
        EXPECT_TRUE(waitForIdle());
        route.reset();
        DocumentsTest::TearDown();
    }

    // Pushed over a root page, as the settings open; loaded.
    AppPage* push(AppPage* page)
    {
        // Replaces the task of the page pushed before, so one fixture can go through several forms
        // in a loop.
        route.emplace(awaitRoute(page));
        EXPECT_TRUE(waitUntil([&] { return page->state().hasContent() && !page->state().isFetching(); }));
        return page;
    }

    // Drops whatever push yields, so the route of any page fits the one Task<> member.
    QCoro::Task<> awaitRoute(QWidget* page) { co_await navigator->push(page); }

    // True after a failed load too, since it only waits for the fetching to end. Callers must
    // still ask for hasContent or hasError.
    bool loaded(AppPage* page) { return waitUntil([&] { return !page->state().isFetching(); }) && waitForIdle(); }

    // Dialogs that are closed but not yet deleted are still top-level widgets, so only a visible
    // one counts.
    AppDialog* openDialog() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<AppDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    std::optional<QCoro::Task<>> route;
};

// What differs from one settings form to the next; the tests run the same steps over every row.
// The path serves both the GET that loads and the write that saves.
struct FormCase
{
    const char* name;
    std::function<AppPage*(SessionState&)> make;
    // The text field typed into.
    std::function<QLineEdit*(AppPage*)> field;
    std::string path;
    std::string write;
    // Where the typed text lands in what the save sends.
    std::function<Json(const Json&)> sent;
    std::function<void(AppPage*)> save;
};

// The cast is unchecked. It holds because each row's callbacks are handed only the page that the
// same row made.
template<typename Page>
Page* as(AppPage* page)
{
    return static_cast<Page*>(page);
}

// The shipping row types into the name on the first card, so it needs a seeded record with at
// least one method. The lambdas that read a sent body index it as const, so the key they name has
// to be there.
std::vector<FormCase> formCases()
{
    return {
        {"store payment", [](SessionState& s) -> AppPage* { return new StorePaymentPage(s); },
         [](AppPage* p) { return as<StorePaymentPage>(p)->cardHolderField(); }, "/store/payment", "PUT",
         [](const Json& body) { return body["card_holder"]; }, [](AppPage* p) { as<StorePaymentPage>(p)->save(); }},
        {"invoice layout", [](SessionState& s) -> AppPage* { return new LayoutSettingsPage(s, LayoutSettingsKind::invoice()); },
         [](AppPage* p) { return as<LayoutSettingsPage>(p)->partyName(); }, "/order-invoice/settings", "PATCH",
         [](const Json& body) { return body["seller"]["name"]; }, [](AppPage* p) { as<LayoutSettingsPage>(p)->save(); }},
        {"label layout", [](SessionState& s) -> AppPage* { return new LayoutSettingsPage(s, LayoutSettingsKind::label()); },
         [](AppPage* p) { return as<LayoutSettingsPage>(p)->partyName(); }, "/shipping-label/settings", "PATCH",
         [](const Json& body) { return body["sender"]["name"]; }, [](AppPage* p) { as<LayoutSettingsPage>(p)->save(); }},
        {"shipping", [](SessionState& s) -> AppPage* { return new ShippingSettingsPage(s); },
         [](AppPage* p) { return as<ShippingSettingsPage>(p)->cards().value(0)->nameField(); }, "/shipping/settings", "PATCH",
         [](const Json& body) { return body["methods"][0]["name"]; }, [](AppPage* p) { as<ShippingSettingsPage>(p)->save(); }},
    };
}

TEST_F(SettingsFormsTest, WhatWasTypedSurvivesAReloadAndLeavingAsksFirst)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        clearSent();
        // Taken before the push: depth + 1 later means that the page is still open, and depth that
        // it has been left.
        const int depth = navigator->depth();
        AppPage* page = push(c.make(*session));
        QLineEdit* field = c.field(page);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // With the loaded text selected, the first key replaces it, so the field ends up with
        // exactly what is typed.
        field->selectAll();
        type(field, QStringLiteral("تایپ‌شده"));
        ASSERT_EQ(field->text(), QStringLiteral("تایپ‌شده"));

        // F5, then a reload with the loading view: the typed text stays.
        for (const LoadMode mode : {LoadMode::quiet, LoadMode::loud}) {
            page->reload(mode);
            ASSERT_TRUE(loaded(page));
            ASSERT_TRUE(page->state().hasContent());
            // The field is looked up again rather than reused, so the check holds even if a reload
            // rebuilds the widgets.
            EXPECT_EQ(c.field(page)->text(), QStringLiteral("تایپ‌شده"));
        }
        // One GET from opening the page and one from each of the two reloads; clearSent started
        // the count afresh for this form.
        EXPECT_EQ(sent("GET", c.path).size(), 3u);

        // Back asks; staying keeps the page and the text.
        EXPECT_TRUE(page->goBack());
        AppDialog* ask = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (ask = openDialog()) != nullptr; }));
        EXPECT_EQ(ask->objectName(), QStringLiteral("leaveDialog"));
        // The dialog may be deleted once it is rejected. The QPointer turns null then, which is
        // why the wait tests isNull before it asks for visibility.
        const QPointer<AppDialog> asked(ask);
        ask->reject();
        ASSERT_TRUE(waitUntil([&] { return asked.isNull() || !asked->isVisible(); }));
        EXPECT_EQ(navigator->depth(), depth + 1);
        EXPECT_EQ(c.field(page)->text(), QStringLiteral("تایپ‌شده"));

        // Saved, nothing is left to lose: back leaves at once.
        c.save(page);
        // The write is waited for first: until it has gone out the page may not be fetching yet,
        // and loaded() could be true too early.
        ASSERT_TRUE(waitUntil([&] { return !sent(c.write, c.path).empty(); }) && loaded(page));
        EXPECT_EQ(c.sent(sent(c.write, c.path).back().json()), "تایپ‌شده");
        EXPECT_FALSE(page->hasUnsavedInput());
        // goBack returned true when it merely asked as well, so it is the depth below that proves
        // the page was left.
        EXPECT_TRUE(page->goBack());
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == depth; }));
        EXPECT_EQ(openDialog(), nullptr);
        ASSERT_TRUE(waitForIdle());
    }
}

// A reload that fails takes the form off the screen and offers no save
// (defaults never go over what the backend holds); the retry brings the
// form back with what was typed, and only then can it be saved.
TEST_F(SettingsFormsTest, AFailedReloadSavesNothingAndTheRetryKeepsWhatWasTyped)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        clearSent();
        AppPage* page = push(c.make(*session));
        QLineEdit* field = c.field(page);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        type(field, QStringLiteral("نگه‌دار"));

        // The first answer is an error; the second is readable JSON whose "data" is a list where
        // the form needs an object. Both must count as a failed load.
        for (const Reply& failure : {Reply::error(500, "خطای داخلی"), Reply::json(Json{{"data", Json::array()}})}) {
            // Both servers get the failure, so the load fails whichever of them answers.
            primary->script("GET", c.path, failure, 1);
            fallback->script("GET", c.path, failure, 1);
            page->reload(LoadMode::quiet);
            ASSERT_TRUE(loaded(page));
            EXPECT_TRUE(page->state().hasError());
            auto* form = page->findChild<EditSession*>();
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(form->canSave());
            // Calls the page's save directly, past any disabled button, so the refusal has to come
            // from the page itself. The idle wait then leaves time for a wrongly sent request to
            // show up.
            c.save(page);
            ASSERT_TRUE(waitForIdle());
            EXPECT_TRUE(sent(c.write, c.path).empty());
            // A script that was not used up would otherwise answer a later load, such as the retry
            // that has to succeed.
            primary->clearScripts();
            fallback->clearScripts();
        }

        page->reload(LoadMode::loud);
        ASSERT_TRUE(loaded(page));
        ASSERT_TRUE(page->state().hasContent());
        EXPECT_EQ(c.field(page)->text(), QStringLiteral("نگه‌دار"));
        c.save(page);
        ASSERT_TRUE(waitUntil([&] { return !sent(c.write, c.path).empty(); }) && loaded(page));
        EXPECT_EQ(c.sent(sent(c.write, c.path).back().json()), "نگه‌دار");
        // The save has already gone through, so the page is taken off without the question that
        // goBack may ask.
        navigator->pop();
        ASSERT_TRUE(waitForIdle());
    }
}

} // namespace
} // namespace orvanta
