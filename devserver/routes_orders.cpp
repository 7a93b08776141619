// Orders of the current store: the list with its query, one order and the
// actions on it.
#include "order_samples.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// Answers the order routes: the list and its cursor, changes to one order, receipt images and chat
// messages. Orders of different stores share one array in server.data(), so the list, the cursor
// and findOrder pick out the caller's by store_id. orderRoute wraps the handlers for a single
// order: it locks, checks the caller, finds the order and passes a reference into the array, so a
// handler edits the stored record in place. withReadiness works out on a copy what can go out now,
// and addStaffMessage uses that answer to log a message as delivered or not.
const char* const orderStatuses[] = {"pending", "confirmed", "paid", "fulfilled", "cancelled"};

Json* findOrder(DevServer& server, long long storeId, const std::string& idText)
{
    // The id comes from the path as text. One that idOf can't read ends the search below with no
    // order.
    const auto id = idOf(Json(idText));
    Json& orders = server.data()["orders"];
    if (!id || !orders.is_array())
        return nullptr;
    for (Json& order : orders) {
        // idOf may come back empty, and an empty result never equals a real id, so a record
        // without an id or store is passed over.
        if (order.is_object() && idOf(order.value("id", Json())) == *id && idOf(order.value("store_id", Json())) == storeId)
            return &order;
    }
    return nullptr;
}

// A route on one order of the caller's store: the lock, the store check and
// the 404 come before the handler sees the order.
void orderRoute(DevServer& server, const char* method, const char* pathRegex,
                std::function<Reply(Json& order, const RecordedRequest& request)> handler)
{
    // The handler is moved into the route's own function object, because the route is called long
    // after this function has returned.
    server.route(method, pathRegex, [&server, handler = std::move(handler)](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // The id is taken from the first capture group, so a path given to orderRoute must have
        // the order id there.
        Json* order = findOrder(server, storeIdOf(caller), match[1].str());
        // An order of another store gets the same answer as one that does not exist.
        if (!order)
            return Reply::error(404, "سفارش پیدا نشد.");
        return handler(*order, request);
    });
}

// Missing key, wrong type and a value that is no object all give empty text, so callers can pass a
// request body without testing it first.
std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return object[key].get<std::string>();
}

// What the client reads besides the stored record: whether an SMS and a chat
// message can go out now.
Json withReadiness(Json order)
{
    // The order came in by value, so the "sms" and "messaging" keys added here go into the reply
    // and are not stored with the order.
    const std::string channel = textOf(order, "channel");
    const std::string phone = textOf(order.value("customer", Json::object()), "phone");
    order["sms"] = phone.empty() ? Json{{"ready", false}, {"price", 320}, {"reason", "شماره موبایل مشتری ثبت نشده است."}}
                                 : Json{{"ready", true}, {"price", 320}};
    if (!isChatChannel(channel)) {
        order["messaging"] = Json{{"ready", false}, {"reason", "این کانال پیام مستقیم ندارد."}};
    } else if (channel == "instagram") {
        // Instagram lets a shop answer only within a day of the customer's last message.
        const std::string created = textOf(order, "created_at");
        const std::string today = nowIso().substr(0, 10);
        const bool recent = created.substr(0, 10) == today;
        order["messaging"] = recent ? Json{{"ready", true}}
                                    : Json{{"ready", false}, {"reason", "مهلت ۲۴ ساعته پاسخ در اینستاگرام گذشته است."}};
    } else {
        order["messaging"] = Json{{"ready", true}};
    }
    return order;
}

// The message key is added only when there is a text, so a plain read carries just the data.
Reply orderReply(const Json& order, const std::string& message = {})
{
    Json body = Json{{"data", withReadiness(order)}};
    if (!message.empty())
        body["message"] = message;
    return Reply::json(body);
}

void addStaffMessage(Json& order, const std::string& kind, const std::string& body, bool hasPhoto = false)
{
    // Readiness is asked at the moment of logging and frozen into the entry; later changes to the
    // order don't alter it.
    const Json ready = withReadiness(order)["messaging"];
    const bool delivered = ready.value("ready", false);
    Json entry = Json{{"kind", kind}, {"delivered", delivered}, {"at", nowIso()}, {"has_photo", hasPhoto}, {"body", body}};
    if (!delivered)
        entry["delivery_error"] = ready.value("reason", std::string("ارسال نشد."));
    // operator[] makes a null member when the order has no messages yet, and this turns it into a
    // list. The entry goes in last, so callers read its outcome with back().
    if (!order["staff_messages"].is_array())
        order["staff_messages"] = Json::array();
    order["staff_messages"].push_back(entry);
}

bool containsText(const Json& value, const std::string& needle)
{
    return value.is_string() && value.get<std::string>().find(needle) != std::string::npos;
}

bool matchesSearch(const Json& order, const std::string& rawQuery)
{
    std::string q = trimmed(rawQuery);
    // "#125" and "125" search alike. The sign is dropped before the empty test, so "#" alone
    // matches every order, as no text does.
    if (!q.empty() && q[0] == '#')
        q = q.substr(1);
    if (q.empty())
        return true;
    const Json customer = order.value("customer", Json::object());
    // The id has to match as a whole, the other fields in part: "12" does not find order 125 by
    // its id, but does find a phone with 12 in it.
    return std::to_string(idOf(order.value("id", Json())).value_or(-1)) == q || containsText(customer.value("name", Json()), q)
        || containsText(customer.value("phone", Json()), q) || containsText(order.value("tracking_code", Json()), q)
        || containsText(order.value("shipping_address", Json()), q)
        || containsText(order.value("payment_meta", Json::object()).value("recipient_name", Json()), q);
}

// Dates compare by the day of created_at; from and to are inclusive.
bool inRange(const Json& order, const std::optional<std::string>& from, const std::optional<std::string>& to)
{
    // Days written year first with fixed width sort as text in the order of time, so plain string
    // comparison will do. An order without created_at has an empty day: it falls out once "from"
    // is set, but stays when only "to" is.
    const std::string day = textOf(order, "created_at").substr(0, 10);
    if (from && !from->empty() && day < *from)
        return false;
    if (to && !to->empty() && day > *to)
        return false;
    return true;
}

// Looks at the shape only, ten characters with dashes at places 4 and 7, which is what the text
// comparison in inRange relies on.
bool validDay(const std::string& text)
{
    return text.size() == 10 && text[4] == '-' && text[7] == '-'
        && std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// An order without a numeric total counts as 0, so it sorts with the cheapest.
double orderTotalOf(const Json& order)
{
    const Json total = order.value("total", Json());
    return total.is_number() ? total.get<double>() : 0.0;
}


// The new-order cursor and the list.
void registerOrderListRoutes(DevServer& server)
{
    // The newest order id of the store, polled by the new-order alert.
    server.route("GET", "/orders/cursor", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto storeId = idOf(caller.store->value("id", Json()));
        // Stays 0 for a store without orders. The maximum is searched because nothing here relies
        // on the array being in id order.
        long long latest = 0;
        const Json& orders = server.data()["orders"];
        if (orders.is_array()) {
            for (const Json& order : orders) {
                if (order.is_object() && idOf(order.value("store_id", Json())) == storeId)
                    latest = std::max(latest, idOf(order.value("id", Json())).value_or(0));
            }
        }
        return Reply::json(Json{{"latest_id", latest}});
    });

    // The list: filters, search, sort and pages.
    server.route("GET", "/orders", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeIdOf(caller);
        const auto query = [&](const char* key) { return request.queryValue(key); };
        const auto from = query("from");
        const auto to = query("to");
        if ((from && !from->empty() && !validDay(*from)) || (to && !to->empty() && !validDay(*to)))
            return Reply::validation(from && !validDay(*from) ? "from" : "to", "تاریخ نامعتبر است.");
        // An absent parameter and an empty one are treated alike: both leave the filter off.
        const std::string queue = query("queue").value_or("");
        const std::string status = query("status").value_or("");
        const std::string channel = query("channel").value_or("");
        // Text that gives no id leaves this empty, and the customer filter is then skipped.
        const auto customerId = idOf(Json(query("customer_id").value_or("")));
        const std::string search = query("q").value_or("");
        const std::string sort = query("sort").value_or("newest");

        // Pointers into the stored array spare copying while filtering and sorting. They hold
        // because the lock is kept and no order is added before the page is copied out.
        std::vector<const Json*> found;
        for (const Json& order : server.data()["orders"]) {
            if (!order.is_object() || idOf(order.value("store_id", Json())) != storeId)
                continue;
            const std::string orderStatus = textOf(order, "status");
            // "unpaid" takes in pending and confirmed orders, "unshipped" the paid ones. Other
            // queue names filter nothing, and a status filter applies on top of the queue.
            if (queue == "unpaid" && orderStatus != "pending" && orderStatus != "confirmed")
                continue;
            if (queue == "unshipped" && orderStatus != "paid")
                continue;
            if (!status.empty() && orderStatus != status)
                continue;
            if (!channel.empty() && textOf(order, "channel") != channel)
                continue;
            // Once a customer is asked for, an order without a customer id drops out, since an
            // empty id differs from a set one.
            if (customerId && idOf(order.value("customer", Json::object()).value("id", Json())) != customerId)
                continue;
            if (!inRange(order, from, to) || !matchesSearch(order, search))
                continue;
            found.push_back(&order);
        }
        const auto idOfOrder = [](const Json* o) { return idOf(o->value("id", Json())).value_or(0); };
        // Ties are broken by id, so the order is total.
        std::sort(found.begin(), found.end(), [&](const Json* a, const Json* b) {
            // For equal totals the higher id comes first in both directions: with ids 7 and 9 at
            // the same total, 9 leads. std::sort needs a consistent order, and pages would
            // otherwise be free to shuffle ties.
            if (sort == "total_desc" || sort == "total_asc") {
                if (orderTotalOf(*a) != orderTotalOf(*b))
                    return sort == "total_desc" ? orderTotalOf(*a) > orderTotalOf(*b) : orderTotalOf(*a) < orderTotalOf(*b);
                return idOfOrder(a) > idOfOrder(b);
            }
            const std::string ca = textOf(*a, "created_at");
            const std::string cb = textOf(*b, "created_at");
            // Any sort value but "oldest" and the two totals ends up here as newest first.
            if (ca != cb)
                return sort == "oldest" ? ca < cb : ca > cb;
            return sort == "oldest" ? idOfOrder(a) < idOfOrder(b) : idOfOrder(a) > idOfOrder(b);
        });

        // A value that idOf can't read falls back to 20, and 500 is cut to 100. The lower bound of
        // 1 also keeps the division below from dividing by zero.
        const long long perPage = std::clamp<long long>(idOf(Json(query("per_page").value_or("20"))).value_or(20), 1, 100);
        const long long page = std::max<long long>(1, idOf(Json(query("page").value_or("1"))).value_or(1));
        const long long total = static_cast<long long>(found.size());
        // Rounds up: 41 orders at 20 a page give (41 + 19) / 20 = 3. With no orders the result is
        // 0 and is raised to 1.
        const long long lastPage = std::max<long long>(1, (total + perPage - 1) / perPage);
        Json data = Json::array();
        // On page 3 of those 41 orders, i runs from 40 to below 41 and gives one order. A page
        // past the end starts beyond total and comes back empty.
        for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            data.push_back(*found[size_t(i)]);
        return Reply::json(Json{{"data", data}, {"total", total}, {"last_page", lastPage}, {"current_page", page}, {"per_page", perPage}});
    });
}

// One order: read, edited, moved on, paid, tracked and told by SMS.
void registerOrderChangeRoutes(DevServer& server)
{
    orderRoute(server, "GET", R"(/orders/(\d+))", [](Json& order, const RecordedRequest&) {
        return orderReply(order);
    });

    // Address and internal note.
    orderRoute(server, "PATCH", R"(/orders/(\d+))", [](Json& order, const RecordedRequest& request) {
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(400, "درخواست نامعتبر است.");
        // Tested before anything is written, so a bad code also leaves the address and the note as
        // they were. Empty text is let through, which allows clearing the code.
        if (body.contains("postal_code")) {
            const std::string postal = body["postal_code"].is_string() ? body["postal_code"].get<std::string>() : "";
            if (!postal.empty()
                && (postal.size() != 10 || !std::all_of(postal.begin(), postal.end(), [](char c) { return c >= '0' && c <= '9'; })))
                return Reply::validation("postal_code", "کد پستی باید ۱۰ رقم باشد.");
        }
        // Only these keys are taken from the body; a status or total sent along is ignored.
        for (const char* key : {"shipping_address", "postal_code", "admin_notes"}) {
            if (body.contains(key))
                order[key] = body[key];
        }
        order["updated_at"] = nowIso();
        return orderReply(order);
    });

    orderRoute(server, "PATCH", R"(/orders/(\d+)/status)", [](Json& order, const RecordedRequest& request) {
        const Json body = request.json();
        const std::string status = textOf(body, "status");
        // A missing status, or a body that is no object, reads as empty text and is refused here
        // as well.
        if (std::none_of(std::begin(orderStatuses), std::end(orderStatuses), [&](const char* s) { return status == s; }))
            return Reply::validation("status", "وضعیت نامعتبر است.");
        // Cancelled and fulfilled are final. Between the other statuses any move is allowed, back
        // to pending included.
        if (textOf(order, "status") == "cancelled" || textOf(order, "status") == "fulfilled")
            return Reply::error(422, "وضعیت این سفارش دیگر قابل تغییر نیست.");
        order["status"] = status;
        order["updated_at"] = nowIso();
        const std::string reason = trimmed(textOf(body, "reason"));
        if (!reason.empty())
            order["notes"] = "علت لغو: " + reason;
        if (isChatChannel(textOf(order, "channel"))) {
            const std::string text = status == "confirmed" ? "سفارش شما <b>تأیید شد</b>."
                : status == "paid"                         ? "پرداخت سفارش شما ثبت شد."
                : status == "fulfilled"                    ? "سفارش شما ارسال شد."
                                                           : "سفارش شما لغو شد.";
            // The last branch above serves "cancelled", but "pending" would fall into it too, so
            // without this test the customer would be told of a cancellation.
            if (status != "pending")
                addStaffMessage(order, "status_" + status, text);
        }
        return orderReply(order, "وضعیت سفارش به‌روز شد.");
    });

    // Makes the handler for either outcome. The flag is captured by value because review's
    // parameter is gone by the time a request arrives.
    const auto review = [](bool approve) {
        return [approve](Json& order, const RecordedRequest&) {
            // An order made in a chat is confirmed before its card payment comes.
            if (!awaitsPayment(order))
                return Reply::error(422, "این سفارش در انتظار بررسی پرداخت نیست.");
            // An approved order becomes "paid" and so shows up in the "unshipped" queue; a
            // rejected one can no longer be moved by the status route. No staff message is logged
            // for either.
            order["status"] = approve ? "paid" : "cancelled";
            order["updated_at"] = nowIso();
            if (!approve)
                order["notes"] = "رسید پرداخت رد شد.";
            return orderReply(order, approve ? "پرداخت تأیید شد و سفارش وارد صف ارسال شد." : "رسید رد و سفارش لغو شد.");
        };
    };
    orderRoute(server, "POST", R"(/orders/(\d+)/payment/approve)", review(true));
    orderRoute(server, "POST", R"(/orders/(\d+)/payment/reject)", review(false));

    orderRoute(server, "POST", R"(/orders/(\d+)/tracking)", [](Json& order, const RecordedRequest& request) {
        const Json body = request.json();
        const std::string code = trimmed(textOf(body, "tracking_code"));
        if (code.empty())
            return Reply::validation("tracking_code", "کد رهگیری را وارد کنید.");
        order["tracking_code"] = code;
        order["tracking_url"] = "https://tracking.post.ir/?id=" + code;
        order["tracking_provider_name"] = "پست";
        order["updated_at"] = nowIso();
        bool notified = false;
        // A code was found in the body, so the body is an object and value() may be called on it.
        // The order's status is left alone here.
        if (body.value("notify_customer", false) && isChatChannel(textOf(order, "channel"))) {
            addStaffMessage(order, "tracking", "مرسوله شما ارسال شد. کد رهگیری: <code>" + code + "</code>");
            // Reads the outcome from the entry just added: the code is saved either way, but the
            // reply claims a message only if it counted as delivered.
            notified = order["staff_messages"].back().value("delivered", false);
        }
        return orderReply(order, notified ? "کد رهگیری ذخیره و برای مشتری ارسال شد." : "کد رهگیری ذخیره شد.");
    });

    orderRoute(server, "POST", R"(/orders/(\d+)/sms)", [&server](Json& order, const RecordedRequest&) {
        const Json sms = withReadiness(order)["sms"];
        if (!sms.value("ready", false))
            return Reply::error(422, sms.value("reason", std::string("ارسال پیامک ممکن نیست.")));
        // Read before the log is made: a new key of the data may move the orders.
        const Json orderId = order["id"];
        // The order is not used from here on, so the reply holds just a message and no order data.
        Json& log = server.data()["sms_log"];
        if (!log.is_array())
            log = Json::array();
        log.push_back(Json{{"order_id", orderId}, {"at", nowIso()}});
        return Reply::json(Json{{"message", "پیامک وضعیت سفارش ارسال شد."}});
    });
}

// Receipts and the order chat.
void registerOrderMediaRoutes(DevServer& server)
{
    // Card-to-card receipts as customers send them: a bank's transfer slip,
    // drawn for the order (public, as media links are).
    server.route("GET", R"(/media/receipts/(\d+)\.jpg)", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        // Stays 0 when no order has this id, and a slip is drawn all the same. The cast drops any
        // fraction.
        long long total = 0;
        const auto id = idOf(Json(match[1].str()));
        for (const Json& order : server.data()["orders"]) {
            if (order.is_object() && idOf(order.value("id", Json())) == id)
                total = static_cast<long long>(orderTotalOf(order));
        }
        std::string amount = std::to_string(total);
        // Commas go in from the right, so an insertion doesn't shift the places still to come:
        // 1250000 turns into 1250,000 at 4 and 1,250,000 at 1. Three digits start at 0 and get
        // none.
        for (int i = int(amount.size()) - 3; i > 0; i -= 3)
            amount.insert(size_t(i), ",");
        // Only the amount and the reference change from order to order. The reference follows from
        // the id, so a slip looks the same on each request: id 7 gives 880000 + 91 = 880091.
        const std::string svg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='400' viewBox='0 0 640 400'>"
            "<rect width='640' height='400' rx='24' fill='#eef3fb'/>"
            "<rect x='24' y='24' width='592' height='64' rx='12' fill='#1f4e99'/>"
            "<text x='320' y='66' font-size='28' fill='#ffffff' text-anchor='middle' font-family='sans-serif'>CARD TRANSFER RECEIPT</text>"
            "<text x='48' y='150' font-size='24' fill='#33415c' font-family='sans-serif'>Amount (Toman)</text>"
            "<text x='592' y='150' font-size='30' fill='#0b1d3a' text-anchor='end' font-family='sans-serif' font-weight='bold'>" + amount + "</text>"
            "<text x='48' y='210' font-size='24' fill='#33415c' font-family='sans-serif'>Destination card</text>"
            "<text x='592' y='210' font-size='24' fill='#0b1d3a' text-anchor='end' font-family='monospace'>6037-99** ****-4821</text>"
            "<text x='48' y='270' font-size='24' fill='#33415c' font-family='sans-serif'>Reference</text>"
            "<text x='592' y='270' font-size='24' fill='#0b1d3a' text-anchor='end' font-family='monospace'>" + std::to_string(880000 + id.value_or(0) * 13) + "</text>"
            "<rect x='48' y='310' width='544' height='2' fill='#c7d3e8'/>"
            "<text x='320' y='360' font-size='22' fill='#2e7d32' text-anchor='middle' font-family='sans-serif'>Successful</text>"
            "</svg>";
        Reply reply;
        reply.body = svg;
        // The path ends in .jpg but the body is SVG, so a browser needs this type to draw it.
        reply.contentType = "image/svg+xml";
        return reply;
    });

    // A message in the order's chat channel, as JSON or with a photo as a multipart form.
    orderRoute(server, "POST", R"(/orders/(\d+)/message)", [](Json& order, const RecordedRequest& request) {
        if (!isChatChannel(textOf(order, "channel")))
            return Reply::error(422, "ارسال پیام فقط برای سفارش‌های تلگرام، بله و اینستاگرام ممکن است.");
        std::string body;
        bool hasPhoto = false;
        // Tests the beginning only, since the header goes on with the form's boundary.
        if (request.contentType.rfind("multipart/form-data", 0) == 0) {
            // Of the photo only its presence is kept, not its content. An empty photo part counts
            // as none.
            for (const auto& part : request.parts) {
                if (part.name == "body")
                    body = part.content;
                else if (part.name == "photo" && !part.content.empty())
                    hasPhoto = true;
            }
        } else {
            body = textOf(request.json(), "body");
        }
        // A photo may go without text. A JSON request can't carry one, so there the text is
        // required. Trimming serves this test alone; the text is logged as sent.
        if (trimmed(body).empty() && !hasPhoto)
            return Reply::validation("body", "متن پیام را بنویسید.");
        addStaffMessage(order, "custom", body, hasPhoto);
        // An undelivered message is still logged and answered normally, so the client has to look
        // at this flag to tell the two apart.
        const bool delivered = order["staff_messages"].back().value("delivered", false);
        Json reply = Json{{"data", withReadiness(order)}, {"delivered", delivered}};
        return Reply::json(reply);
    });
}

} // namespace

void registerOrderRoutes(DevServer& server)
{
    seedGeneratedOrders(server);
    registerOrderListRoutes(server);
    registerOrderChangeRoutes(server);
    registerOrderMediaRoutes(server);
}

} // namespace orvanta::devserver
