#pragma once

#include "engine/engine.h"

#include <QObject>
#include <QUrl>

namespace orvanta::plugins {

inline constexpr char kUrlLauncherChannel[] = "orvanta/url_launcher";

// Opens a link with the system's handler for its scheme, for the schemes the
// app has reason to open; any other link is refused without asking the system.
class UrlLauncherPlugin final : public QObject
{
public:
    explicit UrlLauncherPlugin(QObject* parent = nullptr);

    static bool isLaunchable(const QUrl& url);

    // launch {url, mode: "externalApplication" | "platformDefault"} → bool
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);
};

} // namespace orvanta::plugins

extern "C" void UrlLauncherRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar);
