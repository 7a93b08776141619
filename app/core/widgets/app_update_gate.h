#pragma once

#include "core/async/owned_task.h"

#include "core/widgets/app_update_dialog.h"
#include "core/update/app_version.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;
class QWindow;

namespace orvanta {

class AppUpdateService;
class Prefs;

struct AppUpdateGateOptions
{
    QString installedVersion = QString::fromLatin1(kAppVersionName);
    QString installedBuild = QString::fromLatin1(kAppBuildNumber);
    UrlOpener opener; // empty: openExternalUrl
};

// Attached to the root window: checks for an update after the first frame,
// on every AppTimings::updateCheck tick and whenever the app becomes active
// again, and shows the update dialog over the window. One check at a time;
// a check lasts until its dialog is closed.
class AppUpdateGate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateGate)

public:
    AppUpdateGate(QWidget* root, Prefs& prefs, AppUpdateGateOptions options = {});
    ~AppUpdateGate() override;

    // Does nothing while another check is running.
    OwnedTask<> check();

    bool isChecking() const { return m_checking; }
    AppUpdateDialog* dialog() const { return m_dialog; }
    // Created on first use.
    AppUpdateService& service();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startCheck();
    void onApplicationStateChanged(Qt::ApplicationState state);
    OwnedTask<> showDialog(AppUpdateInfo info);

    void firstFrameDrawn();

    QPointer<QWidget> m_root;
    // The root's window until its first exposure, which paints the first frame.
    QPointer<QWindow> m_exposing;
    Prefs& m_prefs;
    AppUpdateGateOptions m_options;
    AppUpdateService* m_service = nullptr;
    QTimer m_timer;
    QPointer<AppUpdateDialog> m_dialog;
    bool m_checking = false;
    bool m_firstFrameSeen = false;
    bool m_wasActive = false;
    Qt::ApplicationState m_lastState = Qt::ApplicationInactive;
};

} // namespace orvanta
