#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace orvanta {

class AppIconView;

// A centred failure view: error icon, the message in the error colour (as
// plain text: messages may come from the backend) and a retry button.
class AppErrorState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppErrorState)

public:
    AppErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }

private:
    AppIconView* m_icon;
    QLabel* m_message;
    QPushButton* m_retry;
};

} // namespace orvanta
