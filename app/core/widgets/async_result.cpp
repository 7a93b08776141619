/*
 * Stores the first value given and wakes the waiter through state that copies share.
 */
#include "core/widgets/async_result.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orvanta {

AsyncResult::AsyncResult()
    : m_state(std::make_shared<State>())
{
}

void AsyncResult::complete(QVariant value)
{
    if (m_state->value)
        return;
    m_state->value = std::move(value);
    // Taking the handle out leaves nothing to resume twice; without an application there is no
    // event loop to resume it from.
    if (const auto waiter = std::exchange(m_state->waiter, {}); waiter && QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace orvanta
