// Customers as the customer screens see them: the searchable list, one
// customer with its identities, orders and wallet, the wallet's writes and
// top-up reviews, identity linking, and the store's loyalty club.
#include "seed_routes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace orvanta::devserver {

namespace {

// Persian and Arabic-Indic digits as ASCII and Latin letters in lower case,
// so a search typed either way finds the same records.
std::string folded(const std::string& text)
{
    std::string out;
    // Folding never lengthens the text: a two-byte digit becomes one byte and any other byte stays
    // one.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            // Persian digits are the UTF-8 pairs DB B0 to DB B9, so the second byte less B0 is the
            // digit: DB B5 becomes 5. The extra step of i skips that second byte.
            if (b0 == 0xDB && b1 >= 0xB0 && b1 <= 0xB9) {
                out += char('0' + (b1 - 0xB0));
                ++i;
                continue;
            }
            // Arabic-Indic digits work the same way from D9 A0: D9 A7 becomes 7.
            if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) {
                out += char('0' + (b1 - 0xA0));
                ++i;
                continue;
            }
        }
        // The byte was made unsigned above because tolower is undefined for negative values other
        // than EOF, which a plain char can hold in Persian text.
        out += char(std::tolower(b0));
    }
    return out;
}

// The needle must already be folded, since only the stored value is folded here. Integers are
// searched by their decimal digits, so 12 is found in 3120; values of other types never match.
bool textHas(const Json& value, const std::string& needle)
{
    if (value.is_number_integer())
        return std::to_string(value.get<long long>()).find(needle) != std::string::npos;
    return value.is_string() && folded(value.get<std::string>()).find(needle) != std::string::npos;
}

// Reads amounts stored either as numbers or as text. Text is read up to the first character that
// does not fit, so "120 x" gives 120; text without a leading number, or out of range, throws
// inside stod and falls through to 0.
double numberOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        try {
            return std::stod(value.get<std::string>());
        } catch (...) {
        }
    }
    return 0;
}

// A missing or unreadable parameter takes the fallback, and the result is then forced into lo to
// hi: with limits 1 and 100, a request for 500 gives 100.
long long queryInt(const RecordedRequest& request, const std::string& key, long long fallback, long long lo, long long hi)
{
    const auto value = request.queryValue(key);
    const auto parsed = value ? idOf(Json(trimmed(*value))) : std::nullopt;
    return std::clamp(parsed.value_or(fallback), lo, hi);
}

// A filled channel list decides alone; the single channel field counts only when the list is
// missing, empty or not an array. A customer with the list ["bale"] and the field "telegram"
// therefore matches bale only.
bool hasChannel(const Json& customer, const std::string& channel)
{
    const Json channels = customer.value("channels", Json());
    if (channels.is_array() && !channels.empty())
        return std::find(channels.begin(), channels.end(), Json(channel)) != channels.end();
    return customer.value("channel", Json()) == channel;
}

// Points into the live array, so writes through it persist, but adding or removing customers would
// leave it dangling. Null covers an unknown id and a customer of another store alike.
Json* findCustomer(DevServer& server, const Caller& caller, long long id)
{
    Json& customers = server.data()["customers"];
    if (!customers.is_array())
        return nullptr;
    for (Json& customer : customers) {
        if (ofStore(customer, caller) && idOf(customer.value("id", Json())) == id)
            return &customer;
    }
    return nullptr;
}

using CustomerHandler = std::function<Reply(const RecordedRequest&, const std::smatch&, const Caller&, Json& customer)>;

// A route on one of the caller's customers, its id the first number of the
// path: under the lock, refused outside the store, 404 for another store's.
void customerRoute(DevServer& server, const std::string& method, const std::string& pattern, CustomerHandler handler)
{
    server.route(method, pattern, [&server, handler = std::move(handler)](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json* customer = findCustomer(server, caller, *idOf(Json(match[1].str())));
        if (!customer)
            return Reply::error(404, "مشتری پیدا نشد.");
        // The lock is still held while the handler runs, which is what keeps the customer
        // reference usable for all of its work.
        return handler(request, match, caller, *customer);
    });
}

// The records of the customer's person (itself alone when unlinked), by id.
std::vector<Json*> personOf(DevServer& server, const Caller& caller, Json& customer)
{
    const Json person = customer.value("person_id", Json());
    if (person.is_null())
        return {&customer};
    std::vector<Json*> members;
    for (Json& other : server.data()["customers"]) {
        if (ofStore(other, caller) && other.value("person_id", Json()) == person)
            members.push_back(&other);
    }
    // The order by id makes the first member the same record whichever identity the request named,
    // and walletOf depends on that: for members 7 and 3, both lead to the wallet of 3.
    std::sort(members.begin(), members.end(),
              [](const Json* a, const Json* b) { return idOf(a->value("id", Json())) < idOf(b->value("id", Json())); });
    return members;
}

// Linked identities share one wallet: the one of the person's first record.
Json& walletOf(DevServer& server, const Caller& caller, Json& customer)
{
    // The list cannot be empty as long as the customer is one of the caller's stored records: it
    // is returned alone when unlinked and otherwise matches its own person id.
    return *personOf(server, caller, customer).front();
}

// The customer's orders in the store, oldest first.
std::vector<const Json*> ordersOf(DevServer& server, const Caller& caller, const Json& customer)
{
    const auto id = idOf(customer.value("id", Json()));
    std::vector<const Json*> orders;
    // Nothing is sorted here; the result keeps the order of the stored array, and fullRecord
    // relies on it when it picks the latest orders.
    for (const Json& order : server.data()["orders"]) {
        if (ofStore(order, caller) && idOf(order.value("customer", Json::object()).value("id", Json())) == id)
            orders.push_back(&order);
    }
    return orders;
}

// The count and the amount a customer shows follow the orders the store has
// of them, so that "6 orders" always opens six.
void countOrders(DevServer& server, const Caller& caller, const Json& customer, Json& into)
{
    long long spent = 0;
    const std::vector<const Json*> orders = ordersOf(server, caller, customer);
    for (const Json* order : orders) {
        // Cancelled orders count as orders but not as money spent: totals of 100, 200 cancelled
        // and 50 give a count of 3 and a sum of 150.
        if (order->value("status", std::string()) != "cancelled")
            spent += static_cast<long long>(numberOf(order->value("total", Json(0))));
    }
    into["orders_count"] = static_cast<long long>(orders.size());
    into["total_spent"] = spent;
}

// Only the named fields are copied, and one the customer lacks stays absent instead of becoming
// null. The counts and the balance are worked out afresh, the balance from the shared wallet, so
// linked identities show the same credit.
Json listItem(DevServer& server, const Caller& caller, Json& customer)
{
    Json item = Json::object();
    for (const char* key : {"id", "name", "phone", "channel", "channels", "external_id", "username", "created_at"}) {
        if (customer.contains(key))
            item[key] = customer[key];
    }
    countOrders(server, caller, customer, item);
    item["wallet_balance"] = walletOf(server, caller, customer).value("wallet_balance", Json(0));
    return item;
}

// Starts from a copy of the whole record, so a field added to a customer reaches the answer unless
// it is erased here. The internal ids are removed first, and the wallet, person and order fields
// are then written over whatever the copy held.
Json fullRecord(DevServer& server, const Caller& caller, Json& customer)
{
    Json record = customer;
    record.erase("store_id");
    record.erase("person_id");
    Json& wallet = walletOf(server, caller, customer);
    // All three come from the wallet's record, since a linked customer's own copies are not the
    // ones in use. A missing balance reads as 0 and a missing list as empty.
    for (const char* key : {"wallet_balance", "wallet_topups", "wallet_transactions"})
        record[key] = wallet.value(key, key == std::string("wallet_balance") ? Json(0) : Json::array());
    if (!customer.value("person_id", Json()).is_null()) {
        Json identities = Json::array();
        // The identities include the customer that was asked for, in the order of their ids.
        for (Json* member : personOf(server, caller, customer)) {
            identities.push_back(Json{{"id", member->value("id", Json())},
                                      {"channel", member->value("channel", Json())},
                                      {"name", member->value("name", Json())},
                                      {"external_id", member->value("external_id", Json())}});
        }
        record["person"] = Json{{"id", customer["person_id"]}, {"identities", identities}};
    } else {
        // An unlinked customer gets the same shape with a null id and no identities, so a reader
        // needs no separate case.
        record["person"] = Json{{"id", nullptr}, {"identities", Json::array()}};
    }
    countOrders(server, caller, customer, record);
    Json orders = Json::array();
    for (const Json* order : ordersOf(server, caller, customer)) {
        orders.push_back(Json{{"id", order->value("id", Json())},
                              {"status", order->value("status", Json())},
                              {"created_at", order->value("created_at", Json())},
                              {"total", order->value("total", Json(0))}});
    }
    // Reversing must come before the cut: the orders arrive oldest first, and cutting first would
    // keep the ten oldest. The counts above still cover all of them.
    std::reverse(orders.begin(), orders.end());
    if (orders.size() > 10)
        orders.erase(orders.begin() + 10, orders.end());
    record["orders"] = orders;
    return record;
}

// Only the asked page's customers are made into list items: an item counts
// its customer's orders, which reads every order of the store.
Reply paged(const RecordedRequest& request, const std::vector<Json*>& all, const std::function<Json(Json&)>& item)
{
    const long long perPage = queryInt(request, "per_page", 20, 1, 100);
    const long long total = static_cast<long long>(all.size());
    // Rounds up, so 41 customers at 20 a page make (41 + 19) / 20 = 3 pages. An empty list still
    // reports one page.
    const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
    // A page past the last is not pulled back: the loop below does not run, and the answer has
    // empty data under the asked page number. The upper limit keeps the products with perPage
    // small.
    const long long page = queryInt(request, "page", 1, 1, 1000000);
    Json data = Json::array();
    // For page 3 of 41 customers at 20 a page, i runs from 40 to below min(41, 60), which makes
    // one item.
    for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        data.push_back(item(*all[static_cast<size_t>(i)]));
    return Reply::json(Json{{"data", data},
                            {"total", total},
                            {"last_page", lastPage},
                            {"current_page", page},
                            {"per_page", perPage}});
}

// The one place where a balance and its history change together; writing the balance elsewhere
// would break the link with balance_after. The amount carries its sign: 500 with -200 leaves 300.
// No lower limit is applied here, so a debit must be checked by the caller.
void addTransaction(Json& wallet, const std::string& type, long long signedAmount, const std::string& note)
{
    const long long balance = static_cast<long long>(numberOf(wallet.value("wallet_balance", Json(0)))) + signedAmount;
    wallet["wallet_balance"] = balance;
    Json& list = wallet["wallet_transactions"];
    // A wallet without a history gets null from the lookup above, which is turned into an array
    // before the insert.
    if (!list.is_array())
        list = Json::array();
    // New entries go to the front, so the history reads newest first.
    list.insert(list.begin(), Json{{"type", type},
                                   {"amount", signedAmount},
                                   {"balance_after", balance},
                                   {"note", note},
                                   {"created_at", nowIso()}});
}

// The list route takes the lock and resolves the caller itself because it has no single customer
// to look up; the others get both from customerRoute.
void registerCustomerRecordRoutes(DevServer& server)
{
    server.route("GET", "/customers", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Folded once here, as textHas expects, rather than for each customer.
        const std::string q = folded(trimmed(request.queryValue("q").value_or("")));
        const std::string channel = trimmed(request.queryValue("channel").value_or(""));
        const auto excluded = idOf(Json(request.queryValue("exclude_customer_id").value_or("")));
        std::vector<Json*> list;
        Json& customers = server.data()["customers"];
        if (customers.is_array()) {
            // Walking backwards lists the customers added last first.
            for (auto it = customers.rbegin(); it != customers.rend(); ++it) {
                Json& customer = *it;
                if (!ofStore(customer, caller))
                    continue;
                // The filter applies only when the parameter gives an id. Testing it first also
                // keeps a customer without a readable id from matching an absent parameter, as two
                // empty optionals compare equal.
                if (excluded && idOf(customer.value("id", Json())) == excluded)
                    continue;
                if (!channel.empty() && !hasChannel(customer, channel))
                    continue;
                // One matching field among name, phone, external id and username is enough.
                if (!q.empty() && !textHas(customer.value("name", Json()), q) && !textHas(customer.value("phone", Json()), q)
                    && !textHas(customer.value("external_id", Json()), q) && !textHas(customer.value("username", Json()), q))
                    continue;
                list.push_back(&customer);
            }
        }
        // The filters have already run, so the total and the page count describe the matches, not
        // the whole store.
        return paged(request, list, [&](Json& customer) { return listItem(server, caller, customer); });
    });

    customerRoute(server, "GET", R"(/customers/(\d+))",
                  [&server](const RecordedRequest&, const std::smatch&, const Caller& caller, Json& customer) {
        return Reply::json(Json{{"data", fullRecord(server, caller, customer)}});
    });

    customerRoute(server, "PATCH", R"(/customers/(\d+))",
                  [&server](const RecordedRequest& request, const std::smatch&, const Caller& caller, Json& customer) {
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(400, "بدنه درخواست نامعتبر است.");
        // Phone, name and notes each read as empty when left out, and are stored that way, so a
        // caller has to send all three to keep them.
        const Json phone = body.value("phone", Json(""));
        if (!phone.is_string())
            return Reply::validation("phone", "شماره تماس نامعتبر است.");
        const std::string digits = trimmed(phone.get<std::string>());
        for (size_t i = 0; i < digits.size(); ++i) {
            // A plus sign is accepted only as the first character: +98912 passes and 98+12 does
            // not. An empty phone also passes, which is how a number is removed.
            if (!std::isdigit(static_cast<unsigned char>(digits[i])) && !(i == 0 && digits[i] == '+'))
                return Reply::validation("phone", "شماره تماس باید فقط رقم باشد.");
        }
        const Json name = body.value("name", Json(""));
        // The limit counts bytes before trimming, and Persian letters take two bytes each in
        // UTF-8, so such a name reaches it at about 127 letters.
        if (!name.is_string() || name.get<std::string>().size() > 255)
            return Reply::validation("name", "نام نامعتبر است.");
        // The writes start only after the checks on phone and name, so a refused request leaves
        // the record as it was.
        customer["name"] = trimmed(name.get<std::string>());
        customer["phone"] = digits;
        const Json notes = body.value("notes", Json(""));
        // Notes are never refused: a value that is not text is stored as null.
        customer["admin_notes"] = notes.is_string() ? Json(trimmed(notes.get<std::string>())) : Json();
        customer["updated_at"] = nowIso();
        return Reply::json(Json{{"data", fullRecord(server, caller, customer)}});
    });

    customerRoute(server, "POST", R"(/customers/(\d+)/link)",
                  [&server](const RecordedRequest& request, const std::smatch&, const Caller& caller, Json& customer) {
        const Json body = request.json();
        const auto otherId = body.is_object() ? idOf(body.value("customer_id", Json())) : std::nullopt;
        if (!otherId)
            return Reply::validation("customer_id", "مشتری برای اتصال انتخاب نشده است.");
        if (otherId == idOf(customer.value("id", Json())))
            return Reply::validation("customer_id", "یک مشتری را نمی‌توان به خودش وصل کرد.");
        // The second customer is looked up within the caller's store as well, so identities of two
        // stores cannot be joined.
        Json* other = findCustomer(server, caller, *otherId);
        if (!other)
            return Reply::validation("customer_id", "این مشتری در فروشگاه پیدا نشد.");
        // This has to come before the next check, which would also catch the case but give the
        // wrong reason. The null test matters because two unlinked customers have equal, empty
        // person ids.
        if (!other->value("person_id", Json()).is_null()
            && other->value("person_id", Json()) == customer.value("person_id", Json()))
            return Reply::validation("customer_id", "این هویت قبلاً وصل شده است.");
        // Only an unlinked identity can join, so two existing persons are never merged.
        if (!other->value("person_id", Json()).is_null())
            return Reply::validation("customer_id", "این هویت به مشتری دیگری وصل است.");
        // The joined identity's credit moves into the shared wallet.
        Json& wallet = walletOf(server, caller, customer);
        const long long moved = static_cast<long long>(numberOf(other->value("wallet_balance", Json(0))));
        if (customer.value("person_id", Json()).is_null()) {
            long long next = 1;
            // Takes one more than the highest person id in the data: with 1 and 4 in use, the next
            // is 5. Customers of all stores are read, so the number is not shared between stores,
            // and an unlinked customer counts as 0.
            for (const Json& c : server.data()["customers"])
                next = std::max(next, idOf(c.value("person_id", Json())).value_or(0) + 1);
            customer["person_id"] = next;
        }
        (*other)["person_id"] = customer["person_id"];
        (*other)["wallet_balance"] = 0;
        if (moved > 0 && &wallet != other)
            addTransaction(wallet, "credit", moved, "انتقال اعتبار از هویت وصل‌شده");
        return Reply::json(Json{{"message", "هویت‌ها وصل شدند."}});
    });

    customerRoute(server, "DELETE", R"(/customers/(\d+)/ai-shopping-memory)",
                  [](const RecordedRequest&, const std::smatch&, const Caller&, Json& customer) {
        // Looking up meta adds a null entry when there is none, which the object test then passes
        // over. Erasing an absent key does nothing, so repeating the request gets the same answer.
        if (customer["meta"].is_object())
            customer["meta"].erase("ai_shopping_memory");
        return Reply::json(Json{{"message", "حافظه پاک شد"}});
    });
}

void registerWalletRoutes(DevServer& server)
{
    customerRoute(server, "POST", R"(/customers/(\d+)/wallet)",
                  [&server](const RecordedRequest& request, const std::smatch&, const Caller& caller, Json& customer) {
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(400, "بدنه درخواست نامعتبر است.");
        const Json amount = body.value("amount", Json());
        // Comparing with the floor refuses fractions: 10.5 fails while 10.0 passes. The sign of a
        // transaction comes from its type, so the amount itself must be above zero.
        if (!amount.is_number() || amount.get<double>() <= 0 || std::floor(amount.get<double>()) != amount.get<double>())
            return Reply::validation("amount", "مبلغ باید عددی صحیح و بیشتر از صفر باشد.");
        const std::string type = body.value("type", Json("")).is_string() ? body["type"].get<std::string>() : "";
        if (type != "credit" && type != "debit")
            return Reply::validation("type", "نوع تراکنش نامعتبر است.");
        Json& wallet = walletOf(server, caller, customer);
        const auto value = static_cast<long long>(amount.get<double>());
        const auto balance = static_cast<long long>(numberOf(wallet.value("wallet_balance", Json(0))));
        // A debit may empty the wallet but not overdraw it: from 500, taking 500 is accepted and
        // 501 is refused. The check and the write share one lock, so no other request that takes
        // it can change the balance in between.
        if (type == "debit" && value > balance)
            return Reply::validation("amount", "مبلغ کسر از موجودی کیف پول بیشتر است.");
        const Json note = body.value("note", Json(""));
        // Debits are recorded as negative amounts. A note that is not text becomes an empty one.
        addTransaction(wallet, type, type == "debit" ? -value : value, note.is_string() ? note.get<std::string>() : "");
        return Reply::json(Json{{"message", type == "debit" ? "مبلغ از کیف پول کسر شد." : "کیف پول شارژ شد."}});
    });

    customerRoute(server, "POST", R"(/customers/(\d+)/wallet/topups/(\d+)/(approve|reject))",
                  [&server](const RecordedRequest& request, const std::smatch& match, const Caller& caller, Json& customer) {
        // Requests are searched in the shared wallet, so a top-up can be reviewed through any
        // linked identity of the person.
        Json& wallet = walletOf(server, caller, customer);
        const auto topupId = idOf(Json(match[2].str()));
        // A wallet without requests yields null here, which iterates as empty and leads to the 404
        // below.
        for (Json& topup : wallet["wallet_topups"]) {
            if (idOf(topup.value("id", Json())) != topupId)
                continue;
            // Only a pending request can be decided, which keeps a repeated approval from paying
            // the same amount twice.
            if (topup.value("status", Json()) != "pending")
                return Reply::validation("status", "این درخواست قبلاً بررسی شده است.");
            const bool approve = match[3].str() == "approve";
            topup["status"] = approve ? "approved" : "rejected";
            const Json body = request.json();
            // The reason is kept only for a rejection and only when it is text; a missing body
            // does not stop the review.
            if (!approve && body.is_object() && body.value("note", Json()).is_string())
                topup["reject_reason"] = body["note"];
            // Approval credits the amount stored with the request, not one sent by the reviewer; a
            // rejection leaves the balance alone.
            if (approve)
                addTransaction(wallet, "credit",
                               static_cast<long long>(numberOf(topup.value("amount", Json(0)))),
                               "تأیید رسید شارژ");
            return Reply::json(Json{{"message", approve ? "شارژ تأیید و واریز شد." : "درخواست شارژ رد شد."}});
        }
        return Reply::error(404, "درخواست شارژ پیدا نشد.");
    });
}

} // namespace

// Declared outside the unnamed namespace because a function declared inside it would be local to
// this source file and could not be defined in another.
void registerLoyaltyRoutes(DevServer& server);

void registerCustomerRoutes(DevServer& server)
{
    registerCustomerRecordRoutes(server);
    registerWalletRoutes(server);
    registerLoyaltyRoutes(server);
}

} // namespace orvanta::devserver
