#pragma once

// The sample backend's channel and web-store records that several route
// files share: sync runs that advance with the clock, the store's WordPress
// settings, and the plugin's handshake. Call with server.mutex() held.

#include "dev_server.h"

#include <optional>
#include <string>

namespace orvanta::devserver {

// Milliseconds since the epoch.
long long nowMillis();
std::string isoFromMillis(long long millis);

// A new run of a channel's sync for a store, queued; outcome is "success",
// "partial" or "failed", reached once the run has had its time.
Json& addRun(DevServer& server, long long storeId, const std::string& channel, const std::string& outcome, int items);
// Brings a run up to now: queued, running with its progress, then its outcome.
void advanceRun(DevServer& server, Json& run);
// A run as the API shows it (without the server's bookkeeping).
Json publicRun(const Json& run);
void pauseRun(Json& run);
void resumeRun(Json& run);
// The store's runs, newest first, brought up to now.
Json runsOf(DevServer& server, long long storeId);
Json* findRun(DevServer& server, long long storeId, long long id);

// Changes of the store's own settings through PATCH /stores/current: the
// WordPress push switches, refused while the plugin has not connected.
std::optional<Reply> applyStoreSettings(Json& store, const Json& settings);

// The WordPress plugin reaching the hub with a store API key: the store
// becomes push ready with the site's address. An error text, or none.
std::optional<std::string> wordpressHandshake(DevServer& server, const std::string& key, const std::string& siteUrl);

// Channel posts' media: an uploaded photo is kept as base64; sample products
// get a drawn picture.
std::string unbase64(const std::string& text);
std::string productSvg(const Json& product);

} // namespace orvanta::devserver
