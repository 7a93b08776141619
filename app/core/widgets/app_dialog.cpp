/*
 * Runs a modal dialog from opening to result, with an optional asynchronous send behind its
 * confirm button. A press goes through confirm(), which launches the submit coroutine; its
 * ApiException goes to showFailure(), and submitEnded() then closes the dialog or makes it usable
 * again. done() holds back a close that comes during a send, so finished is emitted after the
 * send, and awaitDialog() resumes its caller on that signal. The submit action has to be set
 * before confirm is pressed, otherwise confirm simply accepts.
 */
#include "core/widgets/app_dialog.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_dialog_placement.h"
#include "core/widgets/async_result.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace orvanta {

AppDialog::AppDialog(QWidget* parent, const QString& objectName, const QString& title)
    : QDialog(parent)
    , m_body(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
    , m_error(ui::errorLabel({}, this))
    , m_unknownNote(ui::label({}, ui::TextStyle::bodyMedium, this))
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    QLabel* heading = ui::label(title, ui::TextStyle::titleLarge, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    m_body->setSpacing(8);
    layout->addLayout(m_body);
    m_error->setObjectName(QStringLiteral("dialogError"));
    layout->addWidget(m_error);
    m_unknownNote->setObjectName(QStringLiteral("dialogOutcomeUnknown"));
    m_unknownNote->setWordWrap(true);
    m_unknownNote->hide();
    layout->addWidget(m_unknownNote);
    m_buttons->setSpacing(8);
    layout->addLayout(m_buttons);
    const int windowWidth = AppBreakpoints::widthOf(parent);
    // Asks for 420, less in a narrow window, but at least 280: a window width of 400 gives 368,
    // and 300 gives 280.
    setMinimumWidth(qMin(420, qMax(280, windowWidth - 32)));
    AppDialogPlacement::keepInWindow(this);
}

QLabel* AppDialog::addText(const QString& text)
{
    QLabel* label = ui::label(text, ui::TextStyle::bodyMedium, this);
    label->setObjectName(QStringLiteral("dialogText"));
    m_body->addWidget(label);
    return label;
}

AppDialogActions* AppDialog::addConfirmActions(const QString& confirmLabel, std::function<bool()> check)
{
    m_check = std::move(check);
    m_actions = new AppDialogActions(confirmLabel, [this] { confirm(); }, {}, {}, this);
    m_actions->confirmButton()->setObjectName(QStringLiteral("confirmButton"));
    m_actions->cancelButton()->setObjectName(QStringLiteral("cancelButton"));
    m_buttons->addWidget(m_actions);
    return m_actions;
}

QPushButton* AppDialog::addButton(const QString& text, ui::ButtonKind kind, int code, const QString& objectName)
{
    QPushButton* b = ui::button(text, kind, {}, this);
    b->setObjectName(objectName);
    connect(b, &QPushButton::clicked, this, [this, code] { done(code); });
    m_buttons->addWidget(b);
    return b;
}

// Call after the last button: the stretch takes the spare width, so the buttons keep together at
// the leading edge.
void AppDialog::finishButtons()
{
    m_buttons->addStretch(1);
}

void AppDialog::setSubmit(Submit submit)
{
    m_submit = std::move(submit);
}

void AppDialog::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void AppDialog::showFailure(const ApiException& failure)
{
    showError(failure.message());
    if (!failure.outcomeUnknown())
        return;
    // Set even for a repeatable send, so the opener still learns that it must reload; only the
    // note and the block are skipped.
    m_outcomeUnknown = true;
    if (m_repeatable)
        return;
    m_unknownNote->setText(unknownOutcomeNote());
    m_unknownNote->show();
    if (m_actions)
        m_actions->blockConfirm();
}

std::function<void(const ApiException& failure)> AppDialog::failureHandler()
{
    return [dialog = QPointer<AppDialog>(this)](const ApiException& failure) {
        if (dialog)
            dialog->showFailure(failure);
    };
}

void AppDialog::confirm()
{
    // The last send may have happened: it is not offered again.
    if (m_outcomeUnknown && !m_repeatable)
        return;
    if (m_check && !m_check())
        return;
    if (!m_submit) {
        accept();
        return;
    }
    if (m_submitting)
        return;
    m_submitting = true;
    showError({});
    if (m_actions)
        m_actions->setBusy(true);
    // The coroutine can outlive this function, so its result sits in shared memory; a throw leaves
    // it false.
    auto accepted = std::make_shared<bool>(false);
    // Takes what it needs as parameters, which are copied into the coroutine frame; captures would
    // live in the local closure, gone when confirm() returns.
    auto run = [](AppDialog* dialog, std::shared_ptr<bool> accepted) -> OwnedTask<> {
        try {
            *accepted = co_await dialog->m_submit(dialog);
        } catch (const ApiException& e) {
            // The refusal stays with what was typed.
            dialog->showFailure(e);
        }
    };
    launch(this, run(this, accepted), {.context = QStringLiteral("dialog ") + objectName(), .finally = [this, accepted] {
                                           submitEnded(*accepted);
                                       }});
}

void AppDialog::submitEnded(bool accepted)
{
    // Cleared first, since accept() calls the virtual done(), which would otherwise only hide the
    // dialog again.
    m_submitting = false;
    if (m_actions)
        m_actions->setBusy(false);
    // A dialog the user cancelled (0) ends with 1 if the send landed, and with 0 if it failed.
    if (const std::optional<int> closing = std::exchange(m_closing, std::nullopt)) {
        // Closed meanwhile: it ends now, as what the send made.
        QDialog::done(accepted ? int(QDialog::Accepted) : *closing);
        return;
    }
    if (accepted)
        accept();
}

void AppDialog::done(int code)
{
    // Closed while its send runs: out of sight now, ended when the send ends,
    // so that the opener reloads after what the send did, not before.
    if (m_submitting) {
        // A further close during the same send replaces the code.
        m_closing = code;
        hide();
        return;
    }
    QDialog::done(code);
}

QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    if (!dialog)
        co_return 0;
    AsyncResult result;
    const QPointer<QDialog> guard(dialog);
    // Connected before open(), which returns at once. An AppDialog that hides for a running send
    // has not emitted finished yet, so the caller keeps waiting; destroyed gives 0 to a caller
    // whose dialog went without finishing.
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) mutable { result.complete(code); });
    QObject::connect(dialog, &QObject::destroyed, [result]() mutable { result.complete(0); });
    AppDialogPlacement::keepInWindow(dialog);
    dialog->open();
    const QVariant code = co_await result;
    co_return code.toInt();
}

} // namespace orvanta
