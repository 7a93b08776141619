/*
 * Answers the launch call of one plugin channel by handing a link to the system when its scheme is
 * on a fixed list. Registration creates a single plugin object and a handler that forwards calls
 * to it, and the result is a bool, so a refused link is false and not an error.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include "engine/system_url.h"
#include "plugins/support/method_arguments.h"

namespace orvanta::plugins {

namespace {
const QStringList& allowedSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("tel"),
                                     QStringLiteral("tg"), QStringLiteral("mailto")};
    return schemes;
}
} // namespace

UrlLauncherPlugin::UrlLauncherPlugin(QObject* parent)
    : QObject(parent)
{
}

bool UrlLauncherPlugin::isLaunchable(const QUrl& url)
{
    return url.isValid() && allowedSchemes().contains(url.scheme().toLower());
}

QCoro::Task<QVariant> UrlLauncherPlugin::handle(QString method, QVariant arguments)
{
    if (method != QLatin1String("launch"))
        throwUnimplemented(QString::fromLatin1(kUrlLauncherChannel), method);
    const MethodArguments args(method, arguments);
    const QString text = args.requiredString("url");
    const QString mode = args.optionalString("mode", QStringLiteral("platformDefault"));
    if (mode != QLatin1String("externalApplication") && mode != QLatin1String("platformDefault"))
        args.invalid(QStringLiteral("unknown mode \"%1\"").arg(mode));
    // Both modes hand the link to the system's default application on a desktop.
    const QUrl url(text);
    co_return isLaunchable(url) && engine::openUrlWithSystem(url);
}

} // namespace orvanta::plugins

void UrlLauncherRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar)
{
    using orvanta::plugins::UrlLauncherPlugin;
    // Owned by the engine: it lives exactly as long as the channel it serves.
    auto* plugin = new UrlLauncherPlugin(&registrar->engine());
    registrar->setMethodHandler(QString::fromLatin1(orvanta::plugins::kUrlLauncherChannel),
                                [plugin](QString method, QVariant arguments) {
                                    // The captured pointer is a plain one, so the handler must not
                                    // run after the engine, the plugin's parent, has deleted it.
                                    return plugin->handle(std::move(method), std::move(arguments));
                                });
}
