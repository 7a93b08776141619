// The catalog as the order form and the setup reads see it: products with
// their variants and stock, barcode lookup, customers and warehouses.
#include "seed_routes.h"

#include <algorithm>
#include <cctype>

namespace orvanta::devserver {

namespace {

bool ofStore(const Json& item, const Caller& caller)
{
    return item.is_object() && idOf(item.value("store_id", Json())) == idOf(caller.store->value("id", Json()));
}

// Persian and Arabic-Indic digits (two UTF-8 bytes each) as ASCII, so a search
// typed either way finds the same records.
std::string asciiDigits(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            if (b0 == 0xDB && b1 >= 0xB0 && b1 <= 0xB9) { // U+06F0..U+06F9
                out += char('0' + (b1 - 0xB0));
                ++i;
                continue;
            }
            if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) { // U+0660..U+0669
                out += char('0' + (b1 - 0xA0));
                ++i;
                continue;
            }
        }
        out += char(std::tolower(b0));
    }
    return out;
}

bool textHas(const Json& value, const std::string& needle)
{
    return value.is_string() && asciiDigits(value.get<std::string>()).find(needle) != std::string::npos;
}

long long queryInt(const RecordedRequest& request, const std::string& key, long long fallback, long long lo, long long hi)
{
    const auto value = request.queryValue(key);
    const auto parsed = value ? idOf(Json(trimmed(*value))) : std::nullopt;
    return std::clamp(parsed.value_or(fallback), lo, hi);
}

// One page of the list with the paging keys at the top level.
Reply paged(const RecordedRequest& request, const Json& all, long long defaultPerPage)
{
    const long long perPage = queryInt(request, "per_page", defaultPerPage, 1, 100);
    const long long total = static_cast<long long>(all.size());
    const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
    const long long page = queryInt(request, "page", 1, 1, 1000000);
    Json data = Json::array();
    for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        data.push_back(all[static_cast<size_t>(i)]);
    return Reply::json(Json{{"data", data},
                            {"total", total},
                            {"last_page", lastPage},
                            {"current_page", page},
                            {"per_page", perPage}});
}

bool variantActive(const Json& variant)
{
    return variant.value("status", Json("active")) == "active";
}

long long availableOf(const Json& variant)
{
    long long sum = 0;
    for (const Json& row : variant.value("stocks", Json::array()))
        sum += row.is_object() ? idOf(row.value("available", Json())).value_or(0) : 0;
    return sum;
}

// The product as the list shows it: no variants, a price range and stock.
Json listItem(const Json& product)
{
    Json item = Json::object();
    for (const char* key : {"id", "name", "type", "status", "barcode", "primary_image", "created_at", "updated_at"})
        item[key] = product.value(key, Json());
    double minPrice = 0;
    double maxPrice = 0;
    bool first = true;
    long long stock = 0;
    bool unlimited = false;
    int active = 0;
    for (const Json& variant : product.value("variants", Json::array())) {
        if (!variant.is_object() || !variantActive(variant))
            continue;
        ++active;
        const Json priceValue = variant.value("price", Json(0));
        const double price = priceValue.is_number() ? priceValue.get<double>() : 0.0;
        minPrice = first ? price : std::min(minPrice, price);
        maxPrice = first ? price : std::max(maxPrice, price);
        first = false;
        if (variant.value("track_inventory", Json(true)) == false)
            unlimited = true;
        else
            stock += availableOf(variant);
    }
    item["variants_count"] = active;
    item["min_price"] = minPrice;
    item["max_price"] = maxPrice;
    item["stock_available"] = unlimited ? Json() : Json(stock);
    return item;
}

bool productMatches(const Json& product, const std::string& q)
{
    if (q.empty() || textHas(product.value("name", Json()), q) || textHas(product.value("barcode", Json()), q))
        return true;
    for (const Json& variant : product.value("variants", Json::array())) {
        if (variant.is_object()
            && (textHas(variant.value("sku", Json()), q) || textHas(variant.value("barcode", Json()), q)
                || textHas(variant.value("title", Json()), q)))
            return true;
    }
    return false;
}

Json productSummary(const Json& product)
{
    Json summary = Json::object();
    for (const char* key : {"id", "name", "type", "status", "primary_image", "images"})
        summary[key] = product.value(key, Json());
    return summary;
}

} // namespace

void registerCatalogRoutes(DevServer& server)
{
    // "q" searches names, SKUs and barcodes; "status" and "type" filter.
    server.route("GET", "/products", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string q = asciiDigits(trimmed(request.queryValue("q").value_or("")));
        const std::string status = trimmed(request.queryValue("status").value_or(""));
        const std::string type = trimmed(request.queryValue("type").value_or(""));
        Json list = Json::array();
        const Json& products = server.data()["products"];
        if (products.is_array()) {
            // Newest first, as the catalog lists them.
            for (auto it = products.rbegin(); it != products.rend(); ++it) {
                const Json& product = *it;
                if (!ofStore(product, caller) || !productMatches(product, q))
                    continue;
                if (!status.empty() && product.value("status", Json()) != status)
                    continue;
                if (!type.empty() && product.value("type", Json()) != type)
                    continue;
                list.push_back(listItem(product));
            }
        }
        return paged(request, list, 15);
    });

    // A variant's barcode finds that variant; a product's own barcode finds
    // the product with all its variants and no variant.
    server.route("GET", "/products/lookup-barcode", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string code = trimmed(request.queryValue("barcode").value_or(""));
        if (code.empty())
            return Reply::validation("barcode", "بارکد را وارد کنید.");
        const Json& products = server.data()["products"];
        if (products.is_array()) {
            for (const Json& product : products) {
                if (!ofStore(product, caller))
                    continue;
                for (const Json& variant : product.value("variants", Json::array())) {
                    if (variant.is_object() && variant.value("barcode", Json()) == code)
                        return Reply::json(Json{{"data", Json{{"variant", variant}, {"product", productSummary(product)}}}});
                }
            }
            for (const Json& product : products) {
                if (ofStore(product, caller) && product.value("barcode", Json()) == code)
                    return Reply::json(Json{{"data", Json{{"variant", nullptr}, {"product", product}}}});
            }
        }
        return Reply::error(404, "کالایی با این بارکد پیدا نشد.");
    });

    server.route("GET", R"(/products/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto id = idOf(Json(match[1].str()));
        for (const Json& product : server.data()["products"]) {
            if (ofStore(product, caller) && idOf(product.value("id", Json())) == id)
                return Reply::json(Json{{"data", product}});
        }
        return Reply::error(404, "محصول پیدا نشد.");
    });

    server.route("GET", "/customers", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string q = asciiDigits(trimmed(request.queryValue("q").value_or("")));
        Json list = Json::array();
        const Json& customers = server.data()["customers"];
        if (customers.is_array()) {
            for (auto it = customers.rbegin(); it != customers.rend(); ++it) {
                const Json& customer = *it;
                if (!ofStore(customer, caller))
                    continue;
                if (!q.empty() && !textHas(customer.value("name", Json()), q) && !textHas(customer.value("phone", Json()), q)
                    && !textHas(customer.value("username", Json()), q))
                    continue;
                list.push_back(customer);
            }
        }
        return paged(request, list, 20);
    });

    server.route("GET", "/warehouses", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json list = Json::array();
        for (const Json& warehouse : server.data()["warehouses"]) {
            if (ofStore(warehouse, caller))
                list.push_back(warehouse);
        }
        return Reply::json(Json{{"data", list}});
    });
}

} // namespace orvanta::devserver
