#pragma once

#include "dev_server.h"

#include <string>

namespace orvanta::devserver {

// The DM and comment keyword rules, their statistics and simulator, recent
// posts, their comments and replies to them.
void registerInstagramKeywordRoutes(DevServer& server);
// A new customer comment under the store's newest post (locks the mutex);
// the post's id.
std::string addInstagramComment(DevServer& server, long long storeId);
// Pauses private replies as Meta's hourly cap would, or lifts the pause
// (locks the mutex); whether it is paused now.
bool toggleInstagramRatePause(DevServer& server, long long storeId);
// The DM and comment automations as the Instagram home reads them: each one's
// switch and its number of rules. Call with server.mutex() held.
Json instagramKeywordFeatures(DevServer& server, long long storeId);

} // namespace orvanta::devserver
