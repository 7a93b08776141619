#pragma once

#include "core/update/version_compare.h"

#include <QString>

#include <optional>

namespace orvanta {

// Release channels of the manifest; the desktop app reads `windows` only.
enum class AppUpdateChannel { android, windows, web };

// The channel's key in the manifest's "client" object.
inline const char* manifestKey(AppUpdateChannel channel)
{
    switch (channel) {
    case AppUpdateChannel::android:
        return "android";
    case AppUpdateChannel::windows:
        return "windows";
    case AppUpdateChannel::web:
        return "web";
    }
    return "";
}

// An update on offer.
struct AppUpdateInfo
{
    AppUpdateChannel channel = AppUpdateChannel::windows;
    QString currentVersion; // the installed version's label
    QString latestVersion;  // as the manifest names it
    bool forceUpdate = false;
    std::optional<QString> downloadUrl;

    bool isUpdateAvailable() const { return VersionCompare::isNewer(latestVersion, currentVersion); }
};

} // namespace orvanta
