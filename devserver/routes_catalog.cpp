// The catalog as the order form and the setup reads see it: a product with
// its variants and stock, barcode lookup and warehouses (the product list is
// in routes_products, the shipping settings in routes_order_settings).
#include "seed_routes.h"

#include <algorithm>
#include <cctype>

namespace orvanta::devserver {

namespace {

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
        // An unknown code is no error: the answer holds no match.
        return Reply::json(Json{{"data", nullptr}});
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
