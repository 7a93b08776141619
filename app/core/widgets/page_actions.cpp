#include "core/widgets/page_actions.h"

#include "core/api/api_exception.h"
#include "core/widgets/snack_bar_host.h"

#include <QWidget>

namespace orvanta {

namespace {

// Clears the busy state however the action ends, unless the page went.
struct BusyScope
{
    QPointer<PageActions> actions;
    ~BusyScope()
    {
        if (actions)
            actions->end();
    }
};

} // namespace

PageActions::PageActions(QWidget* page)
    : QObject(page)
    , m_page(page)
{
}

PageActions::~PageActions() = default;

void PageActions::guard(QWidget* control)
{
    if (!control)
        return;
    m_guarded.removeAll(nullptr);
    m_guarded.append(control);
    if (m_busy && control->isEnabled()) {
        control->setEnabled(false);
        m_disabledByUs.append(control);
    }
}

bool PageActions::begin()
{
    if (m_busy)
        return false;
    setBusy(true);
    return true;
}

void PageActions::end()
{
    setBusy(false);
}

void PageActions::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy) {
        m_guarded.removeAll(nullptr);
        for (const QPointer<QWidget>& control : std::as_const(m_guarded)) {
            if (control->isEnabled()) {
                control->setEnabled(false);
                m_disabledByUs.append(control);
            }
        }
    } else {
        for (const QPointer<QWidget>& control : std::as_const(m_disabledByUs)) {
            if (control)
                control->setEnabled(true);
        }
        m_disabledByUs.clear();
    }
    emit busyChanged(busy);
}

OwnedTask<> PageActions::reload()
{
    if (m_reload)
        co_await m_reload();
}

OwnedTask<std::optional<Json>> PageActions::run(Action action)
{
    if (!begin())
        co_return std::nullopt;
    const BusyScope scope{this};
    std::optional<Json> reply;
    std::optional<ApiException> failure;
    try {
        reply = co_await action.request();
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure) {
        if (SnackBarHost* host = SnackBarHost::of(m_page))
            host->show(failure->message());
        // The write may have reached the backend: what the page shows tells
        // the user whether it happened before they try again.
        if (failure->outcomeUnknown())
            co_await reload();
        co_return std::nullopt;
    }
    if (action.onSuccess)
        action.onSuccess(*reply);
    if (action.reload)
        co_await reload();
    QString text = action.successText;
    if (action.preferAnswerMessage) {
        if (const QString message = json::text(*reply, "message"); !message.isEmpty())
            text = message;
    }
    if (!text.isEmpty()) {
        if (SnackBarHost* host = SnackBarHost::of(m_page))
            host->show(text);
    }
    co_return reply;
}

} // namespace orvanta
