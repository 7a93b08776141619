// The home screens: the dashboard summary worked out from the sample orders,
// the Instagram automation status and the assistant's briefings.
#include "dashboard_routes.h"
#include "instagram_keyword.h"
#include "seed_routes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <map>
#include <sstream>
#include <utility>

namespace orvanta::devserver {

namespace {

// A count inside a Persian sentence, in Persian digits as the backend writes them.
std::string persianDigits(long long value)
{
    // Each digit is a string and not a char because a Persian digit takes more than one byte in
    // UTF-8.
    static const char* const digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string out;
    // Swaps digit by digit, so 120 becomes "۱۲۰". A minus sign is not a digit and passes through
    // as it is.
    for (const char c : std::to_string(value))
        out += (c >= '0' && c <= '9') ? digits[c - '0'] : std::string(1, c);
    return out;
}

// Seconds in a day. Days here are UTC days, so dividing or taking the remainder by this value is
// enough to find midnight.
constexpr long long day = 86400;

// Reads the date and time up to the seconds as UTC, so "1970-01-02T00:00:00Z" gives 86400; what
// follows the seconds is not looked at. Empty text, or a date with no time part, gives nullopt,
// and callers then leave the order out of dated counts.
std::optional<long long> epochOf(const std::string& iso)
{
    // Zeroed first because timegm reads fields that get_time may not have written.
    std::tm tm{};
    std::istringstream in(iso);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    if (in.fail())
        return std::nullopt;
    // timegm takes the fields as UTC, where mktime would shift them by the machine's own time
    // zone.
    return static_cast<long long>(timegm(&tm));
}

// The label of one day in the revenue series, as month and day in UTC: 86400 gives "01/02". It has
// to use the same zone as windowOf, or the labels would drift from the buckets they name.
std::string monthDay(long long epoch)
{
    const std::time_t t = static_cast<std::time_t>(epoch);
    std::tm utc{};
    // The _r form fills the caller's struct instead of a buffer shared by the whole process.
    gmtime_r(&t, &utc);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%m/%d", &utc);
    return buffer;
}

// The statuses that count as money received. revenueOf adds up only these orders, and summaryOf
// uses the same test to tell whether the store has ever sold anything, so a new paid status
// belongs here.
bool isSale(const std::string& status)
{
    return status == "paid" || status == "fulfilled";
}

// A key that is missing, null or not a string reads as empty text, so callers can compare the
// result without checking the type first.
std::string text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The numeric twin of text(): anything but a JSON number counts as 0, including digits held in a
// string.
double number(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

// Calls f on each object in the named list whose store_id is this store's, in stored order. f gets
// a reference into the live data, so the caller must hold the server's mutex for the whole walk
// and f must not change the list.
template<typename F>
void eachOfStore(DevServer& server, const char* list, long long storeId, F f)
{
    // Read without adding the list to the data when it has none.
    const Json& data = std::as_const(server.data());
    // A list that is absent or not an array simply means no calls, which leaves every count of the
    // caller at its starting value.
    const auto items = data.find(list);
    if (items == data.end() || !items->is_array())
        return;
    for (const Json& item : *items) {
        // is_object has to be tested first, because value() throws on anything else.
        if (item.is_object() && idOf(item.value("store_id", Json())) == storeId)
            f(item);
    }
}

// A stretch of time in epoch seconds, with the start inside and the end outside. Two windows can
// therefore share a boundary without an order being counted in both.
struct Window
{
    long long from;
    long long to;
    // Also the number of buckets in the revenue series, so it must agree with the distance between
    // the two ends.
    int days;
};

// Turns a period into whole UTC days ending with today so far. With now at 8643600, "7d" gives
// startOfToday 8640000, from 8121600 and to 8643601.
Window windowOf(const std::string& period, long long now)
{
    // The epoch began at midnight UTC, so the remainder is the number of seconds passed since
    // today's midnight.
    const long long startOfToday = now - now % day;
    // The end is outside the window, so now + 1 lets in an order made in this very second.
    if (period == "today")
        return {startOfToday, now + 1, 1};
    // Anything other than "30d" becomes seven days here; the route has already refused periods it
    // does not know.
    const int days = period == "30d" ? 30 : 7;
    // Today is one of the days, so only days - 1 are added before it.
    return {startOfToday - (days - 1) * day, now + 1, days};
}

// Fills the totals, the split by channel and the daily series in a single pass over the orders.
// The previous window gives only a total, used for the change in percent.
Json revenueOf(DevServer& server, long long storeId, const Window& w, const Window& previous)
{
    double total = 0, previousTotal = 0;
    long long count = 0;
    // Keeps the channels in the order they are first met, since the map would sort them by name.
    std::vector<std::string> channelOrder;
    std::map<std::string, std::pair<double, long long>> channels;
    // One bucket per day, made in advance, so a day with no sales still shows up in the series
    // with zeros.
    std::vector<std::pair<double, long long>> days(std::size_t(w.days), {0.0, 0});
    eachOfStore(server, "orders", storeId, [&](const Json& order) {
        if (!isSale(text(order, "status")))
            return;
        // An order whose date can't be read belongs to no window, so it is left out of the revenue
        // altogether.
        const auto at = epochOf(text(order, "created_at"));
        if (!at)
            return;
        const double amount = number(order, "total");
        // This has to come before the check on the current window, which returns early for just
        // the orders that belong to the previous one.
        if (*at >= previous.from && *at < previous.to)
            previousTotal += amount;
        if (*at < w.from || *at >= w.to)
            return;
        total += amount;
        ++count;
        const std::string channel = text(order, "channel");
        // Must be asked before the lines below, because channels[channel] adds the key.
        if (!channels.count(channel))
            channelOrder.push_back(channel);
        channels[channel].first += amount;
        channels[channel].second += 1;
        // Whole days since the window began: with from at 8121600, an order at 8300000 is 178400
        // seconds in and lands in bucket 2, the third day. The check above rules out a negative
        // difference.
        const auto index = std::size_t((*at - w.from) / day);
        if (index < days.size()) {
            days[index].first += amount;
            days[index].second += 1;
        }
    });
    Json byChannel = Json::array();
    for (const std::string& channel : channelOrder)
        byChannel.push_back(Json{{"channel", channel}, {"revenue", channels[channel].first}, {"orders_count", channels[channel].second}});
    Json series = Json::array();
    // The label is worked out from the start of each bucket's day, so bucket i and its label stay
    // together.
    for (std::size_t i = 0; i < days.size(); ++i)
        series.push_back(Json{{"label", monthDay(w.from + static_cast<long long>(i) * day)}, {"revenue", days[i].first}, {"orders_count", days[i].second}});
    // Percent with one decimal: 120 after 90 is 30 / 90 * 1000 = 333.3, rounded to 333, then 33.3.
    // With no earlier sales there is nothing to divide by and the change is 0, so no growth tile
    // appears either.
    const double delta = previousTotal > 0 ? std::round((total - previousTotal) / previousTotal * 1000) / 10 : 0;
    // The average order, aov, is rounded to a whole amount, so 250 over 3 orders gives 83; with no
    // orders it is 0 and no division takes place.
    return Json{{"total", total},
                {"delta_percent", delta},
                {"aov", count ? std::round(total / double(count)) : 0},
                {"orders_count", count},
                {"previous_total", previousTotal},
                {"by_channel", byChannel},
                {"series", series}};
}

// Lists the store's channels with their state and counts the troubled ones. An inactive channel
// marked not_connected is skipped, while an active one with that status is listed and counted as a
// warning.
Json channelHealthOf(DevServer& server, long long storeId)
{
    long long down = 0, warning = 0;
    Json channels = Json::array();
    eachOfStore(server, "channels", storeId, [&](const Json& channel) {
        // The default lets a channel with no health record pass through text(), which then gives
        // empty strings.
        const Json health = channel.value("health", Json::object());
        const std::string status = text(health, "status");
        const bool active = channel.value("is_active", false) == true;
        // A channel never connected is not a problem of health.
        if (!active && status == "not_connected")
            return;
        const Json config = channel.value("config", Json::object());
        // The bot's name wins; the Instagram name is used only when there is none.
        std::string name = text(config, "bot_username");
        if (name.empty())
            name = text(config, "instagram_username");
        if (status == "error")
            ++down;
        else if (status != "ok")
            ++warning;
        channels.push_back(Json{{"type", text(channel, "type")},
                                {"label", ""},
                                {"name", name},
                                {"status", status.empty() ? "ok" : status},
                                {"message", text(health, "message")}});
    });
    return Json{{"down", down}, {"warning", warning}, {"channels", channels}};
}

// The open tasks of the store, and those of them given to the user.
Json todosOf(DevServer& server, long long storeId, long long userId)
{
    long long openTodos = 0, mine = 0;
    // These items sit one level deeper than the other lists, under "items", so eachOfStore can't
    // reach them. The conditional makes a temporary copy, which the const reference keeps alive
    // until the function returns.
    const Json& todoItems = server.data()["todos"].is_object() ? server.data()["todos"]["items"] : Json();
    if (todoItems.is_array()) {
        for (const Json& item : todoItems) {
            if (!item.is_object() || idOf(item.value("store_id", Json())) != storeId)
                continue;
            const std::string status = text(item, "status");
            // Any other status, an empty one included, counts as open.
            if (status == "done" || status == "cancelled")
                continue;
            ++openTodos;
            // The comparison adds 1 or 0. An item without an assignee gives an empty optional,
            // which equals no user id.
            mine += idOf(item.value("assignee_user_id", Json())) == userId;
        }
    }
    return Json{{"open", openTodos}, {"mine", mine}};
}

// The store's help-desk tickets not yet closed: all of them, those with
// nobody on them, those given to the user, and those waiting for the customer.
Json ticketsOf(DevServer& server, long long storeId, long long userId)
{
    // The last three counts are parts of the first and may overlap: one ticket given to the user
    // and waiting for the customer adds to open, mine and waiting.
    long long open = 0, unassigned = 0, mine = 0, waiting = 0;
    eachOfStore(server, "support_tickets", storeId, [&](const Json& ticket) {
        const std::string status = text(ticket, "status");
        if (status == "closed")
            return;
        ++open;
        // An empty optional means nobody is on the ticket. It adds to unassigned and can't add to
        // mine, since an empty optional never equals a number.
        const std::optional<long long> assignee = idOf(ticket.value("assignee_user_id", Json()));
        unassigned += !assignee;
        mine += assignee == userId;
        waiting += status == "waiting_customer";
    });
    return Json{{"open", open}, {"unassigned", unassigned}, {"mine", mine}, {"waiting_customer", waiting}};
}

// Whether the store can take money: card to card or Zarinpal on, with its number.
bool paymentReady(DevServer& server, long long storeId)
{
    bool ready = false;
    // A method counts only when its switch is on and its number is filled in; either one alone is
    // not enough.
    eachOfStore(server, "store_payment", storeId, [&](const Json& payment) {
        const bool card = payment.value("card_enabled", false) == true && !text(payment, "card_number").empty();
        const bool zarinpal = payment.value("zarinpal_enabled", false) == true && !text(payment, "zarinpal_merchant_id").empty();
        // Keeping the old value in the expression means a later record can't take back a yes given
        // by an earlier one.
        ready = ready || card || zarinpal;
    });
    return ready;
}

// Whether customers have somewhere to buy: a connected bot or Instagram account.
bool shareReady(DevServer& server, long long storeId)
{
    bool ready = false;
    eachOfStore(server, "channels", storeId, [&](const Json& channel) {
        const std::string type = text(channel, "type");
        // Other channel types don't count as a place to buy, even when they are active.
        const bool shop = type == "telegram" || type == "bale" || type == "instagram";
        ready = ready || (shop && channel.value("is_active", false) == true);
    });
    return ready;
}

// The advice tiles: unpaid orders, stock running out, sales grown.
Json insightsOf(long long unpaid, long long lowStock, bool salesGrew)
{
    // The tiles are added in order of urgency: alert, warning, success. A store with nothing to
    // report gets an empty array, not null.
    Json insights = Json::array();
    // Only this tile names its count: 12 unpaid orders start the message with "۱۲".
    if (unpaid > 0)
        insights.push_back(Json{{"severity", "alert"},
                                {"title", "سفارش‌های پرداخت‌نشده"},
                                {"message", persianDigits(unpaid) + " سفارش منتظر پرداخت است؛ برای مشتری‌ها یادآوری بفرستید."}});
    if (lowStock > 0)
        insights.push_back(Json{{"severity", "warning"},
                                {"title", "موجودی رو به اتمام"},
                                {"message", "چند کالا به آستانه هشدار رسیده‌اند؛ پیش از تمام شدن سفارش بدهید."}});
    if (salesGrew)
        insights.push_back(Json{{"severity", "success"},
                                {"title", "رشد فروش"},
                                {"message", "فروش این بازه از بازه قبل بیشتر است."}});
    return insights;
}

// Builds the whole answer for one caller. Sections tied to a capability are left out when it is
// missing, not sent empty, so the page must expect absent keys. The orders are counted whatever
// the rights are, because work_today, the insights and first_sale need the numbers too. The caller
// must hold the server's mutex.
Json summaryOf(DevServer& server, const Caller& caller, const std::string& period)
{
    const long long storeId = storeIdOf(caller);
    // The clock is read once here, so the window and startOfToday can't disagree around midnight.
    const long long now = static_cast<long long>(std::time(nullptr));
    const Window w = windowOf(period, now);
    // As many days again, ending where the current window begins. For the "7d" window starting at
    // 8121600 it runs from 7516800 up to 8121600; for "today" it is the whole of yesterday.
    const Window previous{w.from - w.days * day, w.from, w.days};
    const Json caps = currentStoreRecord(*caller.store, caller.role).value("capabilities", Json::object());
    // A capability that is not listed counts as not given.
    auto can = [&caps](const char* name) { return caps.value(name, false) == true; };

    std::map<std::string, long long> byStatus, byStatusPeriod;
    long long needsAction = 0, todayCount = 0, periodCount = 0, unpaid = 0, unshipped = 0, sales = 0;
    const long long startOfToday = now - now % day;
    // One pass over the orders collects both the all-time counts and those of the period.
    eachOfStore(server, "orders", storeId, [&](const Json& order) {
        const std::string status = text(order, "status");
        ++byStatus[status];
        // Both statuses mean the money has not come in. The two counters carry the same number to
        // two places: needs_action in the orders section, and unpaid in work_today and the
        // insights.
        if (status == "pending" || status == "confirmed") {
            ++needsAction;
            ++unpaid;
        }
        if (status == "paid")
            ++unshipped;
        // Counted over all time, not the chosen period, because it decides whether the first-sale
        // card is shown.
        if (isSale(status))
            ++sales;
        // An order without a readable date still counts in the all-time figures above, but not in
        // today's or the period's.
        const auto at = epochOf(text(order, "created_at"));
        if (at && *at >= startOfToday)
            ++todayCount;
        if (at && *at >= w.from && *at < w.to) {
            ++periodCount;
            ++byStatusPeriod[status];
        }
    });
    Json summary = Json::object();
    summary["capabilities"] = caps;
    if (can("orders")) {
        Json statusAll = Json::object(), statusPeriod = Json::object();
        // Goes through a fixed list so that each of these statuses is present even at 0; the [] on
        // the map supplies the zero. A status outside the list is not sent.
        for (const char* s : {"pending", "confirmed", "paid", "fulfilled", "cancelled"}) {
            statusAll[s] = byStatus[s];
            statusPeriod[s] = byStatusPeriod[s];
        }
        summary["orders"] = Json{{"needs_action", needsAction},
                                 {"today_count", todayCount},
                                 {"by_status_period", statusPeriod},
                                 {"by_status", statusAll},
                                 {"period_count", periodCount}};
    }
    if (can("finance"))
        summary["revenue"] = revenueOf(server, storeId, w, previous);
    if (can("support"))
        summary["tickets"] = ticketsOf(server, storeId, idOf(caller.user->value("id", Json())).value_or(0));

    // Read once and outside the capability check, since work_today below uses these counts as
    // well.
    const InboxCounts chats = inboxCounts(server, storeId);
    bool instagram = false;
    eachOfStore(server, "channels", storeId, [&](const Json& channel) {
        if (text(channel, "type") == "instagram" && channel.value("is_active", false) == true)
            instagram = true;
    });
    if (can("inbox"))
        summary["inbox"] = Json{{"unread_total", chats.unread}, {"connected", instagram}, {"open_conversations", chats.open}};
    if (can("finance")) {
        // The summary's own copy of the wallet lags behind "/sms-wallet" (the page reads both).
        long long pending = 0;
        eachOfStore(server, "customers", storeId, [&](const Json& customer) {
            // The list may be missing, in which case an empty array stands in; the reference keeps
            // the returned temporary alive for the loop.
            const Json& topups = customer.value("wallet_topups", Json::array());
            if (topups.is_array())
                for (const Json& t : topups)
                    if (t.is_object() && text(t, "status") == "pending")
                        ++pending;
        });
        const Json wallet = smsWalletRecord(server, storeId);
        // The record is const, so [] can't add a missing key: smsWalletRecord has to supply both
        // balance and low_balance.
        summary["wallet"] = Json{{"balance", wallet["balance"]},
                                 {"low_balance", wallet["low_balance"]},
                                 {"sms_wallet", wallet},
                                 {"pending_topups", pending}};
    }
    long long products = 0, active = 0, draft = 0, lowStock = 0;
    eachOfStore(server, "products", storeId, [&](const Json& product) {
        ++products;
        const std::string status = text(product, "status");
        active += status == "active";
        draft += status == "draft";
        const Json& variants = product.value("variants", Json::array());
        if (!variants.is_array())
            return;
        // Counts variants and not products, adding up the stock of a variant over all its places
        // first. Stocks of 2 and 3 make 5 and count as low; 4 and 2 make 6 and don't. A variant
        // that doesn't track its inventory is never low.
        for (const Json& v : variants) {
            const Json& stocks = v.value("stocks", Json::array());
            double available = 0;
            if (stocks.is_array())
                for (const Json& s : stocks)
                    available += s.is_object() ? number(s, "available") : 0;
            if (v.value("track_inventory", false) == true && available <= 5)
                ++lowStock;
        }
    });
    // Either right is enough to see the stock count.
    if (can("inventory") || can("warehouse"))
        summary["inventory"] = Json{{"low_stock_count", lowStock}};
    long long customers = 0;
    eachOfStore(server, "customers", storeId, [&](const Json&) { ++customers; });
    summary["customers"] = Json{{"total", customers}};
    summary["todos"] = todosOf(server, storeId, idOf(caller.user->value("id", Json())).value_or(0));
    if (can("catalog_write") || can("manage"))
        summary["catalog"] = Json{{"total", products}, {"status_counts", Json{{"active", active}, {"draft", draft}}}};
    summary["work_today"] = Json{{"unpaid", unpaid}, {"unshipped", unshipped}, {"unanswered", chats.needsReply}, {"expiring_soon", chats.expiring}};
    summary["channel_health"] = channelHealthOf(server, storeId);

    // Has to come after the revenue is filled in. The contains test goes first because [] would
    // add an empty revenue to the answer and reading a double from it would throw. Without the
    // finance capability the growth tile therefore never shows.
    summary["insights"] = insightsOf(unpaid, lowStock, summary.contains("revenue") && summary["revenue"]["delta_percent"].get<double>() > 0);

    const Json store = currentStoreRecord(*caller.store, caller.role);
    std::string bot;
    // Takes the first Telegram channel that has a bot name; channels without one are passed over.
    eachOfStore(server, "channels", storeId, [&](const Json& channel) {
        if (text(channel, "type") == "telegram" && bot.empty())
            bot = text(channel.value("config", Json::object()), "bot_username");
    });
    // The card shows until the store has its first paid or fulfilled order, whichever period is
    // asked for.
    summary["first_sale"] = Json{{"show", sales == 0},
                                 {"payment_ready", paymentReady(server, storeId)},
                                 {"share_ready", shareReady(server, storeId)},
                                 {"instagram_username", text(*caller.store, "instagram_username")},
                                 {"bot_username", bot}};
    return summary;
}

// What the store's automation pages have stored, so the Instagram home agrees
// with the pages it opens. Both namings are served: the home's badges read
// rules_count, story_reply and lead_form; the automation card rule_count,
// story_automation and forms. Nothing runs while Instagram is not connected.
Json automationStatusOf(DevServer& server, long long storeId, bool connected)
{
    Json features = Json::object();
    // The parts are merged key by key at the top level; if two parts carry the same feature, the
    // later one replaces the earlier.
    for (const Json& part : {instagramSellFeatures(server, storeId), instagramKeywordFeatures(server, storeId),
                             instagramEngageFeatures(server, storeId)})
        features.update(part);
    if (!connected) {
        // Only features that have a switch are turned off, and no new key is added to the others.
        // The change is made in the merged copy, so what the store has saved stays as it was.
        for (auto& [key, feature] : features.items())
            if (feature.contains("enabled"))
                feature["enabled"] = false;
    }
    // Exactly one warning goes out either way. The one about the token is a fixed text, not worked
    // out from a stored date.
    Json warnings = Json::array();
    if (connected)
        warnings.push_back(Json{{"code", "token_expiring"}, {"message", "توکن دسترسی اینستاگرام تا ۵ روز دیگر منقضی می‌شود."}});
    else
        warnings.push_back(Json{{"code", "not_connected"}, {"message", "اینستاگرام فروشگاه وصل نیست."}});
    return Json{{"features", features}, {"warnings", warnings}};
}

// Two fixed briefings, the same for each store. They differ in form on purpose of nothing but
// their data: the first has a full time with an offset and three metrics, the second a bare date
// and one.
Json briefingOf(long long id)
{
    // The suggested actions mix objects with a plain string, so whatever reads the list must
    // accept both.
    if (id == 1)
        return Json{{"id", 1},
                    {"type", "morning_brief"},
                    {"title", "بریف صبحگاهی امروز"},
                    {"created_at", "2026-12-14T07:30:12+03:30"},
                    {"summary", "فروش دیروز نسبت به میانگین هفته ۱۲٪ بیشتر بود و بیشتر آن از تلگرام آمد. "
                                "سه سفارش هنوز پرداخت نشده‌اند و دو کالا به آستانه هشدار موجودی رسیده‌اند."},
                    {"metrics",
                     Json{{"yesterday", Json{{"revenue", 12500000.75}, {"orders_count", 9}}},
                          {"inventory_alerts", Json{{"low_stock_count", 2}}},
                          {"top_seller", Json{{"title", "تابلو مینیاتور اصفهان"}}}}},
                    {"suggested_actions",
                     Json::array({Json{{"title", "پیگیری سفارش‌های پرداخت‌نشده"},
                                       {"description", "برای سه مشتری پیام یادآوری پرداخت بفرستید."},
                                       {"priority", "high"}},
                                  Json{{"title", "سفارش کالای کم‌موجود"}, {"description", "موجودی دو کالا را پیش از آخر هفته تأمین کنید."}, {"priority", "normal"}},
                                  "یک پست معرفی محصول جدید در کانال بگذارید."})}};
    if (id == 2)
        return Json{{"id", 2},
                    {"type", "friday_inventory_audit"},
                    {"title", "ممیزی انبار جمعه"},
                    {"created_at", "2026-12-11"},
                    {"summary", "در ممیزی این هفته هفت کالا کمتر از آستانه هشدار بودند."},
                    {"metrics", Json{{"inventory_alerts", Json{{"low_stock_count", 7}}}}},
                    {"suggested_actions", Json::array({Json{{"title", "تأمین کالاهای کم‌موجود"}, {"priority", "high"}}})}};
    // A null value, not an empty object, tells the route that there is no such briefing.
    return Json();
}

} // namespace

// Adds three read-only routes. Each handler takes the mutex before anything else, because the
// helpers above read the server's data without locking, and then lets inStore settle who is
// asking. The handlers keep a reference to the server, so it must outlive them.
void registerDashboardRoutes(DevServer& server)
{
    server.route("GET", "/dashboard/summary", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        // A refused caller tests as false and carries the reply to send.
        if (!caller)
            return *caller.denied;
        // Without a period the summary covers seven days. Unknown values are refused here, since
        // windowOf would quietly read them as seven days.
        const std::string period = request.queryValue("period").value_or("7d");
        if (period != "today" && period != "7d" && period != "30d")
            return Reply::validation("period", "بازه معتبر نیست.");
        return Reply::json(Json{{"data", summaryOf(server, caller, period)}});
    });
    server.route("GET", "/channels/instagram/automation-status", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        bool connected = false;
        eachOfStore(server, "channels", storeIdOf(caller), [&](const Json& channel) {
            if (text(channel, "type") == "instagram")
                connected = channel.value("is_active", false) == true;
        });
        return Reply::json(Json{{"data", automationStatusOf(server, storeIdOf(caller), connected)}});
    });
    server.route("GET", "/coo/briefings/([^/]+)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // The pattern accepts any text as the id. One that can't be read as a number ends in the
        // same 404 as a number with no briefing.
        const auto id = idOf(Json(match[1].str()));
        const Json briefing = id ? briefingOf(*id) : Json();
        if (briefing.is_null())
            return Reply::error(404, "گزارش یافت نشد.");
        return Reply::json(Json{{"data", briefing}});
    });
}

} // namespace orvanta::devserver
