#pragma once

// The home screens' reads: the dashboard summary, the Instagram automation
// status, the assistant's briefings and the SMS wallet as the dashboard reads it.

#include "dev_server.h"

namespace orvanta::devserver {

void registerDashboardRoutes(DevServer& server);

// The store's SMS wallet record ("balance", "low_balance"), as GET
// "/sms-wallet" answers it. Call with server.mutex() held.
Json smsWalletRecord(DevServer& server, long long storeId);

} // namespace orvanta::devserver
