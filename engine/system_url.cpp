/*
 * Opens links through the system or a replacement handler, remembering refused ones in shared
 * state while any SystemUrlOpen lives.
 */
#include "engine/system_url.h"

#include <QDesktopServices>
#include <QList>

namespace orvanta::engine {

namespace {

struct Opens
{
    int open = 0;
    QList<QUrl> refused;
    std::function<bool(const QUrl&)> handler;
};

Opens& opens()
{
    static Opens state;
    return state;
}

} // namespace

bool openUrlWithSystem(const QUrl& url)
{
    Opens& state = opens();
    // Outside a SystemUrlOpen no refusal is remembered, so each call tries the handler again.
    if (state.open > 0 && state.refused.contains(url))
        return false;
    const bool opened = state.handler ? state.handler(url) : QDesktopServices::openUrl(url);
    if (!opened && state.open > 0)
        state.refused.append(url);
    return opened;
}

SystemUrlOpen::SystemUrlOpen()
{
    ++opens().open;
}

SystemUrlOpen::~SystemUrlOpen()
{
    // Scopes can nest: only the last one to end forgets the refusals.
    if (--opens().open == 0)
        opens().refused.clear();
}

void setSystemUrlHandlerForTesting(std::function<bool(const QUrl&)> handler)
{
    opens().handler = std::move(handler);
}

} // namespace orvanta::engine
