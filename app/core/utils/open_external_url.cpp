#include "core/utils/open_external_url.h"

#include "engine/engine.h"
#include "engine/system_url.h"

#include <QVariantMap>

namespace orvanta {

namespace {

QString launcherChannel()
{
    return QStringLiteral("orvanta/url_launcher");
}

QVariantMap launchArguments(const QUrl& url, const QString& mode)
{
    return {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}, {QStringLiteral("mode"), mode}};
}

enum class LaunchMode { ExternalApplication, PlatformDefault };

QString modeName(LaunchMode mode)
{
    return mode == LaunchMode::ExternalApplication ? QStringLiteral("externalApplication")
                                                   : QStringLiteral("platformDefault");
}

QString launchMethod()
{
    return QStringLiteral("launch");
}

std::function<bool(const QUrl&)>& osOpenerOverride()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QCoro::Task<bool> launch(QUrl url, LaunchMode mode)
{
    engine::Engine* engine = engine::Engine::current();
    if (!engine)
        co_return false;
    try {
        const QVariant result
            = co_await engine->invokeMethod(launcherChannel(), launchMethod(), launchArguments(url, modeName(mode)));
        co_return result.typeId() == QMetaType::Bool && result.toBool();
    } catch (...) {
        // A launcher failure is just another way of not opening the link.
        co_return false;
    }
}

} // namespace

bool isOpenableUrlScheme(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    for (const char* allowed : {"http", "https", "tel", "tg"}) {
        if (scheme.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QCoro::Task<bool> openExternalUrl(QUrl url)
{
    // Checked before the launcher too: it would happily open file: or mailto: links.
    if (!isOpenableUrlScheme(url))
        co_return false;
    // The steps below may all reach the same system handler: it is asked once.
    const engine::SystemUrlOpen open;
    const bool external = co_await launch(url, LaunchMode::ExternalApplication);
    if (external)
        co_return true;
    const bool platform = co_await launch(url, LaunchMode::PlatformDefault);
    if (platform)
        co_return true;
    const bool os = co_await openWithOs(url);
    co_return os;
}

QCoro::Task<bool> openWithOs(QUrl url)
{
    if (!isOpenableUrlScheme(url))
        co_return false;
    try {
        // The URL goes to the system as one value; no command line is ever built.
        if (const auto& opener = osOpenerOverride())
            co_return opener(url);
        co_return engine::openUrlWithSystem(url);
    } catch (...) {
        co_return false;
    }
}

void setOsUrlOpenerForTesting(std::function<bool(const QUrl&)> opener)
{
    osOpenerOverride() = std::move(opener);
}

} // namespace orvanta
