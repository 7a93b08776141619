// The store's SMS wallet: balance, top-ups through a local payment page, the
// sending settings and the store's own SMS panel, and SMS campaigns to
// customer segments or uploaded lists.
#include "catalog_data.h"
#include "dashboard_routes.h"
#include "price_sheet.h"
#include "seed_routes.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace orvanta::devserver {

namespace {

// In toman, and checked for free amounts only, as packages have fixed prices. The refusal text in
// the top-up route spells the figure out, so change both together.
constexpr long long minTopup = 10000;

// "orvanta" stands for no panel of the store's own: it needs no API key, and campaigns are refused
// while it is set.
const char* const providers[] = {"orvanta", "kavenegar", "ippanel", "sms_ir"};
const char* const dispatchModes[] = {"fallback_safir_then_sms", "both_safir_and_sms", "safir_only", "sms_only"};
// Settings that must be true or false. A key missing here, other than order_status_mode, is
// refused by the settings route.
const char* const boolSettings[] = {"order_status_enabled", "manual_enabled", "marketing_enabled", "ig_cart_sms_enabled", "ig_form_sms_enabled"};

// The std::string on the left makes this compare contents; two plain char pointers would compare
// addresses.
template<typename List>
bool oneOf(const List& list, const std::string& value)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char* item) { return value == item; });
}

// Amount is what the customer pays and bonus is what is credited on top. Built once and shared by
// the wallet record, which shows the packages, and the top-up route, which looks the price up by
// code.
const Json& packages()
{
    static const Json list = Json::array({
        Json{{"code", "sms_50k"}, {"label", "بسته پایه"}, {"amount_toman", 50000}, {"bonus_toman", 0}},
        Json{{"code", "sms_200k"}, {"label", "بسته فروشگاهی"}, {"amount_toman", 200000}, {"bonus_toman", 20000}},
        Json{{"code", "sms_500k"}, {"label", "بسته حرفه‌ای"}, {"amount_toman", 500000}, {"bonus_toman", 75000}},
    });
    return list;
}

// The store's wallet, made when it has none yet.
Json& walletOf(DevServer& server, long long storeId)
{
    // The data must be locked by the caller for as long as the returned reference is used. Making
    // a wallet for another store can move the array's elements and leave earlier references
    // dangling.
    Json& all = server.data()["sms_wallets"];
    if (!all.is_array())
        all = Json::array();
    for (Json& wallet : all) {
        // An entry without a usable store id compares unequal to every store and is passed over.
        if (idOf(wallet.value("store_id", Json())) == storeId)
            return wallet;
    }
    // A new wallet starts on the "orvanta" provider, so it cannot send campaigns yet. Its balance
    // of 0 is under the threshold of 20000, so it reports as low from the start.
    all.push_back(Json{{"store_id", storeId},
                       {"balance", 0},
                       {"low_threshold_toman", 20000},
                       {"settings", Json{{"order_status_enabled", false}, {"manual_enabled", true}}},
                       {"custom_gateway", Json{{"provider", "orvanta"}, {"api_key", ""}, {"sender_line", ""}, {"patterns", Json::object()}}},
                       {"dispatch_mode", "fallback_safir_then_sms"},
                       {"bale_safir_configured", false},
                       {"transactions", Json::array()},
                       {"topups", Json::array()},
                       {"campaigns", Json::array()}});
    return all.back();
}

// Creates the list when it is missing and replaces a value that is no array, so even a route that
// just reads leaves an empty list in the stored data.
Json& listIn(Json& wallet, const char* key)
{
    Json& list = wallet[key];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Goes through double, so 12.9 becomes 12 and whole numbers are exact up to 2^53. Null, strings
// and missing values count as 0.
long long number(const Json& value)
{
    if (value.is_number())
        return static_cast<long long>(value.get<double>());
    return 0;
}

// A missing key, a null and a value of another type all give an empty string, so callers need one
// check. The default is a Json rather than a string because value() with a string default throws
// when the stored value is null.
std::string text(const Json& object, const char* key)
{
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Eleven ASCII digits starting with 09, and nothing around them. Spaces, "+98" and Persian digits
// fail, so input that may hold them has to be normalised first.
bool validMobile(const std::string& phone)
{
    static const std::regex mobile("09[0-9]{9}");
    return std::regex_match(phone, mobile);
}

// Campaigns need all three: a provider other than "orvanta", an API key and a sender line. Blanks
// count as missing. The gateway test route asks for less, as it does not look at the sender line.
bool ownGatewayReady(const Json& wallet)
{
    const Json& gateway = wallet.value("custom_gateway", Json::object());
    return text(gateway, "provider") != "orvanta" && !trimmed(text(gateway, "provider")).empty()
           && !trimmed(text(gateway, "api_key")).empty() && !trimmed(text(gateway, "sender_line")).empty();
}

// rfind with position 0 tests the prefix only. Kinds outside the four groups, such as "topup",
// give an empty string, so a filter by one of the groups leaves them out.
std::string kindGroup(const std::string& kind)
{
    if (kind.rfind("order_", 0) == 0)
        return "order";
    if (kind == "marketing")
        return "marketing";
    if (kind.rfind("ig_", 0) == 0)
        return "instagram";
    if (kind.rfind("ai_", 0) == 0)
        return "ai";
    return "";
}

size_t perPage(const RecordedRequest& request)
{
    const std::string value = request.queryValue("per_page").value_or("30");
    // Only digits, and at most five of them, reach stoll, so it cannot throw. "abc", an empty
    // value and "123456" fall back to 30, while "250" passes and is cut to 100 and "0" is raised
    // to 1.
    const long long n = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) && !value.empty() && value.size() < 6 ? std::stoll(value) : 30;
    return size_t(std::clamp(n, 1LL, 100LL));
}

// Leaves out transactions, top-ups and campaigns, which have routes of their own. The packages and
// the minimum top-up come along, so a client can offer them without a further request.
Json walletRecord(const Json& wallet)
{
    const long long balance = number(wallet.value("balance", Json()));
    const long long threshold = number(wallet.value("low_threshold_toman", Json()));
    return Json{{"balance", balance},
                {"low_balance", Json{{"is_low", balance < threshold}, {"threshold_toman", threshold}}},
                {"settings", wallet.value("settings", Json::object())},
                {"packages", packages()},
                {"custom_gateway", wallet.value("custom_gateway", Json::object())},
                {"dispatch_mode", wallet.value("dispatch_mode", Json("fallback_safir_then_sms"))},
                {"min_custom_topup_toman", minTopup},
                {"bale_safir_configured", wallet.value("bale_safir_configured", false)}};
}

// Two random values in lowercase hex, which is what the payment routes' [0-9a-f]+ accepts. They
// are not padded with zeros, so the length varies.
std::string randomToken()
{
    std::random_device random;
    std::ostringstream out;
    out << std::hex << random() << random();
    return out.str();
}

// The body goes in as markup, unescaped; callers pass their own HTML and numbers.
std::string html(const std::string& body)
{
    return "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>درگاه پرداخت آزمایشی</title>"
           "<style>body{font-family:sans-serif;max-width:28rem;margin:4rem auto;text-align:center}"
           "button{font-size:1.2rem;padding:.6rem 2rem}</style></head><body>"
           + body + "</body></html>";
}

Reply htmlReply(const std::string& body, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.body = html(body);
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

// The top-up of a payment token, and its wallet.
std::pair<Json*, Json*> topupOf(DevServer& server, const std::string& token)
{
    // Looks through every store's wallet, since the token is all a payment page has to go by. The
    // pointers lead into the shared data, so they hold only while the caller keeps the lock and
    // adds no wallet or top-up. Both are null when the token is unknown.
    Json& all = server.data()["sms_wallets"];
    if (!all.is_array())
        return {nullptr, nullptr};
    for (Json& wallet : all) {
        for (Json& topup : listIn(wallet, "topups")) {
            if (text(topup, "token") == token)
                return {&wallet, &topup};
        }
    }
    return {nullptr, nullptr};
}

// Works on a copy, so the stored top-up keeps its token and bonus, which payTopup still needs. A
// client gets the token just once, inside the payment link.
Json publicTopup(const Json& topup)
{
    Json record = topup;
    record.erase("token");
    record.erase("bonus");
    return record;
}

// Valid mobile numbers of an uploaded list: the "phone" column of an xlsx or
// csv file (the first column when none is named so), or one number a line of text.
long long countListNumbers(const std::string& bytes)
{
    // Collects raw cells first, from either format, then cleans and counts them in one place
    // below.
    std::vector<std::string> cells;
    // An xlsx file is a zip archive and so begins with "PK"; everything else is read as text. Only
    // a spreadsheet can be unreadable and give -1, so callers must test for a negative count
    // before using it.
    if (bytes.rfind("PK", 0) == 0) {
        const std::optional<catalog::SheetGrid> grid = catalog::readSheet(bytes);
        if (!grid)
            return -1;
        int phoneColumn = 0;
        for (const auto& [at, cell] : *grid) {
            // The name counts in the first row only and must be lowercase. Otherwise column 0
            // stays chosen.
            if (at.first == 0 && trimmed(cell.text) == "phone")
                phoneColumn = at.second;
        }
        for (const auto& [at, cell] : *grid) {
            // A phone typed as a number has lost its leading zero, so 9121234567 becomes
            // "09121234567". The heading cell is collected too, but has no digits and drops out
            // below.
            if (at.second == phoneColumn)
                cells.push_back(cell.number ? "0" + std::to_string(static_cast<long long>(*cell.number)) : cell.text);
        }
    } else {
        std::istringstream lines(bytes);
        std::string line;
        // Keeps what stands before the first comma, or the whole line when there is none. A
        // carriage return at the end goes with the other non-digits below.
        while (std::getline(lines, line))
            cells.push_back(line.substr(0, line.find(',')));
    }
    // Numbers go in after cleaning, so the same phone written in two ways counts once.
    std::set<std::string> seen;
    for (const std::string& cell : cells) {
        // A number typed in Persian or Arabic digits counts as well.
        std::string digits;
        // Drops everything but digits, so "0912-123-4567" and "0912 123 4567" both become
        // 09121234567.
        for (char c : catalog::asciiDigits(cell)) {
            if (c >= '0' && c <= '9')
                digits += c;
        }
        // The international form: "989121234567" loses its first two digits and gets a 0, giving
        // 09121234567. A leading plus is already gone by now. The form with 00 has 14 digits and
        // is not converted.
        if (digits.size() == 12 && digits.rfind("989", 0) == 0)
            digits = "0" + digits.substr(2);
        if (validMobile(digits))
            seen.insert(digits);
    }
    return static_cast<long long>(seen.size());
}

// The conditions add up: a customer must have a valid phone and pass the segment, the tier and the
// wallet test. A segment other than "buyers" and "non_buyers" sets no condition. It reads the
// shared data without locking, so the caller must hold the lock.
long long countAudience(DevServer& server, long long storeId, const Json& body)
{
    const std::string segment = text(body, "segment");
    const std::string tier = text(body, "loyalty_tier");
    // Only a JSON true switches this on; 1 or "true" does not.
    const bool wallet = body.value("has_wallet", Json()) == Json(true);
    // Who bought is read from the store's orders, as the customer list counts them.
    std::set<long long> bought;
    const Json& orders = server.data()["orders"];
    // The array test stands in the loop's condition because the lookup above yields null when
    // there are no orders, and then the loop must not run.
    for (size_t i = 0; orders.is_array() && i < orders.size(); ++i) {
        const Json& order = orders[i];
        if (!order.is_object() || !order.contains("customer") || !order["customer"].is_object()
            || idOf(order.value("store_id", Json())) != storeId)
            continue;
        // An order whose customer has no id makes nobody a buyer.
        if (const auto buyer = idOf(order["customer"].value("id", Json())))
            bought.insert(*buyer);
    }
    long long count = 0;
    const Json& customers = server.data()["customers"];
    for (const Json& customer : customers.is_array() ? customers : Json::array()) {
        // Stored phones are tested as they are, without the cleaning done for uploaded lists.
        // Customers are counted, not numbers, so two customers sharing a phone count twice.
        if (idOf(customer.value("store_id", Json())) != storeId || !validMobile(text(customer, "phone")))
            continue;
        // A customer without an id is looked up as -1 and so counts as a non-buyer, as long as no
        // order carries that id.
        const bool buyer = bought.count(idOf(customer.value("id", Json())).value_or(-1)) > 0;
        if ((segment == "buyers" && !buyer) || (segment == "non_buyers" && buyer))
            continue;
        if (!tier.empty() && text(customer, "loyalty_tier") != tier)
            continue;
        if (wallet && number(customer.value("wallet_balance", Json())) <= 0)
            continue;
        ++count;
    }
    return count;
}

std::string sampleSheet()
{
    // libxlsxwriter writes to a file only.
    std::random_device random;
    // The random part keeps servers running side by side from writing the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("orvanta-sms-sample-" + std::to_string(random()) + ".xlsx");
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        throw std::runtime_error("the spreadsheet could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "audience");
    // The heading must stay "phone", as countListNumbers looks for it, so the sample can be
    // uploaded again as it is and counts two numbers.
    worksheet_write_string(sheet, 0, 0, "phone", nullptr);
    worksheet_write_string(sheet, 0, 1, "name", nullptr);
    // Written as a string to keep the leading zero, which a number cell would lose.
    worksheet_write_string(sheet, 1, 0, "09121234567", nullptr);
    worksheet_write_string(sheet, 1, 1, "مریم", nullptr);
    worksheet_write_string(sheet, 2, 0, "09351234567", nullptr);
    worksheet_write_string(sheet, 2, 1, "علی", nullptr);
    worksheet_set_column(sheet, 0, 1, 20, nullptr);
    // Closing is what writes the file, and it frees the workbook and its sheet as well, so reading
    // has to wait until here and neither pointer may be used afterwards.
    const lxw_error closed = workbook_close(book);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // Checked only after the file is removed, so a failed write leaves nothing behind in the temp
    // directory.
    if (closed != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(closed));
    return bytes.str();
}

// Null tells the campaign routes that the request is a JSON one for a customer segment. The
// pointer leads into the request and is valid no longer than it.
const RecordedRequest::Part* filePart(const RecordedRequest& request)
{
    for (const auto& part : request.parts) {
        if (part.name == "file")
            return &part;
    }
    return nullptr;
}

std::string partText(const RecordedRequest& request, const char* name)
{
    for (const auto& part : request.parts) {
        // A part with a filename is an upload, not a form field, and is passed over even when its
        // name fits.
        if (part.name == name && part.filename.empty())
            return part.content;
    }
    return {};
}

} // namespace

// Takes no lock: the caller must hold the server's mutex for as long as it uses the reference, and
// a wallet is created if the store has none.
Json& smsWalletOf(DevServer& server, long long storeId)
{
    return walletOf(server, storeId);
}

// Settles a pending top-up: credits the wallet, marks the top-up paid and records the transaction,
// all under one lock. It takes that lock itself, so it must not be called from inside a
// walletAccess handler, which already holds it.
bool payTopup(DevServer& server, const std::string& token)
{
    std::lock_guard lock(server.mutex());
    auto [wallet, topup] = topupOf(server, token);
    // Only a pending top-up is paid, so sending the payment form twice credits the wallet once;
    // the second call returns false.
    if (!topup || text(*topup, "status") != "pending")
        return false;
    // The bonus is credited here and not before: the 200000 package adds 200000 + 20000 = 220000
    // toman.
    const long long credit = number(topup->value("amount", Json())) + number(topup->value("bonus", Json()));
    const long long balance = number(wallet->value("balance", Json())) + credit;
    (*wallet)["balance"] = balance;
    (*topup)["status"] = "paid";
    (*topup)["ref_id"] = "RF" + token.substr(0, 8);
    Json& transactions = listIn(*wallet, "transactions");
    // One entry covers amount and bonus together, so balance_after is the earlier balance plus
    // this amount. It is appended at the end, which the transactions route relies on to list the
    // newest first.
    transactions.push_back(Json{{"id", nextId(transactions)},
                                {"type", "credit"},
                                {"kind", "topup"},
                                {"amount", credit},
                                {"balance_after", balance},
                                {"phone", nullptr},
                                {"note", "شارژ آنلاین"},
                                {"created_at", nowIso()}});
    return true;
}

namespace {

// Runs a route's `then` with the caller and the store's wallet, the data locked;
// the refusal instead for a caller who may not.
auto walletAccess(DevServer& server)
{
    // The lock is held until `then` has returned, so handlers may use the wallet reference freely
    // but must not lock again. The wallet is made only once the caller is accepted. The stated
    // Reply type lets the refusal and every handler's result share one return type.
    return [&server](const RecordedRequest& request, auto&& then) -> Reply {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return then(caller, walletOf(server, storeIdOf(caller)));
    };
}

// The wallet: its balance, transactions and top-ups, with the local payment page.
void registerWalletRoutes(DevServer& server)
{
    // Each handler keeps a copy of this helper, which holds just a reference to the server, so the
    // server must outlive its routes.
    auto inWallet = walletAccess(server);
    server.route("GET", "/sms-wallet", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [](const Caller&, Json& wallet) { return Reply::json(Json{{"data", walletRecord(wallet)}}); });
    });

    server.route("GET", "/sms-wallet/transactions", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            const auto type = request.queryValue("type");
            const auto group = request.queryValue("kind_group");
            // An unknown type is refused, but an unknown kind_group is not: it matches nothing and
            // gives an empty list.
            if (type && *type != "debit" && *type != "credit")
                return Reply::validation("type", "نوع تراکنش معتبر نیست.");
            Json data = Json::array();
            const Json& all = listIn(wallet, "transactions");
            // Entries are appended as they happen, so walking backwards gives the newest first.
            // The limit applies to what passed the filters, so a page fills up with matches even
            // when they lie far back.
            for (auto it = all.rbegin(); it != all.rend() && data.size() < perPage(request); ++it) {
                if (type && text(*it, "type") != *type)
                    continue;
                if (group && kindGroup(text(*it, "kind")) != *group)
                    continue;
                data.push_back(*it);
            }
            return Reply::json(Json{{"data", data}});
        });
    });

    server.route("GET", "/sms-wallet/topups", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            Json data = Json::array();
            const Json& all = listIn(wallet, "topups");
            // Newest first again, with unpaid top-ups among them. Each goes through publicTopup,
            // so the list never shows a payment token.
            for (auto it = all.rbegin(); it != all.rend() && data.size() < perPage(request); ++it)
                data.push_back(publicTopup(*it));
            return Reply::json(Json{{"data", data}});
        });
    });

    server.route("POST", "/sms-wallet/topup", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            const Json body = request.json();
            const bool hasCode = body.is_object() && body.contains("package_code");
            const bool hasAmount = body.is_object() && body.contains("amount");
            // Refuses both cases at once: neither key given, or both. A body that is no object has
            // neither and ends here as well.
            if (hasCode == hasAmount)
                return Reply::validation("amount", "یک بسته یا یک مبلغ انتخاب کنید.");
            long long amount = 0;
            long long bonus = 0;
            if (hasCode) {
                const std::string code = text(body, "package_code");
                const auto& list = packages();
                const auto found = std::find_if(list.begin(), list.end(), [&](const Json& p) { return p.value("code", "") == code; });
                if (found == list.end())
                    return Reply::validation("package_code", "بسته انتخاب‌شده وجود ندارد.");
                // Price and bonus come from the server's own table; the client only names the
                // package.
                amount = number((*found)["amount_toman"]);
                bonus = number((*found)["bonus_toman"]);
            } else {
                // Refuses strings and fractions, and also 50000.0, which JSON holds as a
                // floating-point number. A free amount earns no bonus.
                if (!body["amount"].is_number_integer())
                    return Reply::validation("amount", "مبلغ معتبر نیست.");
                amount = body["amount"].get<long long>();
                if (amount < minTopup)
                    return Reply::validation("amount", "حداقل مبلغ شارژ ۱۰٬۰۰۰ تومان است.");
                if (amount > 1'000'000'000)
                    return Reply::validation("amount", "مبلغ بیش از حد مجاز است.");
            }
            const std::string token = randomToken();
            Json& topups = listIn(wallet, "topups");
            // Stored as pending: the balance does not change until payTopup is called with this
            // token.
            topups.push_back(Json{{"id", nextId(topups)}, {"amount", amount}, {"bonus", bonus}, {"status", "pending"}, {"ref_id", nullptr},
                                  {"token", token}, {"created_at", nowIso()}});
            // The link uses the host the client reached, so the payment page opens on the same
            // server.
            const std::string host = request.header("host").value_or("127.0.0.1");
            return Reply::json(Json{{"message", "لینک پرداخت ساخته شد."}, {"data", Json{{"payment_url", "http://" + host + "/pay/sms-topup/" + token}}}}, 201);
        });
    });

    // The local payment page: public, as a bank's page is.
    server.route("GET", R"(/pay/sms-topup/([0-9a-f]+))", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        auto [wallet, topup] = topupOf(server, match[1].str());
        if (!topup)
            return htmlReply("<h1>پرداخت پیدا نشد</h1>", 404);
        if (text(*topup, "status") != "pending")
            return htmlReply("<h1>این پرداخت قبلاً انجام شده است</h1><p>به برنامه برگردید و «پرداخت کردم — تازه‌سازی» را بزنید.</p>");
        // The same sum that payTopup will credit, bonus included, so the page may show more than
        // the amount chosen.
        const long long credit = number(topup->value("amount", Json())) + number(topup->value("bonus", Json()));
        // The form names no action, so the browser posts to the page's own address, which is the
        // route below.
        return htmlReply("<h1>درگاه پرداخت آزمایشی</h1><p>شارژ کیف پول پیامک: " + std::to_string(credit) + " تومان</p>"
                         "<form method=\"post\"><button type=\"submit\">پرداخت</button></form>");
    });
    server.route("POST", R"(/pay/sms-topup/([0-9a-f]+))", [&server](const RecordedRequest&, const std::smatch& match) {
        // False covers an unknown token and a top-up already paid alike, hence one answer for
        // both. No lock is taken here because payTopup takes it.
        if (!payTopup(server, match[1].str()))
            return htmlReply("<h1>این پرداخت در انتظار نیست</h1>", 409);
        return htmlReply("<h1>پرداخت انجام شد</h1><p>به برنامه برگردید و «پرداخت کردم — تازه‌سازی» را بزنید.</p>");
    });
}

// What the wallet sends: its settings and the gateway.
void registerSendingRoutes(DevServer& server)
{
    auto inWallet = walletAccess(server);
    server.route("PATCH", "/sms-wallet/settings", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            const Json body = request.json();
            if (!body.is_object() || body.empty())
                return Reply::validation("settings", "تنظیمی فرستاده نشد.");
            Json& settings = wallet["settings"];
            if (!settings.is_object())
                settings = Json::object();
            // All keys are checked before the loop below stores one, so a request with a single
            // bad setting changes none of them.
            for (const auto& [key, value] : body.items()) {
                if (oneOf(boolSettings, key)) {
                    if (!value.is_boolean())
                        return Reply::validation(key, "مقدار باید روشن یا خاموش باشد.");
                } else if (key == "order_status_mode") {
                    if (!value.is_string() || (value != "fallback_only" && value != "always"))
                        return Reply::validation(key, "حالت ارسال معتبر نیست.");
                } else {
                    return Reply::validation(key, "این تنظیم وجود ندارد.");
                }
            }
            // Merges into what is stored: settings the request does not name keep their values.
            for (const auto& [key, value] : body.items())
                settings[key] = value;
            return Reply::json(Json{{"message", "ذخیره شد."}, {"data", Json{{"settings", settings}}}});
        });
    });

    server.route("PUT", "/sms-wallet/gateway", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            const Json body = request.json();
            const std::string provider = text(body, "provider");
            const std::string dispatch = text(body, "dispatch_mode");
            if (!oneOf(providers, provider))
                return Reply::validation("provider", "ارائه‌دهنده پیامک معتبر نیست.");
            if (!oneOf(dispatchModes, dispatch))
                return Reply::validation("dispatch_mode", "نحوه هماهنگی معتبر نیست.");
            const std::string key = trimmed(text(body, "api_key"));
            // Going back to "orvanta" needs no key, so a store can drop its own panel by sending
            // just the provider and the dispatch mode.
            if (provider != "orvanta" && key.empty())
                return Reply::validation("api_key", "کلید API پنل پیامک را وارد کنید.");
            Json patterns = Json::object();
            // Kept in a variable of its own, because items() only refers to the object and a
            // temporary would be gone while the loop runs.
            const Json given = body.value("patterns", Json::object());
            for (const auto& [name, code] : given.items()) {
                // Codes that are not strings are dropped without an error.
                if (code.is_string())
                    patterns[name] = trimmed(code.get<std::string>());
            }
            // Replaces the gateway as a whole, unlike the settings: a sender line or pattern left
            // out of the request is lost, not kept.
            wallet["custom_gateway"] = Json{{"provider", provider}, {"api_key", key}, {"sender_line", trimmed(text(body, "sender_line"))}, {"patterns", patterns}};
            wallet["dispatch_mode"] = dispatch;
            return Reply::json(Json{{"message", "درگاه ذخیره شد."}});
        });
    });

    server.route("POST", "/sms-wallet/gateway/test", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            const std::string phone = trimmed(text(request.json(), "phone"));
            if (!validMobile(phone))
                return Reply::validation("phone", "شماره موبایل معتبر نیست.");
            const Json& gateway = wallet.value("custom_gateway", Json::object());
            // Tests the stored gateway, not one in the request, so it has to be saved first. No
            // message goes out; the answer only reports one.
            if (text(gateway, "provider") == "orvanta" || trimmed(text(gateway, "api_key")).empty())
                return Reply::error(422, "ابتدا پنل اختصاصی پیامک را ذخیره کنید.");
            return Reply::json(Json{{"message", "پیامک آزمایشی به " + phone + " فرستاده شد."}});
        });
    });
}

// Campaigns: the list, a preview, sending, a test and the sample sheet.
void registerCampaignRoutes(DevServer& server)
{
    auto inWallet = walletAccess(server);
    server.route("GET", "/sms-wallet/campaigns", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            Json data = Json::array();
            const Json& all = listIn(wallet, "campaigns");
            // The whole list, newest first; per_page has no effect here.
            for (auto it = all.rbegin(); it != all.rend(); ++it)
                data.push_back(*it);
            return Reply::json(Json{{"data", data}});
        });
    });

    server.route("POST", "/sms-wallet/campaigns/preview", [&server, inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller& caller, Json&) {
            // A file decides the audience by itself; any segment sent with it is not looked at.
            // Only a count is returned and no campaign is stored.
            if (const auto* file = filePart(request)) {
                const long long count = countListNumbers(file->content);
                if (count < 0)
                    return Reply::validation("file", "فایل خوانده نشد؛ CSV یا XLSX بفرستید.");
                return Reply::json(Json{{"data", Json{{"valid_count", count}}}});
            }
            const Json body = request.json();
            const std::string segment = text(body, "segment");
            // The segment has to be named, as countAudience would take an unknown one as
            // everybody.
            if (segment != "all" && segment != "buyers" && segment != "non_buyers")
                return Reply::validation("segment", "گروه مخاطبان معتبر نیست.");
            return Reply::json(Json{{"data", Json{{"valid_count", countAudience(server, storeIdOf(caller), body)}}}});
        });
    });

    server.route("POST", "/sms-wallet/campaigns", [&server, inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller& caller, Json& wallet) {
            // Comes before the input checks, so a store without its own panel gets this answer
            // whatever it sends.
            if (!ownGatewayReady(wallet))
                return Reply::error(422, "کمپین فقط از پنل اختصاصی با خط تجاری ارسال می‌شود.");
            Json& campaigns = listIn(wallet, "campaigns");
            // Built apart from the list and appended only at the end, so a refusal on the way
            // leaves no half-made campaign. The id stays right meanwhile, as the lock keeps others
            // from adding one.
            Json campaign{{"id", nextId(campaigns)}, {"status", "pending"}, {"sent_count", 0}, {"created_at", nowIso()}};
            if (const auto* file = filePart(request)) {
                // Form fields are text, so the confirmation is "1" here, while the JSON form below
                // wants a real true.
                if (partText(request, "confirm") != "1")
                    return Reply::validation("confirm", "ارسال را تأیید کنید.");
                const long long count = countListNumbers(file->content);
                if (count < 0)
                    return Reply::validation("file", "فایل خوانده نشد؛ CSV یا XLSX بفرستید.");
                campaign["target_type"] = "file";
                campaign["source_filename"] = file->filename;
                campaign["queued_count"] = count;
                campaign["message"] = trimmed(partText(request, "message"));
            } else {
                const Json body = request.json();
                if (body.value("confirm", Json()) != Json(true))
                    return Reply::validation("confirm", "ارسال را تأیید کنید.");
                const std::string message = trimmed(text(body, "message"));
                if (message.empty())
                    return Reply::validation("message", "متن پیامک را وارد کنید.");
                campaign["target_type"] = "audience";
                campaign["source_filename"] = nullptr;
                // Counted at this moment and stored as a number; customers added later do not
                // change it.
                campaign["queued_count"] = countAudience(server, storeIdOf(caller), body);
                campaign["message"] = message;
            }
            // The campaign is stored as pending with nothing sent, and the client gets the same
            // record back.
            campaigns.push_back(campaign);
            return Reply::json(Json{{"message", "کمپین در صف ارسال قرار گرفت."}, {"data", campaign}}, 201);
        });
    });

    server.route("POST", "/sms-wallet/campaigns/test", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json& wallet) {
            const Json body = request.json();
            const std::string phone = trimmed(text(body, "phone"));
            if (!validMobile(phone))
                return Reply::validation("phone", "شماره موبایل معتبر نیست.");
            if (trimmed(text(body, "message")).empty())
                return Reply::validation("message", "متن پیامک را وارد کنید.");
            // Checked last, so a wrong phone or an empty message is reported before the missing
            // panel. Nothing is stored and the balance stays as it is.
            if (!ownGatewayReady(wallet))
                return Reply::error(422, "کمپین فقط از پنل اختصاصی با خط تجاری ارسال می‌شود.");
            return Reply::json(Json{{"message", "پیامک تستی به " + phone + " ارسال شد."}});
        });
    });

    server.route("GET", "/sms-wallet/campaigns/sample", [inWallet](const RecordedRequest& request, const std::smatch&) {
        return inWallet(request, [&](const Caller&, Json&) {
            Reply reply;
            // Writes and reads a temporary file while the data is locked, so other wallet requests
            // wait for it. A failure throws, and the lock is released on the way out.
            reply.body = sampleSheet();
            reply.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
            return reply;
        });
    });
}

} // namespace

void registerSmsRoutes(DevServer& server)
{
    registerWalletRoutes(server);
    registerSendingRoutes(server);
    registerCampaignRoutes(server);
}

// Like smsWalletOf it takes no lock, so the caller must hold it, and it creates the wallet when
// the store has none. The result is a copy and may be used after the lock is gone.
Json smsWalletRecord(DevServer& server, long long storeId)
{
    return walletRecord(walletOf(server, storeId));
}

} // namespace orvanta::devserver
