#pragma once

#include "core/async/owned_task.h"
#include "core/widgets/ui.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvanta {

class ApiException;
class AppDialogActions;

// A dialog of the app: its title, a body the caller fills, an error line
// and its buttons. With a submit action the confirm button sends, the dialog
// stays open with what was typed and the error until the submit succeeds.
// A send whose outcome is unknown is never offered again: the dialog keeps
// what was typed, says so, and confirm stays disabled; its opener reloads
// what it shows when the dialog ends (outcomeUnknown()). Closed while a send
// runs, the dialog hides at once and ends when the send does: accepted when
// it landed, so that its opener still shows what it made.
class AppDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDialog)

public:
    AppDialog(QWidget* parent, const QString& objectName, const QString& title);

    QVBoxLayout* body() const { return m_body; }
    QLabel* addText(const QString& text);
    // A filled confirm button and the cancel button; with a check, confirm
    // goes on only when it passes (it shows its own error).
    AppDialogActions* addConfirmActions(const QString& confirmLabel, std::function<bool()> check = {});
    AppDialogActions* confirmActions() const { return m_actions; }
    // A button that closes the dialog with `code`.
    QPushButton* addButton(const QString& text, ui::ButtonKind kind, int code, const QString& objectName);
    void finishButtons();

    // The confirm button runs it; true accepts the dialog, false keeps it
    // open, as does an ApiException it throws (shown by showFailure). The
    // dialog is its owner, so it ends with the dialog.
    using Submit = std::function<OwnedTask<bool>(AppDialog* dialog)>;
    void setSubmit(Submit submit);
    bool isSubmitting() const { return m_submitting; }

    // The dialog's own checks.
    void showError(const QString& message);
    QLabel* errorLabel() const { return m_error; }

    // A send that failed: its message; when its outcome is unknown also the
    // line saying so, and no confirm any more (unless repeatable).
    void showFailure(const ApiException& failure);
    // showFailure for an action's onFailure; does nothing once the dialog is gone.
    std::function<void(const ApiException& failure)> failureHandler();
    // Whether a send's outcome was unknown: it may have happened, so the
    // opener reloads what it shows however the dialog ends.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    QLabel* outcomeUnknownLabel() const { return m_unknownNote; }
    // A send that changes nothing more when it goes twice (a look-up, a
    // whole list put as typed) stays on offer after an unknown outcome.
    void setRepeatable(bool repeatable) { m_repeatable = repeatable; }

    void done(int code) override;

private:
    void confirm();
    void submitEnded(bool accepted);

    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
    QLabel* m_error;
    QLabel* m_unknownNote;
    AppDialogActions* m_actions = nullptr;
    Submit m_submit;
    std::function<bool()> m_check;
    bool m_submitting = false;
    bool m_outcomeUnknown = false;
    bool m_repeatable = false;
    // How the user closed the dialog while its send ran.
    std::optional<int> m_closing;
};

// Opens the dialog (window-modal) and completes with its result code, 0 when
// it was destroyed first. The caller owns the dialog.
QCoro::Task<int> awaitDialog(QDialog* dialog);

// Deletes the dialog (later) when the scope that opened it ends, so fields
// can be read after awaitDialog.
template<typename Dialog>
class ScopedDialog final
{
public:
    explicit ScopedDialog(Dialog* dialog)
        : m_dialog(dialog)
    {
    }
    ~ScopedDialog()
    {
        if (m_dialog)
            m_dialog->deleteLater();
    }
    ScopedDialog(const ScopedDialog&) = delete;
    ScopedDialog& operator=(const ScopedDialog&) = delete;

    Dialog* operator->() const { return m_dialog; }
    Dialog* get() const { return m_dialog; }
    explicit operator bool() const { return !m_dialog.isNull(); }
    QCoro::Task<int> exec() const { return awaitDialog(m_dialog); }

private:
    QPointer<Dialog> m_dialog;
};

} // namespace orvanta
