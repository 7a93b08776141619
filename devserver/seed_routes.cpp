/*
 * Registers the seeded routes in one call and supplies the helpers for reading ids, finding
 * records, issuing tokens and deciding who is calling. State lives in server.data(), a JSON tree
 * that these functions search and change in place, so the record pointers they return lead into
 * that tree. A store request goes through bearerToken, then signedIn, which turns the token into a
 * user, then inStore, which adds the store and role or fills in the denial. Ids may be stored as
 * numbers or as digit strings, so id comparisons go through idOf.
 */
#include "seed_routes.h"
#include "dashboard_routes.h"
#include "marketplaces.h"
#include "shop_sites.h"
#include "instagram_keyword.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace orvanta::devserver {

namespace {

// The pointer leads into the list itself, so a caller can edit the record in place, but adding to
// or erasing from that list may move or destroy what it points to. Items without a readable id
// give nullopt, which equals no number, so they are skipped.
Json* findById(Json& list, long long id)
{
    if (!list.is_array())
        return nullptr;
    for (Json& item : list) {
        if (item.is_object() && idOf(item.value("id", Json())) == id)
            return &item;
    }
    return nullptr;
}

// The capabilities a role grants; owners and admins get all of them.
Json capabilitiesFor(const std::string& role)
{
    static const char* const names[] = {"orders", "finance", "support", "inbox", "inventory", "warehouse", "catalog_write", "manage"};
    // The result names all eight capabilities, each true or false, so a reader need not check
    // whether a key exists. For "support_agent", support and inbox are true and the other six
    // false.
    auto grants = [&](std::initializer_list<const char*> granted) {
        Json caps = Json::object();
        for (const char* name : names)
            caps[name] = role == "owner" || role == "admin"
                || std::any_of(granted.begin(), granted.end(), [&](const char* g) { return std::string(g) == name; });
        return caps;
    };
    if (role == "order_manager")
        return grants({"orders", "inbox"});
    if (role == "support_agent")
        return grants({"support", "inbox"});
    if (role == "warehouse_manager")
        return grants({"inventory", "warehouse"});
    if (role == "finance_manager")
        return grants({"finance", "orders"});
    if (role == "staff")
        return grants({"orders", "inbox", "catalog_write"});
    // Owners and admins end up here too: the role check inside grants turns each name true despite
    // the empty list. An unknown role gets each name false.
    return grants({});
}

} // namespace

void registerSeedRoutes(DevServer& server)
{
    server.route("GET", "/health", [](const RecordedRequest&, const std::smatch&) {
        return Reply::json(Json{{"data", Json{{"ok", true}}}});
    });
    registerAuthRoutes(server);
    registerStoreRoutes(server);
    registerOrderRoutes(server);
    registerDownloadRoutes(server);
    registerOnboardingRoutes(server);
    catalog::registerProductRoutes(server);
    registerCatalogRoutes(server);
    registerOrderFormRoutes(server);
    registerOrderDocumentRoutes(server);
    registerOrderSettingsRoutes(server);
    registerInventoryRoutes(server);
    registerDiscountRoutes(server);
    registerChannelRoutes(server);
    registerBotRoutes(server);
    registerBotMessageRoutes(server);
    registerInboxRoutes(server);
    registerEngageRoutes(server);
    registerSellRoutes(server);
    registerCustomerRoutes(server);
    registerStoreInfoRoutes(server);
    registerTeamRoutes(server);
    registerTodoRoutes(server);
    registerPlatformTicketRoutes(server);
    registerActivityRoutes(server);
    registerIntegrationRoutes(server);
    sites::registerInstagramImportRoutes(server);
    registerChannelPostRoutes(server);
    registerInstagramKeywordRoutes(server);
    registerTicketRoutes(server);
    registerFaqRoutes(server);
    registerSmsRoutes(server);
    registerDashboardRoutes(server);
    market::registerImportRoutes(server);
}

// Fractions are cut off, so 12.9 becomes 12. Types other than numbers and strings, null among
// them, give nullopt.
std::optional<long long> idOf(const Json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float())
        return static_cast<long long>(value.get<double>());
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // At most 18 digits keeps the value below the long long limit, so std::stoll cannot throw
        // for range. As each character must be a digit, "-5" and " 5" are refused, while "007"
        // reads as 7.
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }) || s.size() > 18)
            return std::nullopt;
        return std::stoll(s);
    }
    return std::nullopt;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A non-blank character was found above, so this search cannot fail and the result has at
    // least one character.
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string nowIso()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // gmtime_r fills the local struct instead of a static one shared between threads, and gives
    // UTC, as the literal Z in the format promises.
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// Ids 1001, 1002 and 2001 give 2002. Items with no readable id count as 0. Removing the record
// with the largest id frees its number for the next record.
long long nextId(const Json& list)
{
    long long largest = 0;
    if (list.is_array()) {
        for (const Json& item : list) {
            if (item.is_object())
                largest = std::max(largest, idOf(item.value("id", Json())).value_or(0));
        }
    }
    return largest + 1;
}

Json* findUser(DevServer& server, long long id)
{
    return findById(server.data()["users"], id);
}

// Compares the text exactly, without trimming, so the phone must be written as it is stored. The
// first match wins.
Json* findUserByPhone(DevServer& server, const std::string& phone)
{
    Json& users = server.data()["users"];
    if (!users.is_array())
        return nullptr;
    for (Json& user : users) {
        if (user.is_object() && user.value("phone", Json()) == phone)
            return &user;
    }
    return nullptr;
}

Json* findStore(DevServer& server, long long id)
{
    return findById(server.data()["stores"], id);
}

std::optional<std::string> memberRole(const Json& store, long long userId)
{
    const Json members = store.value("members", Json::array());
    if (!members.is_array())
        return std::nullopt;
    // The first entry for the user decides, and an entry without a role counts as staff.
    for (const Json& member : members) {
        if (member.is_object() && idOf(member.value("user_id", Json())) == userId)
            return member.value("role", std::string("staff"));
    }
    return std::nullopt;
}

Json currentStoreRecord(const Json& store, const std::string& role)
{
    Json record = Json::object();
    record["id"] = store.value("id", Json());
    record["name"] = store.value("name", Json());
    record["slug"] = store.value("slug", Json());
    record["role"] = role;
    record["workspace_mode"] = store.value("workspace_mode", std::string("full"));
    record["capabilities"] = capabilitiesFor(role);
    // Other stored fields pass through, except the member list and the referral code. Keys already
    // set are skipped, so a stored "role" or "capabilities" cannot override the values worked out
    // for this member.
    for (const auto& [key, value] : store.items()) {
        if (key != "members" && key != "referral_code" && !record.contains(key))
            record[key] = value;
    }
    return record;
}

Json userRecord(DevServer& server, const Json& user)
{
    const long long userId = idOf(user.value("id", Json())).value_or(0);
    Json stores = Json::array();
    const Json& all = server.data()["stores"];
    if (all.is_array()) {
        for (const Json& store : all) {
            if (!store.is_object())
                continue;
            // The role doubles as the membership test: stores the user does not belong to are left
            // out.
            if (const auto role = memberRole(store, userId)) {
                stores.push_back(Json{{"id", store.value("id", Json())},
                                      {"name", store.value("name", Json())},
                                      {"role", *role},
                                      {"workspace_mode", store.value("workspace_mode", std::string("full"))}});
            }
        }
    }
    Json record = Json::object();
    record["id"] = user.value("id", Json());
    record["name"] = user.value("name", Json());
    record["phone"] = user.value("phone", Json());
    record["needs_profile"] = user.value("needs_profile", false);
    record["stores"] = std::move(stores);
    return record;
}

std::string issueToken(DevServer& server, long long userId)
{
    // 256 bits from the system's entropy source: not guessable from earlier tokens.
    std::random_device entropy;
    std::string token;
    char hex[9];
    for (int i = 0; i < 8; ++i) {
        // %08x pads with zeros, so eight rounds give 64 hex characters whatever the values: 42
        // becomes "0000002a". The buffer holds eight digits and the terminator.
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(entropy()));
        token += hex;
    }
    // Maps token to user id, so one user can hold several tokens at once, and revoking one leaves
    // the others working.
    server.data()["tokens"][token] = userId;
    return token;
}

void revokeToken(DevServer& server, const std::string& token)
{
    Json& tokens = server.data()["tokens"];
    if (tokens.is_object())
        tokens.erase(token);
}

std::optional<std::string> bearerToken(const RecordedRequest& request)
{
    const auto header = request.header("authorization");
    static const std::string prefix = "Bearer ";
    // rfind from position 0 tests just the start of the header. The match is case-sensitive, and a
    // bare "Bearer " with nothing after it counts as no token.
    if (!header || header->rfind(prefix, 0) != 0 || header->size() == prefix.size())
        return std::nullopt;
    return header->substr(prefix.size());
}

// On return either user or denied is set, not both, so a caller that passes the bool test has a
// user to dereference.
Caller signedIn(DevServer& server, const RecordedRequest& request)
{
    Caller caller;
    const auto token = bearerToken(request);
    const Json& tokens = server.data()["tokens"];
    // A token whose user is no longer in the list leaves user null and ends in the same 401 as an
    // unknown token.
    if (token && tokens.is_object() && tokens.contains(*token)) {
        if (const auto userId = idOf(tokens.at(*token)))
            caller.user = findUser(server, *userId);
    }
    if (!caller.user)
        caller.denied = Reply::error(401, "Unauthenticated.");
    return caller;
}

Caller inStore(DevServer& server, const RecordedRequest& request)
{
    Caller caller = signedIn(server, request);
    if (!caller)
        return caller;
    const auto header = request.header("x-store-id");
    // Wrapping the header text in Json sends it through idOf's string branch, so " 2 " gives 2,
    // while "abc" gets the same 400 as a missing header.
    const auto storeId = header ? idOf(Json(trimmed(*header))) : std::nullopt;
    if (!storeId) {
        caller.denied = Reply::error(400, "فروشگاه انتخاب نشده است.");
        return caller;
    }
    caller.store = findStore(server, *storeId);
    if (!caller.store) {
        caller.denied = Reply::error(404, "فروشگاه پیدا نشد.");
        return caller;
    }
    const auto role = memberRole(*caller.store, idOf(caller.user->value("id", Json())).value_or(0));
    if (!role) {
        // Cleared so that a refused caller carries no store and storeIdOf gives 0 for it. The user
        // stays set.
        caller.store = nullptr;
        caller.denied = Reply::error(403, "به این فروشگاه دسترسی ندارید.");
        return caller;
    }
    caller.role = *role;
    return caller;
}

long long storeIdOf(const Caller& caller)
{
    return caller.store ? idOf(caller.store->value("id", Json())).value_or(0) : 0;
}

bool ofStore(const Json& item, long long storeId)
{
    // An item with no readable store_id yields nullopt, which differs even from the 0 that
    // storeIdOf gives for a caller without a store.
    return item.is_object() && idOf(item.value("store_id", Json())) == storeId;
}

bool ofStore(const Json& item, const Caller& caller)
{
    return ofStore(item, storeIdOf(caller));
}

Json& listOf(DevServer& server, const char* name)
{
    Json& list = server.data()[name];
    // Looking up a missing name has just created a null, which becomes an empty array here. A
    // value of another type is replaced too, and its content is lost.
    if (!list.is_array())
        list = Json::array();
    return list;
}

bool botConnected(DevServer& server, long long storeId, const std::string& type)
{
    // The first channel of this store and type decides, even if a later one is active. With no
    // channels stored the lookup yields null, and a loop over null runs zero times.
    for (const Json& channel : server.data()["channels"]) {
        if (channel.is_object() && idOf(channel.value("store_id", Json())) == storeId && channel.value("type", Json()) == type)
            return channel.value("is_active", false) == true;
    }
    return false;
}

} // namespace orvanta::devserver
