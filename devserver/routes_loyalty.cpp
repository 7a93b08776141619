// The store's loyalty club: its settings (read and written whole), a
// customer's standing in it and the club's figures.
#include "seed_routes.h"

#include <cmath>

namespace orvanta::devserver {

namespace {

// These keys also decide what PUT /store/loyalty can store in a club made from them: that handler
// copies a value only when its key is already in the stored settings. A new setting therefore
// needs its default here first.
Json defaultSettings()
{
    return Json{{"wallet_enabled", true},
                {"loyalty_enabled", false},
                {"loyalty_cashback_percent", 3},
                {"loyalty_min_order_amount", 0},
                {"loyalty_max_cashback_per_order", 0},
                {"loyalty_exclude_discounted", false},
                {"loyalty_tiers_enabled", false},
                {"loyalty_tiers", Json::array()},
                {"loyalty_cashback_expiry_enabled", false},
                {"loyalty_cashback_expiry_days", 30},
                {"loyalty_cashback_expiry_notify_enabled", false},
                {"loyalty_cashback_expiry_notify_days_before", 3},
                {"loyalty_cashback_expiry_notify_text", ""},
                {"loyalty_cashback_expired_text", ""},
                {"referral_enabled", false},
                {"referral_reward_referrer", 50000},
                {"referral_reward_friend", 30000},
                {"referral_invite_text", ""},
                {"loyalty_sms_notify_enabled", true}};
}

// The club of the caller's store, made with the defaults on first use.
Json& clubOf(DevServer& server, const Caller& caller)
{
    // Indexing a missing key yields null, which the array check turns into an empty list, so a
    // data file without "loyalty" works too.
    Json& clubs = server.data()["loyalty"];
    if (!clubs.is_array())
        clubs = Json::array();
    // The caller's store must carry a readable id, because it is dereferenced below when a new
    // club is made.
    const auto store = idOf(caller.store->value("id", Json()));
    for (Json& club : clubs) {
        if (idOf(club.value("store_id", Json())) == store)
            return club;
    }
    // Growing the list can move its elements, so a reference returned by an earlier call must not
    // be kept across this one.
    clubs.push_back(Json{{"store_id", *store}, {"settings", defaultSettings()}, {"analytics", Json::object()}});
    return clubs.back();
}

// Field errors of a settings body; empty when it may be stored.
Json settingsErrors(const Json& body)
{
    // Maps a setting's key to a list holding one message. Failures are gathered rather than
    // stopping at the first, so one reply can mark several fields.
    Json errors = Json::object();
    // A missing key and an explicit null look the same here and both pass, which lets a body carry
    // just some of the settings. The bounds are inclusive.
    auto range = [&](const char* key, double lo, double hi, bool whole, const std::string& message) {
        const Json value = body.value(key, Json());
        if (value.is_null())
            return;
        // With whole set, a value that differs from its floor is refused: 3.5 passes as a cashback
        // percent but not as a number of days.
        if (!value.is_number() || value.get<double>() < lo || value.get<double>() > hi
            || (whole && std::floor(value.get<double>()) != value.get<double>()))
            errors[key] = Json::array({message});
    };
    range("loyalty_cashback_percent", 0, 100, false, "درصد کشبک باید بین ۰ تا ۱۰۰ باشد.");
    range("loyalty_min_order_amount", 0, 1e13, true, "حداقل مبلغ سفارش نامعتبر است.");
    range("loyalty_max_cashback_per_order", 0, 1e13, true, "سقف کشبک نامعتبر است.");
    range("loyalty_cashback_expiry_days", 1, 365, true, "مهلت انقضا باید بین ۱ تا ۳۶۵ روز باشد.");
    range("loyalty_cashback_expiry_notify_days_before", 1, 30, true, "زمان هشدار باید بین ۱ تا ۳۰ روز باشد.");
    range("referral_reward_referrer", 0, 1e13, true, "پاداش معرف نامعتبر است.");
    range("referral_reward_friend", 0, 1e13, true, "پاداش دوست نامعتبر است.");
    // A missing list counts as empty and passes. An explicit null is not an array and is refused,
    // unlike in the numeric checks above.
    const Json tiers = body.value("loyalty_tiers", Json::array());
    if (!tiers.is_array()) {
        errors["loyalty_tiers"] = Json::array({"سطوح وفاداری نامعتبر است."});
    } else {
        for (const Json& tier : tiers) {
            // A tier that is not an object gets a null percent, so the check below refuses it
            // along with a tier that has no percent.
            const Json percent = tier.is_object() ? tier.value("percent", Json()) : Json();
            if (!percent.is_number() || percent.get<double>() < 0 || percent.get<double>() > 100) {
                errors["loyalty_tiers"] = Json::array({"درصد هر سطح باید بین ۰ تا ۱۰۰ باشد."});
                // One message stands for the whole list, so the first bad tier settles it.
                break;
            }
        }
    }
    return errors;
}

// Works out the customer's tier from the club's settings and the customer's total_spent, without
// changing either. An unreadable id or a total that is not a number counts as 0.
Json standingOf(const Json& club, const Json& customer)
{
    const long long id = idOf(customer.value("id", Json())).value_or(0);
    const Json spentValue = customer.value("total_spent", Json(0));
    const double spent = spentValue.is_number() ? spentValue.get<double>() : 0;
    const Json& settings = club["settings"];
    // The starting tier pays the club's general percent and stays in place when tiers are off or
    // none is reached. It has no "key", unlike a tier taken from the list.
    Json tier = Json{{"name", "عضو عادی"}, {"percent", settings.value("loyalty_cashback_percent", Json(0))}};
    if (settings.value("loyalty_tiers_enabled", false)) {
        // There is no sorting: the last tier in list order whose min_spend is reached wins. With
        // minimums 0, 1000 and 5000 and 1500 spent, the second is chosen. A missing min_spend
        // reads as 0.
        for (const Json& t : settings.value("loyalty_tiers", Json::array())) {
            const Json min = t.value("min_spend", Json(0));
            if (min.is_number() && spent >= min.get<double>())
                tier = Json{{"key", t.value("key", Json())}, {"name", t.value("name", Json())}, {"percent", t.value("percent", Json(0))}};
        }
    }
    // These figures follow from the id, so repeated requests agree. Customer 45 gets code NQ1045,
    // 45 % 4 = 1 referral and, as 45 divides by 9, a debt of 45000; customer 42 gets NQ1042, 2
    // referrals and no debt.
    Json data = Json{{"tier", tier}, {"referral_code", "NQ" + std::to_string(1000 + id)}, {"referrals_count", id % 4}};
    data["uncollected_debt"] = id % 9 == 0 ? 45000 : 0;
    return data;
}

} // namespace

void registerLoyaltyRoutes(DevServer& server)
{
    server.route("GET", "/store/loyalty", [&server](const RecordedRequest& request, const std::smatch&) {
        // A plain read needs the lock as well, because clubOf may add the store's club while
        // answering.
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", clubOf(server, caller)["settings"]}});
    });

    server.route("PUT", "/store/loyalty", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(400, "بدنه درخواست نامعتبر است.");
        const Json errors = settingsErrors(body);
        // The top message repeats the first field's text. Reading begin() relies on the emptiness
        // check just made.
        if (!errors.empty())
            return Reply::json(Json{{"message", errors.begin().value().front()}, {"errors", errors}}, 422);
        Json& settings = clubOf(server, caller)["settings"];
        // Unknown keys are dropped and settings the body leaves out keep their stored values.
        for (const auto& [key, value] : body.items()) {
            if (settings.contains(key))
                settings[key] = value;
        }
        return Reply::json(Json{{"data", settings}, {"message", "ذخیره شد."}});
    });

    server.route("GET", "/store/loyalty/analytics", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // This is a copy, so the member count added below goes into the reply and not into the
        // stored analytics.
        Json data = clubOf(server, caller).value("analytics", Json::object());
        long long members = 0;
        for (const Json& customer : server.data()["customers"]) {
            // A member is counted when the customer belongs to this store and has a wallet balance
            // above zero. A missing or non-numeric balance does not count.
            const Json balance = customer.value("wallet_balance", Json(0));
            if (customer.value("store_id", Json()) == caller.store->value("id", Json()) && balance.is_number()
                && balance.get<double>() > 0)
                ++members;
        }
        data["active_club_members"] = members;
        return Reply::json(Json{{"data", data}});
    });

    server.route("GET", R"(/store/loyalty/customers/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto id = idOf(Json(match[1].str()));
        for (const Json& customer : server.data()["customers"]) {
            // The store is compared along with the id, so another store's customer gives the same
            // 404 as an unknown one.
            if (customer.value("store_id", Json()) == caller.store->value("id", Json()) && idOf(customer.value("id", Json())) == id)
                return Reply::json(Json{{"data", standingOf(clubOf(server, caller), customer)}});
        }
        return Reply::error(404, "مشتری پیدا نشد.");
    });
}

} // namespace orvanta::devserver
