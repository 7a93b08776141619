#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/edit_session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractSlider;
class QWidget;

namespace orvanta {

class PageActions;

// A switch, chip or slider that saves as soon as the user changes it. It is
// disabled while the page writes; when its save fails (or cannot run) it goes
// back to its old value and the failure is told (a form's field may keep the
// new value instead). A slider saves when it is let go (or moved by keys),
// not at every step of a drag.
struct InstantOptions
{
    // Shown once the save landed (the answer's "message" wins).
    QString successText;
    // Runs with the answer of a save that landed.
    std::function<void(const Json& answer)> onSaved;
    // Loads the page again after the save.
    bool reload = false;
    // The control does not move before the answer: it shows the stored value
    // while the save runs, then what the backend holds.
    bool waitsForAnswer = false;
};

class InstantControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstantControl)

public:
    using Options = InstantOptions;

    // What a form's field shows when its save fails: the value the backend
    // holds, or the one the user set (the form stays unsaved, so the next
    // save sends it).
    enum class OnFailure { revert, keep };

    // A field of a form: a change of it saves the whole form at once (a
    // slider's when it is let go).
    static InstantControl* inForm(EditSession& form, const QString& key, std::function<EditSession::Save()> save,
                                  OnFailure onFailure = OnFailure::revert);

    // A control with a request of its own, sent with the new value.
    static InstantControl* toggle(PageActions& actions, QAbstractButton* button,
                                  std::function<QCoro::Task<Json>(bool on)> request, Options options = {});
    static InstantControl* slider(PageActions& actions, QAbstractSlider* slider,
                                  std::function<QCoro::Task<Json>(int value)> request, Options options = {});
    // Any other control (a row of chips): the page calls commit() when the
    // user chose a value; write() shows a value without saving it.
    static InstantControl* value(PageActions& actions, QWidget* control, std::function<void(const Json&)> write,
                                 std::function<QCoro::Task<Json>(const Json& value)> request, Json current,
                                 Options options = {});

    // The value last saved (or loaded); shown again when a save fails. A
    // form's field keeps it in the form.
    Json saved() const { return m_form ? Json() : m_saved; }
    // A value loaded from the backend: shown, and the one to go back to.
    // Given while a save runs (by onSaved, from its answer), it is what the
    // control shows once the save ended.
    void setSaved(const Json& value);
    // Saves a value the user chose.
    void commit(const Json& value);
    bool isSaving() const { return m_saving; }

signals:
    // A save ended: whether it landed.
    void finished(bool saved);

private:
    InstantControl(QWidget* control, PageActions* actions);
    OwnedTask<> send(Json value);
    OwnedTask<> sendForm();

    QPointer<QWidget> m_control;
    PageActions* m_actions = nullptr;
    EditSession* m_form = nullptr;
    QString m_key;
    std::function<EditSession::Save()> m_formSave;
    OnFailure m_onFailure = OnFailure::revert;
    std::function<void(const Json&)> m_write;
    std::function<QCoro::Task<Json>(const Json&)> m_request;
    Options m_options;
    Json m_saved;
    bool m_saving = false;
    bool m_savedDuringSave = false;
};

} // namespace orvanta
