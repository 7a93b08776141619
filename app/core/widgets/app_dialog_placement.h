#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QDialog;
class QWidget;

namespace orvanta {

// Keeps a dialog inside the window it was opened over. A dialog is a window
// of its own, which the system leaves where it is: when the app's window is
// resized the dialog takes the size it has at that width (never more than the
// window leaves it) and is centred over the window again; when the window
// moves, the dialog goes along.
class AppDialogPlacement final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDialogPlacement)

public:
    // The dialog's size for the room the window leaves it (its inside less
    // `margin` on each side).
    using Fit = std::function<QSize(const QSize& room)>;

    static constexpr int margin = 16;

    // Watches the dialog's window; once per dialog (a later call keeps the
    // first placement, and its fit when it has none). Without `fit` the
    // dialog takes its size hint, bounded by the room. Null for a dialog
    // without a parent.
    static AppDialogPlacement* keepInWindow(QDialog* dialog, Fit fit = {});
    static AppDialogPlacement* of(const QDialog* dialog);

    // Sizes the dialog for the window and centres it over it.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppDialogPlacement(QDialog* dialog, QWidget* window, Fit fit);
    QSize room() const;
    QSize fitted(const QSize& room) const;
    // Moves the dialog back inside when part of it is outside.
    void keepInside();

    QDialog* m_dialog;
    QPointer<QWidget> m_window;
    Fit m_fit;
    // A minimum width the dialog asked for, lowered while the window is narrower.
    int m_minimumWidth = 0;
};

} // namespace orvanta
