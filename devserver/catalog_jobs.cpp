/*
 * Runs catalog work as jobs kept in the server's JSON data, without a thread or timer of its own.
 * A request checks its input and queues a record holding the payload; later calls to advanceJobs
 * compare the clock with the time of queueing and do the work once two paces have passed. The
 * outcome goes back into the same record, which a poll reads through publicJob. Both routes hold
 * the mutex for the whole handler, because the helpers hand out references into the shared data.
 */
#include "catalog_jobs.h"

#include "catalog_data.h"

#include <cmath>
#include <stdexcept>

namespace orvanta::devserver::catalog {

namespace {

// Steady time, so a change of the system clock neither rushes nor stalls a job.
long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A missing setting is created as null by operator[], fails the integer test and gives 1500 ms.
long long paceOf(DevServer& server)
{
    const Json& pace = server.data()["catalog_job_pace_ms"];
    return pace.is_number_integer() ? pace.get<long long>() : 1500;
}

Json& jobs(DevServer& server)
{
    Json& list = server.data()["catalog_jobs"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

Json publicJob(const Json& job)
{
    Json shown = job;
    for (const char* key : {"store_id", "payload", "queued_ms"})
        shown.erase(key);
    return shown;
}

bool finished(const Json& job)
{
    const std::string status = job.value("status", std::string());
    return status == "completed" || status == "failed";
}

// The new price of one variant's field, or none to skip it.
std::optional<Json> changed(const Json& current, const std::string& mode, const Json& value)
{
    if (mode == "set") {
        // A JSON null clears the field; that differs from nullopt, which leaves it alone.
        if (value.is_null())
            return Json();
        return Json(std::llround(value.get<double>()));
    }
    if (!current.is_number())
        return std::nullopt;
    const double base = current.get<double>();
    // With a base of 200, adjust_amount -30 and adjust_percent -15 both give 170. A base of 20
    // with -30 gives -10 and is refused below rather than cut to 0.
    const double next = mode == "adjust_amount" ? base + value.get<double>() : base * (1 + value.get<double>() / 100);
    if (next < 0)
        return std::nullopt;
    return Json(std::llround(next));
}

// Fills the output arguments as it goes, so they count only when the returned status is 200;
// otherwise the reply is the validation error to send.
Reply readBulkPrices(const RecordedRequest& request, std::vector<long long>& ids, std::string& mode, std::string& target,
                     Json& value)
{
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("product_ids", "درخواست نامعتبر است.");
    const Json list = body.value("product_ids", Json());
    if (!list.is_array() || list.empty())
        return Reply::validation("product_ids", "محصولی انتخاب نشده است.");
    for (const Json& id : list) {
        // An id sent as text, such as "12", is refused, and one bad id refuses the whole request.
        const auto read = id.is_number_integer() ? idOf(id) : std::nullopt;
        if (!read)
            return Reply::validation("product_ids", "شناسه محصول نامعتبر است.");
        ids.push_back(*read);
    }
    mode = body.value("mode", std::string());
    if (mode != "set" && mode != "adjust_amount" && mode != "adjust_percent")
        return Reply::validation("mode", "نوع تغییر نامعتبر است.");
    target = body.value("target", std::string());
    if (target != "price" && target != "compare_at_price" && target != "both")
        return Reply::validation("target", "قیمت هدف نامعتبر است.");
    value = body.value("value", Json());
    if (value.is_null()) {
        // Null clears a field, which is allowed for compare_at_price alone; with "both" it would
        // clear the price too.
        if (mode != "set" || target != "compare_at_price")
            return Reply::validation("value", "مقدار را وارد کنید.");
    } else if (!value.is_number() || !std::isfinite(value.get<double>())) {
        return Reply::validation("value", "عدد نامعتبر است.");
    } else if (mode == "set" && value.get<double>() < 0) {
        return Reply::validation("value", "قیمت نمی\u200cتواند منفی باشد.");
    } else if (mode == "adjust_percent" && value.get<double>() <= -100) {
        // At -100 the factor 1 + value / 100 is 0 and below that it turns negative; -99 still
        // leaves a hundredth of the price.
        return Reply::validation("value", "کاهش باید کمتر از ۱۰۰٪ باشد.");
    }
    return Reply{};
}

} // namespace

void setJobPace(DevServer& server, std::chrono::milliseconds pace)
{
    std::lock_guard lock(server.mutex());
    // advanceJobs reads the pace on each call, so a new one also applies to jobs already queued.
    server.data()["catalog_job_pace_ms"] = pace.count();
}

Json queueJob(DevServer& server, long long storeId, const std::string& kind, Json payload)
{
    Json& list = jobs(server);
    const long long id = nextId(list);
    Json job{{"id", id},         {"store_id", storeId},     {"kind", kind},      {"status", "queued"},
             {"created_at", nowIso()}, {"queued_ms", steadyMs()}, {"payload", std::move(payload)}};
    list.push_back(job);
    return publicJob(job);
}

void advanceJobs(DevServer& server)
{
    const long long pace = paceOf(server);
    const long long now = steadyMs();
    for (Json& job : jobs(server)) {
        if (finished(job))
            continue;
        // With a pace of 1500 a job is queued until 1500 ms, running until 3000 ms and then done
        // in this call. With a pace of 0 both tests fail and it finishes on the first call. Calls
        // far apart can skip the running state.
        const long long elapsed = now - job.value("queued_ms", now);
        if (elapsed < pace)
            continue;
        if (elapsed < 2 * pace) {
            job["status"] = "running";
            continue;
        }
        const long long storeId = idOf(job.value("store_id", Json())).value_or(0);
        const std::string kind = job.value("kind", std::string());
        try {
            // The right side is evaluated first, so a throw leaves no result key behind, and
            // adding that key cannot move payload while the work reads it. A kind other than
            // bulk_prices runs as a price import.
            job["result"] = kind == "bulk_prices" ? applyBulkPrices(server, storeId, job["payload"])
                                                  : applyPriceImport(server, storeId, job["payload"]);
            job["status"] = "completed";
        } catch (const std::exception& e) {
            job["status"] = "failed";
            job["error_message"] = e.what();
        }
        job.erase("payload");
        job["finished_at"] = nowIso();
    }
}

// Counts are of active variants, not products: unknown products and inactive variants appear in
// neither updated nor skipped.
Json applyBulkPrices(DevServer& server, long long storeId, const Json& payload)
{
    const std::string mode = payload.value("mode", std::string());
    const std::string target = payload.value("target", std::string());
    const Json value = payload.value("value", Json());
    long long updated = 0, skipped = 0, pushOk = 0, pushFailed = 0;
    const Json* store = findStore(server, storeId);
    const bool pushes = store && pushesPrices(*store);
    for (const Json& id : payload.value("product_ids", Json::array())) {
        Json* product = findProduct(server, storeId, idOf(id).value_or(0));
        if (!product || !product->contains("variants") || !(*product)["variants"].is_array())
            continue;
        const bool wordpress = product->value("source", std::string()) == "wordpress";
        for (Json& variant : (*product)["variants"]) {
            if (!variant.is_object() || !variantActive(variant))
                continue;
            // A variant whose price would go below zero is left as it is.
            Json next = variant;
            bool refused = false;
            for (const char* key : {"price", "compare_at_price"}) {
                const bool aimed = target == "both" || target == key;
                if (!aimed)
                    continue;
                const auto price = changed(variant.value(key, Json()), mode, value);
                // A field that holds no number does not refuse the variant; a number that would go
                // negative does. With "both" and -30, price 100 and compare_at_price 20 both stay
                // as they are, while a null compare_at_price still lets the price become 70.
                if (!price)
                    refused = refused || variant.value(key, Json()).is_number();
                else
                    next[key] = *price;
            }
            if (refused || next == variant) {
                ++skipped;
                continue;
            }
            variant = next;
            ++updated;
            // No push happens here; the product's wordpress_push_fails flag picks the counter.
            if (wordpress && pushes)
                ++(product->value("wordpress_push_fails", false) ? pushFailed : pushOk);
        }
        (*product)["updated_at"] = nowIso();
    }
    return Json{{"updated", updated}, {"skipped", skipped}, {"push_ok", pushOk}, {"push_failed", pushFailed},
                {"errors", Json::array()}};
}

void registerCatalogJobRoutes(DevServer& server)
{
    server.route("POST", "/variants/bulk-prices", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canWrite(caller.role))
            return Reply::error(403, "اجازه تغییر قیمت ندارید.");
        std::vector<long long> ids;
        std::string mode, target;
        Json value;
        if (Reply refused = readBulkPrices(request, ids, mode, target, value); refused.status != 200)
            return refused;
        Json productIds = Json::array();
        for (long long id : ids)
            productIds.push_back(id);
        const Json job = queueJob(server, storeIdOf(caller), "bulk_prices",
                                  Json{{"product_ids", productIds}, {"mode", mode}, {"target", target}, {"value", value}});
        return Reply::json(Json{{"message", "تغییر قیمت در صف قرار گرفت."}, {"data", Json{{"job", job}}}}, 202);
    });

    server.route("GET", R"(/catalog-jobs/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Advancing before the lookup lets this poll show a job it has just finished.
        advanceJobs(server);
        const auto id = idOf(Json(match[1].str()));
        for (const Json& job : jobs(server)) {
            // Another store's job gives the same 404 as an id that does not exist.
            if (ofStore(job, storeIdOf(caller)) && idOf(job.value("id", Json())) == id)
                return Reply::json(Json{{"data", publicJob(job)}});
        }
        return Reply::error(404, "کار پیدا نشد.");
    });
}

} // namespace orvanta::devserver::catalog
