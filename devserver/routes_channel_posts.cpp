// Posts to the store's Telegram and Bale channels: saved as JSON or as a
// multipart form with a photo, published now or at their time (a scheduled
// post is published once it is due, whenever the posts are next asked
// about), the channels the store's bots may post in, and drafts written
// from a product.
#include "seed_routes.h"
#include "web_store_data.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <variant>

namespace orvanta::devserver {

namespace {

constexpr int pageSize = 20;
// The values a post's cta_button_type may take; applyBody refuses others, an empty one included.
// "buy_product" also requires a product on the post.
const char* const buttonTypes[] = {"buy_product", "bot_home", "custom", "none"};

// Turns a missing or malformed entry into an empty array, so callers can loop and append at once.
// Appending or erasing makes pointers from findPost invalid.
Json& postsOf(DevServer& server)
{
    Json& list = server.data()["channel_posts"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// "2026-01-31T18:30:00.000" (local time) or with "Z" (UTC), as milliseconds
// since the epoch; none for anything else.
std::optional<long long> parseWhen(const std::string& text)
{
    // The zeroed struct matters because sscanf may stop early and leave later fields untouched.
    std::tm when{};
    int ms = 0;
    char rest[8] = {};
    // Six fields are enough, so the milliseconds are optional: "2026-01-31T18:30:00Z" stops at the
    // missing dot with six read. The last field only takes up what follows the milliseconds;
    // whether the time is UTC is decided from the text's final character.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%7s", &when.tm_year, &when.tm_mon, &when.tm_mday,
                                 &when.tm_hour, &when.tm_min, &when.tm_sec, &ms, rest);
    if (read < 6 || when.tm_mon < 1 || when.tm_mon > 12 || when.tm_mday < 1 || when.tm_mday > 31)
        return std::nullopt;
    const bool utc = !text.empty() && text.back() == 'Z';
    // tm counts years from 1900 and months from 0, so 2026-01 becomes 126 and 0. An isdst of -1
    // lets mktime work out for itself whether summer time applies on that date.
    when.tm_year -= 1900;
    when.tm_mon -= 1;
    when.tm_isdst = -1;
    const std::time_t seconds = utc ? timegm(&when) : std::mktime(&when);
    // Both functions report failure as -1, so that value cannot be taken for a time.
    if (seconds == -1)
        return std::nullopt;
    // For "1970-01-01T00:00:01.250Z" this gives 1 * 1000 + 250 = 1250.
    return static_cast<long long>(seconds) * 1000 + (read >= 7 ? ms : 0);
}

std::string botName(const std::string& type)
{
    return type == "bale" ? "ربات بله" : "ربات تلگرام";
}

// Sends the post through the store's bots, as far as they are connected.
void publish(DevServer& server, Json& post, long long storeId)
{
    // One unconnected target fails the whole post, even if the other bot is ready. When both are
    // missing, the later target overwrites the earlier, so the message names only the last one.
    std::string missing;
    for (const Json& target : post.value("target_channels", Json::array())) {
        if (target.is_string() && !botConnected(server, storeId, target.get<std::string>()))
            missing = botName(target.get<std::string>());
    }
    // The outcome is told through the post's fields alone, so callers read status afterwards. Each
    // branch sets status, published_at and error_message together, so that an earlier attempt's
    // values don't linger.
    if (!missing.empty()) {
        post["status"] = "failed";
        post["error_message"] = missing + " به فروشگاه وصل نیست؛ پست به کانال آن نرفت.";
        post["published_at"] = nullptr;
        return;
    }
    post["status"] = "published";
    post["published_at"] = nowIso();
    post["error_message"] = nullptr;
}

// No timer runs this: the list route calls it, under the lock, before it reads the posts. It
// covers the posts of all stores, each published with its own store's bots. A post that fails here
// leaves the "scheduled" state and so is not tried again on the next call.
void publishDue(DevServer& server)
{
    const long long now = nowMillis();
    for (Json& post : postsOf(server)) {
        if (!post.is_object() || post.value("status", Json()) != "scheduled")
            continue;
        // A scheduled post must hold its time as a string, since value() throws when the key holds
        // null. applyBody keeps to this, and cancelling clears the time only together with the
        // status.
        const auto when = parseWhen(post.value("scheduled_at", std::string()));
        if (when && *when <= now)
            publish(server, post, idOf(post.value("store_id", Json())).value_or(0));
    }
}

// Matching the store along with the id makes another store's post look missing, so the routes
// answer 404. The caller must hold the lock for as long as it uses the pointer.
Json* findPost(DevServer& server, long long storeId, long long id)
{
    for (Json& post : postsOf(server)) {
        if (post.is_object() && idOf(post.value("store_id", Json())) == storeId && idOf(post.value("id", Json())) == id)
            return &post;
    }
    return nullptr;
}

// The store is part of the match, so a post cannot be tied to another store's product.
Json* findProduct(DevServer& server, long long storeId, long long id)
{
    for (Json& product : server.data()["products"]) {
        if (product.is_object() && idOf(product.value("store_id", Json())) == storeId && idOf(product.value("id", Json())) == id)
            return &product;
    }
    return nullptr;
}

// Works on a copy, since the stored post needs its store_id for the ownership checks.
Json publicPost(const Json& post)
{
    Json shown = post;
    shown.erase("store_id");
    return shown;
}

// Blank items are dropped and the rest trimmed: "telegram, ,bale" gives "telegram" and "bale", and
// an empty text gives an empty list.
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!trimmed(item).empty())
            items.push_back(trimmed(item));
    return items;
}

bool allowedLink(const std::string& url)
{
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("tg://", 0) == 0;
}

// The save body of either form as one JSON object; a form's file comes back
// in photo. A malformed form field is a validation answer.
std::variant<Json, Reply> bodyOf(const RecordedRequest& request, const RecordedRequest::Part** photo)
{
    // The header is compared by its beginning because a multipart type is followed by its
    // boundary.
    if (request.contentType.rfind("multipart/form-data", 0) != 0) {
        Json body = request.json();
        if (!body.is_object())
            return Reply::error(400, "بدنه درخواست نامعتبر است.");
        return body;
    }
    Json body = Json::object();
    std::map<int, Json> buttons;
    for (const auto& part : request.parts) {
        // The pointer handed back leads into the request's parts, so it is valid only as long as
        // the request. With several photos the last one wins.
        if (part.name == "photo" && !part.filename.empty()) {
            *photo = &part;
            continue;
        }
        int index = 0;
        char field[8] = {};
        // "custom_buttons[2][url]" gives index 2 and field "url". The width of 7 leaves room in
        // field for the closing zero. Indexes run from 0 to 9.
        if (std::sscanf(part.name.c_str(), "custom_buttons[%d][%7[a-z]]", &index, field) == 2 && index >= 0 && index < 10) {
            buttons[index][field] = part.content;
            continue;
        }
        if (part.name == "custom_buttons")
            return Reply::validation("custom_buttons", "دکمه‌ها باید به شکل custom_buttons[0][text] فرستاده شوند.");
        // Form fields are plain text, so these lists come separated by commas, and an address that
        // itself contains a comma would be split.
        if (part.name == "target_channels" || part.name == "media_urls") {
            Json list = Json::array();
            for (const std::string& item : splitList(part.content))
                list.push_back(item);
            body[part.name] = list;
        } else if (part.name == "publish_now") {
            // Turned into a real boolean, because applyBody accepts only a JSON true for
            // publishing now; "yes" therefore counts as false.
            body[part.name] = part.content == "true" || part.content == "1";
        } else if (part.name == "product_id") {
            const auto id = idOf(Json(part.content));
            if (!id)
                return Reply::validation("product_id", "شناسه محصول نامعتبر است.");
            body[part.name] = *id;
        } else {
            body[part.name] = part.content;
        }
    }
    // The map hands the buttons over in index order and closes gaps: indexes 0 and 2 become the
    // first and second entry. The fields of one button may arrive in any order, since they are
    // gathered by index.
    Json list = Json::array();
    for (auto& [index, button] : buttons)
        list.push_back(button);
    body["custom_buttons"] = list;
    return body;
}

// Checks a save body and writes it onto the post; an answer when refused.
std::optional<Reply> applyBody(DevServer& server, long long storeId, Json& post, const Json& body)
{
    // Reads a field as trimmed text; a missing one or one of another type comes back empty, so the
    // checks below treat it as not given.
    auto text = [&](const char* key) { return body.value(key, Json()).is_string() ? trimmed(body[key].get<std::string>()) : std::string(); };
    if (text("body").empty())
        return Reply::validation("body", "متن پست را بنویسید.");
    Json targets = Json::array();
    for (const Json& target : body.value("target_channels", Json::array())) {
        if (target != "telegram" && target != "bale")
            return Reply::validation("target_channels", "کانال مقصد نامعتبر است.");
        targets.push_back(target);
    }
    if (targets.empty())
        return Reply::validation("target_channels", "حداقل یک کانال مقصد انتخاب کنید.");
    // Only the chosen platforms need a chat id, and the error is tied to that platform's own
    // field, such as "bale_chat_id".
    for (const Json& target : targets) {
        const std::string key = target.get<std::string>() + "_chat_id";
        if (text(key.c_str()).empty())
            return Reply::validation(key, "شناسه کانال " + std::string(target == "bale" ? "بله" : "تلگرام") + " را وارد کنید.");
    }
    const std::string type = text("cta_button_type");
    if (std::find(std::begin(buttonTypes), std::end(buttonTypes), type) == std::end(buttonTypes))
        return Reply::validation("cta_button_type", "نوع دکمه نامعتبر است.");
    // The post keeps its own copy of the product's id, name and picture address. A later change of
    // the product's name shows up in the post only after the post is saved again.
    Json product = nullptr;
    const Json productId = body.value("product_id", Json());
    if (!productId.is_null()) {
        const auto id = idOf(productId);
        Json* found = id ? findProduct(server, storeId, *id) : nullptr;
        if (!found)
            return Reply::validation("product_id", "محصول پیدا نشد.");
        product = Json{{"id", *id}, {"name", found->value("name", Json())},
                       {"primary_image_url", "/media/products/" + std::to_string(*id) + ".svg"}};
    }
    // This check has to wait until the product has been looked up.
    if (type == "buy_product" && product.is_null())
        return Reply::validation("cta_button_type", "دکمه خرید فقط برای پست متصل به محصول است.");
    // Each button is rebuilt from its text and url, so other keys sent along are not stored. One
    // bad button refuses the whole save.
    Json buttons = Json::array();
    for (const Json& button : body.value("custom_buttons", Json::array())) {
        const std::string label = button.is_object() ? trimmed(button.value("text", std::string())) : std::string();
        const std::string url = button.is_object() ? trimmed(button.value("url", std::string())) : std::string();
        if (label.empty() || !allowedLink(url))
            return Reply::validation("custom_buttons", "دکمه دلخواه باید متن و لینکی با http، https یا tg داشته باشد.");
        buttons.push_back(Json{{"text", label}, {"url", url}});
    }
    // Comparing with true accepts nothing but the JSON boolean; a string "true" in a JSON body
    // means a scheduled post.
    const bool now = body.value("publish_now", Json(false)) == true;
    std::string scheduled;
    if (!now) {
        scheduled = text("scheduled_at");
        const auto when = parseWhen(scheduled);
        if (!when)
            return Reply::validation("scheduled_at", "زمان ارسال را مشخص کنید.");
        // A time equal to the present is refused too, so a post saved as scheduled still lies
        // ahead.
        if (*when <= nowMillis())
            return Reply::validation("scheduled_at", "زمان ارسال باید در آینده باشد.");
    }
    // Writing starts only after the last check. The fields are replaced, not merged: an edit that
    // leaves out the title or media_urls empties them, so the client has to send the full post.
    post["title"] = text("title");
    post["body"] = text("body");
    post["target_channels"] = targets;
    post["telegram_chat_id"] = text("telegram_chat_id");
    post["bale_chat_id"] = text("bale_chat_id");
    post["cta_button_type"] = type;
    post["product"] = product;
    post["product_id"] = product.is_null() ? Json() : product["id"];
    post["media_urls"] = body.value("media_urls", Json::array());
    post["custom_buttons"] = buttons;
    post["scheduled_at"] = now ? Json() : Json(scheduled);
    post["updated_at"] = nowIso();
    // publish sets the status itself, to published or failed. A failed one is no refusal: the
    // function still returns empty, and the caller stores the post.
    if (now) {
        publish(server, post, storeId);
    } else {
        post["status"] = "scheduled";
        post["error_message"] = nullptr;
    }
    return std::nullopt;
}

// bits is the number of waiting bits minus 6, so a character can be written whenever it reaches 0.
// For "M" (77) it becomes 2 and 77 >> 2 = 19 gives "T"; the two bits left over are filled up with
// zeros to 16, which is "Q", and padding makes it "TQ==".
std::string base64(const std::string& bytes)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int value = 0;
    int bits = -6;
    for (unsigned char c : bytes) {
        value = (value << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(table[(value >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6)
        out.push_back(table[((value << 8) >> (bits + 8)) & 0x3F]);
    while (out.size() % 4)
        out.push_back('=');
    return out;
}

} // namespace

// The reverse of base64, outside the unnamed namespace because the directory routes call it too.
// Here bits is the number of waiting bits minus 8. For "TQ==" the values 19 and 16 make 19 * 64 +
// 16 = 1232 with bits at 4, and 1232 >> 4 = 77 is "M" again.
std::string unbase64(const std::string& text)
{
    std::string out;
    int value = 0;
    int bits = -8;
    for (unsigned char c : text) {
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(table, c);
        // Decoding ends at the first character outside the table, normally the padding, and
        // returns what it has so far. The test for 0 is needed because strchr also finds the
        // table's closing zero.
        if (!at || c == 0)
            break;
        value = (value << 6) + int(at - table);
        bits += 6;
        if (bits >= 0) {
            out.push_back(char((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

namespace {

// Keeps an uploaded photo and names the address it is served at.
std::string storePhoto(DevServer& server, long long postId, const RecordedRequest::Part& photo)
{
    const std::string type = photo.contentType.empty() ? "image/jpeg" : photo.contentType;
    // The name is made of digits and one dash, such as "12-1760000000000", which is what the
    // /media/channel-posts route's pattern accepts. The time in it gives a later upload for the
    // same post a new address, so a cached older picture is not shown in its place.
    const std::string name = std::to_string(postId) + "-" + std::to_string(nowMillis());
    server.data()["media"][name] = Json{{"type", type}, {"bytes", base64(photo.content)}};
    return "/media/channel-posts/" + name;
}

// Serves both create and edit: an empty id means a new post. It takes the lock itself, so the
// routes calling it do not.
Reply save(DevServer& server, const RecordedRequest& request, std::optional<long long> id)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const long long storeId = storeIdOf(caller);
    const RecordedRequest::Part* photo = nullptr;
    auto parsed = bodyOf(request, &photo);
    if (auto* refused = std::get_if<Reply>(&parsed))
        return *refused;
    Json body = std::get<Json>(parsed);
    Json* existing = id ? findPost(server, storeId, *id) : nullptr;
    if (id && !existing)
        return Reply::error(404, "پست پیدا نشد.");
    // The work is done on a copy, so a refused save leaves the stored post as it was. An edit
    // keeps the id, store and creation time of the existing post, since applyBody does not write
    // them.
    Json post = existing ? *existing : Json{{"id", nextId(postsOf(server))}, {"store_id", storeId}, {"created_at", nowIso()}};
    // An uploaded photo takes the place of the media_urls sent with it, and must be in the body
    // before applyBody copies them to the post.
    if (photo)
        body["media_urls"] = Json::array({storePhoto(server, post["id"].get<long long>(), *photo)});
    if (auto refused = applyBody(server, storeId, post, body))
        return *refused;
    if (existing)
        *existing = post;
    else
        postsOf(server).push_back(post);
    // A post that could not be sent is stored all the same and answered with a success code; only
    // the message and the status in the data tell the client.
    const std::string status = post.value("status", std::string());
    const std::string message = status == "published" ? "پست در کانال‌ها منتشر شد."
                              : status == "scheduled" ? "پست زمان‌بندی شد."
                                                      : "پست ذخیره شد؛ ارسال ناموفق بود.";
    return Reply::json(Json{{"message", message}, {"data", publicPost(post)}}, existing ? 200 : 201);
}

} // namespace

// Sample product pictures, drawn for the product.
std::string productSvg(const Json& product)
{
    const long long id = idOf(product.value("id", Json())).value_or(0);
    static const char* const colours[] = {"#1565c0", "#2e7d32", "#ad1457", "#ef6c00", "#6a1b9a", "#00838f"};
    // The id picks the colour, so a product keeps the same one on each request: id 8 gives 8 % 6 =
    // 2, the third colour.
    const std::string colour = colours[id % 6];
    // Only the numeric id and a colour from the table go into the markup, so no product text needs
    // escaping.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='600' viewBox='0 0 800 600'>"
           "<rect width='800' height='600' fill='" + colour + "'/>"
           "<circle cx='400' cy='260' r='150' fill='#ffffff' opacity='0.18'/>"
           "<rect x='250' y='170' width='300' height='190' rx='24' fill='#ffffff' opacity='0.85'/>"
           "<text x='400' y='290' font-size='72' fill='" + colour + "' text-anchor='middle' font-family='sans-serif' font-weight='bold'>#"
           + std::to_string(id) + "</text>"
           "<text x='400' y='500' font-size='40' fill='#ffffff' text-anchor='middle' font-family='sans-serif'>ORVANTA SHOP</text></svg>";
}


void registerChannelPostRoutes(DevServer& server)
{
    // Seeded schedules count from the server's start, so they are always ahead.
    for (Json& post : postsOf(server)) {
        // The offset becomes a fixed time: 30 minutes adds 30 * 60000 = 1800000 ms. The key is
        // erased afterwards, so running this again on the same data does not push the time further
        // back.
        if (post.is_object() && post.contains("scheduled_in_minutes")) {
            post["scheduled_at"] = isoFromMillis(nowMillis() + post["scheduled_in_minutes"].get<long long>() * 60000);
            post.erase("scheduled_in_minutes");
        }
    }

    server.route("GET", "/channel-posts", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Has to run before the posts are filtered, so that a post that has just come due is
        // listed under its new status.
        publishDue(server);
        const std::string status = request.queryValue("status").value_or("");
        // A missing, unreadable or zero page becomes page 1, which keeps the start index below
        // from going negative.
        const long long page = std::max(1LL, idOf(Json(request.queryValue("page").value_or("1"))).value_or(1));
        Json matching = Json::array();
        const Json& posts = postsOf(server);
        // New posts are appended, so walking backwards lists the newest first.
        for (auto it = posts.rbegin(); it != posts.rend(); ++it) {
            if (it->is_object() && idOf(it->value("store_id", Json())) == storeIdOf(caller)
                && (status.empty() || it->value("status", std::string()) == status))
                matching.push_back(publicPost(*it));
        }
        const long long total = static_cast<long long>(matching.size());
        Json data = Json::array();
        // With 45 matches, page 3 covers indexes 40 to 44 and page 4 starts at 60, so it comes
        // back empty. last_page is (45 + 19) / 20 = 3, and 1 when there is nothing to show.
        for (long long i = (page - 1) * pageSize; i < std::min(total, page * pageSize); ++i)
            data.push_back(matching[size_t(i)]);
        return Reply::json(Json{{"data", data}, {"current_page", page}, {"last_page", std::max(1LL, (total + pageSize - 1) / pageSize)},
                                {"total", total}});
    });

    server.route("POST", "/channel-posts", [&server](const RecordedRequest& request, const std::smatch&) {
        return save(server, request, std::nullopt);
    });
    server.route("POST", R"(/channel-posts/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        return save(server, request, idOf(Json(match[1].str())));
    });

    server.route("POST", R"(/channel-posts/(\d+)/publish)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json* post = findPost(server, storeIdOf(caller), idOf(Json(match[1].str())).value_or(0));
        if (!post)
            return Reply::error(404, "پست پیدا نشد.");
        // Drafts, scheduled and failed posts may all be sent from here, which makes this the way
        // to retry a failed one.
        if (post->value("status", Json()) == "published")
            return Reply::error(422, "این پست قبلاً منتشر شده است.");
        publish(server, *post, storeIdOf(caller));
        // publish returns nothing, so the outcome is read back from the post. On failure the
        // stored post stays marked as failed and its message becomes the answer.
        if (post->value("status", Json()) == "failed")
            return Reply::error(422, post->value("error_message", std::string("ارسال پست ناموفق بود.")));
        return Reply::json(Json{{"message", "پست در کانال‌ها منتشر شد."}, {"data", publicPost(*post)}});
    });

    server.route("POST", R"(/channel-posts/(\d+)/cancel-schedule)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json* post = findPost(server, storeIdOf(caller), idOf(Json(match[1].str())).value_or(0));
        if (!post)
            return Reply::error(404, "پست پیدا نشد.");
        // Only a scheduled post can go back to draft. Status and time are changed together,
        // because publishDue expects a string time on each post marked as scheduled.
        if (post->value("status", Json()) != "scheduled")
            return Reply::error(422, "این پست زمان‌بندی نشده است.");
        (*post)["status"] = "draft";
        (*post)["scheduled_at"] = nullptr;
        return Reply::json(Json{{"message", "زمان‌بندی پست لغو شد و به پیش‌نویس برگشت."}, {"data", publicPost(*post)}});
    });

    server.route("DELETE", R"(/channel-posts/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json& posts = postsOf(server);
        const auto id = idOf(Json(match[1].str()));
        for (auto it = posts.begin(); it != posts.end(); ++it) {
            if (it->is_object() && idOf(it->value("id", Json())) == id && idOf(it->value("store_id", Json())) == storeIdOf(caller)) {
                // erase makes the iterator invalid, so the handler answers straight away and does
                // not go on with the loop.
                posts.erase(it);
                return Reply::json(Json{{"message", "پست حذف شد."}});
            }
        }
        return Reply::error(404, "پست پیدا نشد.");
    });

    registerChannelDirectoryRoutes(server);
}

} // namespace orvanta::devserver
