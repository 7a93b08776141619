#pragma once

#include "core/api/api_exception.h"
#include "core/async/owned_task.h"
#include "core/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace orvanta {

enum class SnackTone;

class PageActions;

// Holds a page busy for work that is not one plain request (a picker, then a
// preparation, then an upload); releases it however the work ends. Empty
// (false) when something else already held the page.
class BusyScope final
{
public:
    BusyScope() = default;
    explicit BusyScope(PageActions* actions);
    BusyScope(BusyScope&& other) noexcept;
    BusyScope& operator=(BusyScope&& other) noexcept;
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope();

    explicit operator bool() const { return !m_actions.isNull(); }
    // Whether this scope holds these actions busy.
    bool holds(const PageActions& actions) const { return m_actions == &actions; }
    // Ends the busy state before the scope does.
    void release();

private:
    QPointer<PageActions> m_actions;
};

// The requests of a save made of several (create, then photos, then
// variants; a batch), run in turn. Each step is named for the user: when one
// fails, the failure says which steps landed before it. An optional step's
// failure is told after the others ran, instead of the success text.
class SaveSteps final
{
public:
    explicit SaveSteps(PageActions* actions);

    // How many steps the save has, for its progress ("2 of 5").
    void setTotal(int total);
    int total() const { return m_total; }
    int done() const { return int(m_landed.size() + m_failedOptional.size()); }
    const QStringList& landed() const { return m_landed; }

    // Runs one step (a request, or a task of the page that yields its
    // answer or nothing); a failure stops the save with an account of what
    // landed before it.
    template<typename Step>
    QCoro::Task<Json> run(QString label, Step step);
    // Runs a step whose failure the save goes on past; none when it failed.
    template<typename Step>
    QCoro::Task<std::optional<Json>> runOptional(QString label, Step step);

    // The failures of optional steps, told when the save ends; empty when none.
    QString optionalFailures() const;

private:
    void landed(const QString& label);
    void failedOptional(const QString& label, const QString& reason);
    [[noreturn]] void failedAt(const QString& label, const ApiException& failure) const;

    template<typename Step>
    static QCoro::Task<Json> answerOf(Step step);

    QPointer<PageActions> m_actions;
    int m_total = 0;
    QStringList m_landed;
    QStringList m_failedOptional;
};

// The writes of a page: one at a time, every control that changes the record
// disabled while one runs, its failure told in a snack bar with what was typed
// kept, its success followed by a reload and then its success text.
//
// A write that creates or appends (an order, a store, a reply, a message, a
// code) goes out once: when its answer is lost it is looked for (`lookup`).
// Found, it counts as done; not there, as not sent (offered again); when the
// look-up cannot read, or its records cannot tell, it stays unsettled: run
// again, it looks again instead of sending. It is never given back as unsent:
// when a further look reads records that still cannot tell, the user is asked
// whether to send it again anyway. A press that finds the earlier write while
// it carries other values (typed since) says so and sends nothing.
class PageActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageActions)

public:
    explicit PageActions(QWidget* page);
    ~PageActions() override;

    // Reads for the very write sent, by what the service's records are sure
    // to carry (an id only where they have one) or what the write itself
    // carried: the answer the write would have given (its record as "data")
    // when it is there; nothing only when the records could show it and do
    // not; throws answer::cannotTell() when they cannot tell, and an
    // ApiException when it cannot read. It may run again later, so it keeps what it needs
    // by value.
    using Lookup = std::function<QCoro::Task<std::optional<Json>>()>;

    struct Action
    {
        // Sent only when no other action runs.
        std::function<QCoro::Task<Json>()> request;
        // Instead of request: a save of several requests, each through the
        // steps (a member coroutine of the page, so it ends with the page).
        std::function<OwnedTask<Json>(SaveSteps& steps)> steps;
        // Shown after the reload; the answer's own "message" wins when it has one
        // and `preferAnswerMessage` is set.
        QString successText;
        bool preferAnswerMessage = false;
        // Runs with the answer before the reload.
        std::function<void(const Json& answer)> onSuccess;
        bool reload = true;
        // Runs with a refusal after its snack bar (a form that also shows it
        // beside what was typed).
        std::function<void(const ApiException& failure)> onFailure;
        // A `request` that creates or appends: how to find it after its answer
        // was lost. Without one, a lost answer reloads the page and the write
        // stays on offer (a whole record put again, a switch).
        Lookup lookup;
        // Tells this write from the page's other creates while one is unsettled.
        QString writeKey;
        // What this write carries (the values of a form, a typed text): a
        // press that finds the earlier unsettled write of its key counts as
        // done only when that one carried the same.
        Json sent;
        // Instead of success, when the earlier write of its key is found
        // while it carried other values: its answer and what it carried.
        std::function<void(const Json& answer, const Json& earlier)> onEarlier;
    };

    // Completes with the answer, or nullopt when the action did not run or failed.
    OwnedTask<std::optional<Json>> run(Action action);
    // The same inside work that already holds the page (a preview, the
    // user's confirmation, then the write): runs only under a scope of these
    // actions, which stays held after it.
    OwnedTask<std::optional<Json>> run(Action action, const BusyScope& held);

    bool isBusy() const { return m_busy; }
    // Holds the page busy around work that is not a plain request; empty
    // when an action already runs.
    BusyScope hold() { return BusyScope(this); }

    // Disabled while an action runs (and enabled again after, unless it was
    // disabled before).
    void guard(QWidget* control);
    void setReload(std::function<OwnedTask<>()> reload) { m_reload = std::move(reload); }
    OwnedTask<> reload();

    // Tells the user in the page's snack bar.
    void tell(const QString& text) const;
    // The same with a success or failure look.
    void tell(const QString& text, SnackTone tone) const;

    // A write of this key whose answer was lost and whose look-up failed:
    // whether it landed is not known yet, so it is not sent again.
    bool isUnsettled(const QString& writeKey = {}) const { return m_unsettled.contains(writeKey); }
    // Any write of these actions is unsettled.
    bool hasUnsettled() const { return !m_unsettled.isEmpty(); }
    // A look-up found nothing: the write did not arrive and may go again.
    static QString notArrivedText();
    // The look-up could not read, or its records cannot tell.
    static QString unsettledText();
    // A press found the earlier write, which carried other values.
    static QString earlierArrivedText();

signals:
    void busyChanged(bool busy);
    // A write became unsettled, or a read settled it.
    void unsettledChanged();
    // A step of a save landed: `done` of `total` (0 when not known), the next
    // to run after `label`.
    void progress(int done, int total, const QString& label);

private:
    // Only a BusyScope takes and gives back the busy state.
    friend class BusyScope;
    bool begin();
    void end();
    void setBusy(bool busy);
    OwnedTask<std::optional<Json>> perform(Action action);
    struct Looked
    {
        std::optional<Json> answer;
        bool unreadable = false;
        // Read, but the records cannot tell.
        bool cannotTell = false;
    };
    static QCoro::Task<Looked> lookUp(Lookup lookup);
    struct Unsettled
    {
        Lookup lookup;
        Json sent;
    };
    void setUnsettled(const QString& writeKey, std::optional<Unsettled> write);
    // Whether to send again a write whose earlier send may have arrived.
    OwnedTask<bool> askSendAgain();

    QWidget* m_page;
    bool m_busy = false;
    QList<QPointer<QWidget>> m_guarded;
    QList<QPointer<QWidget>> m_disabledByUs;
    std::function<OwnedTask<>()> m_reload;
    QHash<QString, Unsettled> m_unsettled;
};

template<typename Step>
QCoro::Task<Json> SaveSteps::answerOf(Step step)
{
    if constexpr (std::is_same_v<Step, QCoro::Task<>> || std::is_same_v<Step, OwnedTask<>>) {
        co_await std::move(step);
        co_return Json();
    } else {
        co_return co_await std::move(step);
    }
}

template<typename Step>
QCoro::Task<Json> SaveSteps::run(QString label, Step step)
{
    std::optional<Json> answer;
    std::optional<ApiException> failure;
    try {
        answer = co_await answerOf(std::move(step));
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure)
        failedAt(label, *failure);
    landed(label);
    co_return std::move(*answer);
}

template<typename Step>
QCoro::Task<std::optional<Json>> SaveSteps::runOptional(QString label, Step step)
{
    std::optional<Json> answer;
    try {
        answer = co_await answerOf(std::move(step));
    } catch (const ApiException& e) {
        failedOptional(label, e.message());
        co_return std::nullopt;
    }
    landed(label);
    co_return answer;
}

} // namespace orvanta
