// Stock per variant and warehouse: the stock list, low stock, movements,
// transfers, sales by channel and the warehouses themselves. Stock lives in
// each variant's "stocks" rows; movements in data()["stock_movements"].
#include "catalog_data.h"
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

using catalog::asciiDigits;

constexpr long long stocksPerPage = 15;
// Used when a variant has no numeric threshold of its own.
constexpr long long defaultThreshold = 5;
// Limits the quantity of a single request, not the total that a stock row may reach.
constexpr long long maxQuantity = 1000000;

// Wider than canManageWarehouses: staff and order managers may record movements but not transfer
// stock or edit warehouses.
bool canWriteStock(const std::string& role)
{
    return role == "owner" || role == "admin" || role == "warehouse_manager" || role == "staff" || role == "order_manager";
}

// Guards transfers as well as creating and editing warehouses.
bool canManageWarehouses(const std::string& role)
{
    return role == "owner" || role == "admin" || role == "warehouse_manager";
}

// Reads a count from loosely typed data. Fractions are cut toward zero, so 2.9 becomes 2; a
// missing value, null or a number written as text counts as 0.
long long whole(const Json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number())
        return static_cast<long long>(value.get<double>());
    return 0;
}

// Another store's warehouse is treated as not found. The pointer leads into the stored list, so it
// must not be kept across an append to "warehouses".
Json* findWarehouse(DevServer& server, long long storeId, long long id)
{
    for (Json& warehouse : listOf(server, "warehouses")) {
        if (ofStore(warehouse, storeId) && idOf(warehouse.value("id", Json())) == id)
            return &warehouse;
    }
    return nullptr;
}

// A stored 0 is a number and is kept, so such a variant is low only once nothing is on hand. The
// default steps in only when the value is missing or not numeric.
long long thresholdOf(const Json& variant)
{
    const Json value = variant.value("low_stock_threshold", Json());
    return value.is_number() ? whole(value) : defaultThreshold;
}

// Only a literal false turns tracking off; a missing or null flag counts as tracked.
bool tracked(const Json& variant)
{
    return variant.is_object() && variant.value("track_inventory", Json(true)) != Json(false);
}

// Recomputes "available" from the other two counts and never lets it go below zero: 10 on hand
// with 3 reserved gives 7, and 2 with 5 reserved gives 0. Call it after every change to "on_hand",
// because transfers and the stock list read the stored "available" and don't work it out again.
void settle(Json& row)
{
    row["available"] = std::max(0LL, whole(row.value("on_hand", Json())) - whole(row.value("reserved", Json())));
}

// The stock row of a variant in a warehouse; made (empty) when asked to.
Json* stockRow(Json& variant, const Json& warehouse, bool make)
{
    // Even a plain lookup leaves "stocks" as an array, since a missing or mistyped value is
    // replaced here. The returned pointer leads into that array, and making another row may move
    // it.
    Json& stocks = variant["stocks"];
    if (!stocks.is_array())
        stocks = Json::array();
    const auto id = idOf(warehouse.value("id", Json()));
    for (Json& row : stocks) {
        if (row.is_object() && idOf(row.value("warehouse_id", Json())) == id)
            return &row;
    }
    if (!make)
        return nullptr;
    // The id is dereferenced unchecked, so the warehouse must have a readable one. Callers meet
    // this by passing what findWarehouse returned, which was matched by its id.
    stocks.push_back(Json{{"warehouse_id", *id},
                          {"warehouse", Json{{"id", *id}, {"name", warehouse.value("name", Json())}}},
                          {"available", 0},
                          {"on_hand", 0},
                          {"reserved", 0}});
    return &stocks.back();
}

// Borrowed pointers into the stored catalog. They hold only while the server lock is held and no
// product, variant or stock row is added or removed, so entries are built anew for each request
// and not kept.
struct StockEntry
{
    const Json* product;
    const Json* variant;
    const Json* row;
};

// The list under key, by reference (entries point into the stored data).
const Json& listAt(const Json& record, const char* key)
{
    // Static, so that the returned reference stays valid after the call. Reading with value()
    // would return a copy, and pointers taken from it would dangle.
    static const Json empty = Json::array();
    const auto it = record.find(key);
    return it != record.end() && it->is_array() ? *it : empty;
}

// Gives one entry for each pair of tracked variant and warehouse row. A variant stocked in two
// warehouses appears twice, and one without stock rows doesn't appear at all, so it is missing
// from the low stock list too.
std::vector<StockEntry> stockEntries(DevServer& server, long long storeId)
{
    std::vector<StockEntry> out;
    for (const Json& product : catalog::products(server)) {
        if (!ofStore(product, storeId))
            continue;
        for (const Json& variant : listAt(product, "variants")) {
            if (!tracked(variant))
                continue;
            for (const Json& row : listAt(variant, "stocks")) {
                // These addresses point at stored elements because listAt and all three loops work
                // by reference; a loop by value would leave them pointing at a dead local.
                if (row.is_object())
                    out.push_back({&product, &variant, &row});
            }
        }
    }
    return out;
}

// Joins one entry's product, variant and row into the shape the stock list shows. Counts go
// through whole, so they come out as integers even where the stored value is missing.
Json stockRecord(const StockEntry& entry)
{
    const Json& product = *entry.product;
    const Json& variant = *entry.variant;
    const Json& row = *entry.row;
    const long long variantId = idOf(variant.value("id", Json())).value_or(0);
    const long long warehouseId = idOf(row.value("warehouse_id", Json())).value_or(0);
    Json images = Json::array();
    if (variant.value("image_url", Json()).is_string())
        images.push_back(Json{{"url", variant["image_url"]}});
    // Rows have no id of their own, so one is built from the pair: variant 12 in warehouse 3 gives
    // 12003. The ids stay distinct as long as warehouse ids are below 1000.
    return Json{{"id", variantId * 1000 + warehouseId},
                {"variant_id", variantId},
                {"warehouse_id", warehouseId},
                {"on_hand", whole(row.value("on_hand", Json()))},
                {"reserved", whole(row.value("reserved", Json()))},
                {"available", whole(row.value("available", Json()))},
                {"variant",
                 Json{{"id", variantId},
                      {"sku", variant.value("sku", Json())},
                      {"barcode", variant.value("barcode", Json())},
                      {"low_stock_threshold", thresholdOf(variant)},
                      {"images", images},
                      {"product", Json{{"id", product.value("id", Json())},
                                       {"name", product.value("name", Json())},
                                       {"images", product.value("images", Json::array())}}}}},
                {"warehouse", row.value("warehouse", Json())}};
}

// Compares what is on hand, not what is available, and includes the threshold itself: with a
// threshold of 5, a row with 5 is low and one with 6 is not, whatever is reserved.
bool isLow(const StockEntry& entry)
{
    return whole(entry.row->value("on_hand", Json())) <= thresholdOf(*entry.variant);
}

// Text of another type, such as a numeric barcode, reads as empty and not as an error.
std::string textOf(const Json& record, const char* key)
{
    const Json value = record.value(key, Json());
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Finds q anywhere in the name, SKU or barcode. The texts are passed through asciiDigits here, so
// q must have been through it already, as listStocks does; otherwise the same digits could fail to
// match.
bool matches(const StockEntry& entry, const std::string& q)
{
    if (q.empty())
        return true;
    for (const std::string& text : {textOf(*entry.product, "name"), textOf(*entry.variant, "sku"), textOf(*entry.variant, "barcode")}) {
        if (asciiDigits(text).find(q) != std::string::npos)
            return true;
    }
    return false;
}

// A missing parameter and one that can't be read look the same to the caller. An unreadable
// "warehouse_id" therefore means no filter, and an unreadable "page" means the first page.
std::optional<long long> queryNumber(const RecordedRequest& request, const std::string& key)
{
    const auto value = request.queryValue(key);
    return value ? idOf(Json(trimmed(*value))) : std::nullopt;
}

// Filters first and pages afterwards, so "total" and "last_page" describe the filtered list. The
// lock is already held by the wrapper in registerInventoryRoutes.
Reply listStocks(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    const std::string q = asciiDigits(trimmed(request.queryValue("q").value_or("")));
    const auto warehouseId = queryNumber(request, "warehouse_id");
    const bool lowOnly = request.queryValue("low_stock").value_or("") == "true";
    std::vector<StockEntry> found;
    for (const StockEntry& entry : stockEntries(server, storeId)) {
        if (warehouseId && idOf(entry.row->value("warehouse_id", Json())) != warehouseId)
            continue;
        if (lowOnly && !isLow(entry))
            continue;
        if (matches(entry, q))
            found.push_back(entry);
    }
    const long long total = static_cast<long long>(found.size());
    // Rounds up: 31 rows give (31 + 14) / 15 = 3 pages. With no rows the division gives 0, which
    // is raised to 1 so that there is always a first page.
    const long long lastPage = std::max(1LL, (total + stocksPerPage - 1) / stocksPerPage);
    // Zero and negative pages become 1, and the upper bound keeps the index arithmetic below
    // within range. A page past the last one is not pulled back; it returns empty data.
    const long long page = std::clamp(queryNumber(request, "page").value_or(1), 1LL, 1000000LL);
    Json data = Json::array();
    // With 31 rows, page 2 covers indexes 15 to 29 and page 3 only index 30, because the end is
    // cut at the total.
    for (long long i = (page - 1) * stocksPerPage; i < std::min(total, page * stocksPerPage); ++i)
        data.push_back(stockRecord(found[size_t(i)]));
    return Reply::json(Json{{"data", data}, {"current_page", page}, {"last_page", lastPage}, {"per_page", stocksPerPage}, {"total", total}});
}

// Uses the same isLow test as the list's "low_stock" filter, so the two agree, but returns every
// match without paging.
Reply lowStock(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    Json data = Json::array();
    for (const StockEntry& entry : stockEntries(server, storeIdOf(caller))) {
        if (!isLow(entry))
            continue;
        data.push_back(Json{{"product_name", entry.product->value("name", Json())},
                            {"warehouse", entry.row->value("warehouse", Json())},
                            {"warehouse_id", entry.row->value("warehouse_id", Json())},
                            {"variant_id", entry.variant->value("id", Json())},
                            {"on_hand", whole(entry.row->value("on_hand", Json()))},
                            {"reserved", whole(entry.row->value("reserved", Json()))},
                            {"threshold", thresholdOf(*entry.variant)},
                            {"sku", entry.variant->value("sku", Json())},
                            {"barcode", entry.variant->value("barcode", Json())}});
    }
    return Reply::json(Json{{"data", data}});
}

Reply movements(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    Json data = Json::array();
    // Walking backwards gives newest first because recordMovement only ever appends.
    const Json& all = listOf(server, "stock_movements");
    // Newest first, at most a hundred.
    for (auto it = all.rbegin(); it != all.rend() && data.size() < 100; ++it) {
        // Skipped before anything is added, so other stores' movements don't use up the limit of a
        // hundred.
        if (!ofStore(*it, storeId))
            continue;
        Json movement = *it;
        // Taken off the copy; the stored movement keeps its store, which the check above needs.
        movement.erase("store_id");
        data.push_back(std::move(movement));
    }
    return Reply::json(Json{{"data", data}});
}

// Appends one history entry. The SKU and the names are copied in, so the entry keeps them as they
// were at the time of the movement. The quantity is stored as given, so callers must pass the
// sign: negative for stock that leaves.
void recordMovement(DevServer& server, long long storeId, const Caller& caller, const Json& product, const Json& variant,
                    const Json& warehouse, const std::string& type, long long quantity, const Json& note)
{
    Json& list = listOf(server, "stock_movements");
    list.push_back(Json{{"id", nextId(list)},
                        {"store_id", storeId},
                        {"type", type},
                        {"quantity", quantity},
                        {"variant", Json{{"id", variant.value("id", Json())},
                                         {"sku", variant.value("sku", Json())},
                                         {"product", Json{{"name", product.value("name", Json())}}}}},
                        {"warehouse", Json{{"id", warehouse.value("id", Json())}, {"name", warehouse.value("name", Json())}}},
                        {"user", Json{{"name", caller.user ? caller.user->value("name", Json()) : Json()}}},
                        {"note", note},
                        {"created_at", nowIso()}});
}

// Checks only that the value is an integer, so 3.0 and "3" are refused while 0 and negatives come
// through. Callers must check the range themselves: ids by looking them up, quantities against
// their limits.
std::optional<long long> positiveInt(const Json& body, const char* key)
{
    const Json value = body.value(key, Json());
    if (!value.is_number_integer())
        return std::nullopt;
    return value.get<long long>();
}

// A blank note and one that isn't text are both stored as null.
Json noteOf(const Json& body)
{
    const Json note = body.value("note", Json());
    return note.is_string() && !trimmed(note.get<std::string>()).empty() ? Json(trimmed(note.get<std::string>())) : Json();
}

// Checks the role, warehouse, variant, type and quantity before any count is changed, then updates
// the row and logs the movement. With 10 on hand, "in" 5 logs 5, "out" 3 logs -3, and "set" 7 also
// logs -3, as an "adjust".
Reply addMovement(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!canWriteStock(caller.role))
        return Reply::error(403, "اجازه تغییر موجودی ندارید.");
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("type", "درخواست نامعتبر است.");
    const long long storeId = storeIdOf(caller);
    const auto warehouseId = positiveInt(body, "warehouse_id");
    Json* warehouse = warehouseId ? findWarehouse(server, storeId, *warehouseId) : nullptr;
    if (!warehouse)
        return Reply::validation("warehouse_id", "انبار پیدا نشد.");
    const auto variantId = positiveInt(body, "variant_id");
    // The product is needed only for its name in the history entry; the variant is what gets
    // changed. Both point into stored data, so the edit below is kept.
    auto [product, variant] = variantId ? catalog::findVariant(server, storeId, *variantId) : std::pair<Json*, Json*>{nullptr, nullptr};
    if (!variant)
        return Reply::validation("variant_id", "تنوع کالا پیدا نشد.");
    const std::string type = body.value("type", Json()).is_string() ? body["type"].get<std::string>() : std::string();
    if (type != "in" && type != "out" && type != "set")
        return Reply::validation("type", "نوع حرکت نامعتبر است.");
    const auto quantity = positiveInt(body, "quantity");
    // A count may find an empty shelf, so "set" takes 0, while moving stock in or out needs at
    // least one piece.
    const long long least = type == "set" ? 0 : 1;
    if (!quantity || *quantity < least || *quantity > maxQuantity)
        return Reply::validation("quantity", type == "set" ? "تعداد شمارش نمی\u200cتواند منفی باشد." : "تعداد باید حداقل ۱ باشد.");
    // Only "in" and "set" may make a row. A row made here is not left behind by a refusal: it
    // starts with nothing on hand or reserved, so neither type can fail the check that follows.
    Json* row = stockRow(*variant, *warehouse, type != "out");
    // Without a row both counts are 0, so any "out" goes negative and is refused below.
    const long long onHand = row ? whole(row->value("on_hand", Json())) : 0;
    const long long reserved = row ? whole(row->value("reserved", Json())) : 0;
    // With 10 on hand and 4 reserved, taking out 7 would leave 3 and is refused, while a count of
    // 4 is accepted, since it still covers what is reserved.
    long long next = onHand;
    if (type == "in")
        next = onHand + *quantity;
    else if (type == "out")
        next = onHand - *quantity;
    else
        next = *quantity;
    // Receiving is always fine; taking out or counting may not go below what orders hold.
    if (type != "in" && (next < 0 || next < reserved))
        return Reply::validation("quantity", "موجودی نمی\u200cتواند کمتر از صفر یا رزرو شده باشد.");
    if (!row)
        return Reply::validation("warehouse_id", "این کالا در این انبار موجودی ندارد.");
    (*row)["on_hand"] = next;
    // Must come before the reply, which returns this row with its "available" count.
    settle(*row);
    // A count is listed as an adjustment by the difference it made.
    recordMovement(server, storeId, caller, *product, *variant, *warehouse, type == "set" ? "adjust" : type,
                   type == "in" ? *quantity : next - onHand, noteOf(body));
    return Reply::json(Json{{"message", "موجودی بروز شد."}, {"data", *row}}, 201);
}

// Moves stock between two warehouses of one store. Every refusal comes before the first count is
// changed, so a failed request never leaves stock taken from one side and not added to the other.
Reply transfer(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!canManageWarehouses(caller.role))
        return Reply::error(403, "اجازه انتقال موجودی ندارید.");
    const Json body = request.json();
    if (!body.is_object())
        return Reply::validation("quantity", "درخواست نامعتبر است.");
    const long long storeId = storeIdOf(caller);
    const auto fromId = positiveInt(body, "from_warehouse_id");
    const auto toId = positiveInt(body, "to_warehouse_id");
    Json* from = fromId ? findWarehouse(server, storeId, *fromId) : nullptr;
    Json* to = toId ? findWarehouse(server, storeId, *toId) : nullptr;
    if (!from)
        return Reply::validation("from_warehouse_id", "انبار مبدأ پیدا نشد.");
    if (!to)
        return Reply::validation("to_warehouse_id", "انبار مقصد پیدا نشد.");
    // Both ids are known to hold a value by now, because each warehouse was found. A transfer to
    // itself would change no stock yet log two movements.
    if (fromId == toId)
        return Reply::validation("to_warehouse_id", "انبار مبدأ و مقصد نمی\u200cتوانند یکی باشند.");
    const auto variantId = positiveInt(body, "variant_id");
    auto [product, variant] = variantId ? catalog::findVariant(server, storeId, *variantId) : std::pair<Json*, Json*>{nullptr, nullptr};
    if (!variant)
        return Reply::validation("variant_id", "تنوع کالا پیدا نشد.");
    const auto quantity = positiveInt(body, "quantity");
    if (!quantity || *quantity < 1 || *quantity > maxQuantity)
        return Reply::validation("quantity", "تعداد باید حداقل ۱ باشد.");
    // Not made when missing, since a warehouse without a row has nothing to give.
    Json* source = stockRow(*variant, *from, false);
    // Tests what is available, not what is on hand, so reserved pieces stay: with 10 on hand and 4
    // reserved, at most 6 can move.
    if (!source || whole(source->value("available", Json())) < *quantity)
        return Reply::validation("quantity", "بیشتر از موجودی قابل انتقال مبدأ است.");
    (*source)["on_hand"] = whole(source->value("on_hand", Json())) - *quantity;
    // This is the last use of the source pointer, which may no longer hold once the target row is
    // made.
    settle(*source);
    // Made after the source is changed: a new row may move the vector.
    Json* target = stockRow(*variant, *to, true);
    (*target)["on_hand"] = whole(target->value("on_hand", Json())) + *quantity;
    settle(*target);
    const Json note = noteOf(body);
    // One transfer is logged as two entries of the same type, negative for the source and positive
    // for the target, so moving 6 adds -6 and 6 and the sum over both stays zero.
    recordMovement(server, storeId, caller, *product, *variant, *from, "transfer", -*quantity, note);
    recordMovement(server, storeId, caller, *product, *variant, *to, "transfer", *quantity, note);
    return Reply::json(Json{{"message", "انتقال انجام شد."}}, 201);
}

// Adds up the store's orders by channel, leaving out cancelled ones. Rows appear in the order in
// which their channels are first met, not by size.
Reply salesByChannel(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    Json data = Json::array();
    for (const Json& order : listOf(server, "orders")) {
        if (!ofStore(order, storeId) || textOf(order, "status") == "cancelled")
            continue;
        // Orders without a channel share one row with those whose channel is "manual".
        const std::string channel = textOf(order, "channel").empty() ? std::string("manual") : textOf(order, "channel");
        auto it = std::find_if(data.begin(), data.end(), [&](const Json& row) { return row["channel"] == channel; });
        if (it == data.end()) {
            data.push_back(Json{{"channel", channel}, {"orders_count", 0}, {"revenue", 0.0}});
            // Appending may invalidate iterators, so the new row's position is taken again and not
            // assumed from the old end.
            it = data.end() - 1;
        }
        (*it)["orders_count"] = (*it)["orders_count"].get<long long>() + 1;
        // An order whose total isn't a number still counts as an order but adds nothing to the
        // revenue.
        const Json total = order.value("total", Json(0));
        (*it)["revenue"] = (*it)["revenue"].get<double>() + (total.is_number() ? total.get<double>() : 0.0);
    }
    return Reply::json(Json{{"data", data}});
}

// Fills warehouse from the body; an empty result means it was accepted. A refusal may come after
// "code" has already been written, so callers must pass a scratch record and store it only on
// success.
std::optional<Reply> readWarehouse(const Json& body, Json& warehouse, bool editing)
{
    if (!body.is_object())
        return Reply::validation("name", "درخواست نامعتبر است.");
    const Json name = body.value("name", Json());
    if (!name.is_string() || trimmed(name.get<std::string>()).empty())
        return Reply::validation("name", "نام انبار الزامی است.");
    // Both fields are written on every call, edits included: left out, null or blank all end as
    // null, so an edit has to send the values it wants to keep.
    for (const char* key : {"code", "address"}) {
        const Json value = body.value(key, Json());
        if (!value.is_null() && !value.is_string())
            return Reply::validation(key, "مقدار نامعتبر است.");
        warehouse[key] = value.is_string() && !trimmed(value.get<std::string>()).empty() ? Json(trimmed(value.get<std::string>())) : Json();
    }
    warehouse["name"] = trimmed(name.get<std::string>());
    // Only a literal true makes a default; leaving the field out clears it, also when editing.
    warehouse["is_default"] = body.value("is_default", Json(false)) == Json(true);
    // An edit that leaves out "is_active" keeps the stored state. A new warehouse starts active
    // whatever the body says.
    if (editing && body.contains("is_active"))
        warehouse["is_active"] = body["is_active"] == Json(true);
    else if (!editing)
        warehouse["is_active"] = true;
    return std::nullopt;
}

// One default warehouse at a time.
void keepOneDefault(DevServer& server, long long storeId, long long defaultId)
{
    // Only clears the flag on the store's other warehouses; setting it on the chosen one is the
    // caller's job. Other stores keep their own defaults.
    for (Json& warehouse : listOf(server, "warehouses")) {
        if (ofStore(warehouse, storeId) && idOf(warehouse.value("id", Json())) != defaultId)
            warehouse["is_default"] = false;
    }
}

} // namespace

void registerInventoryRoutes(DevServer& server)
{
    // Turns a plain handler function into a route that takes the lock first, which is why those
    // handlers don't lock. The function pointer is copied into the route, while the server is held
    // by reference and must outlive it.
    const auto locked = [&server](Reply (*handler)(DevServer&, const RecordedRequest&)) {
        return [&server, handler](const RecordedRequest& request, const std::smatch&) {
            std::lock_guard lock(server.mutex());
            return handler(server, request);
        };
    };
    server.route("GET", "/stocks", locked(listStocks));
    server.route("GET", "/stocks/low-stock", locked(lowStock));
    server.route("GET", "/stocks/movements", locked(movements));
    server.route("POST", "/stocks/movements", locked(addMovement));
    server.route("POST", "/stocks/transfer", locked(transfer));
    server.route("GET", "/stocks/reports/sales-by-channel", locked(salesByChannel));

    server.route("POST", "/warehouses", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canManageWarehouses(caller.role))
            return Reply::error(403, "اجازه مدیریت انبارها ندارید.");
        const long long storeId = storeIdOf(caller);
        Json& list = listOf(server, "warehouses");
        // Built apart from the list, so a refused body leaves nothing stored. The id comes from
        // the list as it stands, under the same lock as the append.
        Json warehouse{{"id", nextId(list)}, {"store_id", storeId}};
        if (auto refused = readWarehouse(request.json(), warehouse, false))
            return *refused;
        const long long id = warehouse["id"].get<long long>();
        // Runs before the append, so it meets only the older warehouses and clears their flags;
        // the new one goes in with its own flag set.
        if (warehouse["is_default"] == Json(true))
            keepOneDefault(server, storeId, id);
        list.push_back(warehouse);
        return Reply::json(Json{{"data", warehouse}}, 201);
    });

    // Follows the same steps as creating, except that the path id must belong to the caller's
    // store; an unreadable id and another store's id both give 404.
    server.route("PATCH", R"(/warehouses/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canManageWarehouses(caller.role))
            return Reply::error(403, "اجازه مدیریت انبارها ندارید.");
        const long long storeId = storeIdOf(caller);
        const auto id = idOf(Json(match[1].str()));
        Json* warehouse = id ? findWarehouse(server, storeId, *id) : nullptr;
        if (!warehouse)
            return Reply::error(404, "انبار پیدا نشد.");
        // Edits a copy, because readWarehouse may refuse after changing some fields. The stored
        // record is replaced in one step once the whole body is accepted.
        Json changed = *warehouse;
        if (auto refused = readWarehouse(request.json(), changed, true))
            return *refused;
        *warehouse = changed;
        // Skips this warehouse by its id, so the copy returned below still matches what is stored.
        if (changed["is_default"] == Json(true))
            keepOneDefault(server, storeId, *id);
        return Reply::json(Json{{"data", changed}});
    });
}

} // namespace orvanta::devserver
