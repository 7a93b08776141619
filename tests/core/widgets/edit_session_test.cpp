/*
 * Checks how EditSession ties form widgets to a stored record: what counts as unsaved, what a save
 * sends, and what the form shows after an answer, a refusal or a lost connection. Most tests queue
 * replies in two scripts, push a small settings page, edit its widgets as a user would and save,
 * then compare the widgets, the bodies sent and the last snack bar text. A gate in a reply holds a
 * request open so that a test can act while it is under way. Replies must be queued before the
 * request that takes them. Both scripts belong to the fixture, so their counts run on when a test
 * opens a second page. Instant controls, saves in several steps, page holds and the question on
 * leaving are tried on the same page.
 */
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "core/widgets/ui_runtime.h"
#include "support/coro.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <deque>

using namespace orvanta;
using orvanta::test::Gate;

namespace {

// What a scripted backend does with one request: answer at once, or when its
// gate opens; with a record, a refusal or a lost connection.
struct FormReply
{
    // The default is a success that carries an empty record, so a plain {} in a list of replies
    // means "accepted, with nothing to adopt".
    Json answer = Json{{"data", Json::object()}};
    // Thrown after the gate has opened when both are set, which gives a refusal that arrives late.
    std::optional<ApiException> failure;
    // Holds a copy of the test's gate. Tests open their own object and expect the waiting request
    // to go on, so copies must share one state.
    std::optional<Gate> gate;
};

// A scripted backend: each request takes the next reply (the last one repeats).
struct FormScript
{
    std::deque<FormReply> replies;
    // The bodies in the order they were sent, including those of requests that were refused or
    // lost.
    std::vector<Json> sent;
    // Counted by the page's load(), not by answer().
    int loads = 0;

    // The body is taken by value because the coroutine may still be suspended when the caller's
    // argument is gone.
    QCoro::Task<Json> answer(Json body)
    {
        // Recorded before any wait or failure, so a test can see a request that is still held at
        // its gate.
        sent.push_back(body);
        // The reply is chosen before the wait. Replacing the queue while a request is held does
        // not change what that request gets.
        FormReply reply = next();
        if (reply.gate)
            co_await *reply.gate;
        if (reply.failure)
            throw *reply.failure;
        co_return reply.answer;
    }

    FormReply next()
    {
        // With replies A and B, successive requests get A, B, B and so on; with an empty queue
        // each gets the default success.
        FormReply reply = replies.empty() ? FormReply{} : replies.front();
        if (replies.size() > 1)
            replies.pop_front();
        return reply;
    }
};

// A settings form over one record {"title", "enabled", "tags"}, which must
// carry one of its sections unless told otherwise.
class FormTestPage final : public AppPage
{
public:
    // With the default shape, a record that has neither "title" nor "enabled" is a failed load.
    // Tests that start from an empty record pass a shape without sections.
    FormTestPage(FormScript& loads, FormScript& saves, answer::RecordShape shape = {.sections = {"title", "enabled"}})
        : AppPage(QStringLiteral("تنظیمات"))
        , m_loads(loads)
        , m_saves(saves)
        , m_shape(std::move(shape))
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        emptyNote = new QLabel(EditSession::emptyNoteText());
        column->addWidget(emptyNote);
        title = new QLineEdit;
        enabled = new QCheckBox(QStringLiteral("فعال"));
        saveButton = new ui::BusyButton(QStringLiteral("ذخیره"));
        column->addWidget(title);
        column->addWidget(enabled);
        column->addWidget(saveButton);
        setContent(body);
        form = new EditSession(this);
        form->bind(QStringLiteral("title"), title);
        form->bind(QStringLiteral("enabled"), enabled);
        // "tags" has no widget. The session holds its value, and a test changes it with
        // setValue(); it still counts for the unsaved mark and is sent with the rest.
        form->bindValue(QStringLiteral("tags"), Json::array());
        form->setSaveButton(saveButton);
        form->setEmptyNote(emptyNote);
        connect(saveButton, &QPushButton::clicked, this, [this] { launch(this, form->save(saveRequest())); });
        // Comes last because load() uses the form, and the loaded values go into the widgets bound
        // above.
        reload();
    }

    // Built anew for each save, so that it carries the lookup set at that moment. A test may set
    // the lookup after the page is open.
    EditSession::Save saveRequest()
    {
        return {.request = [this](const Json& values) { return m_saves.answer(values); },
                .stored = [](const Json& answer) { return answer::dataObject(answer); },
                .lookup = lookup};
    }

    // Set for a form that creates: how its lost save is found.
    PageActions::Lookup lookup;
    EditSession* form;
    QLabel* emptyNote;
    QLineEdit* title;
    QCheckBox* enabled;
    ui::BusyButton* saveButton;

protected:
    OwnedTask<> load(LoadMode mode) override
    {
        // Counted before the request is made, so a load that fails is counted too.
        ++m_loads.loads;
        // The request, the shape its record must have, the reader that turns the record into form
        // values, and the step that applies them. A record of the wrong shape ends in the page's
        // error state without reaching the form.
        co_await form->load(
            mode, [this] { return m_loads.answer({}); }, m_shape,
            [](const Json& record) {
                const Json& tags = json::field(record, "tags");
                // The reader returns the same three keys whatever the record lacks: an empty
                // record gives an empty title, false and no tags. Only a real true switches
                // "enabled" on.
                return Json{{"title", json::text(record, "title").toStdString()},
                            {"enabled", json::field(record, "enabled") == true},
                            {"tags", tags.is_array() ? tags : Json::array()}};
            },
            [this](Json&& values) { form->setLoaded(values); });
    }

private:
    FormScript& m_loads;
    FormScript& m_saves;
    answer::RecordShape m_shape;
};

// Wraps the three fields the way the backend answers, under "data". Tests use it both for loads
// and for the answer to a save.
Json formRecord(const std::string& title, bool enabled = false)
{
    return Json{{"data", {{"title", title}, {"enabled", enabled}, {"tags", Json::array()}}}};
}

// Status 0 and the last argument make this a save whose outcome is unknown. The refusals in these
// tests carry a status such as 403 or 500, or field errors, and are known not to have been stored.
ApiException formLostConnection()
{
    return ApiException(QStringLiteral("اتصال برقرار نشد"), 0, true);
}

// Builds a window with the navigator, the snack bars and the context that pages find through it,
// and keeps the scripts that the pages answer from.
class EditSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installUiRuntime();
        root = std::make_unique<QWidget>();
        root->resize(900, 700);
        context = new AppContext(root.get());
        AppContext::install(root.get(), context);
        navigator = new Navigator(root.get());
        (new QVBoxLayout(root.get()))->addWidget(navigator);
        context->setNavigator(navigator);
        snacks = new SnackBarHost(root.get());
        context->setSnackBars(snacks);
        // A plain page at the bottom of the stack, so that a form pushed by open() sits at depth 2
        // and going back has somewhere to lead.
        navigator->setRoot(new QWidget);
        // The window has to be on screen for the checks on visibility, focus and key presses to
        // mean anything.
        root->show();
    }

    void TearDown() override
    {
        // A page that goes ends its push through a queued call.
        root.reset();
        // A push task is ready once its page has gone. Waiting here keeps a suspended one from
        // being destroyed with the fixture.
        EXPECT_TRUE(test::waitUntil([&] {
            return std::all_of(pushed.begin(), pushed.end(), [](const QCoro::Task<QVariant>& t) { return t.isReady(); });
        }));
    }

    // Pushes a form whose first load answers `loaded`.
    FormTestPage* open(Json loaded = formRecord("کافه"))
    {
        // A single reply repeats, so a later reload gets the same record unless the test replaces
        // the queue.
        loads.replies = {{.answer = std::move(loaded)}};
        auto* page = new FormTestPage(loads, saves);
        pushed.push_back(navigator->push(page));
        // Waits for content or for an error, so callers get a page whose first load is over either
        // way.
        EXPECT_TRUE(test::waitUntil([&] { return page->state().hasContent() || page->state().hasError(); }));
        return page;
    }

    // Types over a field's text as the user does (QTest types only ASCII).
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // With all the text selected, the insert replaces it, and the field ends up holding
        // exactly the given text.
        field->selectAll();
        field->insert(text);
    }

    QString lastSnack() const { return snacks->lastShown(); }

    // One task for each page pushed through the fixture, kept so that TearDown() can wait for
    // them.
    std::vector<QCoro::Task<QVariant>> pushed;
    std::unique_ptr<QWidget> root;
    AppContext* context = nullptr;
    Navigator* navigator = nullptr;
    SnackBarHost* snacks = nullptr;
    FormScript loads;
    FormScript saves;
};

TEST_F(EditSessionTest, TheUnsavedMarkFollowsTheValuesAgainstWhatWasLoadedOrSaved)
{
    FormTestPage* page = open();
    EXPECT_EQ(page->title->text(), QStringLiteral("کافه"));
    EXPECT_FALSE(page->form->isDirty());
    EXPECT_TRUE(page->saveButton->isEnabled());

    type(page->title, QStringLiteral("کافه نو"));
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("title")));
    EXPECT_FALSE(page->form->isDirty(QStringLiteral("enabled")));
    // The mark comes from comparing values, not from remembering that an edit took place, so
    // typing the loaded text back clears it.
    type(page->title, QStringLiteral("کافه"));
    EXPECT_FALSE(page->form->isDirty()) << "typed back to the loaded value";

    page->form->setValue(QStringLiteral("tags"), Json::array({"قهوه"}));
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("tags")));
    // The answer names only the tags. The title and the switch, which it leaves out, must not turn
    // up as unsaved afterwards.
    saves.replies = {{.answer = Json{{"data", {{"tags", {"قهوه"}}}}}}};
    QTest::mouseClick(page->saveButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !page->form->isSaving(); }));
    EXPECT_FALSE(page->form->isDirty());
    ASSERT_EQ(saves.sent.size(), 1u);
    // The title was sent although only the tags had changed: a save carries all the form's values.
    EXPECT_EQ(saves.sent[0]["title"], "کافه");
    EXPECT_EQ(saves.sent[0]["tags"], Json::array({"قهوه"}));
    EXPECT_EQ(lastSnack(), QStringLiteral("ذخیره شد"));
}

TEST_F(EditSessionTest, AnEditDuringTheSaveSurvivesItsAnswerAndStaysUnsaved)
{
    FormTestPage* page = open();
    type(page->title, QStringLiteral("اول"));
    // Holds the answer back so that the edits below fall between sending and receiving.
    Gate answer;
    // The backend stores the title in its own form.
    saves.replies = {{.answer = formRecord("اول (ذخیره)"), .gate = answer}};
    launch(page, page->form->save(page->saveRequest()));
    // True straight after launch(), which runs the save up to its first wait before it returns.
    ASSERT_TRUE(page->form->isSaving());
    EXPECT_TRUE(page->title->isEnabled()) << "typing goes on during a save";
    type(page->title, QStringLiteral("دوم"));
    // Switched on and off again, so its value equals the one that was sent and the session has no
    // newer value to protect.
    page->enabled->setChecked(true);
    page->enabled->setChecked(false);
    answer.open();
    ASSERT_TRUE(test::waitUntil([&] { return !page->form->isSaving(); }));

    // Three titles are in play: the one sent, the backend's own form of it and the one typed
    // since. The typed one stays in the field and is unsaved against the stored one.
    EXPECT_EQ(page->title->text(), QStringLiteral("دوم"));
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("title")));
    // A field toggled back and forth meanwhile takes the stored value.
    EXPECT_FALSE(page->form->isDirty(QStringLiteral("enabled")));
    EXPECT_TRUE(page->form->isDirty());

    // Untouched fields take what the backend stored.
    FormTestPage* second = open();
    Gate slow;
    // The switch was sent as false and comes back as true. As nobody touched it meanwhile, the
    // form takes true and counts it as saved.
    saves.replies = {{.answer = formRecord("کافه", true), .gate = slow}};
    launch(second, second->form->save(second->saveRequest()));
    slow.open();
    ASSERT_TRUE(test::waitUntil([&] { return !second->form->isSaving(); }));
    EXPECT_TRUE(second->enabled->isChecked());
    EXPECT_FALSE(second->form->isDirty());
}

TEST_F(EditSessionTest, ASaveAskedForDuringASaveSendsTheLatestValuesOnceAfterIt)
{
    FormTestPage* page = open();
    Gate first;
    // Only the first request waits; the second reply is the default success, answered at once.
    saves.replies = {{.gate = first}, {}};
    type(page->title, QStringLiteral("یک"));
    launch(page, page->form->save(page->saveRequest()));
    type(page->title, QStringLiteral("دو"));
    launch(page, page->form->save(page->saveRequest()));
    type(page->title, QStringLiteral("سه"));
    // The second and third requests come while the first is held. They merge into one follow-up
    // save that reads the values when it starts, so the title typed second is never sent.
    launch(page, page->form->save(page->saveRequest()));
    ASSERT_EQ(saves.sent.size(), 1u) << "one save at a time";
    first.open();
    ASSERT_TRUE(test::waitUntil([&] { return saves.sent.size() == 2 && !page->form->isSaving(); }));
    // Lets any further queued save start, so that the count of two below is final.
    test::drainEvents();
    ASSERT_EQ(saves.sent.size(), 2u);
    EXPECT_EQ(saves.sent[0]["title"], "یک");
    EXPECT_EQ(saves.sent[1]["title"], "سه");
    EXPECT_FALSE(page->form->isDirty());
}

TEST_F(EditSessionTest, AReloadKeepsUnsavedEditsAndTakesTheRest)
{
    FormTestPage* page = open();
    type(page->title, QStringLiteral("در حال نوشتن"));
    // The new record differs from the form in both fields: the title was edited and stays, the
    // switch was not and becomes true.
    loads.replies = {{.answer = formRecord("از سرور", true)}};
    page->reload(LoadMode::quiet);
    // The second load is this reload; the first one was the page's own when it opened.
    ASSERT_TRUE(test::waitUntil([&] { return loads.loads == 2 && !page->state().isFetching(); }));
    EXPECT_EQ(page->title->text(), QStringLiteral("در حال نوشتن"));
    EXPECT_TRUE(page->enabled->isChecked());
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("title")));
    EXPECT_FALSE(page->form->isDirty(QStringLiteral("enabled")));
}

TEST_F(EditSessionTest, AFormWhoseLoadFailedOffersNoSave)
{
    struct Case
    {
        const char* name;
        FormReply load;
    };
    // Each of these must end in the error state. An answer that arrives but holds no usable record
    // is treated like a refusal, since saving over it would send values that were never loaded.
    const Case cases[] = {
        {"refused", {.failure = ApiException(QStringLiteral("خطای سرور (500)"), 500)}},
        {"data a list", {.answer = Json{{"data", Json::array()}}}},
        {"no data", {.answer = Json{{"message", "ok"}}}},
        {"null data", {.answer = Json{{"data", nullptr}}}},
        {"data a text", {.answer = Json{{"data", "ok"}}}},
        {"a list", {.answer = Json::array()}},
        {"null", {.answer = Json()}},
        {"a text", {.answer = Json("ok")}},
        {"a record without its sections", {.answer = Json{{"data", {{"other", 1}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loads.replies = {c.load};
        auto* page = new FormTestPage(loads, saves);
        pushed.push_back(navigator->push(page));
        ASSERT_TRUE(test::waitUntil([&] { return page->state().hasError(); }));
        EXPECT_FALSE(page->form->canSave());
        EXPECT_FALSE(page->saveButton->isEnabled());
        // Asks for the save directly, past the disabled button, to show that the session itself
        // refuses and sends nothing.
        EXPECT_FALSE(test::run(page->form->save(page->saveRequest())));
        EXPECT_TRUE(saves.sent.empty());
        // Takes the failed page off the stack, so that each case starts from the root page.
        navigator->popPage(page);
    }
}

// Nothing stored yet (an empty record, or one missing where its shape says
// so) reads as the defaults, and the form says so until a load finds a record.
TEST_F(EditSessionTest, ARecordNeverSavedStartsFromTheDefaultsAndSaysSo)
{
    const struct
    {
        const char* name;
        Json answer;
        answer::RecordShape shape;
    } cases[] = {
        {"an empty record", Json{{"data", Json::object()}}, {}},
        {"no data where it may be missing", Json{{"message", "ok"}}, {.missingIsEmpty = true}},
        {"null data where it may be missing", Json{{"data", nullptr}}, {.missingIsEmpty = true}},
        {"data of another type where that is empty", Json{{"data", "ok"}}, {.otherIsEmpty = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first load finds nothing stored; the reload further down takes the second reply and
        // finds a record.
        loads.replies = {{.answer = c.answer}, {.answer = formRecord("کافه")}};
        auto* page = new FormTestPage(loads, saves, c.shape);
        pushed.push_back(navigator->push(page));
        ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
        EXPECT_TRUE(page->form->startsEmpty());
        // Asks whether the note would show within the page, whatever the state of the windows
        // around it.
        EXPECT_TRUE(page->emptyNote->isVisibleTo(page));
        EXPECT_TRUE(page->form->canSave());
        EXPECT_EQ(page->title->text(), QString());
        page->reload();
        ASSERT_TRUE(test::waitUntil([&] { return page->title->text() == QStringLiteral("کافه"); }));
        EXPECT_FALSE(page->form->startsEmpty());
        EXPECT_FALSE(page->emptyNote->isVisibleTo(page));
        navigator->popPage(page);
    }
}

// The note that nothing is stored stays through a refused save and goes with
// the first one that lands, without the page being opened again.
TEST_F(EditSessionTest, TheNothingSavedNoteGoesOnceASaveLands)
{
    // No second reply is queued and no reload follows, so the note can only go because of the save
    // itself.
    loads.replies = {{.answer = Json{{"data", Json::object()}}}};
    auto* page = new FormTestPage(loads, saves, {});
    pushed.push_back(navigator->push(page));
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
    ASSERT_TRUE(page->emptyNote->isVisibleTo(page));
    type(page->title, QStringLiteral("کافه"));
    saves.replies = {{.failure = ApiException::fieldErrors({{QStringLiteral("title"), QStringLiteral("عنوان کوتاه است")}})}};
    EXPECT_FALSE(test::run(page->form->save(page->saveRequest())));
    // A refusal is a clear answer, so it causes no reload, unlike a lost connection.
    EXPECT_EQ(loads.loads, 1);
    EXPECT_TRUE(page->form->startsEmpty());
    EXPECT_TRUE(page->emptyNote->isVisibleTo(page));

    saves.replies = {{.answer = formRecord("کافه")}};
    EXPECT_TRUE(test::run(page->form->save(page->saveRequest())));
    EXPECT_FALSE(page->form->startsEmpty());
    EXPECT_FALSE(page->emptyNote->isVisibleTo(page));
    EXPECT_EQ(loads.loads, 1) << "without a reload";
}

// Reads sent together: an optional one that fails or lacks its record is
// left out (null, and the reader is told why), a required one fails the load.
TEST_F(EditSessionTest, ALoadOfSeveralReadsNeedsEachRequiredRecord)
{
    FormTestPage* page = open();
    // Makes a request that succeeds with a fixed body. The body is captured by value, so each
    // source keeps its own.
    const auto answer = [](Json body) { return [body]() -> QCoro::Task<Json> { co_return body; }; };
    // With no co_await or co_return in it this is a plain function, so it throws at the call and
    // not from an awaited task. The load has to treat that as a failed read all the same.
    const auto refused = []() -> QCoro::Task<Json> { throw ApiException(QStringLiteral("نشد"), 500); };
    // The lambda named answer does not hide the namespace here: a name before "::" is looked up
    // only among namespaces and types.
    const answer::RecordShape sectioned{.sections = {"title"}};
    std::optional<Json> applied;
    Json failures;
    const auto load = [&](std::vector<EditSession::Source> sources) {
        // Emptied before each load, so that a load which applies nothing is not mistaken for the
        // one before it.
        applied.reset();
        // The reader gets two objects keyed by source name: the records, and the reasons for the
        // optional ones left out. Passing both through lets the test look at them.
        return test::run(page->form->load(
            LoadMode::quiet, std::move(sources), [](const Json& records, const Json& why) { return Json{{"records", records}, {"why", why}}; },
            [&](Json&& loaded) {
                applied = loaded["records"];
                failures = loaded["why"];
            }));
    };

    // Four outcomes in one load: a good required record, an optional refusal, an optional record
    // of the wrong shape, and an optional one that may be missing. The load succeeds because
    // "main" does.
    EXPECT_TRUE(load({{.name = "main", .request = answer(formRecord("الف")), .shape = sectioned},
                      {.name = "extra", .request = refused, .optional = true},
                      {.name = "more", .request = answer(Json{{"data", Json::array()}}), .optional = true},
                      {.name = "none", .request = answer(Json{{"data", nullptr}}), .shape = {.missingIsEmpty = true}, .optional = true}}));
    ASSERT_TRUE(applied);
    EXPECT_EQ((*applied)["main"]["title"], "الف");
    EXPECT_TRUE((*applied)["extra"].is_null());
    EXPECT_TRUE((*applied)["more"].is_null()) << "an optional read of the wrong shape is not read";
    EXPECT_EQ((*applied)["none"], Json::object()) << "an optional read of nothing stored is read, empty";
    // Only the sources left out appear here. "none" is absent because a record that may be missing
    // was read as an empty one.
    EXPECT_EQ(failures, (Json{{"extra", "نشد"}, {"more", answer::unreadableMessage().toStdString()}}));

    // In each case the optional read succeeds, so the failure is due to the required record alone:
    // empty, missing, or not an object at all.
    for (const auto& bad : {Json{{"data", Json::object()}}, Json{{"message", "ok"}}, Json::array()}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_FALSE(load({{.name = "main", .request = answer(bad), .shape = sectioned},
                           {.name = "extra", .request = answer(formRecord("ب")), .optional = true}}));
        EXPECT_FALSE(applied);
        EXPECT_TRUE(page->state().hasError());
        EXPECT_FALSE(page->form->canSave());
    }
    // A source is required unless marked optional. The message of the refused one becomes the
    // page's error text.
    EXPECT_FALSE(load({{.name = "main", .request = refused}, {.name = "extra", .request = answer(formRecord("ب"))}}));
    EXPECT_EQ(page->state().errorMessage(), QStringLiteral("نشد"));
}

TEST_F(EditSessionTest, RefusedFieldsShowTheirReasonsUnderThemAndKeepTheInput)
{
    FormTestPage* page = open();
    type(page->title, QStringLiteral("ab"));
    saves.replies = {{.failure = ApiException::fieldErrors({{QStringLiteral("title"), QStringLiteral("عنوان کوتاه است")}})}};
    QTest::mouseClick(page->saveButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !page->form->isSaving(); }));
    EXPECT_EQ(page->title->text(), QStringLiteral("ab"));
    EXPECT_TRUE(page->form->isDirty());
    EXPECT_EQ(page->form->fieldErrorText(QStringLiteral("title")), QStringLiteral("عنوان کوتاه است"));
    // The label for a field's error is found by the field's key followed by "Error".
    auto* error = page->findChild<QLabel*>(QStringLiteral("titleError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(lastSnack(), QStringLiteral("عنوان کوتاه است"));

    type(page->title, QStringLiteral("عنوان بلند"));
    EXPECT_TRUE(page->form->fieldErrorText(QStringLiteral("title")).isEmpty()) << "editing the field clears its error";

    // A check before sending refuses the same way, and sends nothing.
    const size_t sentBefore = saves.sent.size();
    // The request throws before it calls the backend, as a page's own check of its input would.
    // The error must reach the field just as one from the backend does.
    EXPECT_FALSE(test::run(page->form->save({.request = [](const Json&) -> QCoro::Task<Json> {
        throw EditSession::fieldError(QStringLiteral("title"), QStringLiteral("لازم است"));
    }})));
    EXPECT_EQ(page->form->fieldErrorText(QStringLiteral("title")), QStringLiteral("لازم است"));
    EXPECT_EQ(saves.sent.size(), sentBefore);
}

TEST_F(EditSessionTest, ASaveWhoseOutcomeIsUnknownReloadsAndKeepsWhatWasTyped)
{
    FormTestPage* page = open();
    type(page->title, QStringLiteral("شاید ذخیره شد"));
    saves.replies = {{.failure = formLostConnection()}};
    // The backend did store it.
    loads.replies = {{.answer = formRecord("شاید ذخیره شد", true)}};
    QTest::mouseClick(page->saveButton, Qt::LeftButton);
    // The reload is part of settling the save, so the test waits for the load to be counted, the
    // fetch to end and the save to finish.
    ASSERT_TRUE(test::waitUntil([&] { return loads.loads == 2 && !page->state().isFetching() && !page->form->isSaving(); }));
    EXPECT_EQ(page->title->text(), QStringLiteral("شاید ذخیره شد"));
    EXPECT_TRUE(page->enabled->isChecked());
    EXPECT_FALSE(page->form->isDirty()) << "what the reload shows is stored";
}

// A save that creates, whose answer was lost and whose look-up failed too:
// leaving asks in words that say its outcome is not known (never "not
// saved"), and saving again looks for it instead of sending it a second
// time; found, it counts as saved.
TEST_F(EditSessionTest, ACreateWhoseOutcomeIsUnknownIsLookedForNotSentAgain)
{
    FormTestPage* page = open();
    // The first look-up finds 1, counts down and throws; the next finds 0 and goes on to answer.
    int unreadable = 1;
    bool stored = false;
    page->lookup = [&]() -> QCoro::Task<std::optional<Json>> {
        if (unreadable-- > 0)
            throw ApiException(QStringLiteral("خطای سرور (500)"), 500);
        co_return stored ? std::optional<Json>(formRecord("پاسخ اول")) : std::nullopt;
    };
    type(page->title, QStringLiteral("پاسخ اول"));
    saves.replies = {{.failure = formLostConnection()}};
    // The record is there from the start. The first save still ends unsettled because its look-up
    // fails, not because nothing was stored.
    stored = true;
    // Clears away earlier messages, so that the text read below is the one from this save.
    snacks->clearQueue();
    snacks->hideCurrent();
    EXPECT_FALSE(test::run(page->form->save(page->saveRequest())));
    EXPECT_TRUE(page->form->isUnsettled());
    EXPECT_EQ(lastSnack(), PageActions::unsettledText());
    EXPECT_EQ(page->title->text(), QStringLiteral("پاسخ اول")) << "never given back as unsent, nor dropped";
    EXPECT_TRUE(page->form->isDirty());
    EXPECT_TRUE(page->hasUnsavedInput()) << "leaving asks";
    EXPECT_EQ(page->leaveQuestion().text, AppPage::unsettledLeaveQuestion().text);
    // This is the title of the usual question about unsaved changes, which would claim more than
    // is known here.
    EXPECT_NE(page->leaveQuestion().title, QStringLiteral("خروج بدون ذخیره؟"));

    snacks->clearQueue();
    snacks->hideCurrent();
    // The session is unsettled, so this save begins with the look-up. It finds the record, and the
    // count of bodies sent stays at one.
    EXPECT_TRUE(test::run(page->form->save(page->saveRequest())));
    EXPECT_EQ(saves.sent.size(), 1u) << "looked for, not sent again";
    EXPECT_FALSE(page->form->isUnsettled());
    EXPECT_FALSE(page->form->isDirty());
    EXPECT_EQ(lastSnack(), QStringLiteral("ذخیره شد"));
    EXPECT_FALSE(page->hasUnsavedInput());
}

// Changed after "not known", then saved: the earlier save is found. The form
// then holds what arrived as saved and the change as unsaved; the change is
// neither sent nor told as saved, and goes with the next save.
TEST_F(EditSessionTest, AnEditAfterAnUnknownSaveIsKeptWhenTheEarlierOneIsFound)
{
    FormTestPage* page = open();
    int unreadable = 1;
    page->lookup = [&]() -> QCoro::Task<std::optional<Json>> {
        if (unreadable-- > 0)
            throw ApiException(QStringLiteral("خطای سرور (500)"), 500);
        co_return formRecord("پاسخ اول");
    };
    type(page->title, QStringLiteral("پاسخ اول"));
    saves.replies = {{.failure = formLostConnection()}};
    // The backend stored it: its reloads show it.
    loads.replies = {{.answer = formRecord("پاسخ اول")}};
    EXPECT_FALSE(test::run(page->form->save(page->saveRequest())));
    ASSERT_TRUE(page->form->isUnsettled());

    // The form now differs in two fields from the record that the look-up will find: another
    // title, and the switch on where the record has it off.
    type(page->title, QStringLiteral("پاسخ دوم"));
    page->enabled->setChecked(true);
    snacks->clearQueue();
    snacks->hideCurrent();
    // False although a stored record was found: the return value speaks for the values in the form
    // now, and those have not been sent.
    EXPECT_FALSE(test::run(page->form->save(page->saveRequest()))) << "the second values were not saved";
    EXPECT_EQ(saves.sent.size(), 1u) << "nothing sent";
    EXPECT_EQ(lastSnack(), PageActions::earlierArrivedText());
    EXPECT_FALSE(page->form->isUnsettled());
    EXPECT_EQ(page->title->text(), QStringLiteral("پاسخ دوم"));
    EXPECT_TRUE(page->enabled->isChecked());
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("title")));
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("enabled")));
    // The found record and the form both hold empty tags, so this field is not marked.
    EXPECT_FALSE(page->form->isDirty(QStringLiteral("tags")));
    // Reverting shows the baseline the form now holds: the record that was found, not the one
    // loaded at the start.
    page->form->revertAll();
    EXPECT_EQ(page->title->text(), QStringLiteral("پاسخ اول")) << "what arrived is the saved value";
    type(page->title, QStringLiteral("پاسخ دوم"));

    saves.replies = {{.answer = formRecord("پاسخ دوم")}};
    EXPECT_TRUE(test::run(page->form->save(page->saveRequest())));
    ASSERT_EQ(saves.sent.size(), 2u);
    EXPECT_EQ(saves.sent[1]["title"], "پاسخ دوم");
}

TEST_F(EditSessionTest, AnInstantControlGoesBackWhenItsSaveFails)
{
    // In a form: the switch saves the whole form.
    FormTestPage* page = open();
    // The request is passed as a function, so it is built when the switch is used and not when it
    // is wired up.
    InstantControl::inForm(*page->form, QStringLiteral("enabled"), [page] { return page->saveRequest(); });
    Gate refusal;
    saves.replies = {{.failure = ApiException(QStringLiteral("اجازه ندارید"), 403), .gate = refusal}};
    page->enabled->click();
    // By default the control moves at once and is put back if the save fails.
    ASSERT_TRUE(page->enabled->isChecked());
    EXPECT_FALSE(page->enabled->isEnabled()) << "disabled while it saves";
    refusal.open();
    // The control becomes usable again as part of the same outcome, so the test waits for both
    // before it checks the value.
    ASSERT_TRUE(test::waitUntil([&] { return !page->form->isSaving() && page->enabled->isEnabled(); }));
    EXPECT_FALSE(page->enabled->isChecked());
    EXPECT_FALSE(page->form->isDirty());
    EXPECT_EQ(lastSnack(), QStringLiteral("اجازه ندارید"));
    ASSERT_EQ(saves.sent.size(), 1u);
    EXPECT_EQ(saves.sent[0]["enabled"], true);

    saves.replies = {{.answer = formRecord("کافه", true)}};
    page->enabled->click();
    ASSERT_TRUE(test::waitUntil([&] { return saves.sent.size() == 2 && !page->form->isSaving(); }));
    EXPECT_TRUE(page->enabled->isChecked());
    EXPECT_FALSE(page->form->isDirty());

    // On its own: a switch and a slider with requests of their own.
    auto* alone = new QCheckBox(page);
    auto* slider = new QSlider(Qt::Horizontal, page);
    slider->setRange(0, 10);
    std::vector<Json> sent;
    bool refuse = true;
    // Serves both controls below: it records each value and then refuses or accepts according to
    // the flag, which the test flips between presses.
    const auto request = [&](Json value) -> QCoro::Task<Json> {
        sent.push_back(value);
        if (refuse)
            throw ApiException(QStringLiteral("نشد"), 500);
        co_return Json::object();
    };
    InstantControl::toggle(page->actions(), alone, [&](bool on) { return request(on); });
    InstantControl::slider(page->actions(), slider, [&](int value) { return request(value); });
    alone->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->actions().isBusy() && !alone->isChecked(); }));
    slider->setFocus();
    // One step takes the slider from 0 to 1. The refusal puts it back to 0, so the next press
    // tries 1 again.
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return !page->actions().isBusy() && slider->value() == 0; }));
    refuse = false;
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return !page->actions().isBusy() && sent.size() == 3; }));
    EXPECT_EQ(slider->value(), 1);
    // The switch sent true and was refused, the slider sent 1 and was refused, then sent 1 again
    // and was accepted.
    EXPECT_EQ(sent, (std::vector<Json>{true, 1, 1}));
}

// A form's slider saves the form when it is let go, not at each step of
// the drag, and a key press saves at once; a refusal puts it back.
TEST_F(EditSessionTest, AFormSliderSavesWhenLetGoAndGoesBackWhenRefused)
{
    FormTestPage* page = open();
    auto* slider = new QSlider(Qt::Horizontal, page->saveButton->parentWidget());
    slider->setRange(0, 10);
    // A field bound after the load: put back to "nothing loaded", then loaded.
    page->form->bind(QStringLiteral("level"), slider);
    page->form->revert(QStringLiteral("level"));
    // Only "level" is given. The fields loaded earlier keep their values and stay unmarked, as the
    // check below shows.
    page->form->setLoaded(Json{{"level", 2}});
    ASSERT_EQ(slider->value(), 2);
    ASSERT_FALSE(page->form->isDirty());
    InstantControl::inForm(*page->form, QStringLiteral("level"), [page] { return page->saveRequest(); });

    saves.replies = {{.failure = ApiException(QStringLiteral("اجازه ندارید"), 403)}};
    // Marks the slider as held, as a mouse drag does, so that the two value changes count as steps
    // of one drag.
    slider->setSliderDown(true);
    slider->setValue(4);
    slider->setValue(6);
    EXPECT_TRUE(saves.sent.empty()) << "nothing goes while it is dragged";
    slider->setSliderDown(false);
    ASSERT_TRUE(test::waitUntil([&] { return saves.sent.size() == 1 && !page->form->isSaving() && slider->isEnabled(); }));
    // The values passed on the way are not sent: 4 is skipped and only 6, where the slider was let
    // go, reaches the backend.
    EXPECT_EQ(saves.sent[0]["level"], 6);
    EXPECT_EQ(slider->value(), 2) << "back to what is stored";
    EXPECT_EQ(lastSnack(), QStringLiteral("اجازه ندارید"));

    saves.replies = {{.answer = Json{{"data", {{"level", 3}}}}}};
    slider->setFocus();
    // The refusal put the slider back to 2, so one step sends 3.
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return saves.sent.size() == 2 && !page->form->isSaving(); }));
    EXPECT_EQ(saves.sent[1]["level"], 3);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_FALSE(page->form->isDirty());
}

// A field that keeps what the user set when its save fails stays unsaved,
// and the next save sends it; a switch that waits for the answer does not
// move before it and then shows what the backend holds.
TEST_F(EditSessionTest, AnInstantControlMayKeepItsValueOrWaitForTheAnswer)
{
    FormTestPage* page = open();
    // With keep, a failed save leaves the switch where the user put it. The value is then an
    // ordinary unsaved change, and the save button can send it again.
    InstantControl::inForm(*page->form, QStringLiteral("enabled"), [page] { return page->saveRequest(); }, InstantControl::OnFailure::keep);
    saves.replies = {{.failure = ApiException(QStringLiteral("اجازه ندارید"), 403)}};
    page->enabled->click();
    ASSERT_TRUE(test::waitUntil([&] { return saves.sent.size() == 1 && !page->form->isSaving() && page->enabled->isEnabled(); }));
    EXPECT_EQ(lastSnack(), QStringLiteral("اجازه ندارید"));
    EXPECT_TRUE(page->enabled->isChecked()) << "the value the user set";
    EXPECT_TRUE(page->form->isDirty(QStringLiteral("enabled")));
    saves.replies = {{.answer = formRecord("کافه", true)}};
    page->saveButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return saves.sent.size() == 2 && !page->form->isSaving(); }));
    EXPECT_EQ(saves.sent[1]["enabled"], true);
    EXPECT_FALSE(page->form->isDirty());

    auto* alone = new QCheckBox(page);
    Gate answer;
    bool refuse = false;
    Json held = false;
    // Waits for the gate of the current case. The reply says "on" only when on was asked for and
    // the backend takes it, so a success can still answer off.
    const auto request = [&](bool on) -> QCoro::Task<Json> {
        co_await answer;
        if (refuse)
            throw ApiException(QStringLiteral("نشد"), 500);
        co_return Json{{"on", on && held == true}};
    };
    // Declared first because the callback refers to the pointer, which gets its value only when
    // toggle() returns. The callback runs later, after an answer.
    InstantControl* control = nullptr;
    control = InstantControl::toggle(page->actions(), alone, request,
                                     {.onSaved = [&](const Json& reply) { control->setSaved(reply["on"]); }, .waitsForAnswer = true});
    struct Case
    {
        const char* name;
        bool refused;
        Json holds; // what the backend takes "on" as
        bool shown; // after the answer
    };
    // The switch is off before each click. A refusal leaves it off, a success with held false
    // answers off, and a success with held true turns it on. That last case has to stay last,
    // since a further click would ask for off.
    for (const Case& c : {Case{"refused", true, true, false}, Case{"stored otherwise", false, false, false}, Case{"stored", false, true, true}}) {
        SCOPED_TRACE(c.name);
        // A new, closed gate for each case; the one before it has been opened and would let the
        // request through at once.
        answer = Gate();
        refuse = c.refused;
        held = c.holds;
        alone->click();
        // A click toggles a check box by itself, so the control has to undo that until the answer
        // is in.
        EXPECT_FALSE(alone->isChecked()) << "it does not move before the answer";
        answer.open();
        ASSERT_TRUE(test::waitUntil([&] { return !page->actions().isBusy() && !control->isSaving(); }));
        EXPECT_EQ(alone->isChecked(), c.shown);
    }
}

TEST_F(EditSessionTest, GoingBackWithUnsavedChangesAsksFirst)
{
    FormTestPage* page = open();
    ASSERT_EQ(navigator->depth(), 2);
    type(page->title, QStringLiteral("نیمه‌کاره"));
    EXPECT_TRUE(page->hasUnsavedInput());
    // True means that the request to go back was dealt with, not that the page has gone: here it
    // only opened the question.
    EXPECT_TRUE(page->goBack());
    AppDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (ask = root->findChild<AppDialog*>(QStringLiteral("leaveDialog"))) != nullptr; }));
    EXPECT_EQ(navigator->depth(), 2) << "still there while it asks";
    // Refusing the question keeps both the page and what was typed in it.
    ask->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !root->findChild<AppDialog*>(QStringLiteral("leaveDialog")); }));
    EXPECT_EQ(navigator->depth(), 2);

    type(page->title, QStringLiteral("کافه"));
    EXPECT_FALSE(page->hasUnsavedInput());
    // Nothing is unsaved any more, so the page is left within the call, with no question and
    // nothing to wait for.
    EXPECT_TRUE(page->goBack());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(EditSessionTest, AStepThatFailsSaysWhichStepsLandedBeforeIt)
{
    FormTestPage* page = open();
    struct Case
    {
        const char* name;
        int failAt; // -1: none; the optional third step fails when 2
        QString told;
    };
    // The account names the steps that landed, then the one that failed with its reason. When the
    // very first fails there is nothing to account for, so its own message stands alone.
    const Case cases[] = {
        {"first fails", 0, QStringLiteral("نشد")},
        {"second fails", 1, QStringLiteral("«ساختن» انجام شد، اما «عکس» ناموفق بود: نشد")},
        {"optional fails", 2, QStringLiteral("«ساختن»، «عکس» انجام شد، اما ناموفق بود: «برچسب»: نشد")},
        {"all land", -1, QStringLiteral("ذخیره شد")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snacks->clearQueue();
        snacks->hideCurrent();
        std::vector<QString> ran;
        // The name is noted before the step may throw, so the list holds the steps that were
        // started, the failed one included.
        const auto step = [&](QString name, int index) -> QCoro::Task<Json> {
            ran.push_back(name);
            if (index == c.failAt)
                throw ApiException(QStringLiteral("نشد"), 500);
            co_return Json::object();
        };
        const auto steps = [&](const Json&, SaveSteps& s) -> OwnedTask<Json> {
            s.setTotal(3);
            // Each step's task is created only when the one before it has been awaited, so a
            // failing required step keeps those after it from starting.
            co_await s.run(QStringLiteral("ساختن"), step(QStringLiteral("ساختن"), 0));
            co_await s.run(QStringLiteral("عکس"), step(QStringLiteral("عکس"), 1));
            co_await s.runOptional(QStringLiteral("برچسب"), step(QStringLiteral("برچسب"), 2));
            co_return Json::object();
        };
        const bool saved = test::run(page->form->save({.steps = steps}));
        // A failed optional step still counts as a saved form; only a failure at index 0 or 1
        // makes the save false.
        EXPECT_EQ(saved, c.failAt != 0 && c.failAt != 1);
        EXPECT_EQ(lastSnack(), c.told);
        // A failure at 0 stops after one step and one at 1 after two. With the optional step
        // failing, or none, all three run.
        EXPECT_EQ(ran.size(), c.failAt == 0 ? 1u : c.failAt == 1 ? 2u : 3u);
    }
}

TEST_F(EditSessionTest, AFormHandedItsValuesStartsFromWhatItsWidgetsShow)
{
    // A dialog's form: no page state, the values it opened with are its baseline.
    QWidget owner;
    auto* column = new QVBoxLayout(&owner);
    auto* kind = new QComboBox;
    // The second argument is the item's data. The form's value is that data and not the visible
    // text or the index, as the expected "fixed" shows.
    kind->addItem(QStringLiteral("درصدی"), QStringLiteral("percent"));
    kind->addItem(QStringLiteral("ثابت"), QStringLiteral("fixed"));
    kind->setCurrentIndex(1);
    auto* count = new QSpinBox;
    count->setRange(0, 50);
    count->setValue(7);
    auto* level = new QSlider(Qt::Horizontal);
    level->setRange(0, 10);
    level->setValue(4);
    auto* save = new ui::BusyButton(QStringLiteral("ذخیره"));
    for (QWidget* widget : std::initializer_list<QWidget*>{kind, count, level, save})
        column->addWidget(widget);
    auto* actions = new PageActions(&owner);
    // The actions are passed in because the owner is a plain widget and not a page that brings its
    // own.
    auto* form = new EditSession(&owner, actions);
    form->bind(QStringLiteral("kind"), kind);
    form->bind(QStringLiteral("count"), count);
    form->bind(QStringLiteral("level"), level);
    form->setSaveButton(save);
    EXPECT_EQ(form->values(), (Json{{"kind", "fixed"}, {"count", 7}, {"level", 4}}));
    EXPECT_FALSE(form->canSave()) << "not loaded yet";

    // Hands the shown values back as the loaded ones. This sets the baseline for the unsaved mark
    // and makes saving possible, without moving any widget.
    form->setLoaded(form->values());
    EXPECT_EQ(kind->currentIndex(), 1);
    EXPECT_EQ(count->value(), 7);
    EXPECT_FALSE(form->isDirty());
    EXPECT_TRUE(save->isEnabled());
    count->setValue(8);
    EXPECT_TRUE(form->isDirty(QStringLiteral("count")));

    // A reason of the page holds saving back: nothing is sent.
    form->setSaveBlocked(true);
    EXPECT_FALSE(form->canSave());
    EXPECT_FALSE(save->isEnabled());
    int sent = 0;
    EXPECT_FALSE(test::run(form->save({.request = [&](const Json&) -> QCoro::Task<Json> {
        ++sent;
        co_return Json::object();
    }})));
    EXPECT_EQ(sent, 0);
    form->setSaveBlocked(false);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(EditSessionTest, ARefusedStepKeepsItsOwnReasonBesideTheAccount)
{
    FormTestPage* page = open();
    QString reason, told;
    const auto steps = [&](const Json&, SaveSteps& s) -> OwnedTask<Json> {
        co_await s.run(QStringLiteral("ساختن"), []() -> QCoro::Task<Json> { co_return Json::object(); }());
        // The co_return after the throw is never reached, but it makes this lambda a coroutine.
        // The exception is then kept in the task and raised inside run(), which can record it
        // against this step; a plain function would throw before run() was entered.
        co_await s.run(QStringLiteral("عکس"), []() -> QCoro::Task<Json> {
            throw ApiException::fieldErrors({{QStringLiteral("title"), QStringLiteral("عکس بزرگ است")}});
            co_return Json::object();
        }());
        co_return Json::object();
    };
    // The failure carries two texts: reason() is what the step itself said, message() is the
    // account of all steps. The field error also survives, so it still shows at its field.
    EXPECT_FALSE(test::run(page->form->save({.steps = steps, .onFailure = [&](const ApiException& failure) {
                                                  reason = failure.reason();
                                                  told = failure.message();
                                              }})));
    EXPECT_EQ(reason, QStringLiteral("عکس بزرگ است"));
    EXPECT_EQ(told, QStringLiteral("«ساختن» انجام شد، اما «عکس» ناموفق بود: عکس بزرگ است"));
    EXPECT_EQ(page->form->fieldErrorText(QStringLiteral("title")), QStringLiteral("عکس بزرگ است"));
}

TEST_F(EditSessionTest, WorkThatHoldsThePageSendsItsRequestsInsideTheHold)
{
    FormTestPage* page = open();
    PageActions& actions = page->actions();
    int sent = 0;
    const auto request = [&]() -> QCoro::Task<Json> {
        ++sent;
        co_return Json{{"message", "انجام شد"}};
    };
    // Without a hold of these actions nothing runs.
    const BusyScope none;
    EXPECT_FALSE(test::run(actions.run({.request = request, .reload = false}, none)).has_value());
    {
        // Marks the actions as busy until the end of this block. A run without the scope is turned
        // away meanwhile, and one that is given the scope goes through.
        const BusyScope held = actions.hold();
        ASSERT_TRUE(held);
        EXPECT_FALSE(test::run(actions.run({.request = request, .reload = false})).has_value()) << "busy: a second write waits";
        EXPECT_TRUE(test::run(actions.run({.request = request, .successText = QStringLiteral("ذخیره شد"), .reload = false}, held)));
        EXPECT_TRUE(actions.isBusy()) << "the hold stays after the request";
        EXPECT_EQ(lastSnack(), QStringLiteral("ذخیره شد"));
    }
    EXPECT_FALSE(actions.isBusy());
    // Of the three runs only the one inside the hold sent its request.
    EXPECT_EQ(sent, 1);
}

// A page that gives its opener a result when it is left.
class ResultPage final : public AppPage
{
public:
    ResultPage()
        : AppPage(QStringLiteral("نتیجه"))
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        title = new QLineEdit;
        column->addWidget(title);
        setContent(body);
        form = new EditSession(this);
        form->bind(QStringLiteral("title"), title);
        // The page stores nothing, so the form starts from its own empty values. Anything typed
        // then counts as unsaved.
        form->setLoaded(form->values());
        reload();
    }
    // What the task returned by push() yields to the opener when the page is left.
    QVariant popResult() const override { return QStringLiteral("ساخته شد"); }

    QLineEdit* title;
    EditSession* form;
};

TEST_F(EditSessionTest, LeavingGivesThePagesResultAlsoAfterTheQuestion)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        auto* page = new ResultPage;
        // Kept apart from the fixture's list because this test reads the task's result.
        QCoro::Task<QVariant> closed = navigator->push(page);
        ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
        if (typed)
            type(page->title, QStringLiteral("نیمه‌کاره"));
        EXPECT_TRUE(page->goBack());
        if (typed) {
            AppDialog* ask = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (ask = root->findChild<AppDialog*>(QStringLiteral("leaveDialog"))) != nullptr; }));
            // Accepting means leaving in spite of the unsaved text, and the opener must get the
            // same result as without the question.
            ask->accept();
        }
        ASSERT_TRUE(test::waitUntil([&] { return closed.isReady(); }));
        EXPECT_EQ(test::run(std::move(closed)), QVariant(QStringLiteral("ساخته شد")));
    }
}

} // namespace
