#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace orvanta {

// The one notice that the session has ended on the backend: a band above
// every page with the reason and a button to sign in again. It covers
// nothing, so the page and what was typed stay until the user chooses.
class SessionEndedBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionEndedBanner)

public:
    explicit SessionEndedBanner(QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* signInButton() const { return m_signIn; }
    void setBusy(bool busy);

    // Texts and colours again after a language or theme change.
    void refreshAppearance();

signals:
    void signInRequested();

private:
    QLabel* m_message;
    QPushButton* m_signIn;
};

} // namespace orvanta
