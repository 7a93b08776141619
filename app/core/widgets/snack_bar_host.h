#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

class QTimer;
class QWidget;

namespace orvanta {

// How a notice reads: plain, a success (green, a check) or a failure (red,
// an error mark).
enum class SnackTone { neutral, success, error };

// Short notices at the bottom of a root window, one at a time: a message
// shown while another is up waits its turn instead of replacing it.
class SnackBarHost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnackBarHost)

public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    // A bar that stays until its action is pressed or it is dismissed with
    // its close button (an action the user may come back to, "Open chat").
    static constexpr std::chrono::milliseconds untilDismissed{-1};

    struct Action
    {
        QString label;
        std::function<void()> onPressed;
    };

    explicit SnackBarHost(QWidget* root);
    ~SnackBarHost() override;

    // The host of the root that holds the widget; without an app context,
    // the one of the widget's own window (made on first use).
    static SnackBarHost* of(QWidget* widget);

    // Texts are shown as plain text. An action needs both a label and a callback.
    void show(const QString& text, std::chrono::milliseconds duration = defaultDuration, Action action = {});
    void show(const QString& text, SnackTone tone, std::chrono::milliseconds duration = defaultDuration);
    void hideCurrent();
    // Shows the text at once in place of the one on screen and drops those
    // waiting: a progress note giving way to its outcome.
    void replace(const QString& text, std::chrono::milliseconds duration = defaultDuration);
    // Drops the waiting messages (the one on screen stays).
    void clearQueue();

    QWidget* root() const { return m_root; }
    QString lastShown() const { return m_lastShown; }
    SnackTone lastTone() const { return m_lastTone; }
    bool isShowing() const { return m_bar != nullptr; }
    int queuedCount() const { return int(m_queue.size()); }
    // The bar on screen, for tests (nullptr when none).
    QWidget* currentBar() const { return m_bar; }

signals:
    void shown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Message
    {
        QString text;
        std::chrono::milliseconds duration;
        Action action;
        SnackTone tone = SnackTone::neutral;
    };

    void showNext();
    void place();

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_bar;
    QTimer* m_timer;
    std::deque<Message> m_queue;
    QString m_lastShown;
    SnackTone m_lastTone = SnackTone::neutral;
};

} // namespace orvanta
