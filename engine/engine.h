#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

namespace orvanta::engine {

// The longest link the app takes, as the launch route or handed over while it
// runs; a longer one is no link of ours, whatever it holds.
inline constexpr qsizetype kMaxRouteLength = 64 * 1024;

// A failure reported by a plugin, or the absence of one on a channel.
class PlatformException : public std::runtime_error
{
public:
    PlatformException(QString code, QString message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

// Handles one method call on a channel; returns the result or throws PlatformException.
using MethodHandler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

// What a plugin gets to register itself with the engine.
class PluginRegistrar
{
public:
    PluginRegistrar(class Engine& engine, QString pluginName)
        : m_engine(engine)
        , m_pluginName(std::move(pluginName))
    {
    }
    const QString& pluginName() const { return m_pluginName; }
    void setMethodHandler(const QString& channel, MethodHandler handler);
    Engine& engine() const { return m_engine; }

private:
    Engine& m_engine;
    QString m_pluginName;
};

// The engine the app runs on: named method channels to the host's plugins,
// the entry-point arguments and the links the operating system hands over.
class Engine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Engine)

public:
    explicit Engine(QStringList entrypointArguments = {}, QObject* parent = nullptr);
    ~Engine() override;

    // The engine of this process (the app's utilities reach plugins through it).
    static Engine* current();

    const QStringList& entrypointArguments() const { return m_arguments; }

    PluginRegistrar registrarForPlugin(const QString& pluginName);
    QStringList registeredPlugins() const { return m_plugins; }

    void setMethodHandler(const QString& channel, MethodHandler handler);
    bool hasChannel(const QString& channel) const;
    // Throws PlatformException("MissingPluginException", …) when nothing handles the channel.
    QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant arguments = {});

    // The link the program was started for ("" or "/" when none).
    QString initialRoute() const { return m_initialRoute; }
    void setInitialRoute(const QString& route) { m_initialRoute = route; }
    // A link handed over while running (a second start forwards its link here).
    void pushRoute(const QString& route);

    // Work that can wait for the app's first frame on screen: it runs on a
    // later turn of the event loop than that frame (the next one once shown).
    void runAfterFirstFrame(std::function<void()> callback);
    bool hasShownFirstFrame() const { return m_firstFrameShown; }
    // The view controller reports each frame that reached the screen.
    void noteFrameShown();

signals:
    void routePushed(const QString& route);

private:
    QStringList m_arguments;
    QStringList m_plugins;
    QHash<QString, MethodHandler> m_handlers;
    QString m_initialRoute;
    bool m_firstFrameShown = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
};

} // namespace orvanta::engine
