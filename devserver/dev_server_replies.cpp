/*
 * Builds the scripted answers a test gives the server, reads values out of recorded requests, and
 * blocks callers on the two hold types. The Reply factories only fill in a mode and the fields
 * that go with it; nothing is sent here. Each hold keeps a flag and a condition variable under one
 * mutex: wait() sleeps until release() or the stopping flag, and a release is final.
 */
#include "dev_server.h"

namespace orvanta::devserver {

std::optional<std::string> RecordedRequest::header(const std::string& lowerName) const
{
    const auto it = headers.find(lowerName);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& key) const
{
    const auto it = query.find(key);
    if (it == query.end())
        return std::nullopt;
    return it->second;
}

Json RecordedRequest::json() const
{
    // The false turns exceptions off, so a malformed body parses to a discarded value, which is
    // swapped for a plain null.
    Json j = Json::parse(body, nullptr, false);
    return j.is_discarded() ? Json() : j;
}

Reply Reply::json(const Json& body, int status)
{
    Reply r;
    r.status = status;
    r.body = body.dump();
    return r;
}

Reply Reply::closeSilently()
{
    Reply r;
    r.mode = Mode::CloseSilently;
    return r;
}

Reply Reply::reset()
{
    Reply r;
    r.mode = Mode::Reset;
    return r;
}

Reply Reply::endless(std::size_t chunk, std::size_t length)
{
    Reply r;
    r.mode = Mode::EndlessBody;
    r.chunk = chunk;
    r.length = length;
    return r;
}

Reply Reply::slow(std::size_t length, std::size_t chunk, std::chrono::milliseconds pace)
{
    Reply r;
    r.mode = Mode::SlowBody;
    r.length = length;
    r.chunk = chunk;
    r.pace = pace;
    return r;
}

Reply Reply::wildNumbers(std::string numberText)
{
    Reply r;
    r.mode = Mode::WildNumbers;
    r.numberText = std::move(numberText);
    return r;
}

Reply Reply::held(std::shared_ptr<ReplyHold> hold)
{
    Reply r;
    r.mode = Mode::Held;
    r.hold = std::move(hold);
    return r;
}

Reply Reply::answerLost()
{
    Reply r;
    r.mode = Mode::AnswerLost;
    return r;
}

void ReplyHold::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_released.notify_all();
}

int ReplyHold::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

void ReplyHold::wait(const std::atomic<bool>& stopping)
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    // Setting stopping does not signal this condition variable, so the loop looks again every 20
    // ms; a release wakes it at once.
    while (!m_open && !stopping)
        m_released.wait_for(lock, std::chrono::milliseconds(20));
    --m_waiting;
}

Reply Reply::error(int status, const std::string& message)
{
    return json(Json{{"message", message}}, status);
}

Reply Reply::validation(const std::string& field, const std::string& message)
{
    // Field "phone" with message "bad" gives {"message":"bad","errors":{"phone":["bad"]}}.
    return json(Json{{"message", message}, {"errors", Json{{field, Json::array({message})}}}}, 422);
}

Hold::Hold(std::string method, std::string path, int times, const void* server)
    : m_method(std::move(method))
    , m_path(std::move(path))
    , m_server(server)
    , m_left(times)
{
}

void Hold::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

int Hold::arrived() const
{
    std::lock_guard lock(m_mutex);
    return m_arrived;
}

bool Hold::waitArrived(int count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_arrived >= count; });
}

bool Hold::catches(const RecordedRequest& request, const void* server)
{
    std::lock_guard lock(m_mutex);
    if (m_released || m_left == 0 || (m_server && m_server != server) || (m_method != "*" && m_method != request.method)
        || m_path != request.path)
        return false;
    // A negative count is left alone and so never runs out, while 2 goes to 1, then 0, after which
    // the test above lets requests pass.
    if (m_left > 0)
        --m_left;
    ++m_arrived;
    m_changed.notify_all();
    return true;
}

void Hold::wait(const std::atomic<bool>& stopping)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_released || stopping.load(); });
}

void Hold::notify()
{
    {
        // Stopping is an atomic that this mutex does not guard. Taking the lock once means a
        // waiter has either yet to test the flag or is already asleep, so the wake-up cannot fall
        // between the two.
        std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
}
} // namespace orvanta::devserver
