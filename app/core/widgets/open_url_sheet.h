#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QPushButton;

namespace orvanta {

// The content of the payment-link sheet: title, message, the link as
// selectable text, then open, copy and "paid, refresh" buttons.
class OpenUrlSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenUrlSheet)

public:
    OpenUrlSheet(QWidget* caller, const QString& title, const QString& message, const QUrl& url,
                 std::function<void()> refresh, QWidget* parent = nullptr);

    QPushButton* openButton() const { return m_open; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* refreshButton() const { return m_refresh; }

private:
    QPushButton* m_open;
    QPushButton* m_copy;
    QPushButton* m_refresh;
};

// Shows the payment-link sheet over the caller's page; completes when it closes.
// Its texts are Persian in both languages.
QCoro::Task<> showOpenUrlSheet(QWidget* context, QString title, QString message, QUrl paymentUrl,
                               std::function<void()> refresh);

} // namespace orvanta
