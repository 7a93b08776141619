// Creating an order by hand, and the order details read from a conversation
// that the manual order form fills itself with.
#include "seed_routes.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace orvanta::devserver {

namespace {

// Persian and Arabic-Indic digits (two UTF-8 bytes each) as ASCII.
std::string westernDigits(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // The last byte has no successor, so 0 is used, which fits neither digit range.
        const auto b1 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Persian digits run from DB B0 to DB B9 in UTF-8: "۵" is DB B5 and becomes '0' + 5. Bytes
        // DB and D9 cannot be the second byte of a character, so a match does not start in the
        // middle of one.
        if (b0 == 0xDB && b1 >= 0xB0 && b1 <= 0xB9) {
            out += char('0' + (b1 - 0xB0));
            ++i;
        } else if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) {
            out += char('0' + (b1 - 0xA0));
            ++i;
        } else {
            // Other bytes are copied one by one, which leaves letters of several bytes intact.
            out += text[i];
        }
    }
    return out;
}

// Ownership test used before a record is read or changed for a request. Entries that are not
// objects belong to no store.
bool ofStore(const Json& item, const Json& store)
{
    return item.is_object() && idOf(item.value("store_id", Json())) == idOf(store.value("id", Json()));
}

// Missing, null and non-text values all give an empty text, as does text made of blanks, so
// callers need one test for "not given".
std::string trimmedTextOf(const Json& object, const char* key)
{
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? trimmed(value.get<std::string>()) : std::string();
}

// Both pointers are set or both are null. They point into the live product list and hold while
// nothing is added to or removed from it.
struct VariantRef
{
    Json* product = nullptr;
    Json* variant = nullptr;
};

// Variants have no store of their own, so the store is checked on the product around them. A
// variant of another store's product is not found.
VariantRef findVariant(DevServer& server, const Json& store, long long variantId)
{
    for (Json& product : server.data()["products"]) {
        if (!ofStore(product, store) || !product.contains("variants") || !product["variants"].is_array())
            continue;
        for (Json& variant : product["variants"]) {
            if (variant.is_object() && idOf(variant.value("id", Json())) == variantId)
                return {&product, &variant};
        }
    }
    return {};
}

// The list is named by its key in the data, which lets customers and warehouses share this search.
// The result points into the live list, so changes through it are stored.
Json* findIn(DevServer& server, const char* list, const Json& store, long long id)
{
    for (Json& item : server.data()[list]) {
        if (ofStore(item, store) && idOf(item.value("id", Json())) == id)
            return &item;
    }
    return nullptr;
}

// A non-negative finite number, or nothing.
std::optional<double> amountIn(const Json& value)
{
    // Numbers sent as text are refused, not converted. Zero is a valid amount, for free lines and
    // free shipping.
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d) || d < 0)
        return std::nullopt;
    return d;
}

// False for an empty text, as all_of alone would say true.
bool allAsciiDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Phone numbers are stored with ASCII digits only: "+" and 7 to 15 digits.
bool validPhone(const std::string& phone)
{
    // The whole text has to match, so spaces, dashes and Persian digits are refused.
    static const std::regex pattern(R"(\+?[0-9]{7,15})");
    return std::regex_match(phone, pattern);
}

// The store's customer for the order: the one named by "customer_id", else
// the one with the typed phone, else a new one; none when nothing was given.
Json* resolveCustomer(DevServer& server, const Json& store, std::optional<long long> customerId,
                      const std::string& name, const std::string& phone)
{
    // Null for an unknown id. createOrder has checked the id before calling, so it does not
    // mistake that for an order without a customer.
    if (customerId)
        return findIn(server, "customers", store, *customerId);
    if (name.empty() && phone.empty())
        return nullptr;
    Json& customers = server.data()["customers"];
    if (!customers.is_array())
        customers = Json::array();
    // A match is looked for by phone alone. A name without a phone makes a new customer, since two
    // people can share a name.
    if (!phone.empty()) {
        for (Json& customer : customers) {
            if (ofStore(customer, store) && customer.value("phone", Json()) == phone) {
                // A typed name fills a blank one but does not replace a name already stored.
                if (!name.empty() && trimmedTextOf(customer, "name").empty())
                    customer["name"] = name;
                return &customer;
            }
        }
    }
    // The order count starts at 0 because createOrder adds one after the order is stored.
    customers.push_back(Json{{"id", nextId(customers)},
                             {"store_id", store.value("id", Json())},
                             {"name", name.empty() ? Json() : Json(name)},
                             {"phone", phone.empty() ? Json() : Json(phone)},
                             {"channel", "manual"},
                             {"external_id", nullptr},
                             {"username", nullptr},
                             {"email", nullptr},
                             {"orders_count", 0},
                             {"total_spent", 0},
                             {"created_at", nowIso()},
                             {"updated_at", nowIso()}});
    // Points to the element just added and holds until the customer list grows again.
    return &customers.back();
}

// One checked line of the request. The price is the one sent, not the variant's own, so a seller
// can change it for this order.
struct OrderLine
{
    VariantRef ref;
    long long quantity;
    double unitPrice;
};

// The order's lines as sent; the refusal of the first line that is not valid.
std::optional<Reply> readLines(DevServer& server, const Json& store, const Json& lines, std::vector<OrderLine>& parsed)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        // Error keys name the row from zero, so a bad quantity in the third row is reported under
        // "lines.2.quantity".
        const std::string prefix = "lines." + std::to_string(i) + ".";
        const Json& line = lines[i];
        if (!line.is_object())
            return Reply::validation(prefix + "variant_id", "ردیف سفارش معتبر نیست.");
        const Json variantId = line.value("variant_id", Json());
        // An id that is not an integer gives an empty reference, which the next check refuses like
        // an unknown one.
        const VariantRef ref = variantId.is_number_integer() ? findVariant(server, store, variantId.get<long long>()) : VariantRef{};
        if (!ref.variant)
            return Reply::validation(prefix + "variant_id", "کالای انتخاب‌شده پیدا نشد.");
        const Json quantity = line.value("quantity", Json());
        if (!quantity.is_number_integer() || quantity.get<long long>() < 1)
            return Reply::validation(prefix + "quantity", "تعداد باید دست‌کم ۱ باشد.");
        // A missing price is null, which amountIn turns into nothing, so the price is required
        // while 0 is accepted.
        const auto unitPrice = amountIn(line.value("unit_price", Json()));
        if (!unitPrice)
            return Reply::validation(prefix + "unit_price", "قیمت واحد معتبر نیست.");
        // Lines read before a refusal stay in parsed, so the caller has to drop the vector when a
        // reply comes back.
        parsed.push_back({ref, quantity.get<long long>(), *unitPrice});
    }
    return std::nullopt;
}

// The store's shipping method of an id (text or number); null when none.
Json shippingMethod(DevServer& server, const Json& store, const Json& id)
{
    Json method;
    // Ids are compared as text, so 5 and "5" name the same method on either side. An id of another
    // type leaves the text empty, which matches nothing.
    const std::string idText = id.is_string() ? id.get<std::string>() : id.is_number_integer() ? std::to_string(id.get<long long>()) : "";
    for (const Json& settings : server.data()["shipping_settings"]) {
        if (!ofStore(settings, store))
            continue;
        // The search does not stop at a hit: if two methods share an id, the later one is
        // returned.
        for (const Json& m : settings.value("methods", Json::array())) {
            const Json mid = m.is_object() ? m.value("id", Json()) : Json();
            if (!idText.empty() && (mid == idText || (mid.is_number_integer() && std::to_string(mid.get<long long>()) == idText)))
                method = m;
        }
    }
    return method;
}

// The order's items; with a warehouse, its stock held for them (in reservations).
Json itemsOf(const std::vector<OrderLine>& lines, Json* warehouse, long long orderId, Json& reservations)
{
    Json items = Json::array();
    for (const OrderLine& line : lines) {
        const Json& product = *line.ref.product;
        // Taken by non-const reference, because holding stock below changes the variant's rows in
        // the live data.
        Json& variant = *line.ref.variant;
        std::string title = trimmedTextOf(product, "name");
        const std::string variantTitle = trimmedTextOf(variant, "title");
        // A variant titled "Red" of the product "Shirt" gives "Shirt - Red". A variant title equal
        // to the product's name is not repeated.
        if (!variantTitle.empty() && variantTitle != title)
            title += " - " + variantTitle;
        // The variant's own picture comes first and the product's primary one fills in when it is
        // null.
        Json image = variant.value("image_url", Json());
        if (image.is_null() && product.value("primary_image", Json()).is_object())
            image = product["primary_image"].value("url", Json());
        // The item copies title, price and warehouse, so later changes to the product do not alter
        // the order.
        Json item{{"title", title},
                  {"image_url", image},
                  {"quantity", line.quantity},
                  {"unit_price", line.unitPrice},
                  {"attributes_json", variant.value("attributes_json", Json::object())},
                  {"variant", Json{{"id", variant.value("id", Json())}, {"sku", variant.value("sku", Json())}}},
                  {"warehouse", warehouse ? Json{{"id", warehouse->value("id", Json())}, {"name", warehouse->value("name", Json())}} : Json()},
                  {"line_total", line.unitPrice * double(line.quantity)}};
        items.push_back(std::move(item));

        // Stock of the chosen warehouse is held for the order.
        if (warehouse && variant.value("track_inventory", Json(true)) != false && variant.contains("stocks")) {
            // Rows of other warehouses are left alone. A variant without a track_inventory field
            // counts as tracked.
            for (Json& row : variant["stocks"]) {
                if (!row.is_object() || idOf(row.value("warehouse_id", Json())) != idOf(warehouse->value("id", Json())))
                    continue;
                const long long available = idOf(row.value("available", Json())).value_or(0);
                // No more is held than the row has: with 3 available and 5 ordered, 3 are held,
                // available falls to 0 and reserved rises by 3, while the item keeps its quantity
                // of 5. A second line for the same variant sees the lowered number.
                const long long held = std::min(available, line.quantity);
                row["available"] = available - held;
                row["reserved"] = idOf(row.value("reserved", Json())).value_or(0) + held;
                // The id is built from the order's: order 12 gives its reservations 1201, 1202 and
                // so on.
                reservations.push_back(Json{{"id", orderId * 100 + static_cast<long long>(reservations.size()) + 1},
                                            {"variant_id", variant.value("id", Json())},
                                            {"warehouse_id", warehouse->value("id", Json())},
                                            {"quantity", held},
                                            {"status", "active"}});
            }
        }
    }
    return items;
}

// Works in two halves. The request is checked field by field and the first failure is answered
// with nothing changed; then the customer, the stock and the order are written. A new check
// belongs in the first half, or a refused order could leave a customer or held stock behind.
Reply createOrder(DevServer& server, const Caller& caller, const Json& body)
{
    const Json& store = *caller.store;
    if (!body.is_object())
        return Reply::validation("lines", "حداقل یک کالا به سفارش اضافه کنید.");

    const Json lines = body.value("lines", Json());
    if (!lines.is_array() || lines.empty())
        return Reply::validation("lines", "حداقل یک کالا به سفارش اضافه کنید.");

    std::vector<OrderLine> parsed;
    if (std::optional<Reply> refused = readLines(server, store, lines, parsed))
        return *refused;
    // Two at 350000 and one at 180000 give 880000.
    double subtotal = 0;
    for (const OrderLine& line : parsed)
        subtotal += line.unitPrice * double(line.quantity);

    // A missing status means pending. One that is not text becomes empty and is refused with the
    // unknown ones.
    const Json statusValue = body.value("status", Json("pending"));
    const std::string status = statusValue.is_string() ? statusValue.get<std::string>() : std::string();
    if (status != "pending" && status != "confirmed" && status != "paid")
        return Reply::validation("status", "وضعیت سفارش معتبر نیست.");

    const Json paymentMethod = body.value("payment_method", Json());
    static const char* const methods[] = {"cod", "card_to_card", "wallet", "shetab", "bale_wallet", "zarinpal"};
    // The payment method may be missing or null, and is then stored as null.
    if (!paymentMethod.is_null()
        && std::none_of(std::begin(methods), std::end(methods), [&](const char* m) { return paymentMethod == m; }))
        return Reply::validation("payment_method", "روش پرداخت معتبر نیست.");

    // Leaving the field out means 0, but sending it as null or text is refused. The discount below
    // follows the same rule.
    const auto shipping = body.contains("shipping_amount") ? amountIn(body["shipping_amount"]) : std::optional<double>(0);
    if (!shipping)
        return Reply::validation("shipping_amount", "هزینه ارسال معتبر نیست.");
    const auto discount = body.contains("discount_amount") ? amountIn(body["discount_amount"]) : std::optional<double>(0);
    if (!discount)
        return Reply::validation("discount_amount", "مبلغ تخفیف معتبر نیست.");
    // The small margin keeps rounding in the sum of doubles from refusing a discount equal to the
    // subtotal.
    if (*discount > subtotal + 1e-6)
        return Reply::validation("discount_amount", "تخفیف نمی‌تواند از جمع اقلام بیشتر باشد.");

    // Without a warehouse the order is still made, but no stock is held and its items name no
    // warehouse.
    Json* warehouse = nullptr;
    if (body.contains("warehouse_id")) {
        const Json id = body["warehouse_id"];
        warehouse = id.is_number_integer() ? findIn(server, "warehouses", store, id.get<long long>()) : nullptr;
        // An inactive warehouse is refused like an unknown one; a record without is_active counts
        // as active. Shipping methods are treated the same way.
        if (!warehouse || warehouse->value("is_active", Json(true)) == false)
            return Reply::validation("warehouse_id", "انبار انتخاب‌شده معتبر نیست.");
    }

    Json method;
    if (body.contains("shipping_method_id")) {
        method = shippingMethod(server, store, body["shipping_method_id"]);
        if (method.is_null() || method.value("is_active", Json(true)) == false)
            return Reply::validation("shipping_method_id", "روش ارسال انتخاب‌شده معتبر نیست.");
    }

    const std::string postalCode = trimmedTextOf(body, "postal_code");
    // A postal code that is sent has to be ten ASCII digits, so a blank one is refused; to give
    // none, the field is left out.
    if (body.contains("postal_code") && !(postalCode.size() == 10 && allAsciiDigits(postalCode)))
        return Reply::validation("postal_code", "کد پستی باید ۱۰ رقم باشد.");

    std::optional<long long> customerId;
    if (body.contains("customer_id")) {
        customerId = idOf(body["customer_id"]);
        // Checked here, ahead of any change, so that resolveCustomer is sure to find the id.
        if (!customerId || !findIn(server, "customers", store, *customerId))
            return Reply::validation("customer_id", "مشتری انتخاب‌شده پیدا نشد.");
    }
    const Json customerBody = body.value("customer", Json::object());
    if (!customerBody.is_object())
        return Reply::validation("customer", "اطلاعات مشتری معتبر نیست.");
    const std::string customerName = trimmedTextOf(customerBody, "name");
    const std::string customerPhone = trimmedTextOf(customerBody, "phone");
    // The phone is optional, and its form is checked only when one is typed.
    if (!customerPhone.empty() && !validPhone(customerPhone))
        return Reply::validation("customer.phone", "شماره تماس معتبر نیست.");

    // Valid: from here on the store's data changes.
    Json* customer = resolveCustomer(server, store, customerId, customerName, customerPhone);
    // Stays null when neither an id, a name nor a phone was given, and the order is then stored
    // without a customer.
    Json customerRecord = nullptr;
    if (customer) {
        // A typed phone goes on this order ahead of the stored one. For a customer chosen by id it
        // does not change the customer's record.
        const std::string phone = customerPhone.empty() ? trimmedTextOf(*customer, "phone") : customerPhone;
        customerRecord = Json{{"id", customer->value("id", Json())},
                              {"name", customer->value("name", Json())},
                              {"phone", phone.empty() ? Json() : Json(phone)},
                              {"external_id", customer->value("external_id", Json())},
                              {"channel", customer->value("channel", Json("manual"))}};
    }

    Json& orders = server.data()["orders"];
    if (!orders.is_array())
        orders = Json::array();
    // Needed before the items are built, because the reservation ids derive from it.
    const long long orderId = nextId(orders);

    Json reservations = Json::array();
    // This call also lowers the stock in the live data. The pointers in parsed are still good, as
    // nothing has been added to the products since they were found.
    const Json items = itemsOf(parsed, warehouse, orderId, reservations);

    const std::string costType = method.is_object() ? trimmedTextOf(method, "cost_type") : std::string();
    // A method name typed in the request is used before the chosen method's own name.
    const Json nameValue = body.value("shipping_method_name", Json());
    const std::string now = nowIso();
    // A subtotal of 880000 less 80000 plus 50000 shipping totals 850000; the floor of 0 covers a
    // discount let through by the margin above. The order is cash on delivery if either the
    // payment method or the shipping cost type says "cod". SMS is ready when the customer has a
    // phone.
    Json order{{"id", orderId},
               {"store_id", store.value("id", Json())},
               {"status", status},
               {"channel", "manual"},
               {"external_id", nullptr},
               {"payment_method", paymentMethod},
               {"payment_meta", Json::object()},
               {"currency", store.value("currency", Json("IRT"))},
               {"subtotal", subtotal},
               {"discount_amount", *discount},
               {"discount_code", nullptr},
               {"shipping_amount", *shipping},
               {"shipping_method_name", nameValue.is_string() ? nameValue : (method.is_object() ? method.value("name", Json()) : Json())},
               {"is_cod", paymentMethod == "cod" || costType == "cod"},
               {"cost_type", costType.empty() ? Json() : Json(costType)},
               {"total", std::max(0.0, subtotal - *discount + *shipping)},
               {"created_at", now},
               {"updated_at", now},
               {"customer", customerRecord},
               {"shipping_address", trimmedTextOf(body, "shipping_address").empty() ? Json() : Json(trimmedTextOf(body, "shipping_address"))},
               {"postal_code", postalCode.empty() ? Json() : Json(postalCode)},
               {"tracking_code", nullptr},
               {"items", items},
               {"reservations", reservations},
               {"customer_note", trimmedTextOf(body, "customer_note").empty() ? Json() : Json(trimmedTextOf(body, "customer_note"))},
               {"admin_notes", trimmedTextOf(body, "notes").empty() ? Json() : Json(trimmedTextOf(body, "notes"))},
               {"notes", nullptr},
               {"staff_messages", Json::array()},
               {"sms", Json{{"ready", customerRecord.is_object() && !customerRecord.value("phone", Json()).is_null()},
                            {"price", 1200},
                            {"reason", customerRecord.is_object() ? Json() : Json("شماره مشتری ثبت نشده است.")}}},
               {"messaging", Json{{"ready", false}, {"reason", "سفارش دستی است و گفتگویی با مشتری ندارد."}}}};
    orders.push_back(order);
    // The pointer still holds, since the order went into another list. The total spent is left as
    // it was; just the count and the time change.
    if (customer) {
        (*customer)["orders_count"] = idOf(customer->value("orders_count", Json())).value_or(0) + 1;
        (*customer)["updated_at"] = now;
    }
    return Reply::json(Json{{"message", "سفارش ثبت شد."}, {"data", order}}, 201);
}

// The text after a keyword such as "آدرس" on the line that holds it, without
// a leading colon; empty when the keyword is missing.
std::string afterKeyword(const std::string& text, const std::string& keyword)
{
    // The first occurrence counts, wherever it stands in the text.
    const auto at = text.find(keyword);
    if (at == std::string::npos)
        return {};
    std::string rest = text.substr(at + keyword.size());
    // Without a line break, find gives npos and substr keeps the whole rest. "آدرس: تهران"
    // followed by another line gives "تهران".
    rest = rest.substr(0, rest.find('\n'));
    rest = trimmed(rest);
    if (!rest.empty() && rest[0] == ':')
        rest = trimmed(rest.substr(1));
    return rest;
}

// What a real backend reads from the customer's recent messages, newest
// first: a mobile number, a ten-digit postal code, an address and the
// recipient's name.
Json suggestionsFrom(const Json& conversation)
{
    std::string phone, postalCode, address, recipient;
    // Accepts a mobile number written with +98, 0098 or 0. The group holds the ten digits from the
    // 9 on, and the digit tests on both sides keep it from matching inside a longer number.
    static const std::regex phonePattern(R"((?:^|[^0-9])(?:\+98|0098|0)(9[0-9]{9})(?![0-9]))");
    // Exactly ten digits in a row, so an eleven-digit mobile number is not taken for a postal
    // code.
    static const std::regex postalPattern(R"((?:^|[^0-9])([0-9]{10})(?![0-9]))");
    const Json messages = conversation.value("messages", Json::array());
    // Walks from the end of the list, where the newest message is expected. A field is filled once
    // and then left alone, so the newest message that has it wins, and the four may come from
    // different messages.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (!it->is_object() || it->value("direction", Json()) != "inbound")
            continue;
        const std::string raw = trimmedTextOf(*it, "body");
        // The patterns know ASCII digits, so they search the converted text. The address and the
        // name are cut from the raw text and keep the customer's own digits.
        const std::string text = westernDigits(raw);
        std::smatch m;
        // Putting the 0 back gives one form, whichever prefix was written.
        if (phone.empty() && std::regex_search(text, m, phonePattern))
            phone = "0" + m[1].str();
        if (postalCode.empty() && std::regex_search(text, m, postalPattern))
            postalCode = m[1].str();
        if (address.empty())
            address = afterKeyword(raw, "آدرس");
        if (recipient.empty())
            recipient = afterKeyword(raw, "گیرنده");
    }
    // A detail that was not found is sent as null, so the form can tell it from a text.
    auto orNull = [](const std::string& s) { return s.empty() ? Json() : Json(s); };
    return Json{{"phone", orNull(phone)},
                {"shipping_address", orNull(address)},
                {"postal_code", orNull(postalCode)},
                {"recipient_name", orNull(recipient)}};
}

} // namespace

void registerOrderFormRoutes(DevServer& server)
{
    server.route("POST", "/orders", [&server](const RecordedRequest& request, const std::smatch&) {
        // Held through the checks and the writes, so no other request can take the same order id
        // or the same stock in between.
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return createOrder(server, caller, request.json());
    });

    server.route("GET", R"(/conversations/(\d+)/order-suggestions)",
                 [&server](const RecordedRequest& request, const std::smatch& match) {
                     std::lock_guard lock(server.mutex());
                     const Caller caller = inStore(server, request);
                     if (!caller)
                         return *caller.denied;
                     const auto id = idOf(Json(match[1].str()));
                     for (const Json& conversation : server.data()["conversations"]) {
                         // A conversation of another store gives the same 404 as one that does not
                         // exist.
                         if (ofStore(conversation, *caller.store) && idOf(conversation.value("id", Json())) == id)
                             return Reply::json(Json{{"data", Json{{"conversation_id", *id}, {"suggestions", suggestionsFrom(conversation)}}}});
                     }
                     return Reply::error(404, "گفتگو پیدا نشد.");
                 });
}

} // namespace orvanta::devserver
