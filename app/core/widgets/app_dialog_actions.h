#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace orvanta {

class ProgressRing;

// A dialog's buttons: a filled confirm button and a text cancel button in a
// row at the start, stacked when the row does not fit. While busy the confirm
// button is disabled and shows a progress ring; cancel stays available.
class AppDialogActions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDialogActions)

public:
    // An empty cancel label reads "انصراف" / "Cancel"; an empty cancel
    // action closes the dialog or sheet the buttons are in.
    AppDialogActions(const QString& confirmLabel, std::function<void()> onConfirm, const QString& cancelLabel = {},
                     std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    void setBusy(bool busy);
    // The confirm button in the error colour: what it does cannot be undone.
    void setDestructive(bool destructive);
    bool isBusy() const { return m_busy; }
    // For good, after a send whose outcome is unknown: confirm stays disabled
    // whatever else would enable it, and a press does nothing; cancel works.
    void blockConfirm();
    bool isConfirmBlocked() const { return m_blocked; }

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreRing();

    QPushButton* m_confirm;
    QPushButton* m_cancel;
    ProgressRing* m_ring;
    QString m_confirmLabel;
    bool m_busy = false;
    bool m_blocked = false;
};

// The line shown under a send's failure when its outcome is unknown (it may
// have reached the backend before the connection failed).
QString unknownOutcomeNote();

} // namespace orvanta
