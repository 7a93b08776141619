/*
 * Keeps a form's current values beside a baseline per field and derives from the two what is
 * unsaved. Loads enter through setLoaded() and save answers through accept(); both move the
 * baselines and rewrite just the fields the user has not changed meanwhile. Widget signals end in
 * userEdited(), which m_writing mutes while the session itself puts a value in. save() queues or
 * starts a write, and runSave() snapshots the values, hands them to PageActions and takes the
 * outcome back through callbacks. Saving needs a first setLoaded(), because canSave() is false
 * until then.
 */
#include "core/widgets/edit_session.h"

#include "core/async/launch.h"
#include "core/l10n/app_localizations.h"
#include "core/page/page_state.h"
#include "core/widgets/app_page.h"
#include "core/widgets/ui.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <memory>
#include <utility>

namespace orvanta {

namespace {

// Text fields read back as JSON strings, so their loaded values need to be strings too: a number
// shown as text would differ from its baseline in type and count as an edit.
Json textJson(const QString& text)
{
    return Json(text.toStdString());
}

QString jsonText(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : json::text(value);
}

// Gives item data the JSON type it is compared and sent with: an int 7 becomes the number 7, while
// the text "7" stays a string and does not match it. An item without data becomes null.
Json variantJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.isValid() && !value.isNull() ? textJson(value.toString()) : Json();
    }
}

// The first field whose key names the refused one ("items" for "items.0.name").
bool namesField(const QString& refused, const QString& key)
{
    // The separator belongs to the test: "items" takes "items.0.name" and "items[0]", but not
    // "itemsCount", which merely starts with the same letters.
    return refused == key || refused.startsWith(key + QLatin1Char('.')) || refused.startsWith(key + QLatin1Char('['));
}

} // namespace

EditSession::EditSession(AppPage* page)
    : EditSession(page, &page->actions(), &page->state())
{
}

EditSession::EditSession(QWidget* owner, PageActions* actions, PageState* state)
    : QObject(owner)
    , m_owner(owner)
    , m_actions(actions)
    , m_state(state)
{
    // The object's address tells apart the forms alive at the same time on one PageActions.
    // isUnsettled() asks with the same key that runSave() sends.
    m_writeKey = QStringLiteral("form:%1").arg(quintptr(this), 0, 16);
    if (m_state)
        connect(m_state, &PageState::changed, this, [this] { refreshButton(); });
    connect(m_actions, &PageActions::unsettledChanged, this, &EditSession::changed);
    connect(m_actions, &PageActions::busyChanged, this, [this](bool busy) {
        refreshButton();
        // A save asked for while another write of the page ran goes now.
        if (!busy && !m_saving && m_followUp) {
            // Queued, so the save starts from the event loop and not inside the busyChanged
            // signal. Another write may have begun by then, hence the second check of all
            // conditions. While this form's own save runs, m_saving keeps this branch out and the
            // loop in save() takes the follow-up.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The exchange empties m_followUp before the save begins, so the same request
                    // cannot be picked up twice.
                    if (m_followUp && !m_saving && !m_actions->isBusy())
                        launch(this, save(*std::exchange(m_followUp, std::nullopt)), {.context = QStringLiteral("save")});
                },
                Qt::QueuedConnection);
        }
    });
}

EditSession::~EditSession() = default;

// A form built without a PageState has nothing to load through; it gets its values from
// setLoaded() directly.
PageState& EditSession::loadingState() const
{
    Q_ASSERT(m_state);
    return *m_state;
}

namespace {

// A request started as a task of its own: a failure to start it is its failure.
QCoro::Task<Json> started(std::function<QCoro::Task<Json>()> request)
{
    co_return co_await request();
}

} // namespace

QCoro::Task<std::vector<EditSession::Fetched>> EditSession::fetchAll(std::vector<Source> sources)
{
    std::vector<QCoro::Task<Json>> requests;
    requests.reserve(sources.size());
    // QCoro tasks start running when created, so this loop sends every request before the first
    // one is awaited below.
    for (const Source& source : sources)
        requests.push_back(started(source.request));
    std::vector<Fetched> answers(sources.size());
    std::optional<ApiException> failure;
    for (size_t i = 0; i < requests.size(); ++i) {
        try {
            answers[i].answer = co_await std::move(requests[i]);
        } catch (const ApiException& e) {
            // An optional read stays without its answer; a required one
            // fails the load once the others settled.
            answers[i].failure = e.message();
            // The failure kept is the first in source order, not in time: if required sources 0
            // and 2 both fail and 2 fails sooner, the error of 0 is thrown.
            if (!sources[i].optional && !failure)
                failure = e;
        }
    }
    if (failure)
        throw *failure;
    co_return answers;
}

EditSession::Records EditSession::recordsOf(const std::vector<Source>& sources, const std::vector<Fetched>& answers)
{
    // `empty` starts true and each required record is and-ed into it, so one required record with
    // content makes it false. Optional records have no say.
    Records records{Json::object(), Json::object(), true};
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        // Indexing creates the entry as null, which is what an optional source keeps when either
        // of the failure paths below is taken.
        Json& record = records.records[source.name];
        if (!source.optional) {
            const answer::FormRecord read = answer::formRecord(answers[i].answer.value_or(Json()), source.shape);
            record = read.value;
            records.empty = records.empty && read.empty;
            continue;
        }
        if (!answers[i].answer) {
            records.failures[source.name] = answers[i].failure.toStdString();
            continue;
        }
        try {
            record = answer::formRecord(*answers[i].answer, source.shape).value;
        } catch (const ApiException& e) {
            // Left out: the page does not write what it could not read.
            records.failures[source.name] = e.message().toStdString();
        }
    }
    return records;
}

void EditSession::noteLoaded(bool empty)
{
    // Remembered as well as shown, so a note handed to setEmptyNote() after the load still gets
    // the right visibility.
    m_startsEmpty = empty;
    if (QWidget* note = m_emptyNote.data())
        note->setVisible(empty);
}

void EditSession::setEmptyNote(QWidget* note)
{
    m_emptyNote = note;
    if (note)
        note->setVisible(m_startsEmpty);
}

QString EditSession::emptyNoteText()
{
    return AppLocalizations::current().pick(QStringLiteral("هنوز چیزی اینجا ذخیره نشده؛ فرم با مقدارهای پیش‌فرض شروع می‌شود."),
                                            QStringLiteral("Nothing is saved here yet; the form starts with the defaults."));
}

// Binding a key again replaces how its value is read and written but keeps its baseline, its error
// label and its place in m_order. m_fields is a hash without order; m_order decides which field is
// tried first for a refusal.
void EditSession::attach(const QString& key, Binding binding)
{
    Field& field = m_fields[key];
    field.binding = std::move(binding);
    if (!m_order.contains(key))
        m_order << key;
}

void EditSession::bind(const QString& key, QLineEdit* edit)
{
    attach(key, {edit, [edit] { return textJson(edit->text()); }, [edit](const Json& v) { edit->setText(jsonText(v)); }});
    connect(edit, &QLineEdit::textChanged, this, [this, key] { userEdited(key); });
}

void EditSession::bind(const QString& key, QPlainTextEdit* edit)
{
    attach(key, {edit, [edit] { return textJson(edit->toPlainText()); },
                 [edit](const Json& v) {
                     // Setting the same text would only clear the field's undo history.
                     if (const QString text = jsonText(v); text != edit->toPlainText())
                         edit->setPlainText(text);
                 }});
    connect(edit, &QPlainTextEdit::textChanged, this, [this, key] { userEdited(key); });
}

void EditSession::bind(const QString& key, QAbstractButton* toggle)
{
    // Just the JSON boolean true checks the button; null, 1 or the text "true" leave it unchecked.
    attach(key, {toggle, [toggle] { return Json(toggle->isChecked()); }, [toggle](const Json& v) { toggle->setChecked(v == true); }});
    connect(toggle, &QAbstractButton::toggled, this, [this, key] { userEdited(key); });
}

void EditSession::bind(const QString& key, QAbstractSlider* slider)
{
    // The loaded value stays as it is, also out of the slider's range, until
    // the user moves the slider. Before any load it holds what the slider shows.
    auto held = std::make_shared<Json>(slider->value());
    // The read, the write and the signal handler share one `held` value, so it, and not the
    // slider, is what gets compared and sent.
    attach(key, {slider, [held] { return *held; },
                 [slider, held](const Json& v) {
                     *held = v;
                     // setValue() clamps. With a range of 0 to 100 and a loaded 150 the slider
                     // shows 100 while `held` stays 150; the valueChanged(100) this causes arrives
                     // with m_writing set and is ignored by the handler below. A value that is no
                     // integer shows the minimum.
                     slider->setValue(int(json::integer(v).value_or(slider->minimum())));
                 }});
    connect(slider, &QAbstractSlider::valueChanged, this, [this, key, held](int value) {
        if (m_writing)
            return;
        *held = value;
        userEdited(key);
    });
}

void EditSession::bind(const QString& key, QSpinBox* box)
{
    // Works as for the slider: the loaded value is held apart from the box, which may clamp what
    // it displays.
    auto held = std::make_shared<Json>(box->value());
    attach(key, {box, [held] { return *held; },
                 [box, held](const Json& v) {
                     *held = v;
                     box->setValue(int(json::integer(v).value_or(box->minimum())));
                 }});
    connect(box, &QSpinBox::valueChanged, this, [this, key, held](int value) {
        if (m_writing)
            return;
        *held = value;
        userEdited(key);
    });
}

void EditSession::bind(const QString& key, QComboBox* box)
{
    // A value none of the items has stays chosen (and is sent back) until
    // the user picks an item; the box shows nothing chosen meanwhile. Before
    // any load it holds the item the box shows.
    auto held = std::make_shared<Json>(box->currentIndex() < 0 ? Json() : variantJson(box->itemData(box->currentIndex())));
    attach(key, {box, [held] { return *held; },
                 [box, held](const Json& v) {
                     *held = v;
                     // With items 10 and 20, a loaded 20 selects index 1, and a loaded 30 gives -1
                     // and stays in `held`. Where two items carry the same data the first is
                     // selected.
                     int index = -1;
                     for (int i = 0; i < box->count(); ++i) {
                         if (variantJson(box->itemData(i)) == v) {
                             index = i;
                             break;
                         }
                     }
                     box->setCurrentIndex(index);
                 }});
    // Qt selects the first item added to an empty combo box and signals it. Fill the box before
    // binding it, or that selection is taken for the user's pick.
    connect(box, &QComboBox::currentIndexChanged, this, [this, key, held, box](int index) {
        if (m_writing)
            return;
        *held = index < 0 ? Json() : variantJson(box->itemData(index));
        userEdited(key);
    });
}

void EditSession::bind(const QString& key, Binding binding)
{
    attach(key, std::move(binding));
}

void EditSession::bindValue(const QString& key, Json initial)
{
    // The empty binding has neither read nor write function, which makes read() and write() fall
    // back to the field's own `held`. The initial value does not become the baseline.
    attach(key, {});
    m_fields[key].held = std::move(initial);
}

Json EditSession::read(const Field& field) const
{
    return field.binding.read ? field.binding.read() : field.held;
}

void EditSession::write(Field& field, const Json& value)
{
    // Restores the earlier flag instead of clearing it, so a write nested inside another one does
    // not unmute userEdited() for the rest of the outer write.
    const bool writing = std::exchange(m_writing, true);
    if (field.binding.write)
        field.binding.write(value);
    else
        field.held = value;
    m_writing = writing;
}

QWidget* EditSession::widget(const QString& key) const
{
    const auto found = m_fields.constFind(key);
    return found == m_fields.cend() ? nullptr : found->binding.widget;
}

Json EditSession::value(const QString& key) const
{
    const auto found = m_fields.constFind(key);
    return found == m_fields.cend() ? Json() : read(*found);
}

Json EditSession::values() const
{
    Json all = Json::object();
    for (const QString& key : m_order)
        all[key.toStdString()] = read(m_fields[key]);
    return all;
}

void EditSession::setValue(const QString& key, Json value)
{
    const auto found = m_fields.find(key);
    if (found == m_fields.end())
        return;
    // write() mutes the widget's change signal, so the edit is reported explicitly afterwards, and
    // once. An unknown key was already dropped above.
    write(*found, value);
    userEdited(key);
}

void EditSession::noteEdited(const QString& key)
{
    userEdited(key);
}

// The single point where a user's change is registered. It compares nothing: `edited` also fires
// when the value ends up equal to the baseline, and isDirty() settles whether anything is unsaved.
void EditSession::userEdited(const QString& key)
{
    if (m_writing)
        return;
    const auto found = m_fields.find(key);
    if (found == m_fields.end())
        return;
    if (QLabel* error = found->error.data()) {
        error->clear();
        error->hide();
    }
    emit edited(key);
    emit changed();
    refreshButton();
}

void EditSession::setLoaded(const Json& loaded)
{
    // Anything but an object leaves m_loaded as it was, so it cannot unlock saving.
    if (!loaded.is_object())
        return;
    for (const auto& [name, value] : loaded.items()) {
        const auto found = m_fields.find(QString::fromStdString(name));
        if (found == m_fields.end())
            continue;
        // Must be judged before the baseline is replaced. With baseline "A", typed "B" and loaded
        // "C", the field keeps "B" and is dirty against "C"; had "B" been loaded, it would now be
        // clean. On the first load nothing counts as edited, so the widgets' initial values give
        // way.
        const bool edited = m_loaded && read(*found) != found->baseline;
        found->baseline = value;
        if (!edited)
            write(*found, value);
    }
    m_loaded = true;
    emit changed();
    refreshButton();
}

void EditSession::revert(const QString& key)
{
    const auto found = m_fields.find(key);
    if (found == m_fields.end())
        return;
    write(*found, found->baseline);
    emit changed();
    refreshButton();
}

// A field that no load or save has named yet still has a null baseline, and null is what gets
// written into it here.
void EditSession::revertAll()
{
    for (Field& field : m_fields)
        write(field, field.baseline);
    emit changed();
    refreshButton();
}

// Computed afresh by reading each field, so typing a change and then undoing it by hand makes the
// form clean again.
bool EditSession::isDirty() const
{
    if (!m_loaded)
        return false;
    for (const Field& field : m_fields) {
        if (read(field) != field.baseline)
            return true;
    }
    return false;
}

bool EditSession::isDirty(const QString& key) const
{
    const auto found = m_fields.constFind(key);
    return m_loaded && found != m_fields.cend() && read(*found) != found->baseline;
}

bool EditSession::canSave() const
{
    // Without a PageState, as in a dialog, the first setLoaded() and the page's own block decide
    // alone.
    return m_loaded && !m_saveBlocked && (!m_state || m_state->hasContent());
}

bool EditSession::isUnsettled() const
{
    return m_actions->isUnsettled(m_writeKey);
}

void EditSession::setSaveBlocked(bool blocked)
{
    if (m_saveBlocked == blocked)
        return;
    m_saveBlocked = blocked;
    emit changed();
    refreshButton();
}

// Makes what a save stored the new baseline. `sent` is the snapshot taken when that save began,
// and `stored` holds the values its answer reported, which win over the sent ones.
void EditSession::accept(const Json& sent, const Json& stored)
{
    for (const auto& [name, value] : sent.items()) {
        const auto found = m_fields.find(QString::fromStdString(name));
        if (found == m_fields.end())
            continue;
        // A key missing from `stored` falls back to the value sent. For " Ann " sent and "Ann"
        // stored, the baseline becomes "Ann" and the field is rewritten if it still reads " Ann ";
        // if the user has typed "Anna" since, that stays and is dirty against "Ann".
        const auto kept = stored.is_object() ? stored.find(name) : stored.end();
        const Json& now = stored.is_object() && kept != stored.end() ? *kept : value;
        found->baseline = now;
        // A field changed after the save began keeps the change.
        if (now != value && read(*found) == value)
            write(*found, now);
    }
    if (!stored.is_object())
        return;
    // Values the answer reports for fields that were not part of `sent`. There is no sent value to
    // compare with, so the old baseline tells whether the user changed them.
    for (const auto& [name, value] : stored.items()) {
        if (sent.contains(name))
            continue;
        const auto found = m_fields.find(QString::fromStdString(name));
        if (found == m_fields.end())
            continue;
        const bool edited = read(*found) != found->baseline;
        found->baseline = value;
        if (!edited)
            write(*found, value);
    }
}

ApiException EditSession::fieldError(const QString& key, const QString& message)
{
    return ApiException::fieldErrors({{key, message}});
}

void EditSession::showFieldErrors(const ApiException& refusal)
{
    // Clearing first matters: the empty text tested below then means that no reason of this
    // refusal has been placed yet.
    clearFieldErrors();
    for (const auto& [refused, reason] : refusal.fieldErrors()) {
        for (const QString& key : std::as_const(m_order)) {
            if (!namesField(refused, key))
                continue;
            Field& field = m_fields[key];
            QWidget* widget = field.binding.widget;
            // The label is created on first need and kept for later refusals. It can be placed
            // only when the widget sits directly in its parent's box layout; otherwise the reason
            // is not shown here, though onFailure still receives the refusal.
            if (!field.error && widget && widget->parentWidget()) {
                auto* layout = qobject_cast<QBoxLayout*>(widget->parentWidget()->layout());
                const int at = layout ? layout->indexOf(widget) : -1;
                if (at >= 0) {
                    field.error = ui::errorLabel({}, widget->parentWidget());
                    field.error->setObjectName(key + QStringLiteral("Error"));
                    layout->insertWidget(at + 1, field.error);
                }
            }
            // The first reason wins: refusals of "items.0.name" and "items.1.name" both lead to
            // "items", and the second is not shown.
            if (field.error && field.error->text().isEmpty()) {
                field.error->setText(reason);
                field.error->show();
            }
            break;
        }
    }
}

void EditSession::clearFieldErrors()
{
    for (Field& field : m_fields) {
        if (QLabel* error = field.error.data()) {
            error->clear();
            error->hide();
        }
    }
}

QString EditSession::fieldErrorText(const QString& key) const
{
    const auto found = m_fields.constFind(key);
    return found != m_fields.cend() && found->error ? found->error->text() : QString();
}

void EditSession::setSaveButton(QPushButton* button)
{
    m_saveButton = button;
    refreshButton();
}

// Has to run after every change to m_saving, m_loaded, m_saveBlocked or the page's busy state,
// since the button's look is pushed here and not polled.
void EditSession::refreshButton()
{
    QPushButton* button = m_saveButton.data();
    if (!button)
        return;
    if (auto* busy = qobject_cast<ui::BusyButton*>(button))
        busy->setBusy(m_saving);
    button->setEnabled(canSave() && !m_saving && !m_actions->isBusy());
}

OwnedTask<bool> EditSession::save(Save saving)
{
    // A later request replaces a waiting one, so at most one follow-up exists. When another write
    // of the page is in the way, it is kept only if the form could be saved at all.
    if (m_saving || (m_actions->isBusy() && canSave())) {
        m_followUp = std::move(saving);
        co_return false;
    }
    if (!canSave())
        co_return false;
    bool saved = co_await runSave(saving);
    while (saved && m_followUp) {
        Save next = *std::exchange(m_followUp, std::nullopt);
        // Pressing save twice without a change in between sends once: the first save makes the
        // form clean and the follow-up is dropped, with `saved` still true. An edit made in
        // between leaves it dirty, and the new values go out.
        if (!isDirty())
            break;
        saved = co_await runSave(std::move(next));
    }
    // After a failed save the waiting request is discarded too, so it is not sent on the heels of
    // a refusal.
    m_followUp.reset();
    co_return saved;
}

namespace {

// What a save's answer says the backend holds (Save::stored); it landed, so
// an answer that cannot be read leaves what was sent.
Json storedOf(const std::function<Json(const Json&)>& stored, const Json& answer)
{
    try {
        if (stored)
            return stored(answer);
    } catch (const std::exception& e) {
        qWarning() << "unreadable answer to a save:" << e.what();
    }
    // An empty object names no field, so accept() takes the sent value for each key.
    return Json::object();
}

} // namespace

OwnedTask<bool> EditSession::runSave(Save saving)
{
    m_saving = true;
    clearFieldErrors();
    emit changed();
    refreshButton();
    // One snapshot serves the request, the look-up data and accept(), so typing during the save
    // cannot make them disagree.
    const Json sent = values();
    // A load on its way may have read the values from before this save: its
    // answer must not land over the saved ones. One that started before the
    // save is loaded again after it; one that started during it is dropped
    // (the save's answer is newer).
    const QPointer<PageState> state = m_state;
    const auto dropStaleLoad = [state] {
        if (state && state->isFetching()) {
            state->invalidate();
            return true;
        }
        return false;
    };
    // The call stands first on purpose: with saving.reload on the left, a true value would skip it
    // and leave the stale load running.
    const bool reload = dropStaleLoad() || saving.reload;
    const AppLocalizations& l10n = AppLocalizations::current();
    PageActions::Action action;
    // When both are given, `steps` is used and `request` is ignored.
    if (saving.steps)
        action.steps = [steps = saving.steps, sent](SaveSteps& s) { return steps(sent, s); };
    else
        action.request = [request = saving.request, sent] { return request(sent); };
    action.successText = saving.quiet ? QString() : saving.successText.isEmpty() ? l10n.pick(QStringLiteral("ذخیره شد"), QStringLiteral("Saved")) : saving.successText;
    action.preferAnswerMessage = !saving.quiet && saving.preferAnswerMessage;
    action.reload = reload;
    action.onSuccess = [this, sent, stored = saving.stored, dropStaleLoad](const Json& answer) {
        // The result is ignored here: a load begun during the save is cancelled without asking for
        // another.
        dropStaleLoad();
        accept(sent, storedOf(stored, answer));
        // Something is stored now: the form no longer starts from the defaults.
        noteLoaded(false);
        emit saved(answer);
    };
    action.lookup = saving.lookup;
    action.writeKey = m_writeKey;
    action.sent = sent;
    action.onEarlier = [this, stored = saving.stored, onEarlier = saving.onEarlier](const Json& answer, const Json& earlier) {
        // What arrived is saved; a field changed since stays unsaved.
        accept(earlier, storedOf(stored, answer));
        if (onEarlier)
            onEarlier(answer);
    };
    action.onFailure = [this, onFailure = saving.onFailure](const ApiException& refusal) {
        showFieldErrors(refusal);
        if (onFailure)
            onFailure(refusal);
    };
    const std::optional<Json> answer = co_await m_actions->run(std::move(action));
    // Cleared only once run() has completed. A busyChanged arriving before that still finds
    // m_saving set, so the follow-up stays with the loop in save().
    m_saving = false;
    emit changed();
    refreshButton();
    co_return answer.has_value();
}

} // namespace orvanta
