#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvanta {

class ApiException;

// The writes of a page: one at a time, every control that changes the record
// disabled while one runs, its failure told in a snack bar with what was typed
// kept, its success followed by a reload and then its success text.
class PageActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageActions)

public:
    explicit PageActions(QWidget* page);
    ~PageActions() override;

    struct Action
    {
        // Sent only when no other action runs.
        std::function<QCoro::Task<Json>()> request;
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
    };

    // Completes with the answer, or nullopt when the action did not run or failed.
    OwnedTask<std::optional<Json>> run(Action action);

    bool isBusy() const { return m_busy; }
    // Marks the page busy around work that is not a plain request (a dialog
    // and then a request); false when an action already runs.
    bool begin();
    void end();

    // Disabled while an action runs (and enabled again after, unless it was
    // disabled before).
    void guard(QWidget* control);
    void setReload(std::function<OwnedTask<>()> reload) { m_reload = std::move(reload); }
    OwnedTask<> reload();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    QWidget* m_page;
    bool m_busy = false;
    QList<QPointer<QWidget>> m_guarded;
    QList<QPointer<QWidget>> m_disabledByUs;
    std::function<OwnedTask<>()> m_reload;
};

} // namespace orvanta
