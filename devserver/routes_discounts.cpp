// Discount codes: the list with statuses from dates and uses, the report,
// templates, unique generated codes, a preview of a code on a basket, and
// the codes themselves. Codes live in data()["discount_codes"].
#include "catalog_data.h"
#include "seed_routes.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

namespace orvanta::devserver {

namespace {


// Gives the live list, making an empty one when it is absent or not an array, so callers can loop
// or push without checking. Changes made through the reference change the server's data, so it may
// only be used under the mutex.
Json& codes(DevServer& server)
{
    Json& list = server.data()["discount_codes"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Reads an ISO date, trying the form with milliseconds first and the plain one after it. Null, a
// value that isn't text and an unreadable text all give nullopt, so a caller that must tell "no
// date" from "bad date" has to test for null itself, as readCode does.
std::optional<QDateTime> moment(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODate);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// Anything but a JSON number counts as 0, so the text "10" is 0 as well.
double number(const Json& value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// Works the status out anew each time, since it changes with the clock without anyone editing the
// code. The first match wins: a code that is switched off and also past its end is "inactive", not
// "expired".
std::string statusOf(const Json& code)
{
    // Only a plain false switches a code off; a missing or null is_active leaves it on.
    if (code.value("is_active", Json(true)) == Json(false))
        return "inactive";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both ends are inclusive: at the exact start the code is no longer scheduled, and at the
    // exact end it is not yet expired. A code without dates passes both checks.
    if (const auto starts = moment(code.value("starts_at", Json())); starts && *starts > now)
        return "scheduled";
    if (const auto ends = moment(code.value("expires_at", Json())); ends && *ends < now)
        return "expired";
    // With max_uses 10, the code is depleted once used_count reaches 10. A null or missing limit
    // means no limit.
    const Json maxUses = code.value("max_uses", Json());
    if (maxUses.is_number() && number(code.value("used_count", Json(0))) >= number(maxUses))
        return "depleted";
    return "active";
}

// Makes the copy that goes to the client: the store's id and the list of uses are taken out, and
// the computed status is put in. The status lives only in this copy and is never written back to
// the stored code.
Json publicRecord(const Json& code)
{
    Json record = code;
    record.erase("store_id");
    record.erase("usages");
    record["status"] = statusOf(code);
    if (!record.contains("used_count"))
        record["used_count"] = 0;
    return record;
}

std::string upper(std::string text)
{
    // toupper is undefined for negative values, and the bytes of Persian text can be negative as
    // plain char, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Tells whether another code of the same store has this text, ignoring case, so "save-1" blocks
// "SAVE-1". Two stores may use the same code. exceptId leaves out the code being edited; callers
// with no code of their own pass 0.
bool codeTaken(DevServer& server, long long storeId, const std::string& code, long long exceptId)
{
    for (const Json& item : codes(server)) {
        const Json itemCode = item.value("code", Json());
        if (ofStore(item, storeId) && idOf(item.value("id", Json())) != exceptId && itemCode.is_string() && upper(itemCode.get<std::string>()) == upper(code))
            return true;
    }
    return false;
}

// Points into the stored list, so the result holds only until a code is added or removed. A code
// of another store gives null just like an unknown id, and the caller answers both with the same
// 404.
Json* findCode(DevServer& server, long long storeId, long long id)
{
    for (Json& item : codes(server)) {
        if (ofStore(item, storeId) && idOf(item.value("id", Json())) == id)
            return &item;
    }
    return nullptr;
}

// Asked before creating, editing and deleting. Reading, generating and previewing need only a
// caller that inStore lets in.
bool mayWrite(const Caller& caller)
{
    return caller.role == "owner" || caller.role == "admin" || caller.role == "staff";
}

// Checks a body and copies its fields into the code; the refusal otherwise.
std::optional<Reply> readCode(DevServer& server, long long storeId, const Json& body, Json& code, long long selfId)
{
    // A returned Reply is the refusal to send; nullopt means the fields are in place. All checks
    // come before the first write to the code, so a refused body leaves it as it was.
    if (!body.is_object())
        return Reply::validation("code", "درخواست نامعتبر است.");
    const Json codeValue = body.value("code", Json());
    // A code that isn't text is treated like a missing one. Trimming comes first, so a code made
    // of spaces is refused too.
    const std::string text = codeValue.is_string() ? trimmed(codeValue.get<std::string>()) : std::string();
    if (text.empty())
        return Reply::validation("code", "کد الزامی است.");
    if (codeTaken(server, storeId, text, selfId))
        return Reply::validation("code", "این کد قبلاً ثبت شده است.");
    // A missing type means "percent". The type is tested before the typed read because value()
    // throws when the stored kind doesn't fit; anything that isn't text becomes empty and fails
    // the next check.
    const std::string type = body.value("type", Json("percent")).is_string() ? body.value("type", std::string("percent")) : "";
    if (type != "percent" && type != "fixed" && type != "free_shipping")
        return Reply::validation("type", "نوع تخفیف نامعتبر است.");
    // A value that is missing or isn't a number counts as 0 and is refused below, except for free
    // shipping, which needs no value.
    const double value = number(body.value("value", Json(0)));
    if (type != "free_shipping" && value <= 0)
        return Reply::validation("value", "مقدار تخفیف معتبر وارد کنید.");
    // 100 itself is allowed. A fixed amount has no upper limit here; preview cuts it down to the
    // basket.
    if (type == "percent" && value > 100)
        return Reply::validation("value", "درصد تخفیف نمی\u200cتواند بیشتر از ۱۰۰ باشد.");
    const std::string channel = body.value("channel", Json("all")).is_string() ? body.value("channel", std::string("all")) : "";
    if (channel != "all" && channel != "telegram" && channel != "bale" && channel != "instagram" && channel != "hub")
        return Reply::validation("channel", "کانال نامعتبر است.");
    // Null is accepted and means no date, while any other value must be readable.
    for (const char* key : {"starts_at", "expires_at"}) {
        const Json when = body.value(key, Json());
        if (!when.is_null() && !moment(when))
            return Reply::validation(key, "تاریخ نامعتبر است.");
    }
    const auto starts = moment(body.value("starts_at", Json()));
    const auto ends = moment(body.value("expires_at", Json()));
    // A period of no length is refused as well, since equal moments fail this test.
    if (starts && ends && *ends <= *starts)
        return Reply::validation("expires_at", "تاریخ پایان باید بعد از تاریخ شروع باشد.");
    // Only these keys are taken from the body. The id, store_id, used_count and usages are not
    // among them, so a client can't set them.
    for (const char* key : {"title", "max_discount_amount", "max_uses", "max_uses_per_user", "min_order_amount", "first_order_only",
                            "stackable", "auto_suggest", "success_message", "conditions_hint", "internal_note", "product_ids",
                            "category_ids", "customer_ids", "starts_at", "expires_at", "is_active"}) {
        // A key that is absent leaves the stored value alone, while one sent as null overwrites
        // it; that is how a date or a limit is cleared.
        if (body.contains(key))
            code[key] = body[key];
    }
    // The trimmed text is stored in the case it was typed, as codeTaken ignores case anyway.
    code["code"] = text;
    code["type"] = type;
    // Free shipping stores 0 whatever value was sent with it.
    code["value"] = type == "free_shipping" ? Json(0) : body.value("value", Json(0));
    code["channel"] = channel;
    // A cap only applies to a percentage.
    if (type != "percent")
        code["max_discount_amount"] = nullptr;
    return std::nullopt;
}

Json templates()
{
    // Builds the fields a template fills into the form: the three common ones, then the extras,
    // which would win over a common field of the same name. The welcome template ends up with five
    // fields.
    const auto defaults = [](const char* title, const char* type, int value, Json extra) {
        Json d{{"title", title}, {"type", type}, {"value", value}};
        for (const auto& [key, v] : extra.items())
            d[key] = v;
        return d;
    };
    // The descriptions repeat the numbers in words, such as 100000 as "۱۰۰ هزار", so the text and
    // the defaults have to be changed together.
    return Json::array(
        {Json{{"title", "خوش\u200cآمد مشتری جدید"},
              {"description", "۱۰٪ تخفیف برای اولین خرید، حداکثر ۱۰۰ هزار تومان"},
              {"defaults", defaults("خوش\u200cآمد", "percent", 10, Json{{"first_order_only", true}, {"max_discount_amount", 100000}})}},
         Json{{"title", "ارسال رایگان"},
              {"description", "ارسال رایگان برای سفارش\u200cهای بالای ۵۰۰ هزار تومان"},
              {"defaults", defaults("ارسال رایگان", "free_shipping", 0, Json{{"min_order_amount", 500000}})}},
         Json{{"title", "تخفیف ثابت"}, {"description", "۵۰ هزار تومان تخفیف روی هر سفارش"}, {"defaults", defaults("تخفیف ثابت", "fixed", 50000, Json::object())}}});
}

// Tries the discount sent in the body, not a stored one, so a draft can be tested before it is
// saved; nothing is read from or written to the server's data. It checks the switch, the channel,
// the dates and the smallest basket, in that order, and the first failure gives the message.
Json preview(const Json& body)
{
    // A negative or missing subtotal counts as an empty basket.
    const double subtotal = std::max(0.0, number(body.value("subtotal", Json(0))));
    const std::string channel = body.value("channel", Json("telegram")).is_string() ? body.value("channel", std::string()) : "";
    const Json discount = body.value("discount", Json::object());
    // A refusal carries the same keys as a success, with no discount and the total unchanged, so
    // the page can read both alike.
    const auto refuse = [subtotal](const std::string& message) {
        return Json{{"valid", false}, {"message", message}, {"discount_amount", 0}, {"final_total", subtotal}, {"free_shipping", false}};
    };
    if (!discount.is_object())
        return refuse("کد تخفیف نامعتبر است.");
    if (discount.value("is_active", Json(true)) == Json(false))
        return refuse("این کد غیرفعال است.");
    const std::string codeChannel = discount.value("channel", Json("all")).is_string() ? discount.value("channel", std::string("all")) : "all";
    // A code for "all" fits any basket; otherwise the two channels must be the same.
    if (codeChannel != "all" && codeChannel != channel)
        return refuse("این کد در این کانال قابل استفاده نیست.");
    // The dates are judged with the same comparisons as in statusOf, so a code isn't scheduled in
    // the list and usable here.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto starts = moment(discount.value("starts_at", Json())); starts && *starts > now)
        return refuse("زمان استفاده از این کد هنوز نرسیده است.");
    if (const auto ends = moment(discount.value("expires_at", Json())); ends && *ends < now)
        return refuse("این کد منقضی شده است.");
    const Json minimum = discount.value("min_order_amount", Json());
    // A basket of exactly the minimum passes.
    if (minimum.is_number() && subtotal < minimum.get<double>())
        return refuse("مبلغ سبد کمتر از حداقل سفارش این کد است.");
    const std::string type = discount.value("type", Json("percent")).is_string() ? discount.value("type", std::string("percent")) : "percent";
    const double value = number(discount.value("value", Json(0)));
    double amount = 0;
    bool freeShipping = false;
    // Free shipping takes nothing off the basket: the amount stays 0 and only the flag tells the
    // page.
    if (type == "free_shipping") {
        freeShipping = true;
    } else if (type == "fixed") {
        // Never more than the basket, so the final total can't fall below zero.
        amount = std::min(value, subtotal);
    } else {
        // The draft hasn't been through readCode, so the percentage is held between 0 and 100
        // here. On a basket of 1500000, 10 percent is 150000; a cap of 100000 brings it down to
        // 100000 and leaves 1400000 to pay.
        amount = subtotal * std::clamp(value, 0.0, 100.0) / 100.0;
        const Json cap = discount.value("max_discount_amount", Json());
        // A null or missing cap means none.
        if (cap.is_number())
            amount = std::min(amount, cap.get<double>());
    }
    // Fractions are dropped from the discount: 15 percent of 999 is 149.85, which becomes 149 and
    // leaves 850.
    amount = std::floor(amount);
    return Json{{"valid", true}, {"message", "کد تخفیف قابل اعمال است."}, {"discount_amount", amount}, {"final_total", subtotal - amount},
                {"free_shipping", freeShipping}};
}

} // namespace

namespace {

// The list, its report and the ready-made templates.
void registerDiscountListRoutes(DevServer& server)
{
    server.route("GET", "/discount-codes", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        // An empty search matches everything. Both sides are put in capitals, so "save" finds
        // "SAVE-AB2CD".
        const std::string q = upper(catalog::asciiDigits(trimmed(request.queryValue("q").value_or(""))));
        const std::string status = request.queryValue("status").value_or("");
        Json data = Json::array();
        const Json& all = codes(server);
        // New codes are added at the end, so walking backwards lists the newest first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (!ofStore(*it, storeId))
                continue;
            // The record is made before filtering because the status is not in the stored code; it
            // exists only once publicRecord has worked it out.
            Json record = publicRecord(*it);
            if (!status.empty() && record["status"] != status)
                continue;
            // Read as Json first, since a title may be null or missing; such a field is searched
            // as empty text.
            const Json codeText = it->value("code", Json());
            const Json titleText = it->value("title", Json());
            // Dropped only when neither the code nor the title contains the search text.
            if (!q.empty() && upper(codeText.is_string() ? codeText.get<std::string>() : std::string()).find(q) == std::string::npos
                && upper(titleText.is_string() ? titleText.get<std::string>() : std::string()).find(q) == std::string::npos)
                continue;
            data.push_back(std::move(record));
        }
        return Reply::json(Json{{"data", data}});
    });

    // Covers all of the store's codes, whatever their status. The orders are added up from
    // used_count and the money from the recorded uses, so the two figures come from separate
    // fields.
    server.route("GET", "/discount-codes/report", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        long long total = 0, active = 0, orders = 0;
        double given = 0;
        for (const Json& code : codes(server)) {
            if (!ofStore(code, storeIdOf(caller)))
                continue;
            ++total;
            // The status is worked out at this moment, so the count can change between two calls
            // with no edit in between.
            active += statusOf(code) == "active" ? 1 : 0;
            orders += static_cast<long long>(number(code.value("used_count", Json(0))));
            for (const Json& usage : code.value("usages", Json::array()))
                given += number(usage.value("discount_amount", Json(0)));
        }
        return Reply::json(Json{{"data", Json{{"codes_total", total}, {"codes_active", active}, {"total_discount_given", given}, {"orders_with_discount", orders}}}});
    });

    server.route("GET", "/discount-codes/templates", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", templates()}});
    });
}

// A generated code, a preview of a code on a cart, a new code.
void registerDiscountDraftRoutes(DevServer& server)
{
    // Only proposes a code and saves nothing. It is free at the moment of the answer but not
    // reserved, which is why creating a code checks again through readCode.
    server.route("POST", "/discount-codes/generate", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        // A body that isn't an object, or a prefix that isn't text, is treated as no prefix.
        std::string prefix = body.is_object() && body.value("prefix", Json()).is_string() ? trimmed(body["prefix"].get<std::string>()) : "";
        std::string cleaned;
        // Keeps letters and digits only, in capitals: "summer-25" becomes "SUMMER25".
        for (const char c : prefix) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                cleaned += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (cleaned.empty())
            cleaned = "SAVE";
        // Cut after the cleaning, so dropped characters don't use up the 16. With the dash and
        // five more characters, a code is at most 22 long.
        cleaned = cleaned.substr(0, 16);
        // Seeded once and then shared by all calls. The engine has no lock of its own and relies
        // on the mutex held above.
        static std::mt19937 random(std::random_device{}());
        // I, O, 0 and 1 are not in the set, so they can't be mistaken for one another in the
        // random part.
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string code;
        // Draws again until the store has no such code. The set has 32 characters, since sizeof -
        // 1 leaves out the closing zero, and five of them give 33554432 endings for each prefix.
        do {
            code = cleaned + "-";
            for (int i = 0; i < 5; ++i)
                code += alphabet[random() % (sizeof(alphabet) - 1)];
        } while (codeTaken(server, storeIdOf(caller), code, 0));
        return Reply::json(Json{{"data", Json{{"code", code}}}});
    });

    server.route("POST", "/discount-codes/preview", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // preview calls value() on the body, which needs an object, so anything else is replaced
        // by an empty one.
        const Json body = request.json();
        return Reply::json(Json{{"data", preview(body.is_object() ? body : Json::object())}});
    });

    server.route("POST", "/discount-codes", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!mayWrite(caller))
            return Reply::error(403, "اجازه مدیریت کدهای تخفیف ندارید.");
        const long long storeId = storeIdOf(caller);
        Json& list = codes(server);
        // The fields a client can't set are filled in here, before readCode adds the rest.
        Json code{{"id", nextId(list)}, {"store_id", storeId}, {"used_count", 0}, {"usages", Json::array()}};
        // Nothing is in the list yet, so a refusal leaves the data untouched. The 0 means there is
        // no code of its own to leave out of the duplicate check.
        if (auto refused = readCode(server, storeId, request.json(), code, 0))
            return *refused;
        list.push_back(code);
        return Reply::json(Json{{"message", "کد تخفیف ساخته شد."}, {"data", publicRecord(code)}}, 201);
    });
}

// One code: read, edited, deleted.
void registerDiscountCodeRoutes(DevServer& server)
{
    // The pattern takes digits only, so "report" and "templates" can't be mistaken for an id.
    server.route("GET", R"(/discount-codes/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto id = idOf(Json(match[1].str()));
        const Json* code = id ? findCode(server, storeIdOf(caller), *id) : nullptr;
        if (!code)
            return Reply::error(404, "کد تخفیف پیدا نشد.");
        Json record = publicRecord(*code);
        double given = 0;
        Json lastUsed;
        Json usages = Json::array();
        // The uses are read in stored order, so lastUsed ends with the applied_at of the last one.
        // A code never used keeps it null.
        for (const Json& usage : code->value("usages", Json::array())) {
            given += number(usage.value("discount_amount", Json(0)));
            lastUsed = usage.value("applied_at", Json());
            usages.push_back(usage);
        }
        // Turned round only after the loop, which needs the stored order; the client gets the last
        // use first.
        std::reverse(usages.begin(), usages.end());
        // used_count and orders_count carry the same number under two names, as each use is
        // counted as one order.
        record["stats"] = Json{{"used_count", code->value("used_count", Json(0))},
                               {"max_uses", code->value("max_uses", Json())},
                               {"total_discount_given", given},
                               {"orders_count", code->value("used_count", Json(0))},
                               {"last_used_at", lastUsed}};
        record["recent_usages"] = usages;
        return Reply::json(Json{{"data", record}});
    });

    server.route("PATCH", R"(/discount-codes/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!mayWrite(caller))
            return Reply::error(403, "اجازه مدیریت کدهای تخفیف ندارید.");
        const long long storeId = storeIdOf(caller);
        const auto id = idOf(Json(match[1].str()));
        Json* code = id ? findCode(server, storeId, *id) : nullptr;
        if (!code)
            return Reply::error(404, "کد تخفیف پیدا نشد.");
        // Works on a copy and puts it back only after readCode accepts it. The pointer stays good
        // until then, because nothing is added to or removed from the list in between.
        Json changed = *code;
        // The code's own id is passed, so saving it under its present name is not refused as a
        // duplicate.
        if (auto refused = readCode(server, storeId, request.json(), changed, *id))
            return *refused;
        *code = changed;
        return Reply::json(Json{{"message", "کد تخفیف ذخیره شد."}, {"data", publicRecord(changed)}});
    });

    server.route("DELETE", R"(/discount-codes/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!mayWrite(caller))
            return Reply::error(403, "اجازه مدیریت کدهای تخفیف ندارید.");
        const long long storeId = storeIdOf(caller);
        const auto id = idOf(Json(match[1].str()));
        Json& list = codes(server);
        // Walks the list itself instead of calling findCode, because erase needs an iterator.
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (ofStore(*it, storeId) && idOf(it->value("id", Json())) == id) {
                // Takes the record of uses away with the code, so its discounts also leave the
                // report. Erasing spoils the iterator, and the handler returns without touching it
                // again.
                list.erase(it);
                return Reply::json(Json{{"message", "کد تخفیف حذف شد."}});
            }
        }
        return Reply::error(404, "کد تخفیف پیدا نشد.");
    });
}

} // namespace

// The three calls may come in any order, since no path fits two routes of the same method. The
// handlers keep a reference to the server, which must therefore outlive its routes.
void registerDiscountRoutes(DevServer& server)
{
    registerDiscountListRoutes(server);
    registerDiscountDraftRoutes(server);
    registerDiscountCodeRoutes(server);
}

} // namespace orvanta::devserver
