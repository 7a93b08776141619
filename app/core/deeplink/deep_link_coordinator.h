#pragma once

#include "core/deeplink/deep_link_action.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvanta {

namespace engine {
class Engine;
}

// Turns the links the operating system hands over (the launch link and links
// forwarded while running) into actions. The latest action stays pending
// until the shell takes it; every action taken after start is also published.
class DeepLinkCoordinator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeepLinkCoordinator)

public:
    // The one coordinator of the process; lives on the UI thread.
    static DeepLinkCoordinator* instance();

    // Captures the launch link and listens for links pushed later. Only the
    // first call has an effect.
    void init(engine::Engine& engine);
    bool isStarted() const { return m_started; }

    // Takes the pending action, if any.
    std::optional<DeepLinkAction> consumePending();
    const std::optional<DeepLinkAction>& pending() const { return m_pending; }

    // A link pushed while running; false when it stands for no action, so
    // the caller may handle the route itself. The same link again within
    // AppTimings::deepLinkRepeat of the last one taken is claimed and dropped.
    bool didPushRouteInformation(const QString& route);

    // What a link stands for, or null. A link with a control character
    // (percent-encoded too) or an id that is not a positive record id stands for nothing.
    static std::optional<DeepLinkAction> parseUri(const QUrl& uri);
    // The same for a link as text; text that is not a valid URL, or longer
    // than engine::kMaxRouteLength, stands for nothing.
    static std::optional<DeepLinkAction> parseRoute(const QString& route);

    // Back to the state before init: not started, nothing pending, not
    // connected, and publications still queued are dropped.
    void resetForTesting();

signals:
    // Emitted in a later turn of the event loop than the link that caused it.
    void actionPublished(const orvanta::DeepLinkAction& action);

private:
    DeepLinkCoordinator();
    ~DeepLinkCoordinator() override;

    void captureLaunchRoute(const QString& route);
    void dispatch(const DeepLinkAction& action);
    bool isRepeat(const QString& route) const;
    void remember(const QString& route);

    bool m_started = false;
    std::optional<DeepLinkAction> m_pending;
    // The last link taken and when, to drop a burst of the same link.
    QString m_lastLink;
    QElapsedTimer m_lastLinkAt;
    QMetaObject::Connection m_routeConnection;
    // Publications queued before a reset carry an older generation and are dropped.
    quint64 m_generation = 0;
};

} // namespace orvanta
