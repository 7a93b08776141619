/*
 * Decides when to look for an update and keeps the looks from overlapping. The timer, the root
 * window's first frame and a return to the active state all lead to startCheck(), which launches
 * check(). That asks the service, drops a dismissed release and awaits showDialog(). Because the
 * await covers the dialog too, m_checking stays set until the user answers, and triggers arriving
 * meanwhile have no effect.
 */
#include "core/widgets/app_update_gate.h"

#include "core/async/launch.h"
#include "core/widgets/app_dialog.h"

#include "core/timings.h"
#include "core/update/app_update_service.h"

#include <QCoroSignal>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace orvanta {

AppUpdateGate::AppUpdateGate(QWidget* root, Prefs& prefs, AppUpdateGateOptions options)
    : QObject(root)
    , m_root(root)
    , m_prefs(prefs)
    , m_options(std::move(options))
{
    m_lastState = QGuiApplication::applicationState();
    m_wasActive = m_lastState == Qt::ApplicationActive;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppUpdateGate::onApplicationStateChanged);

    connect(&m_timer, &QTimer::timeout, this, &AppUpdateGate::startCheck);
    m_timer.start(AppTimings::current().updateCheck);

    // A window already on screen may send no Show event to wait for, so the check is queued on the
    // event loop at once.
    if (root->isVisible()) {
        m_firstFrameSeen = true;
        QTimer::singleShot(0, this, &AppUpdateGate::startCheck);
    } else {
        root->installEventFilter(this);
    }
}

AppUpdateGate::~AppUpdateGate() = default;

AppUpdateService& AppUpdateGate::service()
{
    if (!m_service)
        m_service = new AppUpdateService(m_prefs, m_options.installedVersion, m_options.installedBuild, this);
    return *m_service;
}

bool AppUpdateGate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && event->type() == QEvent::Show && !m_firstFrameSeen && !m_exposing) {
        // Dropped at the first Show, so hiding and showing the window again is not taken for a
        // first frame.
        m_root->removeEventFilter(this);
        // Showing comes before the window system exposes the window and the
        // first frame is painted; the check (and the network set-up it costs)
        // waits for that exposure.
        QWindow* window = m_root->window()->windowHandle();
        if (window && !window->isExposed()) {
            m_exposing = window;
            window->installEventFilter(this);
        } else {
            firstFrameDrawn();
        }
    } else if (watched == m_exposing && event->type() == QEvent::Expose && m_exposing->isExposed()) {
        // Expose is also sent when a window stops being exposed, which is why isExposed() is
        // tested before the filter is removed.
        m_exposing->removeEventFilter(this);
        m_exposing.clear();
        firstFrameDrawn();
    }
    return QObject::eventFilter(watched, event);
}

void AppUpdateGate::firstFrameDrawn()
{
    if (std::exchange(m_firstFrameSeen, true))
        return;
    // Queued behind the paint of the exposure being handled now.
    QTimer::singleShot(0, this, &AppUpdateGate::startCheck);
}

void AppUpdateGate::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Must be worked out before the two fields below change. Active, inactive, active gives one
    // check, on the last step; an app that started inactive gets none on its first activation, as
    // m_wasActive is still false.
    const bool resumed = state == Qt::ApplicationActive && m_lastState != Qt::ApplicationActive && m_wasActive;
    m_lastState = state;
    if (state == Qt::ApplicationActive)
        m_wasActive = true;
    if (resumed)
        startCheck();
}

void AppUpdateGate::startCheck()
{
    // Failures end the check quietly; the next tick tries again.
    launch(this, check(), {.context = QStringLiteral("update check")});
}

OwnedTask<> AppUpdateGate::check()
{
    if (!m_root || m_checking)
        co_return;
    m_checking = true;
    // Clears the mark on every way out, exceptions included. The QPointer covers a gate destroyed
    // before the coroutine's frame is.
    struct ClearMark
    {
        QPointer<AppUpdateGate> gate;
        ~ClearMark()
        {
            if (gate)
                gate->m_checking = false;
        }
    } clearMark{this};

    const std::optional<AppUpdateInfo> info = co_await service().check();
    // The root window may have gone during the await, so it is tested again.
    if (!m_root || !info)
        co_return;
    if (service().wasDismissed(*info))
        co_return;
    co_await showDialog(*info);
}

OwnedTask<> AppUpdateGate::showDialog(AppUpdateInfo info)
{
    if (!m_root || m_dialog)
        co_return;
    // The dialog gets the same service that check() asks about dismissals.
    auto* dialog = new AppUpdateDialog(std::move(info), &service(), m_root, m_options.opener);
    m_dialog = dialog;
    // Deleted here once answered, not on close.
    const ScopedDialog<AppUpdateDialog> guard(dialog);
    co_await awaitDialog(dialog);
    m_dialog = nullptr;
}

} // namespace orvanta
