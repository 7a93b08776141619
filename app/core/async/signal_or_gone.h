#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace orvanta {

// Awaits one emission of a signal of `object`, or the object's destruction:
// unlike awaiting the signal alone, a coroutine never waits for an object
// that is gone (its frame would stay for good). Says which of the two it was.
template<typename T, typename Signal>
class SignalOrGone
{
public:
    SignalOrGone(T* object, Signal signal)
        : m_object(object)
        , m_signal(signal)
    {
    }

    bool await_ready() const noexcept { return m_object.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto state = std::make_shared<State>();
        auto resume = [state, waiting] {
            if (state->resumed)
                return;
            state->resumed = true;
            QObject::disconnect(state->fired);
            QObject::disconnect(state->gone);
            waiting.resume();
        };
        // Queued, as qCoro() resumes: the emitter's own call finishes first.
        state->fired = QObject::connect(m_object.data(), m_signal, m_object.data(), resume, Qt::QueuedConnection);
        state->gone = QObject::connect(m_object.data(), &QObject::destroyed, resume);
    }

    // Whether the signal came (false: the object was destroyed first).
    bool await_resume() const noexcept { return !m_object.isNull(); }

private:
    struct State
    {
        bool resumed = false;
        QMetaObject::Connection fired;
        QMetaObject::Connection gone;
    };

    QPointer<T> m_object;
    Signal m_signal;
};

template<typename T, typename Signal>
SignalOrGone<T, Signal> signalOrGone(T* object, Signal signal)
{
    return SignalOrGone<T, Signal>(object, signal);
}

} // namespace orvanta
