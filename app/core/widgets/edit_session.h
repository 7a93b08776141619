#pragma once

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/page/page_state.h"
#include "core/widgets/page_actions.h"

#include <QCoroTask>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace orvanta {

class AppPage;

// One form's values: what was loaded, what the user changed since, and its
// saves. Each field is a value under a key, held by a widget (or by the
// session, for a list the page edits through dialogs); the page turns a
// record into these values and the values into a request body.
//
// - A field the user changed is "unsaved" until a save of that value lands;
//   a load or a save's answer never overwrites it.
// - One save at a time: asked for while one runs, one more runs after it
//   with the values then.
// - Saving needs a load that succeeded: after a failed load the form offers
//   no save, so defaults never overwrite stored data. An answer without the
//   form's record (a list, null, a record with none of its sections, no
//   "data" where its backend does not call that a record never saved) is a
//   failed load, checked here for every form (load()); a record never saved
//   starts the form from its defaults.
// - A refusal of named fields shows each reason under its field; what was
//   typed stays. A save whose outcome is unknown reloads; one that creates or
//   appends (a `lookup`) is looked for and never sent twice (PageActions).
// - The page asks before it is left with unsaved changes, or with a save
//   whose outcome is not known.
class EditSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditSession)

public:
    // A form of a page: saves through the page's actions, loads through its state.
    explicit EditSession(AppPage* page);
    // A form elsewhere (a dialog, a sheet): saves through these actions; it
    // counts as loaded once setLoaded() ran.
    EditSession(QWidget* owner, PageActions* actions, PageState* state = nullptr);
    ~EditSession() override;

    // How a widget holds a value: what it holds now and how a value is put
    // in. The session listens to the usual change signal of the widgets it
    // knows; any other widget calls noteEdited() when the user changes it.
    struct Binding
    {
        QWidget* widget = nullptr;
        std::function<Json()> read;
        std::function<void(const Json&)> write;
    };

    // Text as typed (a string).
    void bind(const QString& key, QLineEdit* field);
    void bind(const QString& key, QPlainTextEdit* field);
    // A checkable button, switch or chip (a boolean).
    void bind(const QString& key, QAbstractButton* toggle);
    // A slider's or spin box's position (an integer). A loaded value outside
    // the range is kept as it is until the user moves the control.
    void bind(const QString& key, QAbstractSlider* slider);
    void bind(const QString& key, QSpinBox* box);
    // The chosen item's data (text, number or bool as the item holds it);
    // null while none is chosen.
    void bind(const QString& key, QComboBox* box);
    void bind(const QString& key, Binding binding);
    // A value the session itself holds (a list the page edits through
    // dialogs); the page changes it with setValue().
    void bindValue(const QString& key, Json initial = nullptr);
    bool has(const QString& key) const { return m_fields.contains(key); }
    // The widget that holds a field; null for a value the session holds.
    QWidget* widget(const QString& key) const;
    PageActions& actions() const { return *m_actions; }

    Json value(const QString& key) const;
    // Every field's current value, keyed.
    Json values() const;
    // A change the user made by other means than the field's widget (a
    // dialog, a picker, a chip row): marks the field edited.
    void setValue(const QString& key, Json value);
    // A widget bound through a Binding was changed by the user.
    void noteEdited(const QString& key);

    // ---- Loading.
    using Shape = answer::RecordShape;
    // One read of a form's load.
    struct Source
    {
        // Its record's key in what the reader gets.
        std::string name;
        std::function<QCoro::Task<Json>()> request;
        Shape shape;
        // A read the form can do without: when it fails, or its answer does
        // not hold the record, its record is null and the rest loads (the
        // page then leaves its part out of saves and can tell why).
        bool optional = false;
    };

    // Loads the form through the page's state. The answer's record is
    // checked against `shape` before `read(record)` (or `read(record,
    // answer)`, for a page that also reads what sits beside the record) turns
    // it into what `apply` takes, which gives the form its values
    // (setLoaded). An answer without its record is a failed load: the error
    // view with retry, and no save.
    template<typename Request, typename Read, typename Apply>
    OwnedTask<bool> load(LoadMode mode, Request request, Shape shape, Read read, Apply apply);
    // Several reads sent together, applied only when each one that is not
    // optional came with its record; `read` gets an object of the records by
    // source name (`read(records, failures)`, for a page that tells why an
    // optional read is missing: the failure's message by source name).
    template<typename Read, typename Apply>
    OwnedTask<bool> load(LoadMode mode, std::vector<Source> sources, Read read, Apply apply);

    // The last load found nothing stored yet: the form shows its defaults.
    bool startsEmpty() const { return m_startsEmpty; }
    // A note of the page shown while the form starts empty (emptyNoteText()
    // unless it says more).
    void setEmptyNote(QWidget* note);
    static QString emptyNoteText();

    // Takes loaded values (a subset of the fields is fine). A field with
    // unsaved changes keeps them; the others show the loaded value.
    void setLoaded(const Json& values);
    bool isLoaded() const { return m_loaded; }
    // Puts the last loaded or saved value back into one field or all.
    void revert(const QString& key);
    void revertAll();

    bool isDirty() const;
    bool isDirty(const QString& key) const;
    bool isSaving() const { return m_saving; }
    // Loaded, the page shows it, no load is on its way and the page does not
    // hold saving back.
    bool canSave() const;
    // Holds saving back for a reason of the page.
    void setSaveBlocked(bool blocked);
    bool isSaveBlocked() const { return m_saveBlocked; }
    // A save with a lookup lost its answer and the look-up could not settle
    // it: the next save looks for it again before anything is sent. Leaving
    // asks in words that say its outcome is not known.
    bool isUnsettled() const;

    struct Save
    {
        // Sends the values (a request, or several through `steps`).
        std::function<QCoro::Task<Json>(const Json& values)> request;
        std::function<OwnedTask<Json>(const Json& values, SaveSteps& steps)> steps;
        // What the backend holds after the save, as field values read from
        // its answer. A field it leaves out holds what was sent.
        std::function<Json(const Json& answer)> stored;
        // Shown once the save landed: the answer's "message" when it has one
        // (unless `preferAnswerMessage` is off), else this, else "ذخیره شد" /
        // "Saved"; nothing when `quiet`.
        QString successText;
        bool preferAnswerMessage = true;
        bool quiet = false;
        // Loads the page again after the save (when the answer is not the record).
        bool reload = false;
        // Runs with a refusal after its fields show their reasons (a page
        // that also shows it elsewhere, or notes what it means).
        std::function<void(const ApiException& failure)> onFailure;
        // A save that creates or appends (a reply, an order, a code): how to
        // find what it sent once its answer was lost (PageActions::Lookup).
        // Saves that are safe to repeat (a whole record put again) have none.
        PageActions::Lookup lookup;
        // A save that found the earlier one (whose outcome was not known)
        // had arrived with other values: its answer. What arrived becomes the
        // form's saved values; what the user changed since stays unsaved.
        std::function<void(const Json& answer)> onEarlier;
    };
    // Saves the current values; completes with whether they were saved. Asked
    // for while a save runs, it completes false at once and the running save
    // is followed by one more with the values then (the latest `save` given).
    OwnedTask<bool> save(Save save);

    // Makes a refusal of named fields, for a check made before sending.
    static ApiException fieldError(const QString& key, const QString& message);
    // Shows each reason under its field (the first field of a key matches
    // "key" and "key.…"); cleared when the field is edited or saved.
    void showFieldErrors(const ApiException& refusal);
    void clearFieldErrors();
    QString fieldErrorText(const QString& key) const;

    // The form's save button: enabled while a save can start, busy (when it
    // is a BusyButton) while one runs.
    void setSaveButton(QPushButton* button);

signals:
    // Unsaved, loaded or saving changed.
    void changed();
    // The user changed a field (its widget, setValue or noteEdited).
    void edited(const QString& key);
    // A save landed (after the answer's values were taken).
    void saved(const Json& answer);

private:
    template<typename Value>
    struct Checked
    {
        Value value;
        bool empty = false;
    };
    // `read(record)`, or `read(record, beside)` for a reader that also takes
    // what came beside it (the answer, or the failures of optional reads).
    template<typename Read>
    static auto readRecord(Read& read, const Json& record, const Json& beside)
    {
        if constexpr (std::is_invocable_v<Read&, const Json&, const Json&>)
            return read(record, beside);
        else
            return read(record);
    }
    PageState& loadingState() const;
    void noteLoaded(bool empty);
    // A source's answer, or why an optional one has none.
    struct Fetched
    {
        std::optional<Json> answer;
        QString failure;
    };
    struct Records
    {
        Json records;
        Json failures;
        bool empty = false;
    };
    // Sends every source's request at once and waits for all: a failure of
    // one that is not optional is thrown once all settled.
    static QCoro::Task<std::vector<Fetched>> fetchAll(std::vector<Source> sources);
    // The records of the answers by source name, the failures of the
    // optional ones, and whether all the required ones are empty. Throws for
    // a required one without its record.
    static Records recordsOf(const std::vector<Source>& sources, const std::vector<Fetched>& answers);

    struct Field
    {
        Binding binding;
        Json held;        // the value of a field without a widget
        Json baseline;    // last loaded or saved
        QPointer<QLabel> error;
    };

    void attach(const QString& key, Binding binding);
    Json read(const Field& field) const;
    void write(Field& field, const Json& value);
    void userEdited(const QString& key);
    void accept(const Json& sent, const Json& stored);
    void refreshButton();
    OwnedTask<bool> runSave(Save saving);

    QWidget* m_owner;
    PageActions* m_actions;
    QPointer<PageState> m_state;
    QHash<QString, Field> m_fields;
    QStringList m_order;
    bool m_loaded = false;
    bool m_startsEmpty = false;
    QPointer<QWidget> m_emptyNote;
    bool m_saveBlocked = false;
    bool m_saving = false;
    bool m_writing = false;
    std::optional<Save> m_followUp;
    QPointer<QPushButton> m_saveButton;
    // Names this form's creates among the page's actions.
    QString m_writeKey;
};

template<typename Request, typename Read, typename Apply>
OwnedTask<bool> EditSession::load(LoadMode mode, Request request, Shape shape, Read read, Apply apply)
{
    using Value = decltype(readRecord(read, std::declval<const Json&>(), std::declval<const Json&>()));
    co_return co_await loadingState().load(
        mode, std::move(request),
        [shape = std::move(shape), read = std::move(read)](const Json& answer) mutable {
            answer::FormRecord record = answer::formRecord(answer, shape);
            return Checked<Value>{readRecord(read, record.value, answer), record.empty};
        },
        [this, apply = std::move(apply)](Checked<Value>&& checked) mutable {
            apply(std::move(checked.value));
            noteLoaded(checked.empty);
        });
}

template<typename Read, typename Apply>
OwnedTask<bool> EditSession::load(LoadMode mode, std::vector<Source> sources, Read read, Apply apply)
{
    using Value = decltype(readRecord(read, std::declval<const Json&>(), std::declval<const Json&>()));
    co_return co_await loadingState().load(
        mode, [sources] { return fetchAll(sources); },
        [sources, read = std::move(read)](const std::vector<Fetched>& answers) mutable {
            const Records records = recordsOf(sources, answers);
            return Checked<Value>{readRecord(read, records.records, records.failures), records.empty};
        },
        [this, apply = std::move(apply)](Checked<Value>&& checked) mutable {
            apply(std::move(checked.value));
            noteLoaded(checked.empty);
        });
}

} // namespace orvanta
