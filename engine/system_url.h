#pragma once

#include <QUrl>

#include <functional>

namespace orvanta::engine {

// Hands a link to the system's default handler for its scheme. On a desktop
// the URL launcher (in both its modes) and the app's own last fallback end in
// this one handler: while a SystemUrlOpen lives, a link the handler refused is
// not handed to it again (which gave nothing but another "no browser" line).
bool openUrlWithSystem(const QUrl& url);

// One opening of a link, across its fallbacks.
class SystemUrlOpen
{
public:
    SystemUrlOpen();
    ~SystemUrlOpen();
    SystemUrlOpen(const SystemUrlOpen&) = delete;
    SystemUrlOpen& operator=(const SystemUrlOpen&) = delete;
};

// Replaces the system's handler; an empty function restores it.
void setSystemUrlHandlerForTesting(std::function<bool(const QUrl&)> handler);

} // namespace orvanta::engine
