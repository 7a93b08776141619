// Selling on Instagram: attachments of automated replies (uploaded once,
// referred to by address from the settings that list them); the connection
// gate, its waitlist, the login link with its local consent page, and
// disconnecting; checkout in DM and the first-DM welcome; and selling inside
// a chat (product cards, showcases, payment requests and receipts).
#include "catalog_data.h"
#include "inbox_data.h"
#include "order_samples.h"
#include "seed_routes.h"
#include "web_store_data.h"

#include <random>
#include <regex>
#include <sstream>

namespace orvanta::devserver {

namespace {

using catalog::asciiDigits;
using catalog::findProduct;
using catalog::listItem;
using catalog::products;

// Reads a field leniently: a string comes back as it is, an integer as its decimal digits (42
// gives "42"), and a missing key, null, boolean, fraction, array or object gives an empty string.
// A non-object also gives an empty string, so callers can pass a nested value without checking it
// first.
std::string textOf(const Json& object, const char* key)
{
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return {};
}

// Finds or makes one store's record in an area of the server's data, keyed by the store id as text
// (store 2 is under "2"). The fresh value is used only when there is no object there yet; a later
// call with other defaults changes nothing. The result refers to the stored data itself, so
// writing to it is saving, and even a plain read may create the record.
Json& storeEntry(DevServer& server, const char* area, long long storeId, const Json& fresh)
{
    Json& all = server.data()[area];
    // An area that was not used before is null here, and it has to be an object before a store's
    // key can be added.
    if (!all.is_object())
        all = Json::object();
    Json& entry = all[std::to_string(storeId)];
    if (!entry.is_object())
        entry = fresh;
    return entry;
}

// Returns a pointer into the stored list, or null if the store has no Instagram channel. Adding to
// the channel list can move its elements, so a pointer taken before an addition must not be used
// after it.
Json* instagramChannel(DevServer& server, long long storeId)
{
    Json& all = listOf(server, "channels");
    for (Json& channel : all) {
        if (channel.is_object() && ofStore(channel, storeId) && channel.value("type", Json()) == "instagram")
            return &channel;
    }
    return nullptr;
}

// A channel that exists but was disconnected counts as not connected: the record stays in the list
// with is_active false.
bool connected(DevServer& server, long long storeId)
{
    const Json* channel = instagramChannel(server, storeId);
    return channel && channel->value("is_active", Json()) == true;
}

// ---- the access gate ----

Json& accessOf(DevServer& server, long long storeId)
{
    // A store already connected may connect again; the others wait behind the gate.
    const bool open = connected(server, storeId);
    // The defaults matter only on the first call for a store. Whether the store was connected is
    // judged at that moment and then kept, so a later connect or disconnect does not by itself
    // change can_connect or status.
    return storeEntry(server, "instagram_access", storeId,
                      Json{{"gate_enabled", true}, {"can_connect", open}, {"status", open ? Json("approved") : Json()},
                           {"admin_note", nullptr}, {"instagram_user_id", nullptr}, {"contact_phone", nullptr}});
}

// The gate closes only when it is enabled and the store may not connect. A store with can_connect
// true passes even with the gate on, and turning the gate off lets the rest through.
bool gateBlocks(const Json& access)
{
    return access.value("gate_enabled", Json()) == true && access.value("can_connect", Json()) != true;
}

// Puts a store on the waitlist. All checks come before the access record is fetched, so a refused
// request leaves the data as it was.
Reply accessRequest(DevServer& server, const RecordedRequest& request, const Caller& caller)
{
    const Json body = request.json();
    // The patterns below accept ASCII digits only, so the trimmed text goes through asciiDigits
    // before it is matched. The normalized text is also what gets stored.
    const std::string pageId = asciiDigits(trimmed(textOf(body, "instagram_user_id")));
    const std::string phone = asciiDigits(trimmed(textOf(body, "contact_phone")));
    // The patterns are static so that they are compiled once and not on each request. They are
    // used with regex_match, which needs the whole text to fit: a phone must be 11 digits starting
    // with 09, with nothing before or after.
    static const std::regex pageForm("[0-9]{5,20}");
    static const std::regex phoneForm("09[0-9]{9}");
    // Emptiness is tested apart from the form so that a missing field gets the message that it is
    // required, not the one about a wrong format.
    if (pageId.empty())
        return Reply::validation("instagram_user_id", "آیدی پیج اینستاگرام الزامی است.");
    if (!std::regex_match(pageId, pageForm))
        return Reply::validation("instagram_user_id", "آیدی پیج باید فقط رقم باشد (۵ تا ۲۰ رقم).");
    if (phone.empty())
        return Reply::validation("contact_phone", "شماره موبایل الزامی است.");
    if (!std::regex_match(phone, phoneForm))
        return Reply::validation("contact_phone", "شماره موبایل معتبر نیست (مثل 09121234567).");
    Json& access = accessOf(server, storeIdOf(caller));
    access["instagram_user_id"] = pageId;
    access["contact_phone"] = phone;
    // An approved store keeps its approval when it sends the form again; only its contact details
    // change. A store in another state goes back to pending, which is the state
    // approveInstagramWaitlist looks for.
    if (access.value("status", Json()) != "approved")
        access["status"] = "pending";
    // A note belongs to an earlier decision, so a new request clears it.
    access["admin_note"] = nullptr;
    return Reply::json(Json{{"message", "درخواست شما در صف اتصال ثبت شد."}, {"data", access}});
}

// Joins four random numbers in lowercase hex, without padding, so the length varies: up to 8
// digits each with 32-bit values, 32 at most. The routes that accept the token match only 0-9 and
// a-f, so another alphabet here would make the login links unreachable.
std::string newToken()
{
    std::random_device entropy;
    std::ostringstream out;
    for (int i = 0; i < 4; ++i)
        out << std::hex << entropy();
    return out.str();
}

// Wraps a fragment in a small right-to-left page. Both arguments are inserted as they are, so
// inner must already be HTML and the title must not contain markup.
std::string page(const std::string& title, const std::string& inner)
{
    return "<!doctype html><html lang='fa' dir='rtl'><head><meta charset='utf-8'><title>" + title
           + "</title><style>body{font-family:sans-serif;background:#fafafa;display:flex;justify-content:center;padding:48px}"
             ".card{background:#fff;border-radius:16px;padding:32px;max-width:420px;box-shadow:0 2px 12px #0002}"
             "button{background:#0866ff;color:#fff;border:0;border-radius:8px;padding:12px 32px;font-size:16px}</style></head>"
             "<body><div class='card'>"
           + inner + "</div></body></html>";
}

// Builds the reply by hand because the content type must be HTML for a browser to draw the page.
// The charset matters for the Persian text.
Reply html(const std::string& body, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

// The consent page a login link leads to (the token stands in for the sign-in).
Reply consent(DevServer& server, const std::string& token, bool allow)
{
    // This function takes the lock itself, since the two routes that call it go straight here
    // without locking.
    std::lock_guard lock(server.mutex());
    Json& pending = server.data()["instagram_oauth"];
    // An unknown token and one already used look the same, and both get the 404 page that asks the
    // user to start again from the app.
    if (!pending.is_object() || !pending.contains(token))
        return html(page("Instagram", "<h3>این پیوند منقضی شده است.</h3><p>از اپ دوباره «اتصال اینستاگرام» را بزنید.</p>"), 404);
    const long long storeId = pending[token].get<long long>();
    // Showing the page does not consume the token, so it can be reloaded. Only the form's POST
    // goes past this branch and connects the store.
    if (!allow) {
        // The form's address is relative. On the page /channels/instagram/oauth/ab12 the action
        // ab12/allow resolves against the folder part and gives
        // /channels/instagram/oauth/ab12/allow, the path of the POST route.
        return html(page("Instagram",
                         "<h3>Orvanta می‌خواهد به پیام‌ها و کامنت‌های پیج شما دسترسی داشته باشد.</h3>"
                         "<p>Allow access to messages and comments?</p><form method='post' action='"
                             + token + "/allow'><button type='submit' id='allow'>Allow</button></form>"));
    }
    // The token works once: after this a second press of the button, or opening the link again,
    // gets the 404 page. The store id was read out before, because the entry is gone from here on.
    pending.erase(token);
    Json* channel = instagramChannel(server, storeId);
    Json& channels = listOf(server, "channels");
    // A store that connected before keeps its channel record and id and is only switched on again.
    // A new record gets an id of at least 900, and the pointer is taken after push_back because
    // the addition may move the elements.
    if (!channel) {
        channels.push_back(Json{{"id", std::max<long long>(900, nextId(channels))}, {"store_id", storeId}, {"type", "instagram"}});
        channel = &channels.back();
    }
    // The page id shown in the channel's config comes from the access request, and is null for a
    // store that never sent one.
    Json& access = accessOf(server, storeId);
    const std::string username = "store" + std::to_string(storeId) + ".shop";
    (*channel)["is_active"] = true;
    (*channel)["config"] = Json{{"instagram_username", username},
                                {"instagram_user_id", access.value("instagram_user_id", Json())},
                                {"subscribed_fields", Json::array({"messages", "comments"})},
                                {"page_subscribed", true}};
    (*channel)["health"] = Json{{"status", "ok"}, {"message", nullptr}};
    // The browser only shows this message; the app learns of the connection from the server's
    // data, where the channel is now active.
    return html(page("Instagram", "<h3>اتصال برقرار شد ✓</h3><p>به اپ اروانتا برگردید. Return to the app.</p>"));
}

// ---- checkout in DM ----

Json paymentMethods(DevServer& server, long long storeId)
{
    // Lists the methods the store can really take, in the fixed order card, zarinpal, shetab. An
    // empty array means none is set up, and saveSelfServe relies on that to refuse switching the
    // checkout on.
    Json methods = Json::array();
    for (const Json& entry : listOf(server, "store_payment")) {
        if (!entry.is_object() || !ofStore(entry, storeId))
            continue;
        // Enabling card payment is not enough: without a card number there is nothing for the
        // customer to pay to. requestPayment applies the same condition before it sends a card
        // request.
        if (entry.value("card_enabled", Json()) == true && !textOf(entry, "card_number").empty())
            methods.push_back("card");
        if (entry.value("zarinpal_enabled", Json()) == true)
            methods.push_back("zarinpal");
        if (entry.value("shetab_verify_enabled", Json()) == true)
            methods.push_back("shetab");
    }
    return methods;
}

// Stops at the first active product; drafts and other states do not count. It is both shown on the
// settings page and required for switching the checkout on.
bool hasActiveProducts(DevServer& server, long long storeId)
{
    for (const Json& product : products(server)) {
        if (ofStore(product, storeId) && product.value("status", Json()) == "active")
            return true;
    }
    return false;
}

const Json& selfServeDefaults()
{
    // One shared constant object. Callers copy it before changing it, as selfServeShown does, and
    // a setting that was never saved is shown with the value here.
    static const Json defaults{{"enabled", false},
                               {"default_payment_method", "card"},
                               {"send_product_preview", false},
                               {"fuzzy_search_enabled", true},
                               {"discount_codes_enabled", true},
                               {"catalog_as_vitrine", false},
                               {"require_follow", false},
                               {"follow_required_text", ""},
                               {"trigger_keywords", Json::array({"سفارش", "خرید"})},
                               {"max_catalog_list", 8},
                               {"checkout_session_timeout_minutes", 120},
                               {"catalog_product_ids", Json::array()},
                               {"help_media_items", Json::array()},
                               {"support_media_items", Json::array()}};
    return defaults;
}

// The stored settings (kept under "instagram_self_serve", which the first-sale card reads) in the page's shape.
Json selfServeShown(DevServer& server, long long storeId)
{
    // Starts from a copy of the defaults and lays the stored values over it. A store that saved
    // only max_catalog_list as 20 thus sees 20 there and the defaults in the other fields.
    Json shown = selfServeDefaults();
    const Json& all = server.data()["instagram_self_serve"];
    const std::string key = std::to_string(storeId);
    // Only looks and does not go through storeEntry, so showing the page does not create a
    // settings record for the store.
    if (all.is_object() && all.contains(key) && all[key].is_object()) {
        for (const auto& [name, value] : all[key].items())
            shown[name] = value;
    }
    // The stored product ids are turned into id and name pairs for the page. An id whose product
    // can no longer be found is left out of the answer but stays in the stored settings.
    Json listed = Json::array();
    for (const Json& id : shown.value("catalog_product_ids", Json::array())) {
        const auto productId = idOf(id);
        const Json* product = productId ? findProduct(server, storeId, *productId) : nullptr;
        if (product)
            listed.push_back(Json{{"id", *productId}, {"name", product->value("name", Json())}});
    }
    // The page gets catalog_products in place of the raw ids, while a save expects
    // catalog_product_ids: the field read and the field written differ.
    shown.erase("catalog_product_ids");
    shown["catalog_products"] = listed;
    // These two are worked out anew for each answer and not stored, so they follow changes to
    // products and payment settings.
    shown["has_active_products"] = hasActiveProducts(server, storeId);
    shown["available_payment_methods"] = paymentMethods(server, storeId);
    return shown;
}

// Returns the refusal to send, or nothing if the list is acceptable. Five items pass and a sixth
// is refused; an empty list is fine and clears the attachments.
std::optional<Reply> refuseMedia(const Json& items, const char* field)
{
    if (!items.is_array())
        return Reply::validation(field, "فهرست پیوست‌ها نامعتبر است.");
    if (items.size() > 5)
        return Reply::validation(field, "حداکثر ۵ پیوست مجاز است.");
    for (const Json& item : items) {
        if (!item.is_object() || textOf(item, "url").empty())
            return Reply::validation(field, "هر پیوست نشانی لازم دارد.");
    }
    return std::nullopt;
}

// Saves a partial update: a field that is absent from the body keeps its stored value. The changes
// gather in next, and stored is overwritten only at the end, after the last check.
Reply saveSelfServe(DevServer& server, const RecordedRequest& request, const Caller& caller)
{
    const Json body = request.json();
    if (!body.is_object())
        return Reply::error(422, "بدنه درخواست نامعتبر است.");
    const long long storeId = storeIdOf(caller);
    Json& stored = storeEntry(server, "instagram_self_serve", storeId, Json::object());
    // A copy, so that a return halfway leaves the settings untouched. If a body has a valid flag
    // and a bad payment method, neither is saved.
    Json next = stored;
    for (const char* flag : {"enabled", "send_product_preview", "fuzzy_search_enabled", "discount_codes_enabled", "catalog_as_vitrine",
                             "require_follow"}) {
        if (body.contains(flag)) {
            if (!body[flag].is_boolean())
                return Reply::validation(flag, "این مقدار باید درست یا نادرست باشد.");
            next[flag] = body[flag];
        }
    }
    // Checked only when the checkout goes from off to on. A store that is already on can still
    // save other settings after its last active product or payment method is gone. A store with
    // nothing saved counts as off.
    if (body.value("enabled", Json()) == true && stored.value("enabled", Json()) != true
        && (!hasActiveProducts(server, storeId) || paymentMethods(server, storeId).empty()))
        return Reply::validation("enabled", "برای فعال‌سازی خرید در دایرکت، حداقل یک محصول فعال و یک روش پرداخت لازم است.");
    if (body.contains("follow_required_text")) {
        const std::string text = trimmed(textOf(body, "follow_required_text"));
        // The size is counted in bytes, not characters. A UTF-8 character takes up to 4 bytes, so
        // the limit is 1200 bytes and 300 characters of any kind fit.
        if (text.size() > 300 * 4)
            return Reply::validation("follow_required_text", "متن درخواست فالو حداکثر ۳۰۰ نویسه است.");
        next["follow_required_text"] = text;
    }
    if (body.contains("default_payment_method")) {
        const std::string method = textOf(body, "default_payment_method");
        // Only the name is checked here, not whether the store has that method set up;
        // available_payment_methods in the answer tells the page which ones are.
        if (method != "card" && method != "zarinpal" && method != "shetab")
            return Reply::validation("default_payment_method", "روش پرداخت نامعتبر است.");
        next["default_payment_method"] = method;
    }
    if (body.contains("trigger_keywords")) {
        if (!body["trigger_keywords"].is_array())
            return Reply::validation("trigger_keywords", "کلمات شروع باید فهرست باشند.");
        Json words = Json::array();
        // Entries that are blank or not text are dropped without a refusal, and the rest are
        // trimmed. The list replaces the old one as a whole, so it may end up empty.
        for (const Json& word : body["trigger_keywords"]) {
            if (word.is_string() && !trimmed(word.get<std::string>()).empty())
                words.push_back(trimmed(word.get<std::string>()));
        }
        next["trigger_keywords"] = words;
    }
    // Checks an optional whole number, with both bounds allowed, and writes it into next. The type
    // test must come first, because reading a text value as a number would throw. For
    // max_catalog_list, 1 and 50 pass while 0, 51 and 8.5 are refused.
    const auto whole = [&](const char* key, long long low, long long high, const char* message) -> std::optional<Reply> {
        if (!body.contains(key))
            return std::nullopt;
        if (!body[key].is_number_integer() || body[key].get<long long>() < low || body[key].get<long long>() > high)
            return Reply::validation(key, message);
        next[key] = body[key];
        return std::nullopt;
    };
    if (auto refused = whole("max_catalog_list", 1, 50, "حداکثر محصول فهرست باید بین ۱ تا ۵۰ باشد."))
        return *refused;
    if (auto refused = whole("checkout_session_timeout_minutes", 0, 1440, "انقضای خرید باید بین ۰ تا ۱۴۴۰ دقیقه باشد."))
        return *refused;
    if (body.contains("catalog_product_ids")) {
        if (!body["catalog_product_ids"].is_array())
            return Reply::validation("catalog_product_ids", "فهرست محصولات نامعتبر است.");
        Json ids = Json::array();
        // One unknown product refuses the whole save, and the lookup is bound to the caller's
        // store, so another store's product is unknown too. The order sent is kept, and so are
        // repeats.
        for (const Json& id : body["catalog_product_ids"]) {
            const auto productId = idOf(id);
            if (!productId || !findProduct(server, storeId, *productId))
                return Reply::validation("catalog_product_ids", "یکی از محصولات منوی اول پیدا نشد.");
            ids.push_back(*productId);
        }
        next["catalog_product_ids"] = ids;
    }
    for (const char* key : {"help_media_items", "support_media_items"}) {
        if (!body.contains(key))
            continue;
        if (auto refused = refuseMedia(body[key], key))
            return *refused;
        next[key] = body[key];
    }
    // The point of saving: stored refers to the server's data, so this assignment replaces the
    // record. It must come before selfServeShown, which reads the data again to build the answer.
    stored = next;
    return Reply::json(Json{{"message", "تنظیمات خرید در دایرکت ذخیره شد."}, {"data", selfServeShown(server, storeId)}});
}

Json& welcomeOf(DevServer& server, long long storeId)
{
    // A store that never saved a welcome gets one that is enabled with an empty text, and that
    // default is stored on the first read.
    return storeEntry(server, "instagram_welcome", storeId, Json{{"enabled", true}, {"text", ""}});
}

// ---- selling in a chat ----

std::string money(long long amount)
{
    std::string text = std::to_string(amount);
    // Works from the right, so an inserted comma does not shift the places still to come. For
    // 1250000 the first comma goes in at 4 (1250,000) and the next at 1 (1,250,000). Stopping
    // above 0 keeps a comma from leading 100000.
    for (int i = int(text.size()) - 3; i > 0; i -= 3)
        text.insert(size_t(i), ",");
    return text;
}

// Sends one product as a card. The product and the reply window are checked before the
// conversation is touched, so a refusal neither adds a message nor pauses the automation.
Reply sendProduct(DevServer& server, const RecordedRequest& request, const Caller& caller, Json& conversation)
{
    const auto id = idOf(request.json().value("product_id", Json()));
    const Json* product = id ? findProduct(server, storeIdOf(caller), *id) : nullptr;
    if (!product)
        return Reply::validation("product_id", "محصول پیدا نشد.");
    if (!inbox::canReply(conversation, nowMillis()))
        return Reply::error(422, inbox::closedWindowText);
    // The price and images come from the list form of the product. The price line is left out if
    // that form has no min_price, but images is read without a test, so listItem has to supply it.
    const Json item = listItem(*product);
    std::string body = "🛍 " + textOf(*product, "name");
    // The price is held as a fraction-capable number; the cast drops any fraction, so 1250.9 is
    // shown as 1,250.
    if (item.contains("min_price"))
        body += "\n💰 " + money(static_cast<long long>(item["min_price"].get<double>())) + " تومان";
    body += "\n[سفارش]";
    Json meta{{"kind", "product_card"}, {"product_id", *id}};
    if (!item["images"].empty())
        meta["url"] = item["images"][0].value("url", Json());
    // A message sent by hand means a person has taken over the chat, so the automatic replies are
    // paused. The showcase and the payment request do the same.
    conversation["automation_paused"] = true;
    const Json message = inbox::append(server, conversation, "outbound", "product", body, meta);
    return Reply::json(Json{{"message", "کارت محصول ارسال شد."}, {"data", message}}, 201);
}

// Sends one to ten products as a single message. The text lists their names as bullets, and the
// meta keeps the ids in the form and order in which they were sent.
Reply sendShowcase(DevServer& server, const RecordedRequest& request, const Caller& caller, Json& conversation)
{
    const Json ids = request.json().value("product_ids", Json());
    if (!ids.is_array() || ids.empty() || ids.size() > 10)
        return Reply::validation("product_ids", "ویترین باید بین ۱ تا ۱۰ محصول داشته باشد.");
    std::string body = "🎠 ویترین";
    // All products are looked up while the text is built, before anything is written, so one wrong
    // id means that no message goes out.
    for (const Json& value : ids) {
        const auto id = idOf(value);
        const Json* product = id ? findProduct(server, storeIdOf(caller), *id) : nullptr;
        if (!product)
            return Reply::validation("product_ids", "یکی از محصولات ویترین پیدا نشد.");
        body += "\n• " + textOf(*product, "name");
    }
    if (!inbox::canReply(conversation, nowMillis()))
        return Reply::error(422, inbox::closedWindowText);
    conversation["automation_paused"] = true;
    const Json message = inbox::append(server, conversation, "outbound", "vitrine", body, Json{{"kind", "carousel"}, {"product_ids", ids}});
    return Reply::json(Json{{"message", "ویترین ارسال شد."}, {"data", message}}, 201);
}

Json* orderOf(DevServer& server, long long storeId, long long id)
{
    for (Json& order : listOf(server, "orders")) {
        // The store is compared as well as the id, so an order of another store is treated as not
        // found. An order without a usable id gives an empty optional, which equals no number.
        if (order.is_object() && ofStore(order, storeId) && idOf(order.value("id", Json())) == id)
            return &order;
    }
    return nullptr;
}

// Returns the store's first payment record, or null if it has none. requestPayment must therefore
// allow for a missing record.
const Json* storePayment(DevServer& server, long long storeId)
{
    for (const Json& entry : listOf(server, "store_payment")) {
        if (entry.is_object() && ofStore(entry, storeId))
            return &entry;
    }
    return nullptr;
}

// A positive whole amount; none when absent.
std::optional<long long> wholeOf(const Json& body, const char* key, std::optional<Reply>& refused, const char* message)
{
    // Absent and wrong both return nothing; the difference is in refused, which is set only for a
    // wrong value. Callers have to look at refused before taking an empty result as absent. Zero
    // and negative numbers count as wrong.
    if (!body.is_object() || !body.contains(key) || body[key].is_null())
        return std::nullopt;
    if (!body[key].is_number_integer() || body[key].get<long long>() <= 0) {
        refused = Reply::validation(key, message);
        return std::nullopt;
    }
    return body[key].get<long long>();
}

// Asks the customer for a payment in the chat. It first checks the input, the store's payment
// settings, the order and the reply window, and only then changes an order or the conversation.
// Card payment also ties the chat to an order, which registerReceipt later picks up.
Reply requestPayment(DevServer& server, const RecordedRequest& request, const std::string& method, const Caller& caller,
                     Json& conversation)
{
    const long long storeId = storeIdOf(caller);
    const Json body = request.json();
    std::optional<Reply> refused;
    const auto amount = wholeOf(body, "amount", refused, "مبلغ باید عددی صحیح و مثبت (تومان) باشد.");
    const auto orderId = wholeOf(body, "order_id", refused, "شناسه سفارش نامعتبر است.");
    // Both fields share one refusal, so if both are wrong the message about the order id, set
    // last, is the one returned.
    if (refused)
        return *refused;
    if (!amount && !orderId)
        return Reply::error(422, "مبلغ یا شناسه سفارش را وارد کنید.");
    const Json* settings = storePayment(server, storeId);
    // Gives false for each flag when the store has no payment record, so all three methods are
    // then refused without reading a null pointer.
    const auto flag = [&](const char* key) { return settings && settings->value(key, Json()) == true; };
    if (method == "card" && !(flag("card_enabled") && settings && !textOf(*settings, "card_number").empty()))
        return Reply::error(422, "پرداخت کارت‌به‌کارت برای فروشگاه پیکربندی نشده است.");
    if (method == "shetab" && !flag("shetab_verify_enabled"))
        return Reply::error(422, "تأیید خودکار شتاب برای فروشگاه فعال نیست.");
    if (method == "zarinpal" && !flag("zarinpal_enabled"))
        return Reply::error(422, "درگاه زرین‌پال برای فروشگاه فعال نیست.");
    Json* order = nullptr;
    // The order must exist for any method, but only card payment requires that it still awaits
    // payment.
    if (orderId) {
        order = orderOf(server, storeId, *orderId);
        if (!order)
            return Reply::validation("order_id", "سفارش پیدا نشد.");
        if (method == "card" && !awaitsPayment(*order))
            return Reply::validation("order_id", "این سفارش در انتظار پرداخت نیست.");
    }
    if (!inbox::canReply(conversation, nowMillis()))
        return Reply::error(422, inbox::closedWindowText);
    // An order of its own (made from the chat) is now paid by card: its receipt is reviewed.
    if (order && method == "card") {
        (*order)["payment_method"] = "card_to_card";
        (*order)["updated_at"] = nowIso();
    }
    // A card payment without an order makes one that waits for its receipt.
    if (!order && method == "card") {
        // What addGeneratedOrder returns is held as a copy, so the stored order is looked up again
        // by its id; changes to the copy would be lost. The lines after it replace the customer,
        // sums and items with those of this chat. The amount is present here, since without an
        // order it was required above.
        const Json made = addGeneratedOrder(server, storeId);
        order = orderOf(server, storeId, made.value("id", 0LL));
        const Json& customer = conversation.value("customer", Json::object());
        (*order)["channel"] = "instagram";
        (*order)["payment_method"] = "card_to_card";
        (*order)["customer"] = Json{{"id", customer.value("id", Json())}, {"name", customer.value("name", Json())},
                                    {"phone", customer.value("phone", Json())}, {"channel", "instagram"},
                                    {"username", customer.value("username", Json())}};
        (*order)["subtotal"] = *amount;
        (*order)["discount_amount"] = 0;
        (*order)["shipping_amount"] = 0;
        (*order)["total"] = *amount;
        (*order)["items"] = Json::array({Json{{"title", "پرداخت در دایرکت"}, {"image_url", nullptr}, {"quantity", 1}, {"unit_price", *amount},
                                             {"attributes_json", Json::object()}, {"line_total", *amount}}});
        (*order)["customer_note"] = "درخواست پرداخت از گفتگوی اینستاگرام";
    }
    // An amount in the request wins over the order's total. With an amount of 50000 and an order
    // of 80000 the text asks for 50,000 while the order keeps its total; without an amount it asks
    // for 80,000.
    const long long total = amount ? *amount : (order ? static_cast<long long>(order->value("total", 0.0)) : 0);
    std::string text;
    if (method == "card") {
        // There is an order at this point for card payment, either the given one or the one just
        // made. Its id is remembered in the chat so that a receipt can be registered without
        // naming the order.
        conversation["awaiting_receipt"] = order->value("id", 0LL);
        // A new request starts a new wait: while this mark is true, receiptChat passes over the
        // chat.
        conversation.erase("receipt_sent");
        text = "💳 لطفاً " + money(total) + " تومان به کارت " + textOf(*settings, "card_number") + " (" + textOf(*settings, "card_holder")
               + ") واریز کنید و تصویر رسید را همین‌جا بفرستید.\nسفارش #" + std::to_string(order->value("id", 0LL));
    } else if (method == "shetab") {
        text = "💳 پرداخت " + money(total) + " تومان با کارت‌به‌کارت؛ پس از واریز، پرداخت خودکار تأیید می‌شود.";
    } else {
        // The route allows only three methods, so this branch is zarinpal. The end of the address
        // comes from the clock, its last five digits in milliseconds without leading zeros:
        // 1700000012345 gives 12345.
        text = "🔗 پرداخت آنلاین " + money(total) + " تومان:\nhttps://sandbox.zarinpal.com/pg/StartPay/A0000" + std::to_string(nowMillis() % 100000);
        if (!order)
            text += "\n(مبلغ به کیف پول شما اضافه می‌شود)";
    }
    conversation["automation_paused"] = true;
    inbox::append(server, conversation, "outbound", "text", text, Json{{"kind", "payment_request"}, {"method", method}});
    // Without an order the answer holds an empty object, not null. That happens only for shetab
    // and zarinpal with a bare amount, since card payment makes its own order.
    Json data = Json::object();
    if (order)
        data["order"] = Json{{"id", order->value("id", 0LL)}, {"status", order->value("status", Json())}, {"total", order->value("total", Json())}};
    return Reply::json(Json{{"message", "درخواست پرداخت ارسال شد."}, {"data", data}}, 201);
}

// The address of a message's photo, as the chat draws it: the message's own
// "url", else its first attachment's ("payload.url" or "url"). A photo is
// media (of type "image" or "video", or with such a first attachment: a
// received photo often comes as a text with an attachment) that is no video.
// Empty for anything else.
std::string photoUrl(const Json& message)
{
    // Each step falls back to null if the shape is not as expected, and textOf turns null into an
    // empty string. A message without meta or attachments thus passes through without an error.
    const Json& meta = message.value("meta", Json());
    const Json& attachments = meta.is_object() ? meta.value("attachments", Json()) : Json();
    const Json& first = attachments.is_array() && !attachments.empty() ? attachments[0] : Json();
    const std::string type = textOf(message, "type");
    const std::string attached = textOf(first, "type");
    const bool media = type == "image" || type == "video" || attached == "image" || attached == "video";
    // Video is ruled out by either the message's type or the first attachment's, even if the
    // message has an address of its own.
    if (!media || type == "video" || attached == "video")
        return {};
    // For a text message whose first attachment has type image and payload.url /m/1.jpg, and no
    // url in its meta, this test fails and the next one returns /m/1.jpg.
    if (const std::string own = textOf(meta, "url"); !own.empty())
        return own;
    if (const std::string inPayload = textOf(first.is_object() ? first.value("payload", Json()) : Json(), "url"); !inPayload.empty())
        return inPayload;
    return textOf(first, "url");
}

// Links a photo from the customer to an order as its receipt and marks it for review. The order's
// status is not changed here; confirming or rejecting the payment is a separate step.
Reply registerReceipt(DevServer& server, const RecordedRequest& request, const Caller& caller, Json& conversation)
{
    const long long storeId = storeIdOf(caller);
    const Json body = request.json();
    const auto messageId = idOf(body.value("message_id", Json()));
    const Json* photo = nullptr;
    // Only this conversation's messages are searched, so a message id from another chat is not
    // found. A missing or unreadable message_id matches nothing and ends in the same refusal.
    for (const Json& message : conversation["messages"]) {
        if (messageId && message.value("id", 0LL) == *messageId)
            photo = &message;
    }
    if (!photo)
        return Reply::validation("message_id", "پیام پیدا نشد.");
    const std::string url = photoUrl(*photo);
    // The photo must have come from the customer; a picture the store sent itself cannot serve as
    // a receipt.
    if (textOf(*photo, "direction") != "inbound" || url.empty())
        return Reply::validation("message_id", "فقط عکسی که مشتری فرستاده را می‌توان رسید ثبت کرد.");
    std::optional<long long> orderId = idOf(body.value("order_id", Json()));
    // An order named in the request comes first; otherwise the one remembered by the last card
    // request is used. If neither leads to an order of this store, the receipt is refused.
    if (!orderId)
        orderId = idOf(conversation.value("awaiting_receipt", Json()));
    Json* order = orderId ? orderOf(server, storeId, *orderId) : nullptr;
    if (!order)
        return Reply::error(422, "سفارشی برای این رسید پیدا نشد؛ ابتدا درخواست پرداخت کارت‌به‌کارت بفرستید.");
    (*order)["receipt_url"] = url;
    (*order)["payment_meta"] = Json{{"receipt_message_id", *messageId}, {"review", "pending"}};
    (*order)["updated_at"] = nowIso();
    // The wait is over, so both marks go. A further receipt needs an order_id or a new card
    // request.
    conversation.erase("awaiting_receipt");
    conversation.erase("receipt_sent");
    return Reply::json(Json{{"message", "رسید ثبت شد؛ پرداخت را تأیید یا رد کنید."},
                            {"data", Json{{"order", Json{{"id", *orderId}, {"status", order->value("status", Json())}}}}}});
}

} // namespace

// Reports the three features in one shape, each with only its enabled flag. Unlike the two
// functions below it takes no lock of its own. It can also write: asking for the welcome stores
// the default record if the store has none.
Json instagramSellFeatures(DevServer& server, long long storeId)
{
    const Json selfServe = selfServeShown(server, storeId);
    // Only a real true counts as on; a missing value or a text such as "true" gives false.
    const auto on = [](const Json& record, const char* key) { return Json{{"enabled", record.value(key, Json()) == Json(true)}}; };
    return Json{{"self_serve", on(selfServe, "enabled")},
                {"fuzzy_search", on(selfServe, "fuzzy_search_enabled")},
                {"welcome", on(welcomeOf(server, storeId), "enabled")}};
}

// Approves all waiting stores at once and returns how many there were; a second call straight
// after returns 0. Setting can_connect is what opens the gate, as gateBlocks does not look at the
// status.
int approveInstagramWaitlist(DevServer& server)
{
    std::lock_guard lock(server.mutex());
    Json& all = server.data()["instagram_access"];
    int approved = 0;
    if (!all.is_object())
        return 0;
    for (auto& [store, access] : all.items()) {
        if (access.is_object() && access.value("status", Json()) == "pending") {
            access["status"] = "approved";
            access["can_connect"] = true;
            ++approved;
        }
    }
    return approved;
}

// Gives the first chat of store 2 that awaits a receipt and is not marked as having been sent one,
// or nothing. The wait begins with a card request and ends when the receipt is registered.
std::optional<long long> receiptChat(DevServer& server)
{
    std::lock_guard lock(server.mutex());
    for (const Json& conversation : inbox::conversations(server)) {
        if (ofStore(conversation, 2) && conversation.contains("awaiting_receipt") && !conversation.value("receipt_sent", false))
            return conversation.value("id", 0LL);
    }
    return std::nullopt;
}

void registerSellRoutes(DevServer& server)
{
    // Takes the first form part named file and stores its content. The address is only returned,
    // not put in any setting; the client sends it back later in a media list, where refuseMedia
    // requires it.
    server.route("POST", "/channels/instagram/media", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const RecordedRequest::Part* file = nullptr;
        for (const RecordedRequest::Part& part : request.parts) {
            if (part.name == "file") {
                file = &part;
                break;
            }
        }
        if (!file || file->content.empty())
            return Reply::validation("file", "فایلی فرستاده نشد.");
        // The limit itself is still allowed. The check comes before the content is stored, so an
        // upload that is too large leaves nothing behind.
        if (file->content.size() > inbox::maxUploadBytes)
            return Reply::validation("file", "حجم فایل حداکثر ۲۵ مگابایت است.");
        const std::string type = inbox::typeOfUpload(file->contentType, file->filename);
        const std::string url = inbox::storeMedia(server, file->contentType, file->content);
        return Reply::json(Json{{"message", "فایل بارگذاری شد."}, {"data", Json{{"type", type}, {"url", url}, {"filename", file->filename}}}},
                           201);
    });

    server.route("GET", "/channels/instagram/access", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", accessOf(server, storeIdOf(caller))}});
    });
    server.route("POST", "/channels/instagram/access-request", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return accessRequest(server, request, caller);
    });
    server.route("GET", "/channels/instagram/connect-url", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Nothing is issued while the gate is closed, so a store on the waitlist cannot obtain a
        // token and thus cannot reach the consent page.
        if (gateBlocks(accessOf(server, storeIdOf(caller))))
            return Reply::error(403, "اتصال مستقیم هنوز برای فروشگاه شما باز نیست؛ در صف اتصال ثبت‌نام کنید.");
        const std::string token = newToken();
        // The token is the link between this request and the browser: consent finds the store by
        // it. Asking again adds another token, and earlier unused ones keep working.
        server.data()["instagram_oauth"][token] = storeIdOf(caller);
        return Reply::json(Json{{"data", Json{{"url", server.baseUrl() + "/channels/instagram/oauth/" + token}}}});
    });
    // A browser opens these two paths without the app's sign-in, so inStore is not called and the
    // store is taken from the token. GET shows the page and POST grants access, so merely loading
    // the link connects nothing.
    server.route("GET", R"(/channels/instagram/oauth/([0-9a-f]+))",
                 [&server](const RecordedRequest&, const std::smatch& match) { return consent(server, match[1].str(), false); });
    server.route("POST", R"(/channels/instagram/oauth/([0-9a-f]+)/allow)",
                 [&server](const RecordedRequest&, const std::smatch& match) { return consent(server, match[1].str(), true); });
    server.route("DELETE", "/channels/instagram", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Other members of the store may see the state but not cut the connection.
        if (caller.role != "owner" && caller.role != "admin")
            return Reply::error(403, "فقط مالک یا مدیر فروشگاه می‌تواند اتصال را قطع کند.");
        Json* channel = instagramChannel(server, storeIdOf(caller));
        // A channel that is already off is refused the same way as one that never existed, so a
        // repeated call gets a 422.
        if (!channel || channel->value("is_active", Json()) != true)
            return Reply::error(422, "اینستاگرام متصل نیست.");
        (*channel)["is_active"] = false;
        (*channel)["health"] = Json{{"status", "not_connected"}, {"message", nullptr}};
        return Reply::json(Json{{"message", "اتصال اینستاگرام قطع شد."}, {"data", nullptr}});
    });

    server.route("GET", "/channels/instagram/self-serve", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", selfServeShown(server, storeIdOf(caller))}});
    });
    // The whole save runs under this lock, which keeps the references into the stored data valid
    // from the first check to the final write.
    server.route("PUT", "/channels/instagram/self-serve", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return saveSelfServe(server, request, caller);
    });
    server.route("GET", "/channels/instagram/welcome", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", welcomeOf(server, storeIdOf(caller))}});
    });
    server.route("PUT", "/channels/instagram/welcome", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // The two fields behave differently on a save: enabled keeps its value if it is absent,
        // while text is replaced each time, so a body without it stores an empty text.
        const Json body = request.json();
        if (!body.is_object() || (body.contains("enabled") && !body["enabled"].is_boolean()))
            return Reply::validation("enabled", "این مقدار باید درست یا نادرست باشد.");
        const std::string text = trimmed(textOf(body, "text"));
        // Counted in bytes as for the follow text: 900 characters of up to 4 bytes each give 3600.
        if (text.size() > 900 * 4)
            return Reply::validation("text", "متن خوش‌آمد حداکثر ۹۰۰ نویسه است.");
        Json& welcome = welcomeOf(server, storeIdOf(caller));
        if (body.contains("enabled"))
            welcome["enabled"] = body["enabled"];
        welcome["text"] = text;
        return Reply::json(Json{{"message", "ذخیره شد."}, {"data", welcome}});
    });

    // These chat routes take no lock here; they hand the request and the path's match to
    // withConversation, which calls back with the caller and the conversation. The lambdas capture
    // by reference, so they must run before the handler returns.
    server.route("POST", R"(/conversations/(\d+)/products)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&](const Caller& caller, Json& conversation) { return sendProduct(server, r, caller, conversation); });
    });
    server.route("POST", R"(/conversations/(\d+)/vitrine)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&](const Caller& caller, Json& conversation) { return sendShowcase(server, r, caller, conversation); });
    });
    server.route("POST", R"(/conversations/(\d+)/payments/receipt)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&](const Caller& caller, Json& conversation) { return registerReceipt(server, r, caller, conversation); });
    });
    // The second group of the path is the method, so requestPayment sees only card, shetab or
    // zarinpal. The word receipt is not among them, which keeps this route apart from the one
    // above.
    server.route("POST", R"(/conversations/(\d+)/payments/(card|shetab|zarinpal))", [&server](const RecordedRequest& r, const std::smatch& m) {
        const std::string method = m[2].str();
        return inbox::withConversation(server, r, m,
                        [&](const Caller& caller, Json& conversation) { return requestPayment(server, r, method, caller, conversation); });
    });
}

} // namespace orvanta::devserver
