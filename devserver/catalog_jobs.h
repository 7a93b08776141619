#pragma once

// Catalog jobs: a bulk price change or a price sheet upload, queued, then
// running, then completed (or failed) over a few seconds. A job moves on
// whenever the backend serves a catalog request, so it finishes whether or
// not anyone polls it. Call with server.mutex() held.

#include "seed_routes.h"

#include <chrono>

namespace orvanta::devserver::catalog {

// How long a job stays queued, and then running (1.5 s each unless set; tests
// set 0 to have it done by the first poll). Locks the mutex.
void setJobPace(DevServer& server, std::chrono::milliseconds pace);

// A new queued job of the store; "payload" is what its kind needs when it
// runs. Returns the job as the API shows it.
Json queueJob(DevServer& server, long long storeId, const std::string& kind, Json payload);
// Moves every job on by the time that passed.
void advanceJobs(DevServer& server);

// The work of each kind: the job's "result", or std::runtime_error with the
// job's error message.
Json applyBulkPrices(DevServer& server, long long storeId, const Json& payload);
Json applyPriceImport(DevServer& server, long long storeId, const Json& payload);

void registerCatalogJobRoutes(DevServer& server);

} // namespace orvanta::devserver::catalog
