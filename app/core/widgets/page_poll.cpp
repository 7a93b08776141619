/*
 * Turns timer timeouts into polls: each one launches pollNow(), which checks mayPoll(), takes a
 * mark and awaits the tick with it.
 */
#include "core/widgets/page_poll.h"

#include "core/async/launch.h"
#include "core/widgets/app_page.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"

#include <QPointer>

namespace orvanta {

PagePoll::PagePoll(AppPage* page, std::chrono::milliseconds AppTimings::*interval, Tick tick)
    : PagePoll(page, page->state(), page->actions(), interval, std::move(tick))
{
}

PagePoll::PagePoll(QWidget* owner, PageState& state, PageActions& actions, std::chrono::milliseconds AppTimings::*interval, Tick tick)
    : QObject(owner)
    , m_owner(owner)
    , m_state(state)
    , m_actions(actions)
    , m_interval(interval)
    , m_tick(std::move(tick))
{
    connect(&m_timer, &QTimer::timeout, this, [this] { launch(this, pollNow(), {.context = QStringLiteral("poll")}); });
}

PagePoll::~PagePoll() = default;

void PagePoll::start()
{
    // Reads the interval afresh; on a running timer this restarts the wait.
    m_timer.start(AppTimings::current().*m_interval);
}

void PagePoll::stop()
{
    // A tick already under way runs on to its end.
    m_timer.stop();
}

quint64 PagePoll::mark() const
{
    // With generation 4 and one invalidation the mark is 5; another invalidate() makes it 6, so an
    // answer noted at 5 is stale.
    return m_state.generation() + m_invalidations;
}

bool PagePoll::mayPoll(bool evenWhileBusy) const
{
    if (m_inFlight || !m_owner->isVisible() || !Navigator::isRouteCurrent(m_owner))
        return false;
    if (m_state.isFetching())
        return false;
    return evenWhileBusy || !m_actions.isBusy();
}

OwnedTask<> PagePoll::pollNow(bool evenWhileBusy)
{
    if (!mayPoll(evenWhileBusy))
        co_return;
    m_inFlight = true;
    // Also when the page goes meanwhile (the unwinding runs this).
    struct Done
    {
        // The tick may outlive the poll object, so the flag is reset through a QPointer.
        QPointer<PagePoll> poll;
        ~Done()
        {
            if (poll)
                poll->m_inFlight = false;
        }
    };
    const Done done{this};
    try {
        // The mark is taken before the tick starts, so changes during the request show.
        co_await m_tick(mark());
    } catch (const std::exception&) {
        // A failed poll says nothing; the next tick asks again.
    }
}

} // namespace orvanta
