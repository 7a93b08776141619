/*
 * Forwards plugin calls to whichever engine is current when the call starts, and turns plugin
 * exceptions back into a message or a code. A missing engine raises the same exception type as a
 * plugin failure, so callers need one error path.
 */
#include "core/utils/platform_plugins.h"

#include "engine/engine.h"

namespace orvanta {

bool platformAvailable()
{
    return engine::Engine::current() != nullptr;
}

QCoro::Task<QVariant> callPlugin(QString channel, QString method, QVariant arguments)
{
    engine::Engine* engine = engine::Engine::current();
    if (!engine)
        throw engine::PlatformException(QStringLiteral("MissingPluginException"), QStringLiteral("No plugins on this platform"));
    co_return co_await engine->invokeMethod(std::move(channel), std::move(method), std::move(arguments));
}

std::optional<QString> pluginFailureMessage(const std::exception& error)
{
    // Other exception types give nullopt, which stays distinct from a plugin failure with an empty
    // message.
    if (const auto* platform = dynamic_cast<const engine::PlatformException*>(&error))
        return platform->message();
    return std::nullopt;
}

std::optional<QString> pluginFailureCode(const std::exception& error)
{
    if (const auto* platform = dynamic_cast<const engine::PlatformException*>(&error))
        return platform->code();
    return std::nullopt;
}

} // namespace orvanta
