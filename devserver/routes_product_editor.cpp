// What the product editor changes: a product's detail (categories and stock
// per warehouse), create, update, archive and delete, its variants and its
// images (hash first, uploads served back).
#include "catalog_data.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <set>

namespace orvanta::devserver::catalog {

namespace {

// Reads one captured number of a route's path; in the image routes index 2 is the image's id.
// Digits that idOf cannot turn into an id become 0, while the ids counted out below for variants
// and images begin at 1.
long long idIn(const std::smatch& match, size_t index = 1)
{
    return idOf(Json(match[index].str())).value_or(0);
}

// Ids run across the products of every store, because the /variants/ routes name a variant without
// its product. The result is the highest id found plus one: ids 3 and 7 give 8, an empty catalog
// gives 1. Nothing is reserved, so a second call returns the same number until the new variant is
// stored, which createProduct has to allow for.
long long nextVariantId(DevServer& server)
{
    long long next = 1;
    for (const Json& product : products(server)) {
        for (const Json& variant : product.value("variants", Json::array()))
            next = std::max(next, idOf(variant.value("id", Json())).value_or(0) + 1);
    }
    return next;
}

// Counts like nextVariantId, over the images of all products rather than one product's. A record
// without a readable id counts as 0 and leaves the result as it was.
long long nextImageId(DevServer& server)
{
    long long next = 1;
    for (const Json& product : products(server)) {
        for (const Json& image : product.value("images", Json::array()))
            next = std::max(next, idOf(image.value("id", Json())).value_or(0) + 1);
    }
    return next;
}

// A missing field passed as null, a number or an object all read as empty text, so callers can
// refuse them with one emptiness test.
std::string textOf(const Json& value)
{
    return value.is_string() ? trimmed(value.get<std::string>()) : std::string();
}

// Whether a variant of the store other than `except` has the code under key.
bool codeTaken(DevServer& server, long long storeId, const char* key, const std::string& code, long long except)
{
    // An empty code means the variant has none, and any number of variants may go without one.
    if (code.empty())
        return false;
    for (const Json& product : products(server)) {
        if (!ofStore(product, storeId))
            continue;
        // Status plays no part here: the codes of archived products and inactive variants stay
        // taken.
        for (const Json& variant : product.value("variants", Json::array())) {
            // Both sides are trimmed, so " A1 " and "A1" are the same code. An edited variant
            // passes its own id as `except` and may keep its code; a new one passes 0.
            if (idOf(variant.value("id", Json())).value_or(0) != except && textOf(variant.value(key, Json())) == code)
                return true;
        }
    }
    return false;
}

// The first warehouse of the store in list order wins. A store with none gets a stand-alone record
// with id 1 that is not added to the data, so stock records still have a warehouse to name.
Json warehouseOf(DevServer& server, long long storeId)
{
    for (const Json& warehouse : listOf(server, "warehouses")) {
        if (ofStore(warehouse, storeId))
            return warehouse;
    }
    return Json{{"id", 1}, {"name", "انبار مرکزی"}};
}

// Builds the stock of a variant as a list of one record. Nothing is reserved yet, so available
// equals on_hand. It must stay a list, as updateVariant takes more than one entry to mean stock
// spread over several warehouses.
Json stockRecords(DevServer& server, long long storeId, long long onHand)
{
    const Json warehouse = warehouseOf(server, storeId);
    return Json::array({Json{{"warehouse_id", warehouse.value("id", Json(1))},
                             {"warehouse", Json{{"id", warehouse.value("id", Json(1))}, {"name", warehouse.value("name", Json(""))}}},
                             {"available", onHand},
                             {"on_hand", onHand},
                             {"reserved", 0}}});
}

// Returns the refusal, or nothing when the value is accepted and left in `out`. On a refusal `out`
// keeps what it held.
std::optional<Reply> readPrice(const Json& body, const char* key, bool nullable, Json& out)
{
    const Json value = body.value(key, Json());
    // A missing key and an explicit null are the same here. For a nullable price this is how a
    // client clears it.
    if (value.is_null()) {
        if (!nullable)
            return Reply::validation(key, "قیمت را وارد کنید.");
        out = nullptr;
        return std::nullopt;
    }
    // The type is tested first because get<double>() throws on text. Zero is an accepted price.
    if (!value.is_number() || value.get<double>() < 0)
        return Reply::validation(key, "قیمت نامعتبر است.");
    out = value;
    return std::nullopt;
}

// Reads 5 from {"stock": {"on_hand": 5}}. Without a whole number there the result is empty:
// newVariant then starts at 0, while updateVariant refuses the request. Negative numbers are
// passed on, so each caller has to reject them.
std::optional<long long> onHandIn(const Json& body)
{
    const Json stock = body.value("stock", Json());
    if (!stock.is_object())
        return std::nullopt;
    const Json onHand = stock.value("on_hand", Json());
    return onHand.is_number_integer() ? std::optional<long long>(onHand.get<long long>()) : std::nullopt;
}

// Turns a set of attributes into one comparable text: {"size": "L", "color": "red"} becomes
// "color=red|size=L|". Missing attributes give an empty key, so two variants without any count as
// the same combination.
std::string comboKeyOf(const Json& attributes)
{
    std::vector<std::string> pairs;
    if (attributes.is_object()) {
        for (const auto& [name, value] : attributes.items())
            pairs.push_back(name + "=" + textOf(value));
    }
    // Sorting makes the key independent of the order in which the attributes are kept.
    std::sort(pairs.begin(), pairs.end());
    std::string key;
    for (const std::string& pair : pairs)
        key += pair + "|";
    return key;
}

// Works on a copy, so dropping store_id from the answer leaves it in the stored product, where
// ofStore needs it.
Json detailOf(DevServer& server, const Json& product)
{
    Json detail = product;
    detail.erase("store_id");
    Json categories = Json::array();
    // Categories come out in the order of category_ids. An id whose category no longer exists in
    // this store gets no entry in "categories", though it stays in the copied category_ids.
    for (const Json& id : product.value("category_ids", Json::array())) {
        for (const Json& category : listOf(server, "categories")) {
            if (category.value("id", Json()) == id && ofStore(category, product.value("store_id", 0LL)))
                categories.push_back(Json{{"id", id}, {"name", category.value("name", Json(""))}});
        }
    }
    detail["categories"] = categories;
    return detail;
}

// To be called after a change to a product, its variants or its images. The primary image is no
// choice of its own but a copy of the first in the list, so it goes stale if the list changes
// without this call, and becomes null when the list is empty.
void touch(Json& product)
{
    product["updated_at"] = nowIso();
    const Json images = product.value("images", Json::array());
    product["primary_image"] = images.empty() ? Json() : images[0];
}

// Builds the record without storing it or checking the body; checkVariant has to pass first. The
// title is the product's name in both callers' cases.
Json newVariant(DevServer& server, long long storeId, const Json& body, const std::string& title)
{
    Json variant;
    // Only a proposal while the variant is not in the catalog: several variants built before
    // storing get the same number.
    variant["id"] = nextVariantId(server);
    variant["title"] = title;
    variant["sku"] = body.value("sku", Json()).is_string() ? body["sku"] : Json();
    variant["barcode"] = body.value("barcode", Json()).is_string() ? body["barcode"] : Json();
    variant["price"] = body.value("price", Json(0));
    variant["compare_at_price"] = body.value("compare_at_price", Json());
    variant["status"] = "active";
    variant["image_url"] = nullptr;
    variant["track_inventory"] = true;
    // The request calls this "attributes" but the record keeps it as attributes_json, the name
    // under which addVariant compares combinations.
    variant["attributes_json"] = body.value("attributes", Json::object());
    variant["stocks"] = stockRecords(server, storeId, onHandIn(body).value_or(0));
    return variant;
}

// The checks a new variant's body passes; `seen` holds the codes of the same request.
std::optional<Reply> checkVariant(DevServer& server, long long storeId, const Json& body, const std::string& field,
                                  std::set<std::string>& skus, std::set<std::string>& barcodes)
{
    // Only a place for readPrice to write to. The value is dropped, since newVariant takes the
    // price from the body again; the refusal is replaced too, so that it names the field with its
    // prefix, such as "variants.2.price".
    Json price;
    if (auto refused = readPrice(body, "price", false, price))
        return Reply::validation(field + "price", "قیمت نامعتبر است.");
    if (auto refused = readPrice(body, "compare_at_price", true, price))
        return Reply::validation(field + "compare_at_price", "قیمت قبل تخفیف نامعتبر است.");
    if (auto onHand = onHandIn(body); onHand && *onHand < 0)
        return Reply::validation(field + "stock.on_hand", "موجودی نمی‌تواند منفی باشد.");
    const std::string sku = textOf(body.value("sku", Json()));
    // The catalog is asked first, then the set. insert() reports false when an earlier variant of
    // this request already brought the code, which the catalog cannot know because nothing is
    // stored yet.
    if (!sku.empty() && (codeTaken(server, storeId, "sku", sku, 0) || !skus.insert(sku).second))
        return Reply::validation(field + "sku", "این SKU قبلاً استفاده شده است.");
    const std::string barcode = textOf(body.value("barcode", Json()));
    if (!barcode.empty() && (codeTaken(server, storeId, "barcode", barcode, 0) || !barcodes.insert(barcode).second))
        return Reply::validation(field + "barcode", "این بارکد قبلاً استفاده شده است.");
    return std::nullopt;
}

// Without the key the result is an empty list, so a product may have no category; an explicit null
// is refused as not being a list.
std::optional<Reply> readCategoryIds(DevServer& server, long long storeId, const Json& body, Json& out)
{
    const Json ids = body.value("category_ids", Json::array());
    if (!ids.is_array())
        return Reply::validation("category_ids", "دسته‌ها نامعتبرند.");
    out = Json::array();
    for (const Json& id : ids) {
        bool known = false;
        // The ids are compared as Json values, so the text "3" does not match a category whose id
        // is the number 3. A category of another store counts as unknown.
        for (const Json& category : listOf(server, "categories"))
            known = known || (ofStore(category, storeId) && category.value("id", Json()) == id);
        if (!known)
            return Reply::validation("category_ids", "دسته پیدا نشد.");
        out.push_back(id);
    }
    return std::nullopt;
}

// Builds the whole product aside and stores it as the last step, so a refusal at any point leaves
// the catalog unchanged.
Reply createProduct(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = catalogWriter(server, request);
    // A Caller that tests false carries its finished refusal in `denied`, which is why it can be
    // dereferenced here. The other handlers rely on the same rule.
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("name", "درخواست نامعتبر است.");
    const std::string name = textOf(body.value("name", Json()));
    if (name.empty())
        return Reply::validation("name", "نام محصول را وارد کنید.");
    const std::string type = body.value("type", std::string());
    if (type != "simple" && type != "variable")
        return Reply::validation("type", "نوع محصول نامعتبر است.");
    const std::string status = body.value("status", std::string("active"));
    if (status != "active" && status != "draft" && status != "archived")
        return Reply::validation("status", "وضعیت نامعتبر است.");
    Json categoryIds;
    if (auto refused = readCategoryIds(server, storeId, body, categoryIds))
        return *refused;
    Json product;
    product["id"] = nextId(products(server));
    product["store_id"] = storeId;
    product["name"] = name;
    product["type"] = type;
    product["status"] = status;
    product["barcode"] = nullptr;
    product["description"] = body.value("description", Json(""));
    product["primary_image"] = nullptr;
    product["images"] = Json::array();
    product["attributes"] = body.value("attributes", Json::array());
    product["variants"] = Json::array();
    product["source"] = "hub";
    product["category_ids"] = categoryIds;
    product["created_at"] = nowIso();
    product["updated_at"] = nowIso();
    // Shared by all variants of this request, so that two of them cannot bring the same new code.
    std::set<std::string> skus, barcodes;
    if (type == "simple") {
        if (auto refused = checkVariant(server, storeId, body, "", skus, barcodes))
            return *refused;
        // A simple product still has one variant, made from the product's own body: price, codes
        // and stock sit at the top level, and the empty prefix keeps the field names in refusals
        // plain.
        product["variants"].push_back(newVariant(server, storeId, body, name));
    } else {
        const Json variants = body.value("variants", Json());
        if (!variants.is_array() || variants.empty())
            return Reply::validation("variants", "حداقل یک تنوع لازم است.");
        std::set<std::string> combos;
        for (size_t i = 0; i < variants.size(); ++i) {
            // The prefix points a refusal at its entry, counted from 0: the second variant's price
            // is "variants.1.price".
            const std::string field = "variants." + std::to_string(i) + ".";
            if (!variants[i].is_object())
                return Reply::validation(field + "attributes", "تنوع نامعتبر است.");
            // insert() fails when an earlier entry had the same attributes in whatever order.
            if (!combos.insert(comboKeyOf(variants[i].value("attributes", Json()))).second)
                return Reply::validation(field + "attributes", "این ترکیب تکراری است.");
            if (auto refused = checkVariant(server, storeId, variants[i], field, skus, barcodes))
                return *refused;
            Json variant = newVariant(server, storeId, variants[i], name);
            // The product is not in the catalog during this loop, so newVariant proposes the same
            // id each round. Adding the index keeps them apart: if 41 is next, three variants get
            // 41, 42 and 43.
            variant["id"] = variant["id"].get<long long>() + static_cast<long long>(i);
            product["variants"].push_back(variant);
        }
    }
    // From here on the ids and codes count as taken for later requests.
    products(server).push_back(product);
    return Reply::json(Json{{"data", detailOf(server, product)}}, 201);
}

// Changes the keys the body contains and leaves the others alone. Every check comes before the
// first write, so a refused request changes nothing. The type, the variants and their prices are
// not read here.
Reply updateProduct(DevServer& server, const RecordedRequest& request, long long id)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    Json* product = findProduct(server, storeId, id);
    if (!product)
        return Reply::error(404, "محصول پیدا نشد.");
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("name", "درخواست نامعتبر است.");
    if (body.contains("name") && textOf(body["name"]).empty())
        return Reply::validation("name", "نام محصول را وارد کنید.");
    if (body.contains("status")) {
        const std::string status = body.value("status", std::string());
        if (status != "active" && status != "draft" && status != "archived")
            return Reply::validation("status", "وضعیت نامعتبر است.");
    }
    Json categoryIds;
    if (body.contains("category_ids")) {
        // The last check that can refuse, which is why the new categories may be written straight
        // after it.
        if (auto refused = readCategoryIds(server, storeId, body, categoryIds))
            return *refused;
        (*product)["category_ids"] = categoryIds;
    }
    if (body.contains("name"))
        (*product)["name"] = textOf(body["name"]);
    // Copied as sent; of these three only the status has been checked above.
    for (const char* key : {"description", "status", "attributes"}) {
        if (body.contains(key))
            (*product)[key] = body[key];
    }
    touch(*product);
    return Reply::json(Json{{"data", detailOf(server, *product)}});
}

// Archives unless the query says force=1, so a plain DELETE keeps the product, its variants and
// its images.
Reply removeProduct(DevServer& server, const RecordedRequest& request, long long id)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    Json* product = findProduct(server, storeId, id);
    if (!product)
        return Reply::error(404, "محصول پیدا نشد.");
    if (request.queryValue("force").value_or("") != "1") {
        (*product)["status"] = "archived";
        touch(*product);
        return Reply::json(Json{{"message", "محصول بایگانی شد."}});
    }
    // Only real deletion asks this, since an archived product can still be found by the orders
    // that use it.
    if (inAnOrder(server, storeId, *product))
        return Reply::error(422, "این محصول در سفارش‌ها استفاده شده و حذف نمی‌شود؛ می‌توانید بایگانی‌اش کنید.");
    Json& list = products(server);
    // `product` points into this very list, so comparing addresses picks exactly that element and
    // not another store's product with the same id. The pointer must not be used after the erase.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& p) { return &p == product; }), list.end());
    return Reply::json(Json{{"message", "محصول حذف شد."}});
}

// Refusals come before the variant is built and stored. The answer holds the new variant alone,
// not the product.
Reply addVariant(DevServer& server, const RecordedRequest& request, long long id)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    Json* product = findProduct(server, storeId, id);
    if (!product)
        return Reply::error(404, "محصول پیدا نشد.");
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("price", "درخواست نامعتبر است.");
    if (product->value("type", std::string()) != "variable")
        return Reply::validation("attributes", "به محصول ساده نمی‌توان تنوع افزود.");
    const std::string key = comboKeyOf(body.value("attributes", Json()));
    for (const Json& variant : product->value("variants", Json::array())) {
        // Variants that variantActive rejects are passed over, so their combination can be added
        // again. The new one then gets an id of its own and the old record stays.
        if (variantActive(variant) && comboKeyOf(variant.value("attributes_json", Json())) == key)
            return Reply::validation("attributes", "تنوعی با همین ترکیب هست.");
    }
    // Both sets start empty because the request brings a single variant; its codes can only clash
    // with stored ones.
    std::set<std::string> skus, barcodes;
    if (auto refused = checkVariant(server, storeId, body, "", skus, barcodes))
        return *refused;
    Json variant = newVariant(server, storeId, body, product->value("name", std::string()));
    (*product)["variants"].push_back(variant);
    touch(*product);
    return Reply::json(Json{{"data", variant}}, 201);
}

// Checks everything first and writes afterwards, in two passes over the same keys. Moving a write
// above a check would leave a refused variant half changed.
Reply updateVariant(DevServer& server, const RecordedRequest& request, long long variantId)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    // Both point into the stored data: the variant is edited in place, and its product is needed
    // for touch.
    auto [product, variant] = findVariant(server, storeId, variantId);
    if (!variant)
        return Reply::error(404, "تنوع پیدا نشد.");
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("price", "درخواست نامعتبر است.");
    // Hold the checked prices until the writing pass below; a null in compareAt clears the price
    // before discount.
    Json price, compareAt;
    if (body.contains("price")) {
        if (auto refused = readPrice(body, "price", false, price))
            return *refused;
    }
    if (body.contains("compare_at_price")) {
        if (auto refused = readPrice(body, "compare_at_price", true, compareAt))
            return *refused;
    }
    for (const char* key : {"sku", "barcode"}) {
        // The variant's own id is the exception, so sending back its unchanged code is not refused
        // as a duplicate.
        if (body.contains(key) && codeTaken(server, storeId, key, textOf(body[key]), variantId))
            return Reply::validation(key, std::string(key) == "sku" ? "این SKU قبلاً استفاده شده است." : "این بارکد قبلاً استفاده شده است.");
    }
    std::optional<long long> onHand;
    if (body.contains("stock")) {
        onHand = onHandIn(body);
        // Unlike at creation, a stock object without a whole number is refused here instead of
        // counting as 0.
        if (!onHand || *onHand < 0)
            return Reply::validation("stock.on_hand", "موجودی نامعتبر است.");
        // One number cannot say how to share the stock among several warehouses, so only a variant
        // with at most one stock record is changed here.
        if (variant->value("stocks", Json::array()).size() > 1)
            return Reply::validation("stock.on_hand", "موجودی این تنوع در چند انبار است؛ از صفحه انبار تغییر دهید.");
    }
    if (body.contains("status")) {
        const std::string status = body.value("status", std::string());
        if (status != "active" && status != "inactive")
            return Reply::validation("status", "وضعیت نامعتبر است.");
        (*variant)["status"] = status;
    }
    if (body.contains("price"))
        (*variant)["price"] = price;
    if (body.contains("compare_at_price"))
        (*variant)["compare_at_price"] = compareAt;
    for (const char* key : {"sku", "barcode"}) {
        // An empty code is stored as null, so a client removes a code by sending "" or null. Other
        // codes are stored trimmed.
        if (body.contains(key))
            (*variant)[key] = textOf(body[key]).empty() ? Json() : Json(textOf(body[key]));
    }
    if (onHand) {
        Json& stocks = (*variant)["stocks"];
        // A variant without stock records gets its first one, in the store's first warehouse.
        if (!stocks.is_array() || stocks.empty()) {
            stocks = stockRecords(server, storeId, *onHand);
        } else {
            const long long reserved = stocks[0].value("reserved", 0LL);
            stocks[0]["on_hand"] = *onHand;
            // Reserved pieces stay reserved: 10 on hand with 3 reserved leaves 7 available. With 2
            // on hand and 3 reserved the result would be -1, so it stops at 0.
            stocks[0]["available"] = std::max(0LL, *onHand - reserved);
        }
    }
    touch(*product);
    return Reply::json(Json{{"data", *variant}});
}

Reply deactivateVariant(DevServer& server, const RecordedRequest& request, long long variantId)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    auto [product, variant] = findVariant(server, storeIdOf(caller), variantId);
    if (!variant)
        return Reply::error(404, "تنوع پیدا نشد.");
    // Orders keep pointing at it: it is marked inactive, not removed.
    (*variant)["status"] = "inactive";
    touch(*product);
    return Reply::json(Json{{"message", "تنوع غیرفعال شد."}});
}

// Maps the SHA-256 of a file, in lower-case hex, to its content as Base64 text. The object is made
// on first use. The reference leads into the shared data, so the server's lock must be held while
// it is used.
Json& uploads(DevServer& server)
{
    Json& list = server.data()["uploaded_images"];
    if (!list.is_object())
        list = Json::object();
    return list;
}

// The last step of all three ways to add an image. New images go to the end, so only the first one
// a product gets becomes primary through touch.
Reply attachImage(Json& product, DevServer& server, const std::string& url)
{
    Json image{{"id", nextImageId(server)}, {"url", url}};
    product["images"].push_back(image);
    touch(product);
    return Reply::json(Json{{"data", image}}, 201);
}

// Lets a client send a file's hash before the file. If the content is already stored, for
// whichever product, it is attached without an upload; a 404 with a valid hash means the file
// itself has to be sent to addImage.
Reply imageByHash(DevServer& server, const RecordedRequest& request, long long id)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    Json* product = findProduct(server, storeIdOf(caller), id);
    if (!product)
        return Reply::error(404, "محصول پیدا نشد.");
    const Json body = request.json();
    const std::string digest = body.is_object() ? textOf(body.value("sha256", Json())) : std::string();
    // A SHA-256 digest is 32 bytes, hence 64 hex digits. The cast is needed because isxdigit is
    // undefined for negative char values.
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return Reply::validation("sha256", "شناسه فایل نامعتبر است.");
    if (!uploads(server).contains(digest))
        return Reply::error(404, "تصویری با این شناسه نیست.");
    return attachImage(*product, server, "/storage/uploads/" + digest + ".jpg");
}

Reply addImage(DevServer& server, const RecordedRequest& request, long long id)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    Json* product = findProduct(server, storeIdOf(caller), id);
    if (!product)
        return Reply::error(404, "محصول پیدا نشد.");
    // The first file part named "image" decides the request, as both ways out of the rest of the
    // loop return. Further files are not read.
    for (const RecordedRequest::Part& part : request.parts) {
        if (part.name != "image" || part.filename.empty())
            continue;
        const QByteArray bytes = QByteArray::fromStdString(part.content);
        // Decoding the bytes is the test, so neither the file name nor a declared type matters.
        if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
            return Reply::validation("image", "فایل تصویر معتبر نیست.");
        const std::string digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
        // Base64 because the data is Json, whose strings must be valid UTF-8. The same file sent
        // twice lands under the same key and is kept once, though each request adds its own image
        // record.
        uploads(server)[digest] = bytes.toBase64().toStdString();
        return attachImage(*product, server, "/storage/uploads/" + digest + ".jpg");
    }
    // Reached when no file was sent: the body may then name an address, which is stored as it is
    // and not fetched here.
    const Json body = request.json();
    const std::string url = body.is_object() ? textOf(body.value("url", Json())) : std::string();
    if (url.empty())
        return Reply::validation("image", "تصویری فرستاده نشد.");
    // rfind with position 0 only tests the start of the text. The comparison is case-sensitive.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return Reply::validation("url", "فقط آدرس‌های http و https پذیرفته می‌شوند.");
    return attachImage(*product, server, url);
}

// Serves two routes that differ only in the end: the image is taken out of the list, and put back
// at the front when `primary` is set.
Reply imageAction(DevServer& server, const RecordedRequest& request, long long id, long long imageId, bool primary)
{
    const Caller caller = catalogWriter(server, request);
    if (!caller)
        return *caller.denied;
    Json* product = findProduct(server, storeIdOf(caller), id);
    if (!product)
        return Reply::error(404, "محصول پیدا نشد.");
    Json& images = (*product)["images"];
    auto it = std::find_if(images.begin(), images.end(), [&](const Json& image) { return idOf(image.value("id", Json())) == imageId; });
    if (it == images.end())
        return Reply::error(404, "تصویر پیدا نشد.");
    // Copied before the erase, which invalidates the iterator.
    Json image = *it;
    images.erase(it);
    // With images A, B, C, choosing C gives C, A, B. When the first one is deleted instead, touch
    // makes the next one primary, or null if none is left.
    if (primary)
        images.insert(images.begin(), image);
    touch(*product);
    return Reply::json(Json{{"message", primary ? "تصویر اصلی شد." : "تصویر حذف شد."}});
}

// A route on the record the path's first number names, under the sample data's lock.
void idRoute(DevServer& server, const char* method, const char* pattern,
             Reply (*handler)(DevServer&, const RecordedRequest&, long long))
{
    // The handlers take no lock themselves and count on this one for their whole run, as they hold
    // pointers into the shared data. The lambda keeps a reference, so the server must outlive its
    // routes.
    server.route(method, pattern, [&server, handler](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        return handler(server, request, idIn(match));
    });
}

} // namespace

// Registered before the list's routes: the detail here wins.
void registerProductEditorRoutes(DevServer& server)
{
    server.route("GET", R"(/products/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        // Reading asks inStore, where the handlers that change something ask catalogWriter.
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json* product = findProduct(server, storeIdOf(caller), idIn(match));
        if (!product)
            return Reply::error(404, "محصول پیدا نشد.");
        return Reply::json(Json{{"data", detailOf(server, *product)}});
    });
    server.route("POST", "/products", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        return createProduct(server, request);
    });
    idRoute(server, "PATCH", R"(/products/(\d+))", updateProduct);
    idRoute(server, "DELETE", R"(/products/(\d+))", removeProduct);
    idRoute(server, "POST", R"(/products/(\d+)/variants)", addVariant);
    idRoute(server, "PATCH", R"(/variants/(\d+))", updateVariant);
    idRoute(server, "DELETE", R"(/variants/(\d+))", deactivateVariant);
    idRoute(server, "POST", R"(/products/(\d+)/images/by-hash)", imageByHash);
    idRoute(server, "POST", R"(/products/(\d+)/images)", addImage);
    server.route("POST", R"(/products/(\d+)/images/(\d+)/primary)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        return imageAction(server, request, idIn(match), idIn(match, 2), true);
    });
    server.route("DELETE", R"(/products/(\d+)/images/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        return imageAction(server, request, idIn(match), idIn(match, 2), false);
    });
    server.route("GET", R"(/storage/uploads/([0-9a-f]{64})\.jpg)", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        // value() returns a temporary; binding it to a const reference keeps it alive to the end
        // of the handler. An unknown hash gives null and so the 404.
        const Json& stored = uploads(server).value(match[1].str(), Json());
        if (!stored.is_string())
            return Reply::error(404, "Not found");
        Reply reply;
        reply.body = QByteArray::fromBase64(QByteArray::fromStdString(stored.get<std::string>())).toStdString();
        reply.contentType = "image/jpeg";
        return reply;
    });
}

// Makes createProduct, which is private to this source file, callable from outside. It takes no
// lock, so the caller must hold the server's mutex, as the route above does.
Reply createProductFor(DevServer& server, const RecordedRequest& request)
{
    return createProduct(server, request);
}

} // namespace orvanta::devserver::catalog
