// The SMS wallet as the dashboard reads it: its balance and whether it runs low.
#include "dashboard_routes.h"
#include "seed_routes.h"

namespace orvanta::devserver {

namespace {

// The test is strict: a balance of 20000 is not low, 19999 is. Of the two seeded stores, only
// store 2, with 9000, runs low.
constexpr long long lowBalanceBelow = 20000;

} // namespace

Json smsWalletRecord(DevServer& server, long long storeId)
{
    Json& wallets = server.data()["sms_wallet_balances"];
    // Seeding happens once; later calls keep whatever balances the data holds by then.
    if (!wallets.is_object())
        wallets = Json{{"1", 184000}, {"2", 9000}};
    const std::string key = std::to_string(storeId);
    // A store without an entry, or with one idOf can't read, counts as 0 and so as low. Checking
    // first keeps a read from adding a null entry.
    const long long balance = wallets.contains(key) ? idOf(wallets[key]).value_or(0) : 0;
    return Json{{"balance", balance}, {"low_balance", Json{{"is_low", balance < lowBalanceBelow}, {"threshold", lowBalanceBelow}}}};
}

void registerSmsWalletReadRoute(DevServer& server)
{
    server.route("GET", "/sms-wallet", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", smsWalletRecord(server, idOf(caller.store->value("id", Json())).value_or(0))}});
    });
}

} // namespace orvanta::devserver
