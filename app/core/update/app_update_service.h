#pragma once

#include "core/json.h"
#include "core/update/app_update_info.h"
#include "core/update/app_version.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace orvanta {

class Prefs;

// One channel's entry of the release manifest.
struct RemoteRelease
{
    QString version;
    bool forceUpdate = false;
    std::optional<QString> downloadUrl;
};

// Reads the release manifest ("/downloads") from the API bases, compares it
// with the installed version and remembers the version the user put off.
// Uses its own network manager: no token or store header goes out.
class AppUpdateService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateService)

public:
    static inline const QString kDismissedVersionKey = QStringLiteral("app_update_dismissed_version");

    explicit AppUpdateService(Prefs& prefs,
                              QString installedVersion = QString::fromLatin1(kAppVersionName),
                              QString installedBuild = QString::fromLatin1(kAppBuildNumber),
                              QObject* parent = nullptr);
    ~AppUpdateService() override;

    // A newer Windows release, or nothing.
    QCoro::Task<std::optional<AppUpdateInfo>> check();

    // Asks the bases one after the other, the active one first; a base that
    // serves a usable entry becomes the active base (not saved).
    QCoro::Task<std::optional<RemoteRelease>> fetchRemote(AppUpdateChannel channel);

    QString localVersionLabel() const;
    void dismiss(const AppUpdateInfo& info);
    // A forced update is never put off.
    bool wasDismissed(const AppUpdateInfo& info) const;

    // The channel's release when the manifest offers one.
    static std::optional<RemoteRelease> readRelease(const Json& manifest, AppUpdateChannel channel);

private:
    Prefs& m_prefs;
    QString m_installedVersion;
    QString m_installedBuild;
    QNetworkAccessManager* m_network; // a child, so it outlives any QPointer guard of ours
    bool m_closing = false;
};

} // namespace orvanta
