// The product list and its bulk tools: the list with its sorts, filters and
// status counts, categories, status/archive/delete for many products,
// barcodes for variants without one, label PDFs and the drawn pictures of
// the sample shop.
#include "catalog_data.h"
#include "catalog_jobs.h"
#include "label_pdf.h"
#include "pdf_paint.h"
#include "product_art.h"

#include <algorithm>
#include <set>

namespace orvanta::devserver::catalog {

// Declared here by hand and called by registerProductRoutes. If the parameters of a definition
// change, its line must follow, or the program no longer links.
void registerPriceSheetRoutes(DevServer& server);
void registerProductEditorRoutes(DevServer& server);
void registerCategoryRoutes(DevServer& server);

namespace {

// Limits the copies of one request added together, not the number of items. The refusal in
// printLabels spells the number out, so both have to change together.
constexpr long long maxLabels = 5000;

// A missing or unreadable value gives the fallback, and a number out of range moves to the nearest
// limit instead of being refused: per_page=500 becomes 100.
long long queryInt(const RecordedRequest& request, const std::string& key, long long fallback, long long lo, long long hi)
{
    const auto value = request.queryValue(key);
    const auto parsed = value ? idOf(Json(trimmed(*value))) : std::nullopt;
    return std::clamp(parsed.value_or(fallback), lo, hi);
}

// Matches the products twice, once with the status filter for the page and once without it for the
// counts, so the status counts stay the same whichever status is chosen.
Reply listProducts(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    ListQuery query;
    if (auto refused = readListQuery(request, query))
        return *refused;
    const long long storeId = storeIdOf(caller);
    // Pointers into the stored products, valid only while the lock is held and the list is
    // unchanged. listItem turns those of the page into the answer.
    const std::vector<const Json*> found = matching(server, storeId, query);
    // Counts per status over the same search and filters, the status aside.
    ListQuery anyStatus = query;
    anyStatus.status.clear();
    Json counts{{"active", 0}, {"draft", 0}, {"archived", 0}, {"total", 0}};
    for (const Json* product : matching(server, storeId, anyStatus)) {
        const std::string status = product->value("status", std::string());
        // The test keeps a status outside the listed ones from adding a key of its own; such a
        // product counts in the total only.
        if (counts.contains(status))
            counts[status] = counts[status].get<long long>() + 1;
        counts["total"] = counts["total"].get<long long>() + 1;
    }
    const long long perPage = queryInt(request, "per_page", 15, 1, 100);
    const long long total = static_cast<long long>(found.size());
    // Rounds up: 31 products at 15 a page give (31 + 14) / 15 = 3. An empty list gives 0, raised
    // to 1 so that there is a page to show.
    const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
    const long long page = queryInt(request, "page", 1, 1, 1000000);
    Json data = Json::array();
    // Page 3 of those 31 runs from 30 to below min(31, 45) and holds one product. A page past the
    // end starts beyond the total, so the loop does not run and the data is empty.
    for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        data.push_back(listItem(*found[size_t(i)]));
    return Reply::json(Json{{"data", data},
                            {"total", total},
                            {"last_page", lastPage},
                            {"current_page", page},
                            {"per_page", perPage},
                            {"status_counts", counts}});
}

// A malformed request is refused as a whole before anything changes. After that each product
// stands alone: one that is missing or cannot be deleted is counted as failed and explained, and
// the rest go on.
Reply bulkProducts(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!canWrite(caller.role))
        return Reply::error(403, "اجازه تغییر محصولات ندارید.");
    const Json body = request.json();
    const Json ids = body.is_object() ? body.value("ids", Json()) : Json();
    if (!ids.is_array() || ids.empty())
        return Reply::validation("ids", "محصولی انتخاب نشده است.");
    for (const Json& id : ids) {
        // Ids must be numbers here, not text. Testing idOf as well is what allows the loop below
        // to dereference its result unchecked.
        if (!id.is_number_integer() || !idOf(id))
            return Reply::validation("ids", "شناسه محصول نامعتبر است.");
    }
    const std::string action = body.value("action", std::string());
    if (action != "set_status" && action != "archive" && action != "delete")
        return Reply::validation("action", "عملیات نامعتبر است.");
    const std::string status = body.value("status", std::string());
    if (action == "set_status" && status != "active" && status != "draft" && status != "archived")
        return Reply::validation("status", "وضعیت نامعتبر است.");
    const long long storeId = storeIdOf(caller);
    long long done = 0;
    long long failed = 0;
    Json errors = Json::array();
    // Products to delete are only noted in the loop and taken out together afterwards, so the list
    // keeps its shape while findProduct is still looking things up in it.
    std::set<long long> removed;
    for (const Json& idValue : ids) {
        const long long id = *idOf(idValue);
        Json* product = findProduct(server, storeId, id);
        if (!product) {
            ++failed;
            errors.push_back("محصول " + std::to_string(id) + " پیدا نشد.");
            continue;
        }
        if (action == "delete") {
            if (inAnOrder(server, storeId, *product)) {
                ++failed;
                errors.push_back("«" + product->value("name", std::string()) + "» در سفارش\u200cها هست و حذف نشد.");
                continue;
            }
            removed.insert(id);
        } else {
            (*product)["status"] = action == "archive" ? "archived" : status;
            (*product)["updated_at"] = nowIso();
        }
        ++done;
    }
    if (!removed.empty()) {
        Json& list = products(server);
        Json kept = Json::array();
        // Builds a new list of what remains and swaps it in. The store is compared along with the
        // id, so another store's product with the same id is kept. Pointers into the old list are
        // invalid afterwards.
        for (Json& product : list) {
            if (!(ofStore(product, storeId) && removed.count(idOf(product.value("id", Json())).value_or(0))))
                kept.push_back(std::move(product));
        }
        list = std::move(kept);
    }
    // The success count is named after the action: "deleted" for a deletion, "updated" for the
    // other two.
    Json data{{action == "delete" ? "deleted" : "updated", done}, {"failed", failed}, {"errors", errors}};
    return Reply::json(Json{{"data", data}});
}

// Fills gaps only: a variant whose barcode is not blank keeps it, so a second run generates
// nothing. All of the store's products are visited, whatever their status.
Reply generateBarcodes(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!canWrite(caller.role))
        return Reply::error(403, "اجازه تولید بارکد ندارید.");
    const long long storeId = storeIdOf(caller);
    long long generated = 0;
    for (Json& product : products(server)) {
        if (!ofStore(product, storeId) || !product.contains("variants") || !product["variants"].is_array())
            continue;
        for (Json& variant : product["variants"]) {
            const Json barcode = variant.is_object() ? variant.value("barcode", Json()) : Json("x");
            if (barcode.is_string() && !trimmed(barcode.get<std::string>()).empty())
                continue;
            variant["barcode"] = newEan13(server);
            ++generated;
        }
    }
    // The message shows the number in Persian digits, while data.generated carries it as a plain
    // number.
    const std::string message = generated == 0 ? "همه تنوع\u200cها بارکد دارند."
                                               : pdf::faDigits(QString::number(generated)).toStdString() + " بارکد تولید شد.";
    return Reply::json(Json{{"message", message}, {"data", Json{{"generated", generated}}}});
}

// Checks and collects item by item, then draws one PDF. Each item names a variant of the caller's
// store and how many copies of its label to print.
Reply printLabels(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("items", "درخواست نامعتبر است.");
    LabelOptions options;
    options.preset = body.value("preset", std::string());
    if (!isLabelPreset(options.preset))
        return Reply::validation("preset", "قالب لیبل نامعتبر است.");
    for (const char* key : {"show_price", "show_store_name", "show_sku"}) {
        // Needed before the reads below: value() with a bool default throws when the key holds
        // another type, null included.
        if (body.contains(key) && !body[key].is_boolean())
            return Reply::validation(key, "مقدار نامعتبر است.");
    }
    options.showPrice = body.value("show_price", true);
    options.showStoreName = body.value("show_store_name", true);
    options.showSku = body.value("show_sku", false);
    options.storeName = caller.store->value("name", std::string());
    const Json items = body.value("items", Json());
    if (!items.is_array() || items.empty())
        return Reply::validation("items", "کالایی برای چاپ انتخاب نشده است.");
    const long long storeId = storeIdOf(caller);
    std::vector<LabelContent> labels;
    long long count = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string field = "items." + std::to_string(i);
        const Json& item = items[i];
        // An entry that is no object leaves both values empty and is then refused by the check of
        // the copies. The variant's id may be anything idOf reads.
        const auto variantId = item.is_object() ? idOf(item.value("variant_id", Json())) : std::nullopt;
        const Json copiesValue = item.is_object() ? item.value("copies", Json()) : Json();
        if (!copiesValue.is_number_integer() || copiesValue.get<long long>() < 1 || copiesValue.get<long long>() > 1000)
            return Reply::validation(field + ".copies", "تعداد نسخه باید بین ۱ و ۱۰۰۰ باشد.");
        // Without a readable id the pair holds two null pointers, so this case ends in the same
        // refusal as an unknown variant.
        auto [product, variant] = variantId ? findVariant(server, storeId, *variantId) : std::pair<Json*, Json*>{};
        if (!variant)
            return Reply::validation(field + ".variant_id", "تنوع پیدا نشد.");
        // Added up before the labels are stored, so the list cannot grow past the limit. Five
        // items of 1000 copies reach exactly 5000 and pass; one more copy is refused.
        count += copiesValue.get<long long>();
        if (count > maxLabels)
            return Reply::validation("items", "بیش از ۵۰۰۰ برچسب در یک فایل ممکن نیست.");
        // A variant without a barcode gets one first, so the label carries it.
        const Json barcode = variant->value("barcode", Json());
        if (!barcode.is_string() || trimmed(barcode.get<std::string>()).empty())
            (*variant)["barcode"] = newEan13(server);
        LabelContent label;
        label.productName = product->value("name", std::string());
        // Kept in a variable because items() only refers to its object; called on the temporary
        // from value(), it would leave the loop reading a destroyed one.
        const Json attributes = variant->value("attributes_json", Json::object());
        // Joins the values without their names, as in "red - L". A value that is not text is
        // written as Json, so the number 42 prints as 42.
        for (const auto& [name, value] : attributes.items())
            label.variantLabel += (label.variantLabel.empty() ? "" : " - ") + (value.is_string() ? value.get<std::string>() : value.dump());
        // Read from the variant again, since `barcode` above is a copy from before a new code may
        // have been given.
        label.barcode = (*variant)["barcode"].get<std::string>();
        label.sku = variant->value("sku", Json()).is_string() ? (*variant)["sku"].get<std::string>() : "";
        label.price = variant->value("price", Json()).is_number() ? (*variant)["price"].get<double>() : 0;
        // One entry per copy, so the order of the labels follows the items of the request.
        labels.insert(labels.end(), size_t(copiesValue.get<long long>()), label);
    }
    Reply reply;
    reply.body = renderLabelPdf(labels, options);
    reply.contentType = "application/pdf";
    return reply;
}

} // namespace

// Each route here that touches shared data takes the server's lock for its whole run, because the
// functions above take none and work with pointers into that data.
void registerProductRoutes(DevServer& server)
{
    // First: the categories and the product detail answer before the ones below.
    registerCategoryRoutes(server);
    registerProductEditorRoutes(server);
    // "q" searches names, SKUs and barcodes; the filters and the seven sorts
    // of the product list; without "sort" the newest come first.
    server.route("GET", "/products", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        // Runs under the same lock and before the list is read, so whatever it changes in the
        // catalog is already in this answer.
        advanceJobs(server);
        return listProducts(server, request);
    });
    server.route("GET", "/categories", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json list = Json::array();
        for (const Json& category : server.data()["categories"]) {
            if (!ofStore(category, storeIdOf(caller)))
                continue;
            // store_id is removed from a copy; the stored category needs it for ofStore.
            Json shown = category;
            shown.erase("store_id");
            list.push_back(shown);
        }
        return Reply::json(Json{{"data", list}});
    });
    server.route("POST", "/products/bulk", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        advanceJobs(server);
        return bulkProducts(server, request);
    });
    server.route("POST", "/products/barcodes/bulk-generate", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        return generateBarcodes(server, request);
    });
    server.route("POST", "/products/barcodes/print", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        return printLabels(server, request);
    });
    // Matches names such as "abc-12" and "abc-12-b"; the first group is the whole name without
    // ".png". No lock is taken, as the handler works from the name alone and does not capture the
    // server.
    server.route("GET", R"(/storage/products/([a-z]+-[0-9]+(-b)?)\.png)", [](const RecordedRequest&, const std::smatch& match) {
        Reply reply;
        reply.body = productArtPng(match[1].str());
        // An empty picture means there is no drawing under this name.
        if (reply.body.empty())
            return Reply::error(404, "Not found");
        reply.contentType = "image/png";
        return reply;
    });
    registerCatalogJobRoutes(server);
    registerPriceSheetRoutes(server);
}

} // namespace orvanta::devserver::catalog
