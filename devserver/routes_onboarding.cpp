// What quick setup reads and writes besides the catalog and channel lists:
// demo products, the store's web-store API keys and the Instagram DM
// checkout settings as the first-sale card reads them.
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// The data file's templates, else these.
Json demoProductTemplates(DevServer& server)
{
    const Json& onboarding = server.data()["onboarding"];
    // The key is checked before it is indexed because reading a missing key of a const object is
    // not allowed. An empty list falls through to the built-in templates.
    if (onboarding.is_object() && onboarding.contains("demo_products") && onboarding["demo_products"].is_array()
        && !onboarding["demo_products"].empty())
        return onboarding["demo_products"];
    return Json::array({Json{{"name", "تیشرت نخی نمونه"}, {"price", 350000}, {"stock", 20}},
                        Json{{"name", "ماگ سرامیکی نمونه"}, {"price", 180000}, {"stock", 35}},
                        Json{{"name", "کیف پارچه‌ای نمونه"}, {"price", 420000}, {"stock", 12}}});
}

// Variant ids form one sequence across the products of the whole list, not one per product, hence
// the nested scan. Variants 4 and 9 give 10, and a list without variants gives 1. Entries of the
// wrong shape are skipped, and an unreadable id counts as 0.
long long nextVariantId(const Json& products)
{
    long long largest = 0;
    for (const Json& product : products) {
        if (!product.is_object() || !product.contains("variants") || !product["variants"].is_array())
            continue;
        for (const Json& variant : product["variants"]) {
            if (variant.is_object())
                largest = std::max(largest, idOf(variant.value("id", Json())).value_or(0));
        }
    }
    return largest + 1;
}

// Role names are matched exactly, and a role outside these three gets a 403 from the demo seeding
// route.
bool canWriteCatalog(const std::string& role)
{
    return role == "owner" || role == "admin" || role == "staff";
}

} // namespace

void registerOnboardingRoutes(DevServer& server)
{
    server.route("POST", "/products/seed-demo", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canWriteCatalog(caller.role))
            return Reply::error(403, "اجازه افزودن محصول ندارید.");
        const long long storeId = storeIdOf(caller);
        // A reference into the live data: the products pushed below are stored by that alone, and
        // the id searches in the loop see them at once.
        Json& products = listOf(server, "products");
        Json added = Json::array();
        for (const Json& demo : demoProductTemplates(server)) {
            // Both ids are worked out again for each template, since the previous product is
            // already in the list by then. If the largest variant id was 9, three templates get
            // 10, 11 and 12.
            const long long id = nextId(products);
            const long long variantId = nextVariantId(products);
            // The name serves as the variant's title too. The order form leaves out a variant
            // title equal to the product name, so an order line shows it once.
            const Json name = demo.value("name", Json(""));
            // A template image that is not text becomes null in the records. The variant is made
            // with inventory tracking off and no stock rows, so an order for it holds no stock.
            const Json image = demo.value("image_url", Json());
            // Same shape as the catalog's own records, so every list shows them.
            Json variant{{"id", variantId},
                         {"title", name},
                         {"sku", "DEMO-" + std::to_string(id)},
                         {"barcode", nullptr},
                         {"price", demo.value("price", Json(0))},
                         {"compare_at_price", nullptr},
                         {"status", "active"},
                         {"image_url", image.is_string() ? image : Json()},
                         {"track_inventory", false},
                         {"attributes_json", Json::object()},
                         {"stocks", Json::array()}};
            // The single image fills both primary_image and images; without one they are null and
            // an empty list. The is_demo flag tells these records from the catalog's other
            // products.
            Json product{{"id", id},
                         {"store_id", storeId},
                         {"name", name},
                         {"type", "simple"},
                         {"status", "active"},
                         {"barcode", nullptr},
                         {"description", demo.value("description", Json(""))},
                         {"primary_image", image.is_string() ? Json{{"url", image}} : Json()},
                         {"images", image.is_string() ? Json::array({Json{{"url", image}}}) : Json::array()},
                         {"variants", Json::array({variant})},
                         {"is_demo", true},
                         {"created_at", nowIso()},
                         {"updated_at", nowIso()}};
            products.push_back(product);
            // The reply carries the new products with their ids, so the client need not read the
            // list again to show them.
            added.push_back(product);
        }
        return Reply::json(Json{{"message", "محصولات نمونه افزوده شدند."}, {"data", added}}, 201);
    });

    server.route("GET", "/stores/current/api-keys", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        Json keys = Json::array();
        for (const Json& key : listOf(server, "api_keys")) {
            // A key whose store_id cannot be read has no id to compare equal to the caller's, so
            // it is skipped instead of being listed.
            if (!key.is_object() || idOf(key.value("store_id", Json())) != storeId)
                continue;
            // The secret itself is shown once, when the key is made; lists carry its prefix.
            Json listed = key;
            // The removal works on a copy and leaves the stored key whole. Erasing a field that is
            // not there does nothing.
            listed.erase("secret");
            listed.erase("store_id");
            keys.push_back(listed);
        }
        return Reply::json(Json{{"data", keys}});
    });
}

} // namespace orvanta::devserver
