#pragma once

#include "core/async/owned_task.h"
#include "core/timings.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvanta {

class AppPage;
class PageActions;
class PageState;

// A page's periodic poll for what changed on the backend. One poll is in
// flight at a time (a tick while the last one runs is skipped); none starts
// while the page is hidden or covered (another route, a dialog, a sheet),
// loads, or writes; it stops with the page. A poll's answer that comes after
// a load (or a write the page marks) began is older than what the page
// shows: the poll asks isStale() and drops it.
class PagePoll final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagePoll)

public:
    using Tick = std::function<OwnedTask<>(quint64 mark)>;

    // interval: a member of AppTimings, read at every start, so tests can shorten it.
    PagePoll(AppPage* page, std::chrono::milliseconds AppTimings::*interval, Tick tick);
    // A part of a page with a state and actions of its own (a panel beside a list).
    PagePoll(QWidget* owner, PageState& state, PageActions& actions, std::chrono::milliseconds AppTimings::*interval, Tick tick);
    ~PagePoll() override;

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    bool isInFlight() const { return m_inFlight; }

    // One poll now, unless one runs or the page may not poll; completes when
    // it ended. `evenWhileBusy` polls during a write that wants its news at
    // once (a caption after its media).
    OwnedTask<> pollNow(bool evenWhileBusy = false);

    // What a poll notes before it asks, and checks against once answered.
    quint64 mark() const;
    bool isStale(quint64 mark) const { return mark != this->mark(); }
    // A write changed what a poll on its way would merge into.
    void invalidate() { ++m_invalidations; }

private:
    bool mayPoll(bool evenWhileBusy) const;

    QWidget* m_owner;
    PageState& m_state;
    PageActions& m_actions;
    std::chrono::milliseconds AppTimings::*m_interval;
    Tick m_tick;
    QTimer m_timer;
    bool m_inFlight = false;
    quint64 m_invalidations = 0;
};

} // namespace orvanta
