#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvanta {

// Thrown into an owned coroutine at the await it would have resumed from once
// its owner is gone: the coroutine unwinds without running another line of its
// own. It is no std::exception, so "catch (const std::exception&)" lets it
// through; a "catch (...)" must rethrow it.
struct OwnerGone final
{
};

namespace detail {

// Called for an exception that nobody can receive any more (a dropped task
// failed); set by launch.cpp.
void reportOrphanedException(std::exception_ptr error) noexcept;

template<typename A>
decltype(auto) awaiterOf(A&& awaitable)
{
    if constexpr (requires { static_cast<A&&>(awaitable).operator co_await(); })
        return static_cast<A&&>(awaitable).operator co_await();
    else if constexpr (requires { operator co_await(static_cast<A&&>(awaitable)); })
        return operator co_await(static_cast<A&&>(awaitable));
    else if constexpr (requires { typename QCoro::detail::awaiter_type<std::remove_cvref_t<A>>::type; })
        return QCoro::detail::awaiter_type_t<std::remove_cvref_t<A>>{awaitable};
    else
        return static_cast<A&&>(awaitable);
}

// Checks the owner before the coroutine sees the awaited value.
template<typename Inner>
struct GuardedAwaiter
{
    Inner inner;
    const QPointer<QObject>* owner; // null when the coroutine has no owner

    bool await_ready() { return inner.await_ready(); }

    template<typename Promise>
    auto await_suspend(std::coroutine_handle<Promise> handle)
    {
        return inner.await_suspend(handle);
    }

    decltype(auto) await_resume()
    {
        if (owner && owner->isNull())
            throw OwnerGone{};
        return inner.await_resume();
    }
};

class OwnedPromiseBase
{
public:
    OwnedPromiseBase() = default;

    // The implicit object of a member coroutine (or a first parameter that is a
    // QObject) becomes the owner.
    template<typename Self, typename... Args>
        requires std::derived_from<std::remove_cvref_t<Self>, QObject>
    explicit OwnedPromiseBase(Self& self, Args&...)
        : m_owner(const_cast<QObject*>(static_cast<const QObject*>(&self)))
        , m_hasOwner(true)
    {
    }

    template<typename Self, typename... Args>
        requires std::derived_from<std::remove_cv_t<Self>, QObject>
    explicit OwnedPromiseBase(Self* self, Args&...)
        : m_owner(const_cast<QObject*>(static_cast<const QObject*>(self)))
        , m_hasOwner(self != nullptr)
    {
    }

    // A lambda whose first parameter is a QObject: that object is the owner
    // (the closure itself comes first).
    template<typename Closure, typename Self, typename... Args>
        requires(std::is_class_v<Closure> && !std::derived_from<Closure, QObject>
                 && std::derived_from<std::remove_cv_t<Self>, QObject>)
    explicit OwnedPromiseBase(Closure&, Self* self, Args&...)
        : m_owner(const_cast<QObject*>(static_cast<const QObject*>(self)))
        , m_hasOwner(self != nullptr)
    {
    }

    std::suspend_never initial_suspend() const noexcept { return {}; }

    template<typename A>
    auto await_transform(A&& awaitable)
    {
        using Inner = decltype(awaiterOf(static_cast<A&&>(awaitable)));
        return GuardedAwaiter<Inner>{awaiterOf(static_cast<A&&>(awaitable)), m_hasOwner ? &m_owner : nullptr};
    }

    void setContinuation(std::coroutine_handle<> continuation) { m_continuation = continuation; }
    std::coroutine_handle<> continuation() const { return m_continuation; }

    // The task object went away before the coroutine ended: the frame then
    // frees itself when it ends.
    bool detached = false;
    // Whether an awaiter took the result (or its exception).
    bool resultTaken = false;

private:
    QPointer<QObject> m_owner;
    bool m_hasOwner = false;
    std::coroutine_handle<> m_continuation;
};

template<typename T>
class OwnedPromise;

} // namespace detail

// A coroutine that belongs to a QObject: the object whose member function it
// is, or a QObject pointer passed as its first parameter (also to a lambda). It starts at once, like
// QCoro::Task, and may be awaited or dropped; once its owner is destroyed it
// never runs another line of its own (OwnerGone unwinds it at the next
// resumption). Start one from an event handler with launch().
template<typename T = void>
class [[nodiscard]] OwnedTask
{
public:
    using promise_type = detail::OwnedPromise<T>;
    using value_type = T;

    OwnedTask() noexcept = default;
    explicit OwnedTask(std::coroutine_handle<promise_type> handle) noexcept
        : m_handle(handle)
    {
    }
    OwnedTask(OwnedTask&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    OwnedTask& operator=(OwnedTask&& other) noexcept
    {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    OwnedTask(const OwnedTask&) = delete;
    OwnedTask& operator=(const OwnedTask&) = delete;
    ~OwnedTask() { release(); }

    bool isReady() const { return !m_handle || m_handle.done(); }

    auto operator co_await() const& noexcept { return Awaiter{m_handle}; }
    auto operator co_await() const&& noexcept { return Awaiter{m_handle}; }

private:
    struct Awaiter
    {
        std::coroutine_handle<promise_type> handle;
        bool await_ready() const noexcept { return !handle || handle.done(); }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept { handle.promise().setContinuation(awaiting); }
        T await_resume() { return handle.promise().takeResult(); }
    };

    void release() noexcept
    {
        if (!m_handle)
            return;
        if (m_handle.done()) {
            m_handle.promise().reportIfUntaken();
            m_handle.destroy();
        } else {
            m_handle.promise().detached = true;
        }
        m_handle = {};
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {

template<typename Promise>
struct OwnedFinalAwaiter
{
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept
    {
        Promise& promise = handle.promise();
        if (promise.detached) {
            promise.reportIfUntaken();
            handle.destroy();
            return std::noop_coroutine();
        }
        if (auto continuation = promise.continuation())
            return continuation;
        return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

template<typename T>
class OwnedPromiseStorage : public OwnedPromiseBase
{
public:
    using OwnedPromiseBase::OwnedPromiseBase;

    template<typename V>
    void return_value(V&& value)
    {
        m_result.template emplace<1>(std::forward<V>(value));
    }
    void unhandled_exception() { m_result.template emplace<2>(std::current_exception()); }

    T takeResult()
    {
        resultTaken = true;
        if (m_result.index() == 2)
            std::rethrow_exception(std::get<2>(m_result));
        return std::move(std::get<1>(m_result));
    }
    void reportIfUntaken() noexcept
    {
        if (!resultTaken && m_result.index() == 2)
            reportOrphanedException(std::get<2>(m_result));
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> m_result;
};

template<>
class OwnedPromiseStorage<void> : public OwnedPromiseBase
{
public:
    using OwnedPromiseBase::OwnedPromiseBase;

    void return_void() noexcept {}
    void unhandled_exception() { m_error = std::current_exception(); }

    void takeResult()
    {
        resultTaken = true;
        if (m_error)
            std::rethrow_exception(m_error);
    }
    void reportIfUntaken() noexcept
    {
        if (!resultTaken && m_error)
            reportOrphanedException(m_error);
    }

private:
    std::exception_ptr m_error;
};

template<typename T>
class OwnedPromise final : public OwnedPromiseStorage<T>
{
public:
    using OwnedPromiseStorage<T>::OwnedPromiseStorage;

    OwnedTask<T> get_return_object() noexcept
    {
        return OwnedTask<T>{std::coroutine_handle<OwnedPromise>::from_promise(*this)};
    }
    OwnedFinalAwaiter<OwnedPromise> final_suspend() const noexcept { return {}; }
};

} // namespace detail

} // namespace orvanta
