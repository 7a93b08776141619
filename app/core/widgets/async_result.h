#pragma once

#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>

namespace orvanta {

// A one-shot value that one coroutine can await. The first complete() wins.
// The waiter is resumed from the event loop, never inside complete(), so
// whoever completes it (a pop, a destructor) finishes before the waiter runs.
class AsyncResult final
{
public:
    AsyncResult();

    void complete(QVariant value = {});
    bool isCompleted() const { return m_state->value.has_value(); }

    auto operator co_await() const noexcept
    {
        struct Awaiter
        {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
            QVariant await_resume() const { return state->value.value_or(QVariant()); }
        };
        return Awaiter{m_state};
    }

private:
    struct State
    {
        std::optional<QVariant> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

} // namespace orvanta
