// Messages through the store's bots: broadcasts to the customers who started
// a bot (filter options, the filtered audience paged, a sent broadcast that
// goes pending → running → done over a few seconds with some failures), and
// Bale Safir's test message. The audience is the store's sample customers of
// that bot and a few hundred more made from a fixed pattern, so filters and
// paging have something to show.
#include "inbox_data.h"
#include "seed_routes.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace orvanta::devserver {

namespace {

constexpr int generatedAudience = 320;
// One in this many of the customers reached counts as failed, rounded down: 100 reached show 7
// failed and 93 sent.
constexpr long long failEvery = 13;

const char* const audienceCities[] = {"تهران", "مشهد", "اصفهان", "شیراز", "تبریز", "کرج", "رشت"};
const char* const firstNames[] = {"مریم", "علی", "نگار", "رضا", "سارا", "حسین", "زهرا", "امیر", "فاطمه", "محمد", "الهام", "کاوه"};
const char* const lastNames[] = {"کاظمی", "رضایی", "موسوی", "احمدی", "کریمی", "حسینی", "محمدی", "امینی", "جعفری", "نوری"};
const char* const tierKeys[] = {"", "bronze", "silver", "gold", "vip"};

// A steady clock isn't moved by changes to the system time, so a broadcast can't jump back or
// ahead. Its zero point is arbitrary: only differences between two readings mean something, and
// created_at needs the wall clock instead.
long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One customer of a bot with what the filters read.
struct AudienceMember
{
    // Only this part goes out to the client; the fields below serve the filters and the city
    // counts.
    Json row; // what the preview lists
    std::string city;
    long long ordersCount = 0;
    long long lastOrderDays = -1; // -1: never ordered
    std::set<long long> categoryIds;
    std::string tier;
    bool abandonedCart = false;
    bool hasWallet = false;
};

// Keeps the order of the stored list, because audienceOf picks from the result by position.
// Categories without a whole-number id are left out.
std::vector<long long> storeCategoryIds(DevServer& server, long long storeId)
{
    std::vector<long long> ids;
    for (const Json& category : listOf(server, "categories")) {
        if (category.is_object() && ofStore(category, storeId) && category.value("id", Json()).is_number_integer())
            ids.push_back(category["id"].get<long long>());
    }
    return ids;
}

// What the store's orders say of each customer who placed them.
struct Bought
{
    long long count = 0;
    long long newestMs = 0;
};

// Keyed by customer id, so a customer without orders has no key at all. Orders with no customer
// object or no usable id are skipped. Taking the maximum date means the orders may be stored in
// any order, and newestMs stays 0 if none carries a date as text.
std::map<long long, Bought> boughtBy(DevServer& server, long long storeId)
{
    std::map<long long, Bought> out;
    for (const Json& order : listOf(server, "orders")) {
        if (!order.is_object() || !ofStore(order, storeId) || !order.contains("customer") || !order["customer"].is_object())
            continue;
        const auto id = idOf(order["customer"].value("id", Json()));
        if (!id)
            continue;
        Bought& bought = out[*id];
        ++bought.count;
        const Json at = order.value("created_at", Json());
        bought.newestMs = std::max(bought.newestMs, at.is_string() ? inbox::millisOf(at.get<std::string>()) : 0LL);
    }
    return out;
}

// The city of a customer's first address ("مشهد، احمدآباد، …"), or none.
std::string cityOf(const Json& customer)
{
    // A meta that is present but null gets past the default of value(), hence the separate
    // is_object check. The same goes for addresses that are no array or don't start with a text.
    const Json meta = customer.value("meta", Json::object());
    const Json addresses = meta.is_object() ? meta.value("addresses", Json::array()) : Json::array();
    if (!addresses.is_array() || addresses.empty() || !addresses[0].is_string())
        return {};
    const std::string address = addresses[0].get<std::string>();
    // Cuts at the first Persian comma. Without one, find gives npos and substr keeps the whole
    // address, which then stands as the city.
    return trimmed(address.substr(0, address.find("\u060C")));
}

// Built anew on every call, the store's own customers first and then the generated ones. Every
// made-up value comes from n by arithmetic, not from a random source, so the filter options, the
// preview's pages and the total of a send all work on the same people.
std::vector<AudienceMember> audienceOf(DevServer& server, long long storeId, const std::string& bot)
{
    std::vector<AudienceMember> members;
    const std::vector<long long> categories = storeCategoryIds(server, storeId);
    // Fills the gaps from n, which must not be negative as it is used for indexing. City and last
    // order are only set if still unknown, so they have to be read from real data before the call;
    // tier, cart and wallet are overwritten. For n = 7: the first city, 49 days if there are
    // orders, silver, an abandoned cart, no wallet.
    auto shape = [&](AudienceMember& m, long long n) {
        if (m.city.empty())
            m.city = audienceCities[n % std::size(audienceCities)];
        if (m.lastOrderDays < 0 && m.ordersCount > 0)
            m.lastOrderDays = (n * 7) % 120;
        if (m.ordersCount > 0 && !categories.empty()) {
            m.categoryIds.insert(categories[size_t(n) % categories.size()]);
            // Only the store's own customers get here, since generated ones with n divisible by 3
            // have no orders. With four categories, id 9 gets positions 1 and 3, while id 6 gets
            // position 2 twice, which the set keeps once.
            if (n % 3 == 0)
                m.categoryIds.insert(categories[size_t(n / 3) % categories.size()]);
        }
        m.tier = tierKeys[n % std::size(tierKeys)];
        m.abandonedCart = n % 6 == 1;
        m.hasWallet = n % 4 == 2;
    };
    // The store's own customers who reached it through this bot, with their
    // orders, last order and city read from the orders and addresses the
    // customer pages show.
    const std::map<long long, Bought> bought = boughtBy(server, storeId);
    // Goes through the same text form and parser as the orders' dates, so both sides of the
    // subtraction below are on the same scale.
    const long long now = inbox::millisOf(nowIso());
    for (const Json& customer : listOf(server, "customers")) {
        if (!customer.is_object() || !ofStore(customer, storeId) || customer.value("channel", Json()) != bot)
            continue;
        AudienceMember m;
        if (const auto id = idOf(customer.value("id", Json())); id && bought.count(*id)) {
            const Bought& own = bought.at(*id);
            m.ordersCount = own.count;
            // Whole days, rounded down: 36 hours count as 1. A date ahead of now is held at 0,
            // because a negative number would read as never ordered. With orders but no known date
            // it stays -1, and shape then makes up a value.
            m.lastOrderDays = own.newestMs > 0 ? std::max(0LL, (now - own.newestMs) / (24LL * 3600 * 1000)) : -1;
        }
        m.city = cityOf(customer);
        m.row = Json{{"id", customer.value("id", Json())},
                     {"name", customer.value("name", Json())},
                     {"phone", customer.value("phone", Json())},
                     {"external_id", customer.value("external_id", Json())},
                     {"orders_count", m.ordersCount}};
        shape(m, customer.value("id", Json(0)).is_number_integer() ? customer["id"].get<long long>() : 0);
        // Has to come after shape, which sets hasWallet from the pattern; here the customer's real
        // balance replaces it. A balance of zero, or one that is no number, means no wallet.
        m.hasWallet = customer.value("wallet_balance", Json(0)).is_number() && customer["wallet_balance"].get<double>() > 0;
        members.push_back(std::move(m));
    }
    // Gives each store a block of a million external ids for the bot. The largest step, 319 * 131
    // = 41789, stays well inside it, so neighbouring stores don't overlap.
    const long long base = (bot == "bale" ? 700000000LL : 540000000LL) + storeId * 1000000LL;
    for (long long n = 0; n < generatedAudience; ++n) {
        AudienceMember m;
        // Every third member has no orders, so both buyers and non-buyers have someone to show;
        // the rest have 1 to 5. For example n = 4 gives 1 + 4 = 5 and n = 5 gives 1 + 0 = 1.
        m.ordersCount = n % 3 == 0 ? 0 : 1 + n % 5;
        const bool named = n % 17 != 5;
        std::ostringstream phone;
        // Starting from 3000000 keeps the last part at seven digits, so the number comes to
        // eleven. The product is taken before the remainder: n = 10 gives 3000000 + 370.
        phone << "0912" << (3000000 + n * 37 % 1000000);
        // Dividing n by 3 for the last name makes it move at another pace than the first name: n =
        // 0 and n = 12 share a first name but take last names 0 and 4. Ids leave room for 10000
        // per store, so store 2 with n = 5 is 120005.
        m.row = Json{{"id", 100000 + storeId * 10000 + n},
                     {"name", named ? Json(std::string(firstNames[n % std::size(firstNames)]) + " " + lastNames[(n / 3) % std::size(lastNames)])
                                    : Json(nullptr)},
                     {"phone", n % 11 == 4 ? Json("") : Json(phone.str())},
                     {"external_id", std::to_string(base + n * 131)},
                     {"orders_count", m.ordersCount}};
        shape(m, n);
        members.push_back(std::move(m));
    }
    return members;
}

std::string queryOr(const RecordedRequest& request, const char* key, const std::string& fallback)
{
    return request.queryValue(key).value_or(fallback);
}

// The filters as a request sends them: the audience's query, the send's
// multipart fields, or the send's JSON body.
struct Filters
{
    // The defaults here and below filter nothing out, so a request that sends no field reaches the
    // bot's whole audience.
    std::string segment = "all";
    std::string orderedWithin = "any";
    bool abandonedCart = false;
    bool hasWallet = false;
    std::string city = "any";
    std::set<long long> categoryIds;
    std::string tier = "any";
    std::string channel = "telegram";
};

// Takes a list joined by commas and passes over pieces that are empty or not all digits:
// "3,7,x,,12" gives 3, 7 and 12. Repeated ids fall together in the set.
void addCategoryIds(Filters& f, const std::string& joined)
{
    std::stringstream list(joined);
    std::string id;
    while (std::getline(list, id, ',')) {
        if (!id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            f.categoryIds.insert(std::stoll(id));
    }
}

// The caller supplies the lookup, so a query and a multipart form share one set of names and
// defaults. The two flags count as on only for the exact text "1"; "true" leaves them off.
Filters fromText(const std::function<std::optional<std::string>(const char*)>& value)
{
    Filters f;
    f.segment = value("segment").value_or("all");
    f.orderedWithin = value("ordered_within_days").value_or("any");
    f.abandonedCart = value("abandoned_cart").value_or("0") == "1";
    f.hasWallet = value("has_wallet").value_or("0") == "1";
    f.city = value("city").value_or("any");
    addCategoryIds(f, value("category_ids").value_or(""));
    f.tier = value("loyalty_tier").value_or("any");
    f.channel = value("channel").value_or("telegram");
    return f;
}

// Needs a JSON object, which sendBroadcast checks first. Text fields are used only if they are
// strings, so the days have to come as "30"; the number 30 falls back to "any". The flags are real
// booleans here, not the "1" of the text form.
Filters fromJson(const Json& body)
{
    Filters f;
    auto text = [&](const char* key, const std::string& fallback) {
        const Json v = body.value(key, Json());
        return v.is_string() ? v.get<std::string>() : fallback;
    };
    f.segment = text("segment", "all");
    f.orderedWithin = text("ordered_within_days", "any");
    f.abandonedCart = body.value("abandoned_cart", false) == true;
    f.hasWallet = body.value("has_wallet", false) == true;
    f.city = text("city", "any");
    if (const Json ids = body.value("category_ids", Json::array()); ids.is_array()) {
        for (const Json& id : ids) {
            if (id.is_number_integer())
                f.categoryIds.insert(id.get<long long>());
        }
    }
    f.tier = text("loyalty_tier", "any");
    f.channel = text("channel", "telegram");
    return f;
}

// All filters have to hold together, and one left at its default lets everybody through.
bool matches(const AudienceMember& m, const Filters& f)
{
    if (f.segment == "buyers" && m.ordersCount == 0)
        return false;
    if (f.segment == "non_buyers" && m.ordersCount > 0)
        return false;
    // Non-buyers have no last order, so applying the limit to them would always leave nobody; for
    // that segment it is ignored. Otherwise the limit is inclusive: with "30", a last order 30
    // days ago passes and 31 doesn't.
    if (f.orderedWithin != "any" && f.segment != "non_buyers") {
        const long long days = std::atoll(f.orderedWithin.c_str());
        if (m.lastOrderDays < 0 || m.lastOrderDays > days)
            return false;
    }
    if (f.abandonedCart && !m.abandonedCart)
        return false;
    if (f.hasWallet && !m.hasWallet)
        return false;
    if (f.city != "any" && !f.city.empty() && m.city != f.city)
        return false;
    // One shared category is enough: picking more categories widens the audience, unlike adding
    // another kind of filter.
    if (!f.categoryIds.empty()) {
        const bool any = std::any_of(f.categoryIds.begin(), f.categoryIds.end(), [&](long long id) { return m.categoryIds.count(id) > 0; });
        if (!any)
            return false;
    }
    if (f.tier != "any" && !f.tier.empty() && m.tier != f.tier)
        return false;
    return true;
}

// The result points into the given vector, which must outlive it and stay unchanged. Callers
// therefore keep the audience in a variable of its own and don't pass a temporary.
std::vector<const AudienceMember*> filtered(const std::vector<AudienceMember>& all, const Filters& f)
{
    std::vector<const AudienceMember*> out;
    for (const AudienceMember& m : all) {
        if (matches(m, f))
            out.push_back(&m);
    }
    return out;
}

// Any channel other than "bale", an unknown one included, is read as telegram, so the rest of the
// code deals with just two values.
std::string botOf(const std::string& channel)
{
    return channel == "bale" ? "bale" : "telegram";
}

Json filterOptions(DevServer& server, long long storeId, const std::string& bot)
{
    const std::vector<AudienceMember> all = audienceOf(server, storeId, bot);
    // Every city the audience lives in: the sample's cities in their order,
    // then any other a customer's address names.
    std::vector<std::pair<std::string, long long>> counted;
    // Starting each sample city at zero fixes its place before counting; otherwise the order would
    // follow whichever customer came first. Cities still at zero are left out of the answer below.
    for (const char* city : audienceCities)
        counted.emplace_back(city, 0);
    for (const AudienceMember& m : all) {
        auto found = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == m.city; });
        if (found == counted.end())
            counted.emplace_back(m.city, 1);
        else
            ++found->second;
    }
    Json cities = Json::array();
    for (const auto& [city, count] : counted) {
        if (count > 0)
            cities.push_back(Json{{"name", city}, {"count", count}});
    }
    Json categories = Json::array();
    for (const Json& category : listOf(server, "categories")) {
        if (category.is_object() && ofStore(category, storeId))
            categories.push_back(Json{{"id", category.value("id", Json())}, {"name", category.value("name", Json())}});
    }
    Json tiers = Json::array();
    for (const Json& entry : listOf(server, "loyalty")) {
        if (!entry.is_object() || !ofStore(entry, storeId) || !entry.contains("settings"))
            continue;
        for (const Json& tier : entry["settings"].value("loyalty_tiers", Json::array()))
            tiers.push_back(Json{{"key", tier.value("key", Json())}, {"name", tier.value("name", Json())}, {"percent", tier.value("percent", Json())}});
    }
    // As the service answers them: a tier named again under the same key
    // (its newer percent), and an older tier known only by its slug.
    tiers.push_back(Json{{"key", "gold"}, {"name", "طلایی"}, {"percent", 9}});
    tiers.push_back(Json{{"slug", "vip"}, {"name", "ویژه"}, {"percent", 12}});
    return Json{{"cities", std::move(cities)}, {"categories", std::move(categories)}, {"loyalty_tiers", std::move(tiers)}};
}

// How far a broadcast is, from the time it was queued.
Json progressOf(const Json& record)
{
    // Works on a copy and derives everything from the time elapsed, so no timer runs and the
    // stored record never changes, however often it is asked for. While pending, the counts are
    // the zeros stored at the start.
    Json out = record;
    const long long total = record.value("total", 0LL);
    const long long elapsed = steadyMs() - record.value("queued_ms", 0LL);
    // 12 ms per recipient, held between 2.5 and 6 seconds: 10 people take 2500 ms, 300 take 3600
    // and 600 take 6000.
    const long long run = std::clamp<long long>(total * 12, 2500, 6000);
    constexpr long long waiting = 800;
    out.erase("queued_ms");
    out.erase("fails");
    out.erase("store_id");
    if (elapsed < waiting) {
        out["status"] = "pending";
        return out;
    }
    // With 300 people, 2600 ms after queuing: 300 * 1800 / 3600 = 150 reached, of which 150 / 13 =
    // 11 failed and 139 were sent. The min holds the count at the total once the run is over.
    const long long reached = std::min(total, total * (elapsed - waiting) / run);
    // Checked before the done case, so a broadcast marked to fail never ends as done. It shows as
    // running until half the run has passed, for 300 people 800 + 1800 = 2600 ms after queuing.
    if (record.value("fails", false) == true && elapsed >= waiting + run / 2) {
        out["status"] = "failed";
        out["sent"] = reached - reached / failEvery;
        out["failed"] = reached / failEvery;
        out["error"] = "ربات از سمت پیام\u200Cرسان محدود شد؛ ارسال متوقف شد.";
        return out;
    }
    out["status"] = reached >= total ? "done" : "running";
    out["sent"] = reached - reached / failEvery;
    out["failed"] = reached / failEvery;
    return out;
}

// An id that belongs to another store gives null just like an unknown one, so the route answers
// 404 for both. The pointer leads into the stored list and holds only until that list changes.
Json* findBroadcast(DevServer& server, long long storeId, long long id)
{
    for (Json& record : listOf(server, "broadcasts")) {
        if (record.is_object() && ofStore(record, storeId) && record.value("id", Json()) == id)
            return &record;
    }
    return nullptr;
}

std::string asciiDigits(const std::string& text)
{
    // Persian (U+06F0..) and Arabic-Indic (U+0660..) digits are two bytes each in UTF-8.
    std::string out;
    // A lead byte is looked at together with the one after it, and the extra step of i skips that
    // second byte. For example DB B5 (U+06F5) becomes '5'. Letters with the same lead byte, such
    // as DB 8C, fall outside the digit range and are copied byte by byte.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size() && (c == 0xDB || c == 0xD9)) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xDB && next >= 0xB0 && next <= 0xB9) {
                out += char('0' + (next - 0xB0));
                ++i;
                continue;
            }
            if (c == 0xD9 && next >= 0xA0 && next <= 0xA9) {
                out += char('0' + (next - 0xA0));
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Takes the lock itself, so the route only forwards to it. Nothing is written until role, content,
// bot and audience have all passed, so a refused request leaves no record.
Reply sendBroadcast(DevServer& server, const RecordedRequest& request)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (caller.role != "owner" && caller.role != "admin")
        return Reply::error(403, "فقط مالک یا ادمین فروشگاه می\u200Cتواند پیام گروهی بفرستد.");
    const long long storeId = storeIdOf(caller);
    Filters filters;
    std::string body;
    bool photo = false;
    if (!request.parts.empty()) {
        // Parts with a filename are uploads and are passed over, so a file can't stand in for a
        // text field. If a name comes twice, the first one counts.
        auto field = [&](const char* name) -> std::optional<std::string> {
            for (const auto& part : request.parts) {
                if (part.name == name && part.filename.empty())
                    return part.content;
            }
            return std::nullopt;
        };
        filters = fromText(field);
        body = field("body").value_or("");
        for (const auto& part : request.parts) {
            // An empty upload doesn't count as a photo. A real one makes the text optional; a JSON
            // body can't carry one, so there the text is required.
            if (part.name == "photo" && !part.content.empty())
                photo = true;
        }
    } else {
        const Json json = request.json();
        if (!json.is_object())
            return Reply::error(400, "درخواست معتبر نیست.");
        filters = fromJson(json);
        body = json.value("body", Json()).is_string() ? json["body"].get<std::string>() : std::string();
    }
    if (trimmed(body).empty() && !photo)
        return Reply::validation("body", "متن پیام یا تصویر لازم است.");
    const std::string bot = botOf(filters.channel);
    if (!botConnected(server, storeId, bot))
        return Reply::error(422, bot == "bale" ? "ربات بله وصل نیست." : "ربات تلگرام وصل نیست.");
    const std::vector<AudienceMember> all = audienceOf(server, storeId, bot);
    const long long total = static_cast<long long>(filtered(all, filters).size());
    if (total == 0)
        return Reply::validation("segment", "مخاطبی با این فیلتر نیست.");
    Json& list = listOf(server, "broadcasts");
    Json& flags = server.data()["broadcast_flags"];
    // The mark works once and is cleared here, after all the checks, so a refused request doesn't
    // use it up.
    const bool fails = flags.is_object() && flags.value("fail_next", false) == true;
    if (fails)
        flags["fail_next"] = false;
    // The total is fixed now and not counted again, so later changes to customers or orders don't
    // alter a broadcast under way. created_at is for display, while queued_ms drives the progress.
    Json record{{"id", nextId(list)},     {"store_id", storeId}, {"channel", bot},  {"status", "pending"},
                {"sent", 0},             {"failed", 0},         {"total", total}, {"body", body},
                {"has_photo", photo},    {"created_at", nowIso()}, {"queued_ms", steadyMs()}, {"fails", fails}};
    list.push_back(record);
    return Reply::json(Json{{"message", "پیام گروهی برای " + std::to_string(total) + " نفر در صف ارسال قرار گرفت."},
                            {"data", progressOf(record)}});
}

Reply testSafir(DevServer& server, const RecordedRequest& request)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    Json& stores = server.data()["bot_sections"];
    // Each level falls back to an empty object, so a store without saved settings ends up in the
    // "switched off" answer below and needs no case of its own.
    const Json safir = stores.is_object() && stores.contains(std::to_string(storeId))
                           ? stores[std::to_string(storeId)].value("bale", Json::object()).value("safir", Json::object())
                           : Json::object();
    if (safir.value("enabled", false) != true)
        return Reply::error(422, "سفیر بله خاموش است؛ ابتدا آن را روشن و ذخیره کنید.");
    if (safir.value("api_access_key", std::string()).empty() || !safir.value("bot_id", Json()).is_number_integer())
        return Reply::error(422, "کلید دسترسی و شناسه بات سفیر ذخیره نشده است.");
    const Json body = request.json();
    const Json phone = body.is_object() ? body.value("phone", Json()) : Json();
    // The prefix may be +98, 0098, 98, 0 or nothing, followed by 9 and nine more digits. The
    // pattern knows only ASCII digits, which is why asciiDigits has to run before the match.
    static const std::regex mobile(R"((\+98|0098|98|0)?9[0-9]{9})");
    const std::string number = phone.is_string() ? asciiDigits(trimmed(phone.get<std::string>())) : std::string();
    if (!std::regex_match(number, mobile))
        return Reply::validation("phone", "شماره موبایل معتبر نیست.");
    // The indexing creates the store's entry if there is none yet. Statistics that are missing or
    // no object start from 0, so the first test message brings total_sent to 1; other keys in
    // existing statistics are kept.
    Json& settings = server.data()["channel_settings"][std::to_string(storeId)];
    Json stats = settings.contains("safir_stats") && settings["safir_stats"].is_object() ? settings["safir_stats"]
                                                                                         : Json{{"total_sent", 0}};
    stats["total_sent"] = stats.value("total_sent", 0LL) + 1;
    stats["last_sent_at"] = nowIso();
    settings["safir_stats"] = std::move(stats);
    return Reply::json(Json{{"message", "پیام تست سفیر به " + number + " ارسال شد."}});
}

} // namespace

// Takes the lock itself, so call it without holding server.mutex(). The mark isn't tied to a
// store: it stays until the next accepted broadcast of any store.
void failNextBroadcast(DevServer& server)
{
    std::lock_guard lock(server.mutex());
    server.data()["broadcast_flags"]["fail_next"] = true;
}

void registerBotMessageRoutes(DevServer& server)
{
    server.route("GET", "/channels/telegram/broadcast/filter-options", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", filterOptions(server, storeIdOf(caller), botOf(queryOr(request, "channel", "telegram")))}});
    });

    server.route("GET", "/channels/telegram/broadcast/audience", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Filters filters = fromText([&](const char* key) { return request.queryValue(key); });
        const std::vector<AudienceMember> all = audienceOf(server, storeIdOf(caller), botOf(filters.channel));
        const std::vector<const AudienceMember*> matched = filtered(all, filters);
        // Text that is no number reads as 0 and is then raised to 1, so neither the page size nor
        // the division below can be zero.
        const long long perPage = std::clamp(std::atoll(queryOr(request, "per_page", "20").c_str()), 1LL, 100LL);
        const long long total = static_cast<long long>(matched.size());
        const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
        // A page beyond the end becomes the last page, not an empty one: 213 people at 20 a page
        // make 11 pages, so page 50 answers with page 11 and rows 200 to 212.
        const long long page = std::clamp(std::atoll(queryOr(request, "page", "1").c_str()), 1LL, std::max(1LL, lastPage));
        Json customers = Json::array();
        for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            customers.push_back(matched[size_t(i)]->row);
        return Reply::json(Json{{"data", Json{{"count", total},
                                              {"meta", Json{{"total", total}, {"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}}},
                                              {"customers", std::move(customers)}}}});
    });

    server.route("POST", "/channels/telegram/broadcast",
                 [&server](const RecordedRequest& request, const std::smatch&) { return sendBroadcast(server, request); });

    // At most 15 digits match, so the stoll in the handler can't overflow.
    server.route("GET", R"(/channels/telegram/broadcasts/([0-9]{1,15}))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json* record = findBroadcast(server, storeIdOf(caller), std::stoll(match[1].str()));
        if (!record)
            return Reply::error(404, "این پیام گروهی پیدا نشد.");
        return Reply::json(Json{{"data", progressOf(*record)}});
    });

    server.route("POST", "/channels/bale/safir/test",
                 [&server](const RecordedRequest& request, const std::smatch&) { return testSafir(server, request); });
}

} // namespace orvanta::devserver
