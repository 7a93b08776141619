#include "core/widgets/instant_control.h"

#include "core/async/launch.h"
#include "core/widgets/page_actions.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QSignalBlocker>
#include <QWidget>

namespace orvanta {

InstantControl::InstantControl(QWidget* control, PageActions* actions)
    : QObject(control)
    , m_control(control)
    , m_actions(actions)
{
    if (actions)
        actions->guard(control);
}

InstantControl* InstantControl::inForm(EditSession& form, const QString& key, std::function<EditSession::Save()> save,
                                       OnFailure onFailure)
{
    auto* control = new InstantControl(nullptr, nullptr);
    control->setParent(&form);
    control->m_form = &form;
    control->m_key = key;
    control->m_formSave = std::move(save);
    control->m_onFailure = onFailure;
    if (QWidget* widget = form.widget(key)) {
        control->m_control = widget;
        form.actions().guard(widget);
    }
    // A slider saves once it is let go, not at every step of a drag.
    QPointer<QAbstractSlider> slider = qobject_cast<QAbstractSlider*>(control->m_control.data());
    connect(&form, &EditSession::edited, control, [control, slider](const QString& edited) {
        if (edited == control->m_key && !control->m_saving && !(slider && slider->isSliderDown()))
            launch(control, control->sendForm(), {.context = QStringLiteral("instant save ") + edited});
    });
    if (slider) {
        connect(slider, &QAbstractSlider::sliderReleased, control, [control] {
            if (!control->m_saving && control->m_form->isDirty(control->m_key))
                launch(control, control->sendForm(), {.context = QStringLiteral("instant save ") + control->m_key});
        });
    }
    return control;
}

InstantControl* InstantControl::toggle(PageActions& actions, QAbstractButton* button,
                                       std::function<QCoro::Task<Json>(bool on)> request, Options options)
{
    auto* control = new InstantControl(button, &actions);
    control->m_write = [button](const Json& value) {
        const QSignalBlocker quiet(button);
        button->setChecked(value == true);
    };
    control->m_request = [request = std::move(request)](const Json& value) { return request(value == true); };
    control->m_options = std::move(options);
    control->m_saved = button->isChecked();
    // clicked() is the user's: a value set by the page is no change to save.
    connect(button, &QAbstractButton::clicked, control, [control](bool checked) { control->commit(checked); });
    return control;
}

InstantControl* InstantControl::slider(PageActions& actions, QAbstractSlider* slider,
                                       std::function<QCoro::Task<Json>(int value)> request, Options options)
{
    auto* control = new InstantControl(slider, &actions);
    control->m_write = [slider](const Json& value) {
        const QSignalBlocker quiet(slider);
        slider->setValue(int(json::integer(value).value_or(slider->minimum())));
    };
    control->m_request = [request = std::move(request)](const Json& value) { return request(int(json::integer(value).value_or(0))); };
    control->m_options = std::move(options);
    control->m_saved = slider->value();
    connect(slider, &QAbstractSlider::sliderReleased, control, [control, slider] { control->commit(slider->value()); });
    connect(slider, &QAbstractSlider::valueChanged, control, [control, slider](int value) {
        if (!slider->isSliderDown())
            control->commit(value);
    });
    return control;
}

InstantControl* InstantControl::value(PageActions& actions, QWidget* widget, std::function<void(const Json&)> write,
                                      std::function<QCoro::Task<Json>(const Json& value)> request, Json current,
                                      Options options)
{
    auto* control = new InstantControl(widget, &actions);
    control->m_write = std::move(write);
    control->m_request = std::move(request);
    control->m_options = std::move(options);
    control->m_saved = std::move(current);
    return control;
}

void InstantControl::setSaved(const Json& value)
{
    if (m_form) {
        m_form->setLoaded(Json{{m_key.toStdString(), value}});
        return;
    }
    m_saved = value;
    // Set while a save runs (by its onSaved): it shows once the save ended.
    m_savedDuringSave = m_saving;
    if (m_write && !m_saving)
        m_write(value);
}

void InstantControl::commit(const Json& value)
{
    if (m_form) {
        m_form->setValue(m_key, value);
        return;
    }
    if (value == m_saved)
        return;
    if (m_saving) {
        // Controls are disabled while a write runs; a value that arrives
        // anyway (a key held down) shows what is being saved.
        m_write(m_saved);
        return;
    }
    // Until the answer it shows what is stored.
    if (m_options.waitsForAnswer && m_write)
        m_write(m_saved);
    launch(this, send(value), {.context = QStringLiteral("instant save")});
}

OwnedTask<> InstantControl::send(Json value)
{
    m_saving = true;
    m_savedDuringSave = false;
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [request = m_request, value] { return request(value); },
         .successText = m_options.successText,
         .preferAnswerMessage = !m_options.successText.isEmpty(),
         .onSuccess = m_options.onSaved,
         .reload = m_options.reload});
    m_saving = false;
    // What the backend answered with (setSaved from onSaved) wins over what was sent.
    if (answer && !m_savedDuringSave) {
        m_saved = value;
        if (m_options.waitsForAnswer && m_write)
            m_write(m_saved);
    } else if (m_write) {
        m_write(m_saved);
    }
    emit finished(answer.has_value());
}

OwnedTask<> InstantControl::sendForm()
{
    m_saving = true;
    const bool saved = co_await m_form->save(m_formSave());
    m_saving = false;
    // Asked for while another save ran, this value goes with the one after
    // it: nothing to put back. Otherwise a save that failed leaves the field
    // at what the backend holds, or (keep) at what the user set, unsaved.
    if (!saved && !m_form->isSaving() && m_onFailure == OnFailure::revert)
        m_form->revert(m_key);
    emit finished(saved);
}

} // namespace orvanta
