/*
 * Drives pages, the navigator, page actions, dialogs and routes as real widgets under one root and
 * checks what the user would see. A test pushes a page or a bare widget, starts a load, an action
 * or a dialog's submit, and often holds the answer behind a Gate so that the state in between can
 * be checked. Opening the gate lets the coroutine go on; the outcome is read from the page state,
 * the snack bars, the navigator's depth or the awaited result. Table tests share one fixture, so
 * their loops leave the page they pushed before the next case starts.
 */
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_page.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui_runtime.h"
#include "support/coro.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

using namespace orvanta;
using orvanta::test::Gate;

namespace {

// A page that loads one record; each load waits for the gate the test gives it.
class RecordPage final : public AppPage
{
public:
    // Keeps a pointer to the test's function instead of a copy, so a test can swap the answer
    // between two loads. The function must be callable before the page is built, as the
    // constructor already starts the first load.
    explicit RecordPage(std::function<QCoro::Task<Json>()>* request)
        : AppPage(QStringLiteral("سفارش"))
        , m_request(request)
    {
        setObjectName(QStringLiteral("recordPage"));
        m_label = new QLabel;
        setContent(m_label);
        // Comes last because render() writes to m_label: with a gate that is already open, the
        // load need not wait for anything. Inside this constructor body virtual calls already
        // reach this class's load() and render().
        reload();
    }

    QString shown() const { return m_label->text(); }
    int renders = 0;

protected:
    // The request is read through the pointer when the load starts, so a reassigned function takes
    // effect at the next reload. The answer passes through dataObject first and is stored after
    // that; an answer it cannot read, such as an array, leaves the state with an error.
    OwnedTask<> load(LoadMode mode) override
    {
        co_await state().load(mode, *m_request, [](const Json& a) { return answer::dataObject(a); },
                              [this](Json&& record) { m_record = std::move(record); });
    }
    void render() override
    {
        ++renders;
        m_label->setText(json::text(m_record, "name"));
    }

private:
    // Not owned: it points at a local of the test, which has to outlive the loads of this page.
    std::function<QCoro::Task<Json>()>* m_request;
    Json m_record;
    QLabel* m_label;
};

// Builds a request that can be called more than once: a call waits at the gate, then returns a
// copy of the answer. Opening the test's own Gate releases calls waiting on the captured copy.
std::function<QCoro::Task<Json>()> heldAnswer(Gate gate, Json answer)
{
    // The captures live in the callable object, not in the coroutine's frame, so the object being
    // called must not be replaced or destroyed while a call still waits at the gate.
    return [gate, answer]() mutable -> QCoro::Task<Json> {
        co_await gate;
        co_return answer;
    };
}

// Gives a test a window with a navigator, a snack bar host and the context that pages find them
// through. Only root is owned here; the other pointers are to objects created with root as their
// parent.
class PageToolkitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installUiRuntime();
        root = std::make_unique<QWidget>();
        root->resize(900, 700);
        context = new AppContext(root.get());
        // The context is attached to root first, then given the navigator and the snack bars as
        // they are made, and all of it is in place before a page is pushed.
        AppContext::install(root.get(), context);
        navigator = new Navigator(root.get());
        (new QVBoxLayout(root.get()))->addWidget(navigator);
        context->setNavigator(navigator);
        snacks = new SnackBarHost(root.get());
        context->setSnackBars(snacks);
        // This blank root page makes the depth 1, so a pushed page is at depth 2 and going back
        // from it gives 1 again.
        navigator->setRoot(new QWidget);
        // A widget counts as visible when its ancestors are shown too, so the isVisible() checks
        // in the tests depend on this.
        root->show();
    }

    std::unique_ptr<QWidget> root;
    AppContext* context = nullptr;
    Navigator* navigator = nullptr;
    SnackBarHost* snacks = nullptr;
};

TEST_F(PageToolkitTest, APushedPageHasItsBarAndBackWhileItLoadsAndGoesBackByKey)
{
    for (const auto& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        SCOPED_TRACE(key.toString().toStdString());
        // Stays closed while the key is pressed, which keeps the page loading: the bar and its
        // back button have to be there without an answer.
        Gate never;
        std::function<QCoro::Task<Json>()> request = heldAnswer(never, Json());
        // A QPointer turns null when the page is deleted, so the test does not hold a dangling
        // pointer after the page is popped.
        QPointer<RecordPage> page = new RecordPage(&request);
        auto closed = navigator->push(page);
        ASSERT_TRUE(test::drainEvents());
        ASSERT_TRUE(page->state().isLoading());
        ASSERT_NE(page->appBar(), nullptr);
        EXPECT_TRUE(page->appBar()->isVisible());
        ASSERT_NE(page->appBar()->backButton(), nullptr);
        EXPECT_TRUE(page->appBar()->backButton()->isVisible());
        // The key goes to the root window and not to the page, so going back does not depend on
        // which widget of the page has focus.
        QTest::keySequence(root.get(), key);
        EXPECT_EQ(navigator->depth(), 1);
        // The result of push() is ready once the page has closed. That may take some turns of the
        // event loop after the depth has dropped, hence the wait.
        EXPECT_TRUE(test::waitUntil([&] { return closed.isReady(); }));
        never.open(); // the answer comes after the page went: dropped
    }
    // The root page (a tab) has no back to go to.
    Gate ready;
    ready.open();
    std::function<QCoro::Task<Json>()> request = heldAnswer(ready, Json{{"data", {{"name", "x"}}}});
    auto* home = new RecordPage(&request);
    navigator->setRoot(home);
    ASSERT_TRUE(test::waitUntilQuiet());
    // Either form is accepted: a bar without a back button, or one that keeps it hidden.
    EXPECT_TRUE(home->appBar()->backButton() == nullptr || !home->appBar()->backButton()->isVisible());
    EXPECT_FALSE(home->goBack());
}

// A page a dialog hosts outside any navigator (the barcode lookup): the
// dialog's close stays on the bar when the page shows.
TEST_F(PageToolkitTest, ABackButtonTheHostGaveThePageStaysShown)
{
    Gate ready;
    ready.open();
    std::function<QCoro::Task<Json>()> request = heldAnswer(ready, Json{{"data", {{"name", "x"}}}});
    // Declared after request, so the host and the page inside it are destroyed first, while the
    // function the page points to still exists.
    QWidget host(root.get(), Qt::Window);
    auto* layout = new QVBoxLayout(&host);
    auto* page = new RecordPage(&request);
    layout->addWidget(page);
    bool closed = false;
    // Set before the host is shown: the page must leave the button and its callback alone when it
    // shows and finds no navigator around it.
    page->appBar()->showBackButton([&] { closed = true; });
    host.show();
    ASSERT_TRUE(test::drainEvents());
    ASSERT_NE(page->appBar()->backButton(), nullptr);
    EXPECT_TRUE(page->appBar()->backButton()->isVisible());
    page->appBar()->backButton()->click();
    EXPECT_TRUE(closed);
}

// An embedded page pushed inside a frame with a bar of its own (as the shell
// frames a menu page): the keys go back too, popping the frame.
TEST_F(PageToolkitTest, AnEmbeddedPageInAFrameGoesBackByKey)
{
    Gate ready;
    ready.open();
    std::function<QCoro::Task<Json>()> request = heldAnswer(ready, Json{{"data", {{"name", "x"}}}});
    auto* page = new RecordPage(&request);
    // The bar with the back button belongs to the frame here, so going back by key must work for a
    // page that relies on another widget's bar.
    page->setEmbedded(true);
    auto* bar = new AppBar(QStringLiteral("انبار"));
    bar->showBackButton();
    // The frame is what gets pushed, not the page. One step back therefore takes both away and
    // ends the result of this push.
    QPointer<QWidget> frame = new AppScaffold(page, bar);
    auto closed = navigator->push(frame);
    ASSERT_TRUE(test::drainEvents());
    ASSERT_EQ(navigator->depth(), 2);
    QTest::keySequence(root.get(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return closed.isReady(); }));
}

TEST_F(PageToolkitTest, AnUnreadableAnswerShowsTheErrorAndRetryLoadsAgain)
{
    Gate first;
    // An array holds no record object, so the request itself succeeds and the failure comes from
    // reading its answer.
    std::function<QCoro::Task<Json>()> request = heldAnswer(first, Json::array());
    auto* page = new RecordPage(&request);
    navigator->push(page);
    first.open();
    // Checked without a wait: opening the gate resumes the load, and it runs to its end before
    // open() returns.
    ASSERT_TRUE(page->state().hasError());
    auto* error = page->findChild<AppErrorState*>(QStringLiteral("pageError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->messageLabel()->text(), answer::unreadableMessage());

    Gate second;
    // Swapped before the press on retry, because the page looks its function up again when it
    // reloads. The first call has finished by now, so nothing still uses the old captures.
    request = heldAnswer(second, Json{{"data", {{"name", "<b>علی</b>"}}}});
    error->retryButton()->click();
    EXPECT_TRUE(page->state().isLoading());
    second.open();
    EXPECT_TRUE(page->state().hasContent());
    // text() gives back the string as it was set, so this checks that the name arrives unchanged
    // with its markup characters. It says nothing about how the label draws it.
    EXPECT_EQ(page->shown(), QStringLiteral("<b>علی</b>"));
}

TEST_F(PageToolkitTest, AnActionDisablesWhatChangesTheRecordReloadsThenTells)
{
    Gate ready;
    ready.open();
    std::function<QCoro::Task<Json>()> request = heldAnswer(ready, Json{{"data", {{"name", "before"}}}});
    auto* page = new RecordPage(&request);
    navigator->push(page);
    auto* save = new QPushButton(page);
    auto* disabledAnyway = new QPushButton(page);
    // Disabled before it is guarded. The guard has to bring back the state it found, not simply
    // enable its buttons, or this one would come on after the action.
    disabledAnyway->setEnabled(false);
    page->actions().guard(save);
    page->actions().guard(disabledAnyway);

    Gate write;
    bool sent = false;
    PageActions::Action action;
    action.request = [&]() -> QCoro::Task<Json> {
        sent = true;
        co_await write;
        co_return Json{{"message", "ثبت شد"}};
    };
    // The answer carries a message of its own, and the check at the end expects this text to be
    // shown in its place.
    action.successText = QStringLiteral("ذخیره شد");
    // Swapped before the action runs, so the name can become "after" only through the reload that
    // the action does itself.
    request = heldAnswer(ready, Json{{"data", {{"name", "after"}}}});
    // Started without waiting for its end. The request has been called when launch() returns, and
    // the action then stands at the write gate, where the busy state can be checked.
    launch(page, page->actions().run(action));
    EXPECT_TRUE(sent);
    EXPECT_TRUE(page->actions().isBusy());
    EXPECT_FALSE(save->isEnabled());

    // A second action while one runs sends nothing.
    bool secondSent = false;
    PageActions::Action second;
    second.request = [&]() -> QCoro::Task<Json> {
        secondSent = true;
        co_return Json();
    };
    // Ends at once with no value while the first action is still held, so a caller can tell a
    // press that was turned away from one that succeeded.
    EXPECT_FALSE(test::run(page->actions().run(second)).has_value());
    EXPECT_FALSE(secondSent);

    // Resumes the first action. The gate of the reload is already open, so the reload, the success
    // text and the release of the buttons are all done when open() returns.
    write.open();
    EXPECT_FALSE(page->actions().isBusy());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(disabledAnyway->isEnabled());
    EXPECT_EQ(page->shown(), QStringLiteral("after")); // reloaded before the success text
    EXPECT_EQ(snacks->lastShown(), QStringLiteral("ذخیره شد"));
}

TEST_F(PageToolkitTest, AFailedActionTellsKeepsTheInputAndReloadsWhenItsOutcomeIsUnknown)
{
    // Two of the cases have status 0, so the status cannot tell them apart. The outcomeUnknown
    // flag decides whether the page reloads.
    struct Case
    {
        const char* name;
        int status;
        bool outcomeUnknown;
        bool reloads;
    };
    const Case cases[] = {{"refused by the backend", 422, false, false},
                          {"never sent (refused connection)", 0, false, false},
                          {"no answer after sending: it may have happened", 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate ready;
        ready.open();
        int loads = 0;
        std::function<QCoro::Task<Json>()> request = [&]() -> QCoro::Task<Json> {
            ++loads;
            co_return Json{{"data", {{"name", "x"}}}};
        };
        auto* page = new RecordPage(&request);
        navigator->push(page);
        auto* field = new QLineEdit(page);
        field->setText(QStringLiteral("typed"));
        // Taken after the page's first load, so the difference further down counts just the
        // reloads that the action caused.
        const int before = loads;
        PageActions::Action action;
        // Without co_await or co_return this lambda is a plain function, so it throws when it is
        // called and not when its task is awaited. The run has to turn that into a told failure as
        // well.
        action.request = [&]() -> QCoro::Task<Json> { throw ApiException(QStringLiteral("کد تکراری است"), c.status, c.outcomeUnknown); };
        QString told;
        action.onFailure = [&](const ApiException& failure) { told = failure.message(); };
        EXPECT_FALSE(test::run(page->actions().run(action)).has_value());
        EXPECT_EQ(snacks->lastShown(), QStringLiteral("کد تکراری است"));
        EXPECT_EQ(told, QStringLiteral("کد تکراری است"));
        EXPECT_EQ(field->text(), QStringLiteral("typed"));
        EXPECT_EQ(loads - before, c.reloads ? 1 : 0);
        EXPECT_FALSE(page->actions().isBusy());
        // Takes the page away before request and loads, which it uses through pointers and
        // references, go out of scope.
        navigator->pop();
    }
}

TEST_F(PageToolkitTest, ADialogThatSendsStaysOpenWithTheErrorUntilItSucceeds)
{
    auto* owner = new QWidget;
    navigator->push(owner);
    ScopedDialog<AppDialog> dialog(new AppDialog(owner, QStringLiteral("trackingDialog"), QStringLiteral("کد رهگیری")));
    auto* field = new QLineEdit(dialog.get());
    dialog->body()->addWidget(field);
    dialog->addConfirmActions(QStringLiteral("ذخیره"));
    int attempts = 0;
    // What the submit returns decides what happens: false leaves the dialog open with the error it
    // has shown, true closes it as accepted.
    dialog->setSubmit([&](AppDialog* d) -> OwnedTask<bool> {
        ++attempts;
        if (attempts == 1) {
            d->showError(QStringLiteral("کد رهگیری را وارد کنید"));
            co_return false;
        }
        co_return true;
    });
    // Shows the dialog and returns a result to wait for, so the test can go on typing and pressing
    // while it is open.
    auto result = dialog.exec();
    field->setText(QStringLiteral("123"));
    dialog->confirmActions()->confirmButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("کد رهگیری را وارد کنید"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return result.isReady(); }));
    EXPECT_EQ(test::run(std::move(result)), int(QDialog::Accepted));
    // One press ended in the error and one in success. The error did not block the second press,
    // and neither press was sent twice.
    EXPECT_EQ(attempts, 2);
}

// A send whose outcome is unknown may have happened: the dialog keeps what
// was typed, says so, and never offers the same send again, whether the
// submit threw or the page's actions told the dialog. A plain failure leaves
// it to be sent again.
TEST_F(PageToolkitTest, ADialogNeverOffersAgainASendWhoseOutcomeIsUnknown)
{
    // The send is offered again when its outcome is known or when it is repeatable: the 422 is
    // offered again, a lost answer is not, and a lost answer of a repeatable send is.
    struct Case
    {
        const char* name;
        int status;
        bool outcomeUnknown;
        bool throughActions;
        bool repeatable;
        bool offeredAgain;
    };
    const Case cases[] = {
        {"refused by the backend", 422, false, false, false, true},
        {"never sent", 0, false, true, false, true},
        {"no answer, thrown by the submit", 0, true, false, false, false},
        {"no answer, told by the page's actions", 0, true, true, false, false},
        {"no answer, a send that may go twice", 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new QWidget;
        navigator->push(owner);
        auto* actions = new PageActions(owner);
        ScopedDialog<AppDialog> dialog(new AppDialog(owner, QStringLiteral("walletDialog"), QStringLiteral("شارژ کیف پول")));
        auto* field = new QLineEdit(dialog.get());
        dialog->body()->addWidget(field);
        dialog->addConfirmActions(QStringLiteral("ثبت"));
        dialog->setRepeatable(c.repeatable);
        int sends = 0;
        dialog->setSubmit([&c, &sends, actions](AppDialog* d) -> OwnedTask<bool> {
            ++sends;
            const auto fail = [&c]() -> QCoro::Task<Json> { throw ApiException(QStringLiteral("اتصال قطع شد"), c.status, c.outcomeUnknown); };
            // The first of two ways to fail: the exception leaves the submit itself, and the
            // dialog has to catch it. No answer is ever looked at, since fail() throws.
            if (!c.throughActions)
                co_return (co_await fail()).is_object();
            // The second way: run() takes the exception and returns no value, so the submit
            // returns false. The dialog learns that the outcome is unknown just through
            // failureHandler(), without which it would see a plain failure.
            co_return (co_await actions->run({.request = fail, .reload = false, .onFailure = d->failureHandler()})).has_value();
        });
        auto result = dialog.exec();
        field->setText(QStringLiteral("۲۵۰۰۰۰"));
        QPushButton* confirm = dialog->confirmActions()->confirmButton();
        confirm->click();
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
        EXPECT_EQ(sends, 1);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("اتصال قطع شد"));
        EXPECT_EQ(field->text(), QStringLiteral("۲۵۰۰۰۰"));
        // Also true for the repeatable send: the dialog reports what it knows about the outcome,
        // while the warning label and the confirm button follow from whether it offers the send
        // again.
        EXPECT_EQ(dialog->outcomeUnknown(), c.outcomeUnknown);
        EXPECT_EQ(dialog->outcomeUnknownLabel()->isVisible(), !c.offeredAgain);
        if (!c.offeredAgain)
            EXPECT_EQ(dialog->outcomeUnknownLabel()->text(),
                      QStringLiteral("معلوم نیست انجام شد یا نه. این پنجره را ببندید؛ صفحه بروزرسانی می\u200Cشود. پیش از ارسال دوباره آن را ببینید."));
        EXPECT_EQ(confirm->isEnabled(), c.offeredAgain);

        // Neither a check of the dialog's own that enables confirm again, nor
        // a press, nor Enter sends it a second time.
        confirm->setEnabled(true);
        // The line above asked for an enabled button. Where the send is not offered again, the
        // dialog has to have turned it off again by now.
        EXPECT_EQ(confirm->isEnabled(), c.offeredAgain);
        confirm->click();
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
        // The first press, this second one and Enter make 3 sends where the dialog still offers
        // it. Where it does not, the count stays at the 1 from the first press.
        EXPECT_EQ(sends, c.offeredAgain ? 3 : 1);
        EXPECT_EQ(field->text(), QStringLiteral("۲۵۰۰۰۰"));

        // Cancel still closes it.
        dialog->confirmActions()->cancelButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return result.isReady(); }));
        EXPECT_EQ(test::run(std::move(result)), int(QDialog::Rejected));
        navigator->pop();
    }
}

// A create whose answer was lost is looked for by what it sent: found, it is
// done; not there, it goes again; while the look-up cannot read, running it
// again looks again instead of sending. Never two on the server.
TEST_F(PageToolkitTest, ACreateWhoseAnswerWasLostIsLookedForAndNeverSentTwice)
{
    const QString done = QStringLiteral("سفارش ثبت شد");
    struct Case
    {
        const char* name;
        bool lookup;     // a create (else a write that may go twice)
        bool lands;      // the send whose answer is lost was stored
        int unreadable;  // look-ups that fail before one reads
        QString told;    // after the first press
        bool unsettled;  // after the first press
        bool pressAgain;
        int sends;       // after the second press
        int stored;
        QString toldAgain;
    };
    // Take "stored, unreadable, then found": the first press sends (sends 1, stored 1) and its
    // look-up throws, so the action is unsettled. The second press looks first, finds the record
    // and is done with both counts still 1. In "not stored, not found" the second press sends for
    // real, giving sends 2 and stored 1.
    const Case cases[] = {
        {"stored and found", true, true, 0, done, false, false, 1, 1, {}},
        {"not stored, not found: offered again", true, false, 0, PageActions::notArrivedText(), false, true, 2, 1, done},
        {"stored, unreadable, then found", true, true, 1, PageActions::unsettledText(), true, true, 1, 1, done},
        {"not stored, unreadable, then not found: sent now", true, false, 1, PageActions::unsettledText(), true, true, 2, 1, done},
        {"stored, unreadable twice", true, true, 2, PageActions::unsettledText(), true, true, 1, 1, PageActions::unsettledText()},
        {"a write that may go twice reloads and stays on offer", false, true, 0, ApiClient::unknownOutcomeMessage(), false, true, 2, 2,
         done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new QWidget;
        navigator->push(owner);
        auto* actions = new PageActions(owner);
        int reloads = 0;
        actions->setReload([&reloads]() -> OwnedTask<> {
            ++reloads;
            co_return;
        });
        int sends = 0;
        int stored = 0;
        int unreadable = c.unreadable;
        bool loseAnswer = true;
        std::optional<Json> landed;
        QString failed;
        PageActions::Action action;
        action.request = [&]() -> QCoro::Task<Json> {
            ++sends;
            // The first send loses its answer and later ones get theirs. Whether the lost one was
            // stored depends on the case, which is what the action cannot know without looking.
            if (std::exchange(loseAnswer, false)) {
                stored += c.lands ? 1 : 0;
                throw ApiException(ApiClient::unknownOutcomeMessage(), 0, true);
            }
            ++stored;
            co_return Json{{"data", {{"id", 7}}}};
        };
        if (c.lookup) {
            action.lookup = [&]() -> QCoro::Task<std::optional<Json>> {
                // Fails as many times as the case says, then reads the true state. The counter
                // outlives a single run, so with 2 the look-up of the second press fails as well.
                if (unreadable > 0) {
                    --unreadable;
                    throw ApiException(QStringLiteral("خطای سرور (500)"), 500);
                }
                co_return stored > 0 ? std::optional<Json>(Json{{"data", {{"id", 7}}}}) : std::nullopt;
            };
        }
        action.successText = done;
        // Turns off the reload after a success, so a reload counted below comes from an outcome
        // that is not known.
        action.reload = false;
        action.onSuccess = [&](const Json& answer) { landed = answer; };
        action.onFailure = [&](const ApiException& failure) { failed = failure.message(); };

        // Clears old messages before a press, so that what is shown next comes from that press and
        // does not queue behind an earlier one.
        const auto quiet = [this] {
            snacks->clearQueue();
            snacks->hideCurrent();
        };
        quiet();
        const std::optional<Json> first = test::run(actions->run(action));
        EXPECT_EQ(snacks->lastShown(), c.told);
        EXPECT_EQ(first.has_value(), c.told == done);
        // onSuccess must also run when the answer comes from the look-up and not from the send,
        // since the caller cannot tell the two apart.
        EXPECT_EQ(landed.has_value(), c.told == done);
        EXPECT_EQ(actions->isUnsettled(), c.unsettled);
        // What is not known reloads; what is known needs no reload.
        EXPECT_EQ(reloads, c.unsettled || !c.lookup ? 1 : 0);
        if (c.pressAgain) {
            quiet();
            // Runs the same action object again, as a second press would. What was left unsettled
            // is remembered by the PageActions, not by the action.
            const std::optional<Json> second = test::run(actions->run(action));
            EXPECT_EQ(snacks->lastShown(), c.toldAgain);
            EXPECT_EQ(second.has_value(), c.toldAgain == done);
            if (second)
                EXPECT_EQ((*second)["data"]["id"], 7);
        }
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(stored, c.stored);
        // The state after the last press of the case: that of the second press where there is one,
        // else that of the first.
        EXPECT_EQ(actions->isUnsettled(), c.toldAgain == PageActions::unsettledText() || (!c.pressAgain && c.unsettled));
        EXPECT_FALSE(actions->isBusy());
        navigator->pop();
    }
}

// A create whose records cannot tell whether it is there (no key tells it
// apart, or two records could be it) stays unsettled like one whose read
// failed; a later press that reads them and still cannot tell asks before
// anything goes again, and sends only when the user says so.
TEST_F(PageToolkitTest, ACreateTheRecordsCannotTellAsksBeforeItGoesAgain)
{
    const QString done = QStringLiteral("پیام ارسال شد");
    struct Case
    {
        const char* name;
        bool sendAnyway;
        int sends;
        bool unsettledAfter;
        QString toldAfter;
    };
    const Case cases[] = {
        {"kept as it is", false, 1, true, {}},
        {"sent again anyway", true, 2, false, done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new QWidget;
        auto pushed = navigator->push(owner);
        auto* actions = new PageActions(owner);
        int sends = 0;
        bool loseAnswer = true;
        PageActions::Action action;
        action.request = [&]() -> QCoro::Task<Json> {
            ++sends;
            if (std::exchange(loseAnswer, false))
                throw ApiException(ApiClient::unknownOutcomeMessage(), 0, true);
            co_return Json{{"data", {{"id", 8}}}};
        };
        // Two records of the same text: either may be it.
        action.lookup = []() -> QCoro::Task<std::optional<Json>> {
            // Marks the empty result as undecided. Without this call, nullopt would mean that the
            // record is not there, and the create would be offered again without asking.
            answer::cannotTell();
            co_return std::nullopt;
        };
        action.successText = done;
        action.reload = false;
        snacks->clearQueue();
        snacks->hideCurrent();
        EXPECT_FALSE(test::run(actions->run(action)).has_value());
        EXPECT_EQ(snacks->lastShown(), PageActions::unsettledText());
        EXPECT_TRUE(actions->isUnsettled());
        // findChildren also returns hidden dialogs, so one left over from the previous case would
        // fail this check too.
        EXPECT_TRUE(root->findChildren<QDialog*>(QStringLiteral("sendAgainDialog")).isEmpty()) << "the first look only tells";

        snacks->clearQueue();
        snacks->hideCurrent();
        // Kept as a pending result because this run waits for the user's answer. Waiting for it
        // here would leave nobody to answer the dialog.
        auto again = actions->run(action);
        QDialog* asked = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // Takes a visible dialog only, as one that has already been closed may still be among
            // root's children.
            for (QDialog* dialog : root->findChildren<QDialog*>(QStringLiteral("sendAgainDialog")))
                asked = dialog->isVisible() ? dialog : asked;
            return asked != nullptr;
        }));
        EXPECT_EQ(sends, 1) << "nothing goes while it asks";
        if (c.sendAnyway)
            asked->accept();
        else
            asked->reject();
        ASSERT_TRUE(test::waitUntil([&] { return again.isReady(); }));
        EXPECT_EQ(test::run(std::move(again)).has_value(), c.sendAnyway);
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(actions->isUnsettled(), c.unsettledAfter);
        // Where the user says no, nothing is claimed as sent and the case has no text to compare.
        if (c.sendAnyway)
            EXPECT_EQ(snacks->lastShown(), c.toldAfter);
        EXPECT_FALSE(actions->isBusy());
        navigator->pop();
        EXPECT_TRUE(test::waitUntil([&] { return pushed.isReady(); }));
    }
}

// A press while a create is unsettled finds the earlier send: when what it
// carries now is what that one carried, it is done; when the user changed it
// since, the earlier one is said to have arrived and the change is neither
// sent nor told as sent.
TEST_F(PageToolkitTest, APressThatFindsTheEarlierSendKeepsWhatChangedSince)
{
    const QString done = QStringLiteral("سفارش ثبت شد");
    struct Case
    {
        const char* name;
        Json sentAgain;
        bool done;
        QString told;
    };
    const Case cases[] = {
        {"the same values", Json{{"address", "تهران"}}, true, done},
        {"an address changed since", Json{{"address", "شیراز"}}, false, PageActions::earlierArrivedText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new QWidget;
        auto pushed = navigator->push(owner);
        auto* actions = new PageActions(owner);
        int reloads = 0;
        actions->setReload([&reloads]() -> OwnedTask<> {
            ++reloads;
            co_return;
        });
        int sends = 0;
        int unreadable = 1;
        std::optional<Json> succeeded;
        std::optional<Json> earlierAnswer;
        Json earlierSent;
        // Builds a new action for a press, as a page does from its current fields. Two presses
        // share the counters and differ in the values they carry.
        const auto action = [&](Json sent) {
            PageActions::Action a;
            a.request = [&]() -> QCoro::Task<Json> {
                ++sends;
                throw ApiException(ApiClient::unknownOutcomeMessage(), 0, true);
                // Not reached, but it makes the lambda a coroutine, so the exception above comes
                // out when the task is awaited and not from the call itself.
                co_return Json();
            };
            a.lookup = [&]() -> QCoro::Task<std::optional<Json>> {
                // Starts at 1: the look-up of the first press throws and leaves the action
                // unsettled, and the one of the second press finds the record.
                if (unreadable-- > 0)
                    throw ApiException(QStringLiteral("خطای سرور (500)"), 500);
                co_return Json{{"data", {{"id", 9}}}};
            };
            // The values this press carries. They are compared with those of the unsettled send,
            // so تهران against شیراز counts as changed since.
            a.sent = std::move(sent);
            a.successText = done;
            a.reload = false;
            a.onSuccess = [&](const Json& answer) { succeeded = answer; };
            // Receives both the record that was found and the values the earlier send carried, so
            // a page can tell which of its fields did arrive.
            a.onEarlier = [&](const Json& answer, const Json& earlier) {
                earlierAnswer = answer;
                earlierSent = earlier;
            };
            return a;
        };
        EXPECT_FALSE(test::run(actions->run(action(Json{{"address", "تهران"}}))).has_value());
        ASSERT_TRUE(actions->isUnsettled());
        // The first press has already reloaded because its outcome was unknown. Starting from 0
        // again, the count below belongs to the second press.
        reloads = 0;
        snacks->clearQueue();
        snacks->hideCurrent();
        const std::optional<Json> second = test::run(actions->run(action(c.sentAgain)));
        EXPECT_EQ(sends, 1) << "looked for, not sent again";
        EXPECT_FALSE(actions->isUnsettled());
        EXPECT_EQ(snacks->lastShown(), c.told);
        EXPECT_EQ(second.has_value(), c.done);
        EXPECT_EQ(succeeded.has_value(), c.done) << "the values of this press are not told as sent";
        EXPECT_EQ(earlierAnswer.has_value(), !c.done);
        if (!c.done) {
            EXPECT_EQ(earlierSent, (Json{{"address", "تهران"}}));
            EXPECT_EQ((*earlierAnswer)["data"]["id"], 9);
            EXPECT_EQ(reloads, 1) << "the page shows what arrived";
        }
        navigator->pop();
        EXPECT_TRUE(test::waitUntil([&] { return pushed.isReady(); }));
    }
}

// A dialog closed while its send runs still tells its opener what the send
// did: it ends when the send ends, accepted when it landed.
TEST_F(PageToolkitTest, ADialogClosedWhileItSendsEndsWhenTheSendDoes)
{
    struct Case
    {
        const char* name;
        // Empty when the send lands; otherwise the submit throws a copy of it once the gate opens.
        std::optional<ApiException> failure;
        int result;
        bool outcomeUnknown;
    };
    const Case cases[] = {
        {"it landed", std::nullopt, QDialog::Accepted, false},
        {"its answer was lost", ApiException(ApiClient::unknownOutcomeMessage(), 0, true), QDialog::Rejected, true},
        {"it was refused", ApiException(QStringLiteral("عنوان الزامی است"), 422), QDialog::Rejected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new QWidget;
        navigator->push(owner);
        ScopedDialog<AppDialog> dialog(new AppDialog(owner, QStringLiteral("taskDialog"), QStringLiteral("کار جدید")));
        dialog->addConfirmActions(QStringLiteral("ایجاد"));
        Gate answer;
        dialog->setSubmit([&](AppDialog*) -> OwnedTask<bool> {
            co_await answer;
            if (c.failure)
                throw *c.failure;
            co_return true;
        });
        auto result = dialog.exec();
        dialog->confirmActions()->confirmButton()->click();
        ASSERT_TRUE(dialog->isSubmitting());
        // Cancel hides the dialog at once, but the submit is still held at the gate, so its result
        // must stay pending.
        dialog->confirmActions()->cancelButton()->click();
        EXPECT_FALSE(dialog->isVisible());
        // Gives queued events a chance to run first, so a result that ends too early is seen by
        // the next check.
        ASSERT_TRUE(test::drainEvents());
        EXPECT_FALSE(result.isReady()) << "ended before the send did";
        answer.open();
        ASSERT_TRUE(test::waitUntil([&] { return result.isReady(); }));
        // The send decides, not the press on Cancel: a send that landed ends as accepted although
        // the dialog was cancelled.
        EXPECT_EQ(test::run(std::move(result)), c.result);
        EXPECT_EQ(dialog->outcomeUnknown(), c.outcomeUnknown);
        navigator->pop();
    }
}

TEST_F(PageToolkitTest, ARouteNobodyRegisteredIsAbsent)
{
    // Routes are registered through static calls, so they are not tied to the fixture. This scope
    // keeps the test's own routes apart.
    ScopedRoutes routes;
    EXPECT_FALSE(Routes::has(RouteId::customerDetail));
    RouteArgs args;
    args.context = navigator->currentPage();
    // An unregistered route gives an invalid value and pushes nothing, so a caller can tell it
    // from a page that was opened and closed.
    EXPECT_FALSE(test::run(Routes::open(RouteId::customerDetail, args)).isValid());
    EXPECT_EQ(navigator->depth(), 1);

    Routes::addPage(RouteId::customerDetail, [](const RouteArgs& a) -> QWidget* {
        auto* page = new QLabel(QString::number(a.id));
        page->setObjectName(QStringLiteral("customer"));
        return page;
    });
    // Registered for one mode, so has() must deny it for the full mode even though the id is
    // known.
    Routes::addPage(RouteId::instagramHome, [](const RouteArgs&) -> QWidget* { return new QWidget; }, WorkspaceMode::instagramDm);
    EXPECT_TRUE(Routes::has(RouteId::customerDetail));
    EXPECT_FALSE(Routes::has(RouteId::instagramHome, WorkspaceMode::full));
    EXPECT_TRUE(Routes::has(RouteId::instagramHome, WorkspaceMode::instagramDm));
    args.id = 42;
    // The page is pushed at once, while the result stays pending until the page goes. It is
    // therefore awaited after the pop.
    auto opened = Routes::open(RouteId::customerDetail, args);
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(static_cast<QLabel*>(navigator->currentPage())->text(), QStringLiteral("42"));
    // The value given to pop() travels back to whoever opened the route, which the next line
    // reads.
    navigator->pop(true);
    EXPECT_TRUE(test::run(std::move(opened)).toBool());
}

} // namespace

// Escape closes what is open over the page before it leaves the page: a sheet
// first (the page stays), then the page itself.
TEST_F(PageToolkitTest, EscapeClosesASheetOverThePageBeforeThePage)
{
    Gate ready;
    ready.open();
    std::function<QCoro::Task<Json>()> request = heldAnswer(ready, Json{{"data", {{"name", "x"}}}});
    QPointer<RecordPage> page = new RecordPage(&request);
    auto closed = navigator->push(page);
    ASSERT_TRUE(test::drainEvents());
    // Opened with the page as its context, so it lies over the page without adding to the
    // navigator's depth.
    auto sheet = showBottomSheet(page, new QLabel(QStringLiteral("برگه")), {});
    ASSERT_TRUE(test::drainEvents());
    ASSERT_FALSE(sheet.isReady());
    QTest::keySequence(root.get(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(test::waitUntil([&] { return sheet.isReady(); }));
    // Still 2: the first Escape was used up by the sheet and must not have reached the page as
    // well.
    EXPECT_EQ(navigator->depth(), 2);
    QTest::keySequence(root.get(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return closed.isReady(); }));
}
