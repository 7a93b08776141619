/*
 * Reads and searches the development server's product catalog, which is held as JSON in one array
 * under "products" in the server's data. For a product list, readListQuery turns request
 * parameters into a ListQuery, matching filters and sorts by it, and listItem shapes a product
 * into a list row. The lookups and matching return pointers into the live array, so these must not
 * be kept across adding or removing products. Search text and stored text both pass through
 * asciiDigits, which is why either kind of digit finds the other. List prices and stock count only
 * variants that variantActive accepts.
 */
#include "catalog_data.h"

#include <algorithm>
#include <functional>
#include <cctype>
#include <set>

namespace orvanta::devserver::catalog {

namespace {

// Only the stored value is normalised here, so the needle must already have been through
// asciiDigits. A missing field arrives as null and does not match.
bool textHas(const Json& value, const std::string& needle)
{
    return value.is_string() && asciiDigits(value.get<std::string>()).find(needle) != std::string::npos;
}

// The has flag tells a missing price from a price of 0. The variant must be an object, since
// value() throws on anything else.
double priceOf(const Json& variant, bool& has)
{
    const Json value = variant.value("price", Json());
    has = value.is_number();
    return has ? value.get<double>() : 0.0;
}

// The lowest active price, for the price sorts (no price sorts last).
std::optional<double> minPrice(const Json& product)
{
    std::optional<double> lowest;
    for (const Json& variant : product.value("variants", Json::array())) {
        bool has = false;
        // The object test comes first because the calls after it throw on other JSON. A skipped
        // variant leaves has false: active prices 50 and 30 with an archived 10 give 30.
        const double price = variant.is_object() && variantActive(variant) ? priceOf(variant, has) : 0.0;
        if (has)
            lowest = lowest ? std::min(*lowest, price) : price;
    }
    return lowest;
}

bool productMatches(const Json& product, const std::string& q)
{
    // An empty search matches every product. Otherwise the product's own fields are tried before
    // its variants, and inactive variants are searched too.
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

bool hasCategory(const Json& product, long long id)
{
    for (const Json& category : product.value("category_ids", Json::array())) {
        // An id that cannot be read is an empty optional, which never equals a number, so bad
        // entries are passed over.
        if (idOf(category) == id)
            return true;
    }
    return false;
}

int statusRank(const Json& product)
{
    const std::string status = product.value("status", std::string());
    // Lower ranks come first in the status sort; a missing or unknown status gets 3 and goes last.
    return status == "active" ? 0 : status == "draft" ? 1 : status == "archived" ? 2 : 3;
}

} // namespace

bool canWrite(const std::string& role)
{
    return role == "owner" || role == "admin" || role == "staff";
}

Caller catalogWriter(DevServer& server, const RecordedRequest& request)
{
    Caller caller = inStore(server, request);
    // The role is checked only when inStore has let the caller in, so an earlier refusal keeps its
    // own reply.
    if (caller && !canWrite(caller.role))
        caller.denied = Reply::error(403, "اجازه تغییر محصولات ندارید.");
    return caller;
}

Json& products(DevServer& server)
{
    Json& list = server.data()["products"];
    // Replaces anything that is not an array, so callers can loop or append without checking. Even
    // a read may therefore create the list.
    if (!list.is_array())
        list = Json::array();
    return list;
}

Json* findProduct(DevServer& server, long long storeId, long long id)
{
    for (Json& product : products(server)) {
        // A product of another store is treated as not found, even when the id matches.
        if (ofStore(product, storeId) && idOf(product.value("id", Json())) == id)
            return &product;
    }
    return nullptr;
}

std::pair<Json*, Json*> findVariant(DevServer& server, long long storeId, long long variantId)
{
    for (Json& product : products(server)) {
        // contains comes before the square brackets because those would insert a null "variants"
        // into the stored product. The brackets are needed for the loop below: value() returns a
        // copy, and a pointer into that would dangle.
        if (!ofStore(product, storeId) || !product.contains("variants") || !product["variants"].is_array())
            continue;
        for (Json& variant : product["variants"]) {
            if (variant.is_object() && idOf(variant.value("id", Json())) == variantId)
                return {&product, &variant};
        }
    }
    return {nullptr, nullptr};
}

bool variantActive(const Json& variant)
{
    // A variant without a status counts as active, while one whose status is explicitly null does
    // not.
    return variant.value("status", Json("active")) == "active";
}

long long onHandOf(const Json& variant)
{
    // Adds up every stock row whatever the variant's status, so rows of 3 and 4 give 7. A row that
    // is no object, or whose number cannot be read, adds 0.
    long long sum = 0;
    for (const Json& row : variant.value("stocks", Json::array()))
        sum += row.is_object() ? idOf(row.value("on_hand", Json())).value_or(0) : 0;
    return sum;
}

long long availableOf(const Json& variant)
{
    long long sum = 0;
    for (const Json& row : variant.value("stocks", Json::array()))
        sum += row.is_object() ? idOf(row.value("available", Json())).value_or(0) : 0;
    return sum;
}

bool inStock(const Json& product)
{
    for (const Json& variant : product.value("variants", Json::array())) {
        if (!variant.is_object() || !variantActive(variant))
            continue;
        // A variant that does not track inventory is in stock whatever its rows say. Without the
        // field, it is taken as tracked.
        if (variant.value("track_inventory", Json(true)) == false || availableOf(variant) > 0)
            return true;
    }
    return false;
}

Json listItem(const Json& product)
{
    Json item = Json::object();
    // Missing fields are written as null, so each list row has the same basic keys; images alone
    // is then turned into an empty array.
    for (const char* key : {"id", "name", "type", "status", "source", "barcode", "primary_image", "images", "category_ids",
                            "created_at", "updated_at"})
        item[key] = product.value(key, Json());
    if (!item["images"].is_array())
        item["images"] = Json::array();
    // The product's page on the store's website, when it has one.
    if (product.contains("permalink"))
        item["permalink"] = product["permalink"];
    // Left empty rather than 0 so that a missing price does not become the minimum. Active
    // variants priced 50 and 80 and one without a price give a range of 50 to 80 and a count of 3.
    std::optional<double> low;
    std::optional<double> high;
    long long stock = 0;
    bool unlimited = false;
    int active = 0;
    for (const Json& variant : product.value("variants", Json::array())) {
        if (!variant.is_object() || !variantActive(variant))
            continue;
        ++active;
        bool has = false;
        const double price = priceOf(variant, has);
        if (has) {
            low = low ? std::min(*low, price) : price;
            high = high ? std::max(*high, price) : price;
        }
        if (variant.value("track_inventory", Json(true)) == false)
            unlimited = true;
        else
            stock += availableOf(variant);
    }
    item["variants_count"] = active;
    // low and high are set together, so testing one is enough. With no price at all, both keys are
    // left out.
    if (low) {
        item["min_price"] = *low;
        item["max_price"] = *high;
    }
    item["in_stock"] = unlimited || stock > 0;
    // Null stands for unlimited: a single active variant without tracking makes the whole product
    // so, whatever the others add up to.
    item["stock_available"] = unlimited ? Json() : Json(stock);
    return item;
}

// An empty result means the query is usable. When a Reply comes back, query may be only partly
// filled and should not be used.
std::optional<Reply> readListQuery(const RecordedRequest& request, ListQuery& query)
{
    // Normalised here once, as textHas expects of its needle.
    query.q = asciiDigits(trimmed(request.queryValue("q").value_or("")));
    query.status = trimmed(request.queryValue("status").value_or(""));
    query.type = trimmed(request.queryValue("type").value_or(""));
    query.sort = trimmed(request.queryValue("sort").value_or(""));
    static const std::set<std::string> sorts{"newest", "oldest", "name_asc", "name_desc", "price_asc", "price_desc", "status"};
    // An empty sort is accepted and leaves the order to matching.
    if (!query.sort.empty() && !sorts.count(query.sort))
        return Reply::validation("sort", "ترتیب نامعتبر است.");
    if (!query.status.empty() && query.status != "active" && query.status != "draft" && query.status != "archived")
        return Reply::validation("status", "وضعیت نامعتبر است.");
    if (const auto category = request.queryValue("category_id")) {
        query.categoryId = idOf(Json(trimmed(*category)));
        if (!query.categoryId)
            return Reply::validation("category_id", "دسته\u200cبندی نامعتبر است.");
    }
    // Three states: no parameter means no filter, "true" keeps products in stock and "false" keeps
    // those out of stock.
    if (const auto stock = request.queryValue("in_stock")) {
        if (*stock != "true" && *stock != "false")
            return Reply::validation("in_stock", "مقدار موجودی نامعتبر است.");
        query.inStock = *stock == "true";
    }
    if (const auto ids = request.queryValue("product_ids")) {
        std::vector<long long> list;
        size_t start = 0;
        // The <= lets a trailing comma produce one last empty part, which goes through the id
        // check instead of being dropped. For "3,7" the parts start at 0 and 2, and the missing
        // second comma ends the loop.
        while (start <= ids->size()) {
            const size_t comma = ids->find(',', start);
            const std::string part = trimmed(ids->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            const auto id = idOf(Json(part));
            if (!id)
                return Reply::validation("product_ids", "شناسه محصولات نامعتبر است.");
            list.push_back(*id);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Set only once the whole list has been read, so one bad id leaves the filter unset.
        query.productIds = list;
    }
    return std::nullopt;
}

std::vector<const Json*> matching(DevServer& server, long long storeId, const ListQuery& query)
{
    std::vector<const Json*> list;
    const Json& all = products(server);
    // Walks backwards, so without a sort the products added last come first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Json& product = *it;
        if (!ofStore(product, storeId))
            continue;
        if (query.productIds) {
            const auto id = idOf(product.value("id", Json()));
            // When particular ids are asked for, a product whose own id cannot be read is left
            // out.
            if (!id || std::find(query.productIds->begin(), query.productIds->end(), *id) == query.productIds->end())
                continue;
        }
        if (!productMatches(product, query.q))
            continue;
        if (!query.status.empty() && product.value("status", Json()) != query.status)
            continue;
        if (!query.type.empty() && product.value("type", Json()) != query.type)
            continue;
        if (query.categoryId && !hasCategory(product, *query.categoryId))
            continue;
        if (query.inStock && inStock(product) != *query.inStock)
            continue;
        list.push_back(&product);
    }
    const auto created = [](const Json* p) { return p->value("created_at", std::string()); };
    const auto id = [](const Json* p) { return idOf(p->value("id", Json())).value_or(0); };
    const auto name = [](const Json* p) { return p->value("name", std::string()); };
    const std::string& sort = query.sort;
    // created_at is compared as text, so the order is by time only if the stamps sort that way as
    // strings. Equal stamps fall back to the higher id first.
    auto byNewest = [&](const Json* a, const Json* b) {
        return created(a) != created(b) ? created(a) > created(b) : id(a) > id(b);
    };
    // Ties keep the data's order: the pointers are into one array, in order.
    const auto sortBy = [&](auto less) {
        // std::sort may reorder equal elements, so the address decides ties and the result is
        // repeatable. The list was gathered backwards, so even a stable sort would leave ties in
        // the opposite order.
        std::sort(list.begin(), list.end(), [&](const Json* a, const Json* b) {
            return less(a, b) || (!less(b, a) && std::less<const Json*>()(a, b));
        });
    };
    if (sort == "newest")
        sortBy(byNewest);
    else if (sort == "oldest")
        sortBy([&](const Json* a, const Json* b) { return byNewest(b, a); });
    else if (sort == "name_asc" || sort == "name_desc")
        sortBy([&](const Json* a, const Json* b) {
            return sort == "name_asc" ? name(a) < name(b) : name(a) > name(b);
        });
    else if (sort == "price_asc" || sort == "price_desc")
        sortBy([&](const Json* a, const Json* b) {
            const auto pa = minPrice(*a);
            const auto pb = minPrice(*b);
            // A priced product goes before an unpriced one in both directions. Two unpriced ones
            // compare as equal, and the prices are read only when both exist.
            if (!pa || !pb)
                return pa.has_value() && !pb.has_value();
            return sort == "price_asc" ? *pa < *pb : *pa > *pb;
        });
    else if (sort == "status")
        sortBy([&](const Json* a, const Json* b) {
            // Products with the same status are listed newest first.
            return statusRank(*a) != statusRank(*b) ? statusRank(*a) < statusRank(*b) : byNewest(a, b);
        });
    return list;
}

bool inAnOrder(DevServer& server, long long storeId, const Json& product)
{
    // Collected once up front, so each order item needs only set lookups for its variant.
    std::set<long long> ids;
    std::set<std::string> skus;
    for (const Json& variant : product.value("variants", Json::array())) {
        if (!variant.is_object())
            continue;
        if (const auto id = idOf(variant.value("id", Json())))
            ids.insert(*id);
        if (variant.value("sku", Json()).is_string())
            skus.insert(variant["sku"].get<std::string>());
    }
    // If there are no orders yet, this creates a null entry, which loops zero times and gives
    // false.
    for (const Json& order : server.data()["orders"]) {
        if (!ofStore(order, storeId))
            continue;
        for (const Json& item : order.value("items", Json::array())) {
            const Json variant = item.is_object() ? item.value("variant", Json::object()) : Json::object();
            const Json sku = variant.is_object() ? variant.value("sku", Json()) : Json();
            const auto id = variant.is_object() ? idOf(variant.value("id", Json())) : std::nullopt;
            // An item can match by variant id, by SKU or by product id, so one whose variant id
            // has changed can still be found by the others.
            if ((id && ids.count(*id)) || (sku.is_string() && skus.count(sku.get<std::string>()))
                || (item.is_object() && idOf(item.value("product_id", Json())) == idOf(product.value("id", Json()))))
                return true;
        }
    }
    return false;
}

std::string asciiDigits(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a plain char may be negative: the comparisons with 0xDB and 0xD9 would
        // then fail, and tolower does not accept such values.
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            // These digits take two bytes in UTF-8, with the value in the second: DB B5 gives 0xB5
            // - 0xB0 = 5, written as '5'. The extra ++i skips that second byte.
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
        // Also lowers ASCII capitals, which makes the search ignore their case. In the C locale
        // the bytes of other UTF-8 characters pass through unchanged.
        out += char(std::tolower(b0));
    }
    return out;
}

bool isEan13(const std::string& code)
{
    // The length is tested first, so the fixed indexes below stay in range.
    if (code.size() != 13 || !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code[size_t(i)] - '0') * (i % 2 ? 3 : 1);
    // The outer % 10 matters when the sum is a multiple of ten: 30 gives 10 - 0 = 10, which must
    // become the check digit 0.
    return (10 - sum % 10) % 10 == code[12] - '0';
}

std::string newEan13(DevServer& server)
{
    // Gathered from the variants of all stores, so a new code does not repeat one held by another
    // store.
    std::set<std::string> used;
    for (const Json& product : products(server)) {
        for (const Json& variant : product.value("variants", Json::array())) {
            if (variant.is_object() && variant.value("barcode", Json()).is_string())
                used.insert(variant["barcode"].get<std::string>());
        }
    }
    Json& counter = server.data()["barcode_counter"];
    // Numbering starts at 1 when no counter has been stored yet.
    long long next = counter.is_number_integer() ? counter.get<long long>() : 1;
    // Adding 100000000 and dropping the first character pads the number to eight digits. For 1 the
    // body is "200000000001", the weighted sum is 2 + 1 x 3 = 5, the check digit is 5 and the code
    // is "2000000000015".
    while (true) {
        // 200-299: in-store codes that never clash with a maker's.
        std::string body = "2000" + std::to_string(100000000 + next++).substr(1);
        // Stored before the code is checked, so a number once tried is not tried again by the next
        // call, even if its code was taken.
        counter = next;
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += (body[size_t(i)] - '0') * (i % 2 ? 3 : 1);
        body += char('0' + (10 - sum % 10) % 10);
        if (!used.count(body))
            return body;
    }
}

bool pushesPrices(const Json& store)
{
    const Json settings = store.value("settings", Json::object());
    // settings may be present but not an object, and value() would throw on it. A missing key
    // counts as off, and only the boolean true turns it on, not the text "true".
    return settings.is_object() && settings.value("push_prices_to_wordpress", Json(false)) == true;
}

} // namespace orvanta::devserver::catalog
