// The fixture's idle: waitForIdle() returns once what the answers set going
// has run to its end, not when the last request has its answer.
#include "core/async/launch.h"
#include "core/widgets/async_result.h"
#include "support/backend.h"

#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <mutex>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Json;
using devserver::Reply;

namespace {

// Notes kept by the local backend: POST "/notes" adds one, GET "/notes"
// lists them. On both servers, so a read either answers sees the same list.
struct NoteStore
{
    std::mutex mutex;
    Json notes = Json::array();

    void serveOn(devserver::DevServer& server, const std::shared_ptr<NoteStore>& self)
    {
        server.route("POST", "/notes", [self](const devserver::RecordedRequest& request, const std::smatch&) {
            std::lock_guard lock(self->mutex);
            self->notes.push_back(request.json()["text"]);
            return Reply::json(Json{{"data", Json::object()}});
        });
        server.route("GET", "/notes", [self](const devserver::RecordedRequest&, const std::smatch&) {
            std::lock_guard lock(self->mutex);
            return Reply::json(Json{{"data", self->notes}});
        });
    }
};

// A page as the stock dialogs are: a dialog records the note and closes
// with its answer, the page resumes through the dialog's queued result,
// reloads the list, then shows it in a call of its own.
class NotesPage final : public QWidget
{
public:
    explicit NotesPage(ApiClient& api)
        : m_api(api)
    {
    }

    OwnedTask<> record(QString text)
    {
        AsyncResult closed;
        launch(this, submit(std::move(text), closed));
        if (!(co_await closed).toBool())
            co_return;
        m_notes = co_await m_api.get(QStringLiteral("/notes"));
        QMetaObject::invokeMethod(this, [this] { m_shown = m_notes["data"]; }, Qt::QueuedConnection);
    }

    const Json& shown() const { return m_shown; }

private:
    OwnedTask<> submit(QString text, AsyncResult closed)
    {
        co_await m_api.post(QStringLiteral("/notes"), Json{{"text", text.toStdString()}});
        closed.complete(true);
    }

    ApiClient& m_api;
    Json m_notes;
    Json m_shown = Json::array();
};

} // namespace

class FixtureIdleTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        store->serveOn(*primary, store);
        store->serveOn(*fallback, store);
    }

    std::shared_ptr<NoteStore> store = std::make_shared<NoteStore>();
};

TEST_F(FixtureIdleTest, ReturnsOnceWhatAnAnswerResumedThroughQueuedCallsHasRun)
{
    NotesPage page(*api);
    for (const char* text : {"first", "second", "third"}) {
        SCOPED_TRACE(text);
        launch(&page, page.record(QString::fromUtf8(text)));
        ASSERT_TRUE(waitForIdle());
        // The write's answer, the dialog's queued result, the reload's
        // queued settle and the page's own queued call have all run.
        ASSERT_FALSE(page.shown().empty());
        EXPECT_EQ(page.shown().back(), text);
        EXPECT_EQ(sentToEither("GET", "/notes").size(), page.shown().size());
    }
}

TEST_F(FixtureIdleTest, AnimationsThatTickOnDoNotKeepItBusy)
{
    // A spinner or a cursor ticks while nothing happens: not work to wait for.
    QVariantAnimation spinner;
    spinner.setStartValue(0.0);
    spinner.setEndValue(1.0);
    spinner.setDuration(100);
    spinner.setLoopCount(-1);
    spinner.start();
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(spinner.state(), QAbstractAnimation::Running);
}

TEST_F(FixtureIdleTest, ARequestStillHeldIsNotIdle)
{
    auto held = primary->hold("GET", "/notes");
    bool answered = false;
    NotesPage page(*api);
    launch(&page, [](ApiClient& api, bool& answered) -> QCoro::Task<> {
        co_await api.get(QStringLiteral("/notes"));
        answered = true;
    }(*api, answered));
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    EXPECT_FALSE(waitForIdle(std::chrono::milliseconds(200)));
    held->release();
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(answered);
}
