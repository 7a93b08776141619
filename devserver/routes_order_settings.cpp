// The store's order settings: shipping methods (which the manual order form
// reads too) and the payment methods every channel shares.
#include "seed_routes.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <utility>
#include <vector>

namespace orvanta::devserver {

namespace {

// Serves a store's shipping and payment settings over four routes, a read and a write for each.
// The handlers take the server lock, resolve the caller with inStore and work on the store's
// entry, which entryOf finds or makes inside a list shared by the stores. A write first passes the
// body through a refuse function, which returns the first error it meets or nothing, and touches
// the entry only afterwards, so a refused request leaves the settings as they were. The save code
// leans on those checks for the types it reads, so a new field needs its check before its copy.
constexpr size_t kMaxMethods = 20;

// The store's entry of a per-store list, made on first use.
Json& entryOf(DevServer& server, const char* list, long long storeId, const Json& fresh)
{
    Json& all = server.data()[list];
    if (!all.is_array())
        all = Json::array();
    for (Json& entry : all) {
        if (entry.is_object() && idOf(entry.value("store_id", Json())) == storeId)
            return entry;
    }
    // The copy is stamped with the store's id because the loop above searches by it; without the
    // stamp the next call would append a second entry.
    Json entry = fresh;
    entry["store_id"] = storeId;
    all.push_back(std::move(entry));
    // The reference points into the array, so it holds only until another entry is appended.
    return all.back();
}

// Works on a copy: the stored entry must keep its store_id, or entryOf could not find it again.
Json withoutStore(Json entry)
{
    entry.erase("store_id");
    return entry;
}

// Zero passes, the text "500" does not. The type test comes first because get<double>() throws on
// a value that is not a number.
bool isAmount(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0;
}

// ---- shipping ----------------------------------------------------------------

std::optional<Reply> refuseMethod(const Json& method, size_t index)
{
    // Errors are keyed by the place in the sent list, counted from 0: a bad price in the second
    // method is reported at methods.1.price.
    const std::string at = "methods." + std::to_string(index) + ".";
    if (!method.is_object())
        return Reply::validation("methods." + std::to_string(index), "روش ارسال نامعتبر است.");
    const Json name = method.value("name", Json());
    if (!name.is_string() || trimmed(name.get<std::string>()).empty())
        return Reply::validation(at + "name", "نام روش ارسال الزامی است.");
    if (name.get<std::string>().size() > 120)
        return Reply::validation(at + "name", "نام روش ارسال طولانی است.");
    static const std::set<std::string> costTypes{"fixed", "cod", "free"};
    // The default stands in only for an absent key. A cost_type sent as null comes through as null
    // and is refused.
    const Json cost = method.value("cost_type", Json("fixed"));
    if (!cost.is_string() || !costTypes.count(cost.get<std::string>()))
        return Reply::validation(at + "cost_type", "نوع هزینه ارسال معتبر نیست.");
    if (!isAmount(method.value("price", Json(0))))
        return Reply::validation(at + "price", "هزینه ارسال باید عددی نامنفی باشد.");
    static const std::set<std::string> providers{"post", "tipax", "chapar", "mahex", "snapp"};
    const Json provider = method.value("tracking_provider", Json());
    if (!provider.is_null() && !(provider.is_string() && providers.count(provider.get<std::string>())))
        return Reply::validation(at + "tracking_provider", "سامانه رهگیری انتخاب\u200cشده معتبر نیست.");
    // A null is refused here too, since savedMethods reads these flags with a bool default and
    // value() throws when the stored type does not convert.
    for (const char* flag : {"free_shipping_eligible", "is_active"}) {
        if (method.contains(flag) && !method[flag].is_boolean())
            return Reply::validation(at + flag, "این مقدار باید درست یا نادرست باشد.");
    }
    if (method.contains("sort") && !method["sort"].is_number_integer())
        return Reply::validation(at + "sort", "ترتیب روش باید عدد صحیح باشد.");
    if (method.contains("eta_text") && !method["eta_text"].is_string())
        return Reply::validation(at + "eta_text", "زمان تحویل باید متن باشد.");
    return std::nullopt;
}

std::optional<Reply> refuseShipping(const Json& body)
{
    if (!body.is_object())
        return Reply::error(422, "بدنه درخواست نامعتبر است.");
    if (body.contains("enabled") && !body["enabled"].is_boolean())
        return Reply::validation("enabled", "این مقدار باید درست یا نادرست باشد.");
    const Json threshold = body.value("free_shipping_min", Json());
    if (!threshold.is_null() && !isAmount(threshold))
        return Reply::validation("free_shipping_min", "آستانه ارسال رایگان باید عددی نامنفی باشد.");
    const Json methods = body.value("methods", Json::array());
    if (!methods.is_array())
        return Reply::validation("methods", "فهرست روش\u200cها نامعتبر است.");
    // The message spells out the limit, so it has to change together with kMaxMethods.
    if (methods.size() > kMaxMethods)
        return Reply::validation("methods", "حداکثر ۲۰ روش ارسال مجاز است.");
    for (size_t i = 0; i < methods.size(); ++i) {
        if (auto refused = refuseMethod(methods[i], i))
            return refused;
    }
    return std::nullopt;
}

// Methods keep their ids (a digit string counts as the number); new ones get
// the next free id; the list is kept in the order of "sort".
Json savedMethods(const Json& sent, const Json& before)
{
    // One counter runs through the whole request, so several new methods in it get different ids.
    long long next = nextId(before);
    Json methods = Json::array();
    for (const Json& method : sent) {
        Json saved = Json::object();
        const auto id = idOf(method.value("id", Json()));
        // An id is kept only if the stored list has it. With 1 and 2 stored, a sent id of 9 counts
        // as new and is replaced by the next free one.
        const bool known = id && std::any_of(before.begin(), before.end(), [&](const Json& m) {
            return m.is_object() && idOf(m.value("id", Json())) == id;
        });
        saved["id"] = known ? *id : next++;
        saved["name"] = trimmed(method["name"].get<std::string>());
        // Only "fixed" keeps its price: a "cod" method sent with 30000 is stored with 0.
        saved["price"] = method.value("cost_type", std::string("fixed")) == "fixed" ? method.value("price", Json(0)) : Json(0);
        saved["cost_type"] = method.value("cost_type", std::string("fixed"));
        saved["free_shipping_eligible"] = method.value("free_shipping_eligible", true);
        saved["tracking_provider"] = method.value("tracking_provider", Json());
        saved["eta_text"] = trimmed(method.value("eta_text", std::string()));
        saved["is_active"] = method.value("is_active", true);
        // The size is the number of methods saved so far, which is the place in the sent list: a
        // third method without "sort" gets 2.
        saved["sort"] = method.value("sort", Json(static_cast<long long>(methods.size())));
        methods.push_back(std::move(saved));
    }
    // By "sort", equal ones in the order sent.
    std::vector<std::pair<double, std::size_t>> order;
    // Pairs compare by sort value, then by index, so std::sort needs no stable variant. Sorts 5,
    // 1, 5 become (1,1), (5,0), (5,2).
    for (std::size_t i = 0; i < methods.size(); ++i)
        order.emplace_back(methods[i]["sort"].get<double>(), i);
    std::sort(order.begin(), order.end());
    Json sorted = Json::array();
    for (const auto& [sort, index] : order)
        sorted.push_back(std::move(methods[index]));
    return sorted;
}

void registerShipping(DevServer& server)
{
    // Static, so the handlers can use it without capturing it and after this function has
    // returned.
    static const Json fresh = Json{{"enabled", false}, {"free_shipping_min", nullptr}, {"methods", Json::array()}};
    server.route("GET", "/shipping/settings", [&server](const RecordedRequest& request, const std::smatch&) {
        // A read needs the lock as well, because entryOf may append the store's entry to the
        // shared list.
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", withoutStore(entryOf(server, "shipping_settings", storeIdOf(caller), fresh))}});
    });
    server.route("PATCH", "/shipping/settings", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        if (auto refused = refuseShipping(body))
            return *refused;
        Json& entry = entryOf(server, "shipping_settings", storeIdOf(caller), fresh);
        // A field left out is reset, not kept: without "methods" the saved list becomes empty. The
        // client has to send the full settings each time.
        entry["enabled"] = body.value("enabled", false);
        entry["free_shipping_min"] = body.value("free_shipping_min", Json());
        // The old list is read before it is overwritten; that is how methods keep their ids
        // through a save.
        entry["methods"] = savedMethods(body.value("methods", Json::array()), entry.value("methods", Json::array()));
        return Reply::json(Json{{"data", withoutStore(entry)}, {"message", "تنظیمات ارسال ذخیره شد."}});
    });
}

// ---- payment -----------------------------------------------------------------

const char* const kPaymentFlags[] = {"card_enabled", "shetab_verify_enabled", "zarinpal_enabled", "zarinpal_sandbox"};
// The names in these two lists drive both the checks and the copying. A new one also needs a
// default in fresh, or a store that has saved nothing would not get the key.
const char* const kPaymentTexts[] = {"card_number", "card_holder", "card_bank", "receipt_note", "shetab_verify_api_key",
                                     "zarinpal_merchant_id"};

std::optional<Reply> refusePayment(const Json& body)
{
    if (!body.is_object())
        return Reply::error(422, "بدنه درخواست نامعتبر است.");
    // Presence is tested before the type because operator[] on a const Json must not be given a
    // missing key.
    for (const char* key : kPaymentFlags) {
        if (!body.contains(key))
            return Reply::validation(key, std::string("فیلد ") + key + " الزامی است.");
        if (!body[key].is_boolean())
            return Reply::validation(key, "این مقدار باید درست یا نادرست باشد.");
    }
    for (const char* key : kPaymentTexts) {
        if (!body.contains(key))
            return Reply::validation(key, std::string("فیلد ") + key + " الزامی است.");
        if (!body[key].is_null() && !body[key].is_string())
            return Reply::validation(key, "این مقدار باید متن باشد.");
    }
    // Null reads as empty text. The loops above have made sure that the keys exist and hold null
    // or a string.
    const auto text = [&](const char* key) { return body[key].is_string() ? trimmed(body[key].get<std::string>()) : std::string(); };
    static const std::regex card("[0-9]{16}");
    // A number that is given must be right even while card payment is off. regex_match has to
    // cover the whole text, so one with spaces inside fails.
    if (!text("card_number").empty() && !std::regex_match(text("card_number"), card))
        return Reply::validation("card_number", "شماره کارت باید ۱۶ رقم باشد.");
    if (body["card_enabled"] == true && text("card_number").empty())
        return Reply::validation("card_number", "برای کارت\u200cبه\u200cکارت شماره کارت را وارد کنید.");
    if (body["card_enabled"] == true && text("card_holder").empty())
        return Reply::validation("card_holder", "نام صاحب کارت را وارد کنید.");
    // 8, 4, 4, 4 and 12 hex digits with 4 dashes make the 36 characters named in the message. The
    // id is tested only while the method is on.
    static const std::regex merchant("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");
    if (body["zarinpal_enabled"] == true && !std::regex_match(text("zarinpal_merchant_id"), merchant))
        return Reply::validation("zarinpal_merchant_id", "مرچنت\u200cآیدی زرین\u200cپال معتبر نیست (۳۶ نویسه).");
    static const std::regex key("[A-Za-z0-9]{32,64}");
    if (body["shetab_verify_enabled"] == true && !std::regex_match(text("shetab_verify_api_key"), key))
        return Reply::validation("shetab_verify_api_key", "کلید API شتاب باید ۳۲ تا ۶۴ حرف و رقم لاتین باشد.");
    return std::nullopt;
}

void registerPayment(DevServer& server)
{
    static const Json fresh = Json{{"card_enabled", true}, {"card_number", ""}, {"card_holder", ""}, {"card_bank", ""},
                                   {"receipt_note", ""}, {"shetab_verify_enabled", false}, {"shetab_verify_api_key", ""},
                                   {"zarinpal_enabled", false}, {"zarinpal_merchant_id", ""}, {"zarinpal_sandbox", false}};
    server.route("GET", "/store/payment", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", withoutStore(entryOf(server, "store_payment", storeIdOf(caller), fresh))}});
    });
    server.route("PUT", "/store/payment", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (caller.role != "owner" && caller.role != "admin" && caller.role != "finance_manager")
            return Reply::error(403, "تغییر روش\u200cهای پرداخت فقط برای مدیر فروشگاه مجاز است.");
        const Json body = request.json();
        if (auto refused = refusePayment(body))
            return *refused;
        Json& entry = entryOf(server, "store_payment", storeIdOf(caller), fresh);
        // Copying by the key lists drops whatever else the body holds, such as a store_id, which
        // would tie the entry to another store.
        for (const char* key : kPaymentFlags)
            entry[key] = body[key];
        // Null is stored as empty text, so these fields stay strings as they are in fresh.
        for (const char* key : kPaymentTexts)
            entry[key] = body[key].is_string() ? trimmed(body[key].get<std::string>()) : std::string();
        return Reply::json(Json{{"data", withoutStore(entry)}, {"message", "تنظیمات پرداخت ذخیره شد."}});
    });
}

} // namespace

// The handlers keep a reference to server, so it has to outlive the routes.
void registerOrderSettingsRoutes(DevServer& server)
{
    registerShipping(server);
    registerPayment(server);
}

} // namespace orvanta::devserver
