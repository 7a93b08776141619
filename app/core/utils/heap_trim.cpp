#include "core/utils/heap_trim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvanta::heap {

namespace {

// Long enough for a closed page's deferred deletions and the next page's
// first load to be over; short enough to follow a user moving between screens.
constexpr int quietMs = 1500;

void trimNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void trimSoon()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(quietMs);
        QObject::connect(timer, &QTimer::timeout, app, &trimNow);
    }
    timer->start();
}

} // namespace orvanta::heap
