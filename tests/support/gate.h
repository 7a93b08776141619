#pragma once

#include <coroutine>
#include <memory>
#include <vector>

namespace orvanta::test {

// An awaitable the test opens by hand: whatever awaits it resumes inside
// open(), so a test decides exactly when (and in which order) answers arrive.
class Gate
{
public:
    bool await_ready() const noexcept { return m_state->open; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
    void await_resume() const noexcept {}

    void open()
    {
        const auto state = m_state;
        state->open = true;
        auto waiters = std::move(state->waiters);
        for (auto waiter : waiters)
            waiter.resume();
    }
    bool hasWaiter() const { return !m_state->waiters.empty(); }

private:
    struct State
    {
        bool open = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace orvanta::test
