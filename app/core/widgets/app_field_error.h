#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace orvanta {

// What a form field shows in its place when the list it chooses from could
// not be loaded: a small error icon, the message in the error colour (plain
// text) and a text button to load again.
class AppFieldError final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppFieldError)

public:
    // An empty retry label reads "تلاش مجدد" / "Try again".
    AppFieldError(std::function<void()> onRetry, const QString& retryLabel = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }

private:
    QLabel* m_message;
    QPushButton* m_retry;
};

} // namespace orvanta
