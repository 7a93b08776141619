// The store's own Telegram and Bale bots: connecting and disconnecting them
// by token, and their settings sections (home, menu, keyboard, lock,
// payment, texts, notifications, support, and Bale's Safir). A Bale section
// is "shared" (it follows Telegram's) or the Bale bot's "own"; a save of it
// makes it own, and so does a copy of Telegram's. The lock and Safir are
// always Bale's own. A separate notification bot's token is kept apart and
// never answered back.
#include "catalog_data.h"
#include "seed_routes.h"

#include <algorithm>
#include <charconv>
#include <regex>
#include <system_error>
#include <variant>

namespace orvanta::devserver {

namespace {

// The parentheses are a capture group: the routes built from this read the bot's type back as
// match[1].
const char* const botTypes = "(telegram|bale)";
// The sections the hub asks the mode of; those without a page here answer empty.
const char* const baleSections[] = {"payment", "menu", "texts", "keyboard", "home", "support", "notifications", "safir"};
// A payment save is rebuilt from this list and the next one, so a field missing from both is
// dropped on save. A flag the page does not send is stored as false.
const char* const paymentFlags[] = {"collect_phone", "collect_address", "iran_phone_only", "cod_enabled", "card_enabled",
                                    "wallet_enabled", "bale_wallet_enabled", "shetab_verify_enabled", "send_order_qr",
                                    "discount_codes_enabled", "zarinpal_enabled"};
// The string half of the payment form: values are trimmed, and a missing or non-string one is
// stored as an empty string. A numeric field does not belong here; qr_size is checked and stored
// on its own.
const char* const paymentTexts[] = {"bale_provider_token", "qr_payload_template", "qr_caption", "qr_color", "qr_bgcolor"};
// Menu keys and the inline buttons "sync_labels" brings in line with them.
const std::pair<const char*, const char*> syncedLabels[] = {{"categories", "btn_categories"}, {"cart", "btn_cart"},
                                                            {"profile", "btn_profile"},       {"orders", "btn_orders"},
                                                            {"support", "btn_support"},       {"store_info", "btn_store_info"}};

// Events a store can be notified of. They are opt-out: an event missing from a save is stored as
// true.
const char* const notificationEvents[] = {"new_order", "wallet_topup", "shetab_wallet", "support_ticket", "sms_low_balance"};
// Text fields of the support section, rebuilt on each save, so a field the page leaves out becomes
// empty rather than keeping its old value.
const char* const supportTexts[] = {"title", "body", "phone", "telegram_username", "hours"};
// Opt-out switches of Safir: a flag that is not sent is stored as true, unlike the payment flags,
// which fall to false.
const char* const safirFlags[] = {"send_order_created", "send_order_paid", "send_order_shipped", "fallback_to_sms"};

// The layouts a keyboard page can offer, id to label. They go beside the section's value in the
// answer and are not stored; a save does not check the chosen layout against them.
Json keyboardLayouts()
{
    return Json{{"full_button", "دکمه کامل (نام و قیمت)"},
                {"photo_grid", "شبکه عکس"},
                {"compact_list", "فهرست فشرده"},
                {"carousel", "اسلاید افقی"}};
}

// Guards whatever changes a bot: connecting, disconnecting, saving a section and copying one.
// Reading a section needs only a caller of the store.
bool canManageBots(const Caller& caller)
{
    return caller.role == "owner" || caller.role == "admin";
}

// Finds or creates the object under a key. A missing, null or otherwise non-object value is
// replaced by an empty object, so even a lookup for a GET can write to the data and needs the
// server's lock. Adding a key to the parent may move its values, so do not keep the returned
// reference across an insertion beside it.
Json& objectAt(Json& parent, const std::string& key)
{
    Json& value = parent[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

// The store's sections of one bot ("telegram", "bale").
Json& sectionsOf(DevServer& server, long long storeId, const std::string& bot)
{
    // The path is bot_sections, then the store's id as text (JSON keys are strings), then the bot.
    // Store 7's Telegram menu is at bot_sections["7"]["telegram"]["menu"].
    return objectAt(objectAt(objectAt(server.data(), "bot_sections"), std::to_string(storeId)), bot);
}

// The store's locks and Bale section modes, which the hub reads as well.
Json& channelSettingsOf(DevServer& server, long long storeId)
{
    // Kept apart from the sections: it holds telegram_lock, bale_lock, bale_sections (the modes)
    // and safir_stats, so replacing a section whole does not touch them.
    return objectAt(objectAt(server.data(), "channel_settings"), std::to_string(storeId));
}

// Tells whether a Bale section follows Telegram's. Anything but a stored "own" counts as shared,
// so a store that has never saved a Bale section starts by following Telegram.
std::string baleMode(DevServer& server, long long storeId, const std::string& section)
{
    // These two ignore the stored modes, which is why the saving code does not write a mode for
    // them either.
    if (section == "lock" || section == "safir")
        return "own";
    const Json& modes = objectAt(channelSettingsOf(server, storeId), "bale_sections");
    const Json& mode = modes.contains(section) ? modes[section] : Json();
    return mode == "own" ? "own" : "shared";
}

// Gives a lock the same two fields whatever is stored: a missing or non-object lock reads as
// disabled with no channels.
Json lockOf(const Json& settings, const char* name)
{
    const Json lock = settings.contains(name) && settings[name].is_object() ? settings[name] : Json::object();
    return Json{{"enabled", lock.value("enabled", false)}, {"channels", lock.value("channels", Json::array())}};
}

// The texts of a bot as the page lists them: the catalog with the store's values.
Json textItems(DevServer& server, const Json& stored)
{
    // The catalog decides which texts are listed and in what order; a stored value whose key is
    // not in the catalog is not shown.
    const Json& catalog = server.data()["bot_texts"];
    const Json values = stored.value("values", Json::object());
    const Json metas = stored.value("button_meta", Json::object());
    Json items = Json::array();
    if (!catalog.is_array())
        return items;
    for (const Json& entry : catalog) {
        Json item = entry;
        const std::string key = entry.value("key", std::string());
        // An empty value means the store has not changed the wording. Saving it back empty keeps
        // it that way, since a save erases blank texts.
        item["value"] = values.contains(key) ? values[key] : Json("");
        // Buttons also carry a style, an emoji and links. Either the group or the "btn_" prefix
        // marks one, so an entry without a group still gets its meta, with nulls where the store
        // has set none.
        if (entry.value("group", std::string()) == "buttons" || key.rfind("btn_", 0) == 0) {
            item["meta"] = metas.contains(key) ? metas[key]
                                               : Json{{"style", nullptr}, {"icon_custom_emoji_id", nullptr}, {"url", nullptr}, {"web_app_url", nullptr}};
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The store's card and merchant, which the bot payment section shows.
void withStorePayment(DevServer& server, long long storeId, Json& payment)
{
    // Both fields are set first, so they are present, and empty, for a store without a payment
    // record. They also overwrite whatever the section holds under these names: the store's own
    // payment settings are the source.
    payment["card_number"] = "";
    payment["zarinpal_merchant_id"] = "";
    const Json& list = server.data()["store_payment"];
    if (!list.is_array())
        return;
    for (const Json& entry : list) {
        if (ofStore(entry, storeId)) {
            payment["card_number"] = entry.value("card_number", std::string());
            payment["zarinpal_merchant_id"] = entry.value("zarinpal_merchant_id", std::string());
        }
    }
}

// The notices' senders: the separate bot's token never goes back, only
// whether one is kept and its bot's name; the shop bot's name and state.
void withNotificationBots(DevServer& server, long long storeId, const std::string& bot, Json& value)
{
    // Must run on a copy of the section, never on the stored object, because the token is erased
    // from it here. sectionValue returns by value, so its callers can pass the result straight in.
    const bool hasToken = value.value("custom_bot_token", std::string()) != "";
    value.erase("custom_bot_token");
    value["has_custom_bot_token"] = hasToken;
    // Without a separate bot there is no name to show, even if one is still stored.
    if (!hasToken)
        value["bot_username"] = nullptr;
    value["store_bot_username"] = nullptr;
    value["store_bot_connected"] = false;
    // The shop bot's state comes from the store's channel record of the asked type, not from the
    // section. For Bale this is the Bale channel even when the section's data is Telegram's. The
    // name is filled in only while the channel is active.
    for (const Json& channel : listOf(server, "channels")) {
        if (channel.is_object() && ofStore(channel, storeId) && channel.value("type", Json()) == bot) {
            const bool on = channel.value("is_active", false) == true;
            value["store_bot_connected"] = on;
            if (on && channel.contains("config") && channel["config"].is_object())
                value["store_bot_username"] = channel["config"].value("bot_username", Json());
        }
    }
}

// Checks the whole form before changing a setting, so a refusal leaves the earlier settings as
// they were. Returns nothing on success and the refusal otherwise.
std::optional<Reply> storeNotifications(Json& sections, const Json& value)
{
    Json& stored = objectAt(sections, "notifications");
    // Clearing the token is a request of its own: other fields sent with it are ignored, and the
    // enabled flag, chat id and events stay. The mode goes back to "store" because "custom"
    // without a token would have no sender.
    if (value.value("clear_custom_bot_token", false) == true) {
        stored.erase("custom_bot_token");
        stored["bot_username"] = nullptr;
        stored["bot_mode"] = "store";
        return std::nullopt;
    }
    // The page never receives the kept token, so it cannot send it back. A missing or null one
    // therefore means "keep what is stored", while an empty string is a string of the wrong form
    // and is refused.
    const Json token = value.value("bot_token", Json());
    static const std::regex form("[0-9]{5,12}:[A-Za-z0-9_-]{20,64}");
    if (token.is_string() && !std::regex_match(trimmed(token.get<std::string>()), form))
        return Reply::validation("bot_token", "توکن ربات اعلان معتبر نیست.");
    const std::string mode = value.value("bot_mode", Json()) == "custom" ? "custom" : "store";
    // Custom mode is accepted with a token sent now or one kept from an earlier save.
    const bool hasToken = token.is_string() || stored.value("custom_bot_token", std::string()) != "";
    if (mode == "custom" && !hasToken)
        return Reply::validation("bot_token", "توکن ربات اعلان را وارد کنید.");
    const Json chat = value.value("admin_chat_id", Json(""));
    // The id may come as a string or a number; both become text so that one check serves them. The
    // number 1.5 becomes "1.5" and fails the pattern below, and any other type counts as not
    // given.
    const std::string chatText = chat.is_string() ? trimmed(chat.get<std::string>()) : chat.is_number() ? chat.dump() : "";
    static const std::regex chatForm("-?[0-9]{1,20}");
    // A chat id is a signed 64-bit number: twenty digits can say more.
    long long chatId = 0;
    // Parsing catches what the pattern lets through: 99999999999999999999 has twenty digits and
    // matches, but is past the largest 64-bit value, 9223372036854775807, so the error code is
    // set. An empty text also fails to parse, which is why the check below skips it and leaves the
    // id to be stored as null.
    const auto [end, failure] = std::from_chars(chatText.data(), chatText.data() + chatText.size(), chatId);
    if (!chatText.empty() && (!std::regex_match(chatText, chatForm) || failure != std::errc() || end != chatText.data() + chatText.size()))
        return Reply::validation("admin_chat_id", "آیدی عددی مدیر معتبر نیست.");
    // Notices that are switched on need a receiver; switched off, they may be saved without one.
    if (value.value("enabled", false) == true && chatText.empty())
        return Reply::validation("admin_chat_id", "آیدی عددی مدیر را وارد کنید.");
    stored["enabled"] = value.value("enabled", false) == true;
    stored["admin_chat_id"] = chatText.empty() ? Json(nullptr) : Json(chatId);
    stored["bot_mode"] = mode;
    Json events = Json::object();
    const Json sent = value.value("events", Json::object());
    // Only an explicit false turns an event off. If the events are not an object, they are all
    // stored as on.
    for (const char* key : notificationEvents)
        events[key] = !sent.is_object() || sent.value(key, Json(true)) != false;
    stored["events"] = std::move(events);
    if (token.is_string()) {
        // The token is kept in either mode, so a store can move to "store" and back to "custom"
        // without typing it again. The name is built from the part before the colon: a token that
        // starts with 12345: gives notify_12345_bot.
        const std::string secret = trimmed(token.get<std::string>());
        stored["custom_bot_token"] = secret;
        // The messenger would name the bot; here its number does.
        stored["bot_username"] = "notify_" + secret.substr(0, secret.find(':')) + "_bot";
    }
    return std::nullopt;
}

// Builds the Safir object anew and replaces the stored one, so the page has to send the key and
// bot id with each save. They are required only when Safir is being enabled; while it is off, a
// missing key is stored as empty and a missing id as null.
std::optional<Reply> storeSafir(Json& sections, const Json& value)
{
    const bool enabled = value.value("enabled", false) == true;
    const Json key = value.value("api_access_key", Json(""));
    const Json botId = value.value("bot_id", Json());
    if (enabled && (!key.is_string() || trimmed(key.get<std::string>()).empty()))
        return Reply::validation("api_access_key", "کلید دسترسی سفیر را وارد کنید.");
    if (enabled && (!botId.is_number_integer() || botId.get<long long>() < 1))
        return Reply::validation("bot_id", "شناسه عددی بات معتبر نیست.");
    Json safir{{"enabled", enabled},
               {"api_access_key", key.is_string() ? trimmed(key.get<std::string>()) : std::string()},
               {"bot_id", botId.is_number_integer() ? botId : Json(nullptr)}};
    for (const char* flag : safirFlags)
        safir[flag] = value.value(flag, Json(true)) != false;
    sections["safir"] = std::move(safir);
    return std::nullopt;
}

// A section's value as a GET answers it; `stored` is the bot's own object of sections.
Json sectionValue(DevServer& server, long long storeId, const std::string& bot, const std::string& section)
{
    // Locks live in the channel settings rather than among the bot's sections, so they are read
    // before the section lookup.
    if (section == "lock")
        return lockOf(channelSettingsOf(server, storeId), bot == "bale" ? "bale_lock" : "telegram_lock");
    const Json& sections = sectionsOf(server, storeId, bot);
    // A copy, on purpose: defaults, product names and payment fields are added to it below for the
    // answer and must not end up in the store's data.
    const Json stored = sections.contains(section) ? sections[section] : Json();
    // The menu is the one section stored as a bare array; the others answer with an object, or a
    // list built from the catalog for texts.
    if (section == "menu")
        return stored.is_array() ? stored : Json::array();
    if (section == "texts")
        return textItems(server, stored.is_object() ? stored : Json::object());
    Json value = stored.is_object() ? stored : Json::object();
    if (section == "home" && !value.contains("max_items"))
        value["max_items"] = 8;
    if (section == "home" && value.contains("items") && value["items"].is_array()) {
        // A product slide is stored by id; the answer names it, as the service does.
        for (Json& item : value["items"]) {
            // Slides that are not products, or have no integer id, are passed on as stored. A
            // product that is no longer found adds no name, and the slide itself stays in the
            // list.
            if (!item.is_object() || item.value("type", "") != "product" || !item.value("product_id", Json()).is_number_integer())
                continue;
            if (const Json* product = catalog::findProduct(server, storeId, item["product_id"].get<long long>()))
                item["product_name"] = product->value("name", Json());
        }
    }
    if (section == "payment")
        withStorePayment(server, storeId, value);
    if (section == "safir") {
        // The counters are kept outside the section because a Safir save replaces that object
        // whole and would reset them. A store without any gets zero and null.
        const Json& settings = channelSettingsOf(server, storeId);
        value["stats"] = settings.contains("safir_stats") && settings["safir_stats"].is_object()
                           ? settings["safir_stats"]
                           : Json{{"total_sent", 0}, {"last_sent_at", nullptr}};
    }
    return value;
}

// Checks the links of banner slides only. A banner with no link, or one that is not a string,
// passes. The field in a refusal carries the slide's index from zero: a bad link on the third
// slide is reported as items.2.url.
std::optional<Reply> refuseHome(const Json& home)
{
    const Json items = home.value("items", Json::array());
    if (!items.is_array())
        return Reply::validation("items", "فهرست اسلایدها معتبر نیست.");
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& slide = items[i];
        if (!slide.is_object() || slide.value("type", Json()) != "banner")
            continue;
        const Json url = slide.value("url", Json());
        const std::string link = url.is_string() ? url.get<std::string>() : std::string();
        // rfind with position 0 can match only at the start, which makes it a prefix test; it is
        // case-sensitive.
        if (!link.empty() && link.rfind("https://", 0) != 0)
            return Reply::validation("items." + std::to_string(i) + ".url", "لینک بنر باید با https:// شروع شود.");
    }
    return std::nullopt;
}

// Two rules: at least one of the five payment methods stays on, and qr_size is an integer from 120
// to 1000, both included. store relies on the second one, as it reads qr_size without looking
// whether it is there.
std::optional<Reply> refusePayment(const Json& payment)
{
    const bool anyMethod = payment.value("cod_enabled", false) == true || payment.value("card_enabled", false) == true
                        || payment.value("wallet_enabled", false) == true || payment.value("zarinpal_enabled", false) == true
                        || payment.value("bale_wallet_enabled", false) == true;
    if (!anyMethod)
        return Reply::validation("cod_enabled", "حداقل یک روش پرداخت باید فعال بماند.");
    const Json size = payment.value("qr_size", Json());
    if (!size.is_number_integer() || size.get<long long>() < 120 || size.get<long long>() > 1000)
        return Reply::validation("qr_size", "اندازه QR باید بین ۱۲۰ تا ۱۰۰۰ پیکسل باشد.");
    return std::nullopt;
}

// Stores a section's value sent by a page; a refusal, or the answer's message.
std::variant<Reply, std::string> store(DevServer& server, long long storeId, const std::string& bot, const std::string& section,
                                       const Json& value)
{
    Json& sections = sectionsOf(server, storeId, bot);
    // Handled before the general object check so that a malformed lock is reported on its channels
    // field. It is written to the channel settings, where sectionValue reads it.
    if (section == "lock") {
        if (!value.is_object() || !value.value("channels", Json::array()).is_array())
            return Reply::validation("channels", "فهرست کانال\u200Cها معتبر نیست.");
        Json& settings = channelSettingsOf(server, storeId);
        settings[bot == "bale" ? "bale_lock" : "telegram_lock"] =
            Json{{"enabled", value.value("enabled", false) == true}, {"channels", value.value("channels", Json::array())}};
        return std::string("قفل کانال ذخیره شد.");
    }
    if (!value.is_object())
        return Reply::error(422, "داده این بخش معتبر نیست.");
    if (section == "home") {
        if (auto refused = refuseHome(value))
            return *refused;
        Json home = value;
        // The page does not decide max_items: the stored number is put over whatever it sent, or 8
        // if there is none. The rest of the home section is replaced as sent.
        const Json old = sections.value("home", Json::object());
        home["max_items"] = old.value("max_items", Json(8));
        sections["home"] = std::move(home);
        return std::string("صفحه خانگی ذخیره شد.");
    }
    if (section == "menu") {
        // The page sends an object with the items and the sync flag, but only the array is stored,
        // which is the form sectionValue expects.
        const Json items = value.value("items", Json());
        if (!items.is_array())
            return Reply::validation("items", "فهرست دکمه\u200Cها معتبر نیست.");
        sections["menu"] = items;
        if (value.value("sync_labels", false) == true) {
            Json& texts = objectAt(sections, "texts");
            Json& values = objectAt(texts, "values");
            // Carries menu labels over to the same bot's button texts. An item with key "cart" and
            // label "Basket" sets btn_cart to "Basket". Items with other keys, or without a string
            // label, change nothing.
            for (const Json& item : items) {
                for (const auto& [menuKey, buttonKey] : syncedLabels) {
                    if (item.is_object() && item.value("key", std::string()) == menuKey && item.value("label", Json()).is_string())
                        values[buttonKey] = item["label"];
                }
            }
        }
        return std::string("منو ذخیره شد.");
    }
    if (section == "keyboard") {
        // A page that sends a few keys leaves the others as they were.
        Json& keyboard = objectAt(sections, "keyboard");
        // The merge is one level deep: a nested object that is sent replaces the old one whole.
        for (const auto& [key, v] : value.items())
            keyboard[key] = v;
        return std::string("چیدمان ذخیره شد.");
    }
    if (section == "payment") {
        if (auto refused = refusePayment(value))
            return *refused;
        // Built from the known names instead of copied, so card_number and zarinpal_merchant_id,
        // which a GET adds for display, are not stored here when a page sends its form back.
        Json payment = Json::object();
        for (const char* key : paymentFlags)
            payment[key] = value.value(key, false) == true;
        for (const char* key : paymentTexts)
            payment[key] = value.value(key, Json()).is_string() ? trimmed(value[key].get<std::string>()) : std::string();
        // Indexing a const Json needs the key to exist; refusePayment has already made sure of
        // that.
        payment["qr_size"] = value["qr_size"];
        sections["payment"] = std::move(payment);
        return std::string("تنظیمات پرداخت ربات ذخیره شد.");
    }
    if (section == "texts") {
        const Json typed = value.value("texts", Json::object());
        const Json sentMetas = value.value("button_meta", Json::object());
        if (!typed.is_object() || !sentMetas.is_object())
            return Reply::validation("texts", "متن\u200Cها معتبر نیستند.");
        // Worked on as copies and put back whole: a key added to the texts
        // (a new store has neither) would move the other one.
        Json& texts = objectAt(sections, "texts");
        Json values = texts.value("values", Json::object());
        Json metas = texts.value("button_meta", Json::object());
        if (!values.is_object())
            values = Json::object();
        if (!metas.is_object())
            metas = Json::object();
        // Only the keys sent are touched. A blank or non-string text removes the store's wording
        // for its key, so the values hold nothing but real changes.
        for (const auto& [key, text] : typed.items()) {
            // Empty: the bot's default wording.
            if (text.is_string() && !trimmed(text.get<std::string>()).empty())
                values[key] = trimmed(text.get<std::string>());
            else
                values.erase(key);
        }
        // A button's meta is replaced whole, not merged field by field, so the page has to send
        // its style and links together.
        for (const auto& [key, meta] : sentMetas.items())
            metas[key] = meta;
        texts["values"] = std::move(values);
        texts["button_meta"] = std::move(metas);
        return std::string("متن\u200Cهای ربات ذخیره شد.");
    }
    if (section == "notifications") {
        if (auto refused = storeNotifications(sections, value))
            return *refused;
        return std::string(value.value("clear_custom_bot_token", false) == true ? "توکن ربات اعلان حذف شد." : "تنظیمات اعلان ذخیره شد.");
    }
    if (section == "support") {
        Json support{{"enabled", value.value("enabled", false) == true}};
        for (const char* key : supportTexts)
            support[key] = value.value(key, Json()).is_string() ? trimmed(value[key].get<std::string>()) : std::string();
        // On unless the page sends false, while enabled above is off unless it sends true.
        support["show_faq_first"] = value.value("show_faq_first", Json(true)) != false;
        sections["support"] = std::move(support);
        return std::string("تنظیمات پشتیبانی ذخیره شد.");
    }
    if (section == "safir") {
        if (auto refused = storeSafir(sections, value))
            return *refused;
        return std::string("تنظیمات سفیر بله ذخیره شد.");
    }
    // A section of another page: kept as sent.
    sections[section] = value;
    return std::string("ذخیره شد.");
}

// The answer to a GET or a save of a section, in each bot's form.
Json sectionAnswer(DevServer& server, long long storeId, const std::string& bot, const std::string& section)
{
    // The two forms differ in depth. Telegram's value sits directly in data, with layouts beside
    // it; Bale's data is an envelope holding the mode, an inner data and the layouts. A page has
    // to know which bot it asked for.
    if (bot == "telegram") {
        Json answer{{"data", sectionValue(server, storeId, "telegram", section)}};
        if (section == "keyboard")
            answer["layouts"] = keyboardLayouts();
        if (section == "notifications")
            withNotificationBots(server, storeId, bot, answer["data"]);
        return answer;
    }
    const std::string mode = baleMode(server, storeId, section);
    // A shared section follows the Telegram bot's.
    const std::string source = mode == "own" || section == "lock" || section == "safir" ? "bale" : "telegram";
    Json envelope{{"mode", mode}, {"data", sectionValue(server, storeId, source, section)}};
    // The bot passed is "bale" even if the data came from Telegram: the separate bot's details
    // follow the source, the shop bot's name and state are Bale's.
    if (section == "notifications")
        withNotificationBots(server, storeId, bot, envelope["data"]);
    if (section == "keyboard")
        envelope["layouts"] = keyboardLayouts();
    return Json{{"data", std::move(envelope)}};
}

// The Bale routes take any lowercase name, so this check is what turns unknown ones away.
// Telegram's names are also spelled out in its two route patterns; a new section has to be added
// there as well.
bool knownSection(const std::string& bot, const std::string& section)
{
    static const char* const telegramSections[] = {"home", "menu", "keyboard", "lock", "payment", "texts", "notifications", "support"};
    if (bot == "telegram")
        return std::find(std::begin(telegramSections), std::end(telegramSections), section) != std::end(telegramSections);
    return section == "lock" || std::find(std::begin(baleSections), std::end(baleSections), section) != std::end(baleSections);
}

Reply getSection(DevServer& server, const RecordedRequest& request, const std::string& bot, const std::string& section)
{
    // Held for the whole request, reading included, since the lookups can create empty objects in
    // the data. The helpers of this file take no lock themselves and expect it to be held.
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!knownSection(bot, section))
        return Reply::error(404, "این بخش وجود ندارد.");
    return Reply::json(sectionAnswer(server, storeIdOf(caller), bot, section));
}

// Saves a section and answers with it as a GET would, plus a message. Telegram's body is the
// section's value itself; Bale's wraps it as mode and data, and may carry the mode alone.
Reply putSection(DevServer& server, const RecordedRequest& request, const std::string& bot, const std::string& section)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!knownSection(bot, section))
        return Reply::error(404, "این بخش وجود ندارد.");
    if (!canManageBots(caller))
        return Reply::error(403, "فقط مالک یا ادمین فروشگاه می\u200Cتواند تنظیمات ربات را تغییر دهد.");
    const long long storeId = storeIdOf(caller);
    const Json body = request.json();
    Json value = body;
    if (bot == "bale") {
        // A valid mode is required even when data comes with it, though the data then decides: a
        // body with mode "shared" and data ends as "own".
        if (!body.is_object() || (body.value("mode", Json()) != "own" && body.value("mode", Json()) != "shared"))
            return Reply::validation("mode", "حالت این بخش معتبر نیست.");
        Json& modes = objectAt(channelSettingsOf(server, storeId), "bale_sections");
        // Switching the mode does not touch Bale's stored section, so going to shared and later
        // back to own brings the earlier settings back.
        if (!body.contains("data")) {
            // The mode alone: shared follows Telegram again, own keeps Bale's.
            if (section != "lock" && section != "safir")
                modes[section] = body["mode"];
            return Reply::json(Json{{"data", Json{{"mode", baleMode(server, storeId, section)}}}});
        }
        value = body["data"];
    }
    // A refusal returns before the mode is written below, so a rejected save does not detach the
    // section from Telegram.
    const std::variant<Reply, std::string> stored = store(server, storeId, bot, section, value);
    if (const Reply* refused = std::get_if<Reply>(&stored))
        return *refused;
    if (bot == "bale" && section != "lock" && section != "safir")
        objectAt(channelSettingsOf(server, storeId), "bale_sections")[section] = "own";
    // Read back from the data rather than echoed, so the page sees trimmed texts, kept values and
    // defaults as they now are.
    Json answer = sectionAnswer(server, storeId, bot, section);
    answer["message"] = std::get<std::string>(stored);
    return Reply::json(answer);
}

// Telegram's settings of a section become Bale's own (a notification bot's
// token stays Telegram's).
Reply copyFromTelegram(DevServer& server, const RecordedRequest& request, const std::string& section)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!knownSection("bale", section))
        return Reply::error(404, "این بخش وجود ندارد.");
    // Checked after knownSection, which accepts both names for Bale; without this a copy would put
    // a value among Bale's sections.
    if (section == "lock" || section == "safir")
        return Reply::error(422, "این بخش همیشه مخصوص بله است و از تلگرام کپی نمی‌شود.");
    if (!canManageBots(caller))
        return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند تنظیمات ربات را تغییر دهد.");
    const long long storeId = storeIdOf(caller);
    // A copy: making Bale's sections below may move Telegram's beside them.
    Json copied = sectionsOf(server, storeId, "telegram").value(section, Json());
    // Erasing a key that is not there does nothing, so this is fine for sections without a token.
    // Notifications also go back to the "store" sender, since custom mode could not work without
    // the token that stays behind.
    if (copied.is_object()) {
        copied.erase("custom_bot_token");
        if (section == "notifications") {
            copied["bot_username"] = nullptr;
            copied["bot_mode"] = "store";
        }
    }
    Json& bale = sectionsOf(server, storeId, "bale");
    // Nothing saved on Telegram means nothing to copy: Bale's earlier value is removed as well,
    // and the section reads as its defaults.
    if (copied.is_null())
        bale.erase(section);
    else
        bale[section] = std::move(copied);
    // From here on Telegram's later changes no longer reach this section, until the mode is set to
    // shared again.
    objectAt(channelSettingsOf(server, storeId), "bale_sections")[section] = "own";
    return Reply::json(Json{{"message", "تنظیمات تلگرام در بله کپی شد."}, {"data", Json{{"mode", "own"}}}});
}

// Finds the store's channel of a type or adds an inactive one, so it never returns null. The
// pointer goes into the list and may dangle once another channel is added; use it before that.
Json* channelRecord(DevServer& server, long long storeId, const std::string& type)
{
    Json& list = listOf(server, "channels");
    for (Json& channel : list) {
        if (channel.is_object() && ofStore(channel, storeId) && channel.value("type", Json()) == type)
            return &channel;
    }
    list.push_back(Json{{"id", nextId(list)}, {"store_id", storeId}, {"type", type}, {"is_active", false}, {"config", Json::object()}});
    return &list.back();
}

// The bot's username as the messenger would give it: the store's slug.
std::string usernameFor(DevServer& server, long long storeId)
{
    // The fallback for a store that is not found or has no string slug. Hyphens become
    // underscores, which usernames allow: "my-shop" gives my_shop_bot, and the fallback gives
    // shop_bot.
    std::string slug = "shop";
    if (const Json* store = findStore(server, storeId); store && store->value("slug", Json()).is_string())
        slug = store->value("slug", std::string());
    std::replace(slug.begin(), slug.end(), '-', '_');
    return slug + "_bot";
}

} // namespace

// Adds the handlers to the server. They hold it by reference, so it must outlive its routes.
void registerBotRoutes(DevServer& server)
{
    // A token of the messengers' form: the bot's number, a colon and its secret.
    server.route("PUT", std::string("/channels/") + botTypes, [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canManageBots(caller))
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می\u200Cتواند بات را وصل کند.");
        const std::string type = match[1].str();
        const Json body = request.json();
        const Json token = body.is_object() ? body.value("bot_token", Json()) : Json();
        static const std::regex form("[0-9]{5,12}:[A-Za-z0-9_-]{20,64}");
        // The token is checked for its form and then let go: the config below holds the username
        // and webhook address, not the token.
        if (!token.is_string() || !std::regex_match(trimmed(token.get<std::string>()), form))
            return Reply::validation("bot_token", "توکن بات معتبر نیست؛ آن را دوباره از ربات\u200Cساز کپی کنید.");
        Json& channel = *channelRecord(server, storeIdOf(caller), type);
        // dump turns the numeric id into text for the webhook path, so 7 becomes "7".
        const std::string id = channel.value("id", Json()).dump();
        channel["is_active"] = true;
        channel["config"] = Json{{"bot_username", usernameFor(server, storeIdOf(caller))},
                                 {"webhook_url", "https://api.orvanta.ir/api/webhooks/" + type + "/" + id}};
        channel["health"] = Json{{"status", "ok"}, {"message", "ربات در دسترس است."}};
        return Reply::json(Json{{"message", "بات متصل شد و وب\u200Cهوک تنظیم شد."},
                                {"data", Json{{"is_active", true},
                                              {"bot_username", channel["config"]["bot_username"]},
                                              {"webhook_url", channel["config"]["webhook_url"]}}}});
    });

    server.route("DELETE", std::string("/channels/") + botTypes, [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canManageBots(caller))
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می\u200Cتواند اتصال بات را قطع کند.");
        // Disconnecting empties the record but does not remove it, so a later connection reuses
        // its id and gets the same webhook path. For a bot that was never connected this adds an
        // inactive record and still answers with success.
        Json& channel = *channelRecord(server, storeIdOf(caller), match[1].str());
        channel["is_active"] = false;
        channel["config"] = Json::object();
        channel["health"] = Json{{"status", "not_connected"}, {"message", nullptr}};
        return Reply::json(Json{{"message", "اتصال بات قطع شد."}});
    });

    server.route("POST", R"(/channels/bale/settings/([a-z_]+)/copy-from-telegram)",
                 [&server](const RecordedRequest& request, const std::smatch& match) {
                     return copyFromTelegram(server, request, match[1].str());
                 });
    server.route("GET", R"(/channels/bale/settings/([a-z_]+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        return getSection(server, request, "bale", match[1].str());
    });
    server.route("PUT", R"(/channels/bale/settings/([a-z_]+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        return putSection(server, request, "bale", match[1].str());
    });
    // The pattern lists the sections, so a name outside it, such as safir, does not match this
    // route.
    server.route("GET", R"(/channels/telegram/(home|menu|keyboard|lock|payment|texts|notifications|support))",
                 [&server](const RecordedRequest& request, const std::smatch& match) {
                     return getSection(server, request, "telegram", match[1].str());
                 });
    server.route("PUT", R"(/channels/telegram/(home|menu|keyboard|lock|payment|texts|notifications|support))",
                 [&server](const RecordedRequest& request, const std::smatch& match) {
                     return putSection(server, request, "telegram", match[1].str());
                 });
}

} // namespace orvanta::devserver
