// The store's product categories: the list, create, rename, move under
// another, and delete (its products and sub-categories let go of it).

#include "catalog_data.h"

namespace orvanta::devserver::catalog {

namespace {

// The route pattern lets only digits through, so the 0 fallback covers a number that idOf cannot
// turn into an id; the lookup that follows then decides whether such a category exists.
long long categoryIdIn(const std::smatch& match)
{
    return idOf(Json(match[1].str())).value_or(0);
}

// A missing field, a value of another type and a string of blanks come back alike as an empty
// string, so callers need a single empty() test to refuse them.
std::string textIn(const Json& value)
{
    return value.is_string() ? trimmed(value.get<std::string>()) : std::string();
}

// Another store's category is treated as not found, so handlers answer 404 for it. The pointer
// leads into the stored array: it is good only while the server's lock is held and until that
// array grows, shrinks or is replaced.
Json* findCategory(DevServer& server, long long storeId, long long id)
{
    for (Json& category : listOf(server, "categories")) {
        if (ofStore(category, storeId) && idOf(category.value("id", Json())) == id)
            return &category;
    }
    return nullptr;
}

// Builds the answer from a copy, so the added fields never reach the stored category. The count is
// worked out afresh by walking the products, which means no stored counter has to be kept in step
// when products change.
Json categoryShown(DevServer& server, const Json& category, long long storeId)
{
    Json shown = category;
    shown.erase("store_id");
    long long count = 0;
    for (const Json& product : products(server)) {
        if (!ofStore(product, storeId))
            continue;
        for (const Json& id : product.value("category_ids", Json::array()))
            count += id == category.value("id", Json()) ? 1 : 0;
    }
    shown["products_count"] = count;
    const auto parentId = idOf(category.value("parent_id", Json()));
    // The parent is added only when it is found in the same store; otherwise the answer has no
    // "parent" key, though the copied parent_id stays.
    if (const Json* parent = parentId ? findCategory(server, storeId, *parentId) : nullptr)
        shown["parent"] = Json{{"id", *parentId}, {"name", parent->value("name", Json(""))}};
    return shown;
}

// An empty result means the parent was accepted and out is set; a Reply means refusal and out is
// left alone. The body must already be known to be an object, because value() throws on anything
// else. self is the category being moved, and is empty on create, when there is no id to compare
// with yet.
std::optional<Reply> readParent(DevServer& server, long long storeId, const Json& body, std::optional<long long> self, Json& out)
{
    const Json parent = body.value("parent_id", Json());
    // A missing parent_id and an explicit null both mean a top-level category.
    if (parent.is_null()) {
        out = nullptr;
        return std::nullopt;
    }
    // Only a JSON integer counts as an id here: 5 is looked up, while the string "5" is refused.
    const auto id = parent.is_number_integer() ? idOf(parent) : std::nullopt;
    if (!id || !findCategory(server, storeId, *id) || (self && *id == *self))
        return Reply::validation("parent_id", "دسته والد نامعتبر است.");
    out = *id;
    return std::nullopt;
}

} // namespace

// The list needs just a caller in a store, while the changing routes go through catalogWriter.
// Each handler takes the lock before its first read and holds it to the end, which keeps
// references into the data valid.
void registerCategoryRoutes(DevServer& server)
{
    server.route("GET", "/categories", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json list = Json::array();
        for (const Json& category : listOf(server, "categories")) {
            if (ofStore(category, storeIdOf(caller)))
                list.push_back(categoryShown(server, category, storeIdOf(caller)));
        }
        return Reply::json(Json{{"data", list}});
    });
    server.route("POST", "/categories", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = catalogWriter(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        const Json body = request.json();
        // A body that is not an object yields an empty name and is refused here, so the body.value
        // calls further down run on an object only.
        const std::string name = body.is_object() ? textIn(body.value("name", Json())) : std::string();
        if (name.empty())
            return Reply::validation("name", "نام دسته را وارد کنید.");
        Json parent;
        if (auto refused = readParent(server, storeId, body, std::nullopt, parent))
            return *refused;
        Json& list = listOf(server, "categories");
        // sort_order is the size of the whole list, other stores' categories included: with five
        // categories stored, the new one gets 5. The size and the next id are both read before the
        // category is appended.
        Json category{{"id", nextId(list)}, {"store_id", storeId}, {"name", name}, {"parent_id", parent},
                      {"sort_order", static_cast<long long>(list.size())}, {"source", "hub"}};
        const std::string slug = textIn(body.value("slug", Json()));
        category["slug"] = slug.empty() ? Json() : Json(slug);
        // A value that is not a boolean counts as true instead of being refused.
        category["is_active"] = body.value("is_active", Json(true)).is_boolean() ? body.value("is_active", true) : true;
        list.push_back(category);
        return Reply::json(Json{{"data", categoryShown(server, category, storeId)}}, 201);
    });
    server.route("PUT", "/categories/reorder", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = catalogWriter(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        const Json body = request.json();
        const Json ids = body.is_object() ? body.value("ids", Json()) : Json();
        Json& list = listOf(server, "categories");
        // These are copies, so they can be renumbered and crossed off while the stored list stays
        // untouched until the whole order has been accepted.
        std::vector<Json> own;
        for (const Json& category : list) {
            if (ofStore(category, storeId))
                own.push_back(category);
        }
        // Equal sizes, together with the crossing off below, prove that each category of the store
        // is named exactly once.
        if (!ids.is_array() || ids.size() != own.size())
            return Reply::validation("ids", "ترتیب باید همه دسته‌ها را داشته باشد.");
        Json ordered = Json::array();
        for (const Json& id : ids) {
            // A category already placed has been set to null, so a repeated id finds nothing. For
            // own ids 4, 7, 9 the order [9, 4, 7] numbers them 0, 1, 2 in that sequence, while [9,
            // 9, 4] is refused at the second 9. The null test must come first, as value() throws
            // on null.
            auto it = std::find_if(own.begin(), own.end(), [&](const Json& c) { return !c.is_null() && c.value("id", Json()) == id; });
            if (it == own.end())
                return Reply::validation("ids", "ترتیب باید همه دسته‌ها را یک بار داشته باشد.");
            (*it)["sort_order"] = static_cast<long long>(ordered.size());
            ordered.push_back(*it);
            *it = nullptr;
        }
        // The new list holds the other stores' categories in their old order, followed by this
        // store's in the new one. The list route returns categories in stored order, so the
        // position matters as well as sort_order.
        Json kept = Json::array();
        for (const Json& category : list) {
            if (!ofStore(category, storeId))
                kept.push_back(category);
        }
        for (const Json& category : ordered)
            kept.push_back(category);
        list = std::move(kept);
        return Reply::json(Json{{"message", "ترتیب ذخیره شد."}});
    });
    server.route("PATCH", R"(/categories/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = catalogWriter(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        Json* category = findCategory(server, storeId, categoryIdIn(match));
        if (!category)
            return Reply::error(404, "دسته پیدا نشد.");
        const Json body = request.json();
        if (!body.is_object())
            return Reply::validation("name", "درخواست نامعتبر است.");
        // A synced category keeps its name and slug, but its parent and is_active may still be
        // changed here.
        const bool synced = category->value("source", std::string()) == "wordpress";
        if (synced && (body.contains("name") || body.contains("slug")))
            return Reply::validation("name", "نام دسته وردپرس را در ووکامرس تغییر دهید.");
        if (body.contains("name") && textIn(body["name"]).empty())
            return Reply::validation("name", "نام دسته را وارد کنید.");
        // readParent is the last check that can refuse, so nothing is written to the category
        // before the request as a whole has passed.
        if (body.contains("parent_id")) {
            Json parent;
            if (auto refused = readParent(server, storeId, body, categoryIdIn(match), parent))
                return *refused;
            (*category)["parent_id"] = parent;
        }
        if (body.contains("is_active") && body["is_active"].is_boolean())
            (*category)["is_active"] = body["is_active"];
        if (body.contains("name"))
            (*category)["name"] = textIn(body["name"]);
        if (body.contains("slug"))
            (*category)["slug"] = textIn(body["slug"]).empty() ? Json() : Json(textIn(body["slug"]));
        return Reply::json(Json{{"data", categoryShown(server, *category, storeId)}});
    });
    server.route("DELETE", R"(/categories/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = catalogWriter(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        const long long id = categoryIdIn(match);
        Json* category = findCategory(server, storeId, id);
        if (!category)
            return Reply::error(404, "دسته پیدا نشد.");
        if (category->value("source", std::string()) == "wordpress")
            return Reply::error(422, "دسته وردپرس را از ووکامرس حذف کنید.");
        Json& list = listOf(server, "categories");
        // Matching by address removes exactly this element. Afterwards the category pointer must
        // not be used, which is why the steps below work with the copied id.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& c) { return &c == category; }), list.end());
        for (Json& product : products(server)) {
            if (!ofStore(product, storeId) || !product.contains("category_ids"))
                continue;
            Json kept = Json::array();
            for (const Json& value : product["category_ids"]) {
                if (idOf(value) != id)
                    kept.push_back(value);
            }
            product["category_ids"] = kept;
        }
        // Sub-categories move to the top level, not up to the grandparent: with 1 over 2 over 3,
        // deleting 2 leaves 3 without a parent.
        for (Json& other : list) {
            if (ofStore(other, storeId) && idOf(other.value("parent_id", Json())) == id)
                other["parent_id"] = nullptr;
        }
        return Reply::json(Json{{"message", "دسته حذف شد."}});
    });
}

} // namespace orvanta::devserver::catalog
