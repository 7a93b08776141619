#pragma once

// The outside marketplaces the product importer reads (Digikala, Torob,
// Basalam), played by the local backend at their own paths under a prefix
// each, with the sample products of data/marketplaces.json. A search for
// "fail-429", "fail-490", "fail-404", "fail-html", "fail-bytes", "fail-list",
// "fail-huge" or "fail-slow" answers as a marketplace that fails so.

#include "dev_server.h"

#include <string>

namespace orvanta::devserver::market {

inline constexpr const char* digikalaApi = "/market/digikala";
inline constexpr const char* torobApi = "/market/torob";
inline constexpr const char* torobWeb = "/market/torob-web";
inline constexpr const char* basalamApi = "/market/basalam";
inline constexpr const char* basalamWeb = "/market/basalam-web";

// "http://127.0.0.1:PORT" followed by one of the prefixes above.
std::string originOf(const DevServer& server, const char* prefix);

void registerImportRoutes(DevServer& server);

} // namespace orvanta::devserver::market
