// What the post composer asks besides the posts: the channels the store's
// bots may post in, a channel looked up before it is added, drafts written
// from a product, and the posts' pictures.
#include "seed_routes.h"
#include "web_store_data.h"

#include <algorithm>
#include <cctype>

namespace orvanta::devserver {

namespace {

// Creates the directory object and the platform's list on first use, so callers can loop or append
// without checks. Because a new name would add a key to the data, pass only a known platform; the
// callers use "telegram" and "bale".
Json& directoryOf(DevServer& server, const std::string& platform)
{
    Json& all = server.data()["channel_directory"];
    if (!all.is_object())
        all = Json::object();
    Json& list = all[platform];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The unsigned char parameter matters: tolower is undefined for negative values, which the bytes
// of non-ASCII text can be where char is signed.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A channel without store_ids belongs to no store. Ids are compared through idOf, not as raw JSON
// values.
bool isMember(const Json& channel, long long storeId)
{
    for (const Json& id : channel.value("store_ids", Json::array())) {
        if (idOf(id) == storeId)
            return true;
    }
    return false;
}

// Picks the fields to show instead of copying the channel, so store_ids, which tells what other
// stores use it, stays on the server.
Json publicChannel(const Json& channel)
{
    return Json{{"id", channel.value("id", Json())}, {"username", channel.value("username", Json())},
                {"title", channel.value("title", Json())}};
}

// A channel of the directory by its @name (any case, the @ optional) or its numeric id.
Json* lookUp(DevServer& server, const std::string& platform, const std::string& typed)
{
    // Usernames are compared with their @, so directory entries must be stored with it. Typing
    // "MyShop" or "@myshop" both give "@myshop". A numeric id such as "-1001" becomes "@-1001"
    // here, and so the id test below compares the text as it was typed.
    const std::string wanted = lower(typed.rfind('@', 0) == 0 ? typed : "@" + typed);
    for (Json& channel : directoryOf(server, platform)) {
        const Json& id = channel.value("id", Json());
        if (lower(channel.value("username", std::string())) == wanted
            || (id.is_number_integer() && std::to_string(id.get<long long>()) == typed))
            return &channel;
    }
    return nullptr;
}

// A template's title and text for a product.
std::pair<std::string, std::string> draftText(const std::string& templateName, const std::string& name, long long price)
{
    // Commas go in from the right, so an insertion does not shift the places still to come. For
    // 1250000 the first goes in at 4, giving "1250,000", and the next at 1, giving "1,250,000";
    // 999 starts at 0 and gets none.
    std::string amount = std::to_string(price);
    for (int i = int(amount.size()) - 3; i > 0; i -= 3)
        amount.insert(size_t(i), ",");
    const std::string priceLine = "💰 قیمت: " + amount + " تومان";
    if (templateName == "sale")
        return {"🔥 فروش ویژه " + name, "🔥 فروش ویژه!\n" + name + "\n" + priceLine + "\n⏳ فقط تا پایان هفته؛ همین حالا از ربات سفارش دهید."};
    if (templateName == "new")
        return {"✨ محصول جدید: " + name, "✨ تازه رسید!\n" + name + "\n" + priceLine + "\nبرای دیدن جزئیات و خرید، دکمه زیر را بزنید."};
    if (templateName == "restock")
        return {"📦 دوباره موجود شد: " + name, "📦 " + name + " دوباره موجود شد.\n" + priceLine + "\nموجودی محدود است."};
    // This is the "simple" template: the route refuses unknown names beforehand, so no other name
    // reaches this line from there.
    return {name, name + "\n" + priceLine};
}

} // namespace

// The routes share the directory: verify-channel makes a store a member of a channel, and from
// then on suggest-channels offers that channel to it.
void registerChannelDirectoryRoutes(DevServer& server)
{
    server.route("GET", "/channel-posts/suggest-channels", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json data = Json::object();
        // Both platforms get a key even when the store has no channel there, so the client finds
        // an empty list and not a missing field.
        for (const char* platform : {"telegram", "bale"}) {
            Json list = Json::array();
            for (const Json& channel : directoryOf(server, platform)) {
                if (isMember(channel, storeIdOf(caller)))
                    list.push_back(publicChannel(channel));
            }
            data[platform] = list;
        }
        return Reply::json(Json{{"data", data}});
    });

    server.route("POST", "/channel-posts/verify-channel", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        const std::string platform = body.is_object() ? body.value("platform", std::string()) : std::string();
        const std::string typed = trimmed(body.is_object() ? body.value("chat_id", std::string()) : std::string());
        if (platform != "telegram" && platform != "bale")
            return Reply::validation("platform", "پیام\u200cرسان نامعتبر است.");
        if (typed.empty())
            return Reply::validation("chat_id", "شناسه کانال را وارد کنید.");
        // The bot is checked before the lookup, so a store without one is told to connect it first
        // and not that the channel is unknown.
        if (!botConnected(server, storeIdOf(caller), platform))
            return Reply::validation("chat_id", std::string(platform == "bale" ? "ربات بله" : "ربات تلگرام")
                                                    + " فروشگاه وصل نیست؛ اول ربات را وصل کنید.");
        Json* channel = lookUp(server, platform, typed);
        if (!channel)
            return Reply::validation("chat_id", "کانال «" + typed + "» پیدا نشد یا ربات فروشگاه در آن عضو نیست.");
        // The membership test keeps a repeated check from adding the store twice. A channel
        // without store_ids works too: the [] adds a null, which push_back turns into an array.
        if (!isMember(*channel, storeIdOf(caller)))
            (*channel)["store_ids"].push_back(storeIdOf(caller));
        return Reply::json(Json{{"message", "کانال پیدا شد."}, {"data", publicChannel(*channel)}});
    });

    // Nothing is saved here: the answer is a draft for the composer to fill in, and a post comes
    // into being only through the save route.
    server.route("GET", R"(/channel-posts/generate-from-product/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string templateName = request.queryValue("template").value_or("sale");
        if (templateName != "sale" && templateName != "new" && templateName != "restock" && templateName != "simple")
            return Reply::validation("template", "قالب متن نامعتبر است.");
        const auto id = idOf(Json(match[1].str()));
        for (const Json& product : server.data()["products"]) {
            if (!product.is_object() || idOf(product.value("id", Json())) != id
                || idOf(product.value("store_id", Json())) != storeIdOf(caller))
                continue;
            const std::string name = product.value("name", std::string());
            long long price = 0;
            const Json variants = product.value("variants", Json::array());
            // The first variant's price stands for the product. Without variants, or with a price
            // idOf cannot read, the draft shows 0.
            if (variants.is_array() && !variants.empty())
                price = idOf(variants[0].value("price", Json())).value_or(0);
            const auto [title, text] = draftText(templateName, name, price);
            // The picture address is the one served by the /media/products route below, which
            // draws the image on request, so no file has to exist.
            return Reply::json(Json{{"data", Json{{"title", title},
                                                  {"body", text},
                                                  {"product_name", name},
                                                  {"media_urls", Json::array({"/media/products/" + std::to_string(*id) + ".svg"})}}}});
        }
        return Reply::error(404, "محصول پیدا نشد.");
    });

    // Pictures are public, as media links are.
    server.route("GET", R"(/media/channel-posts/([0-9-]+))", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        // The [] adds a null "media" entry when there is none yet, hence the object test before
        // contains.
        const Json& media = server.data()["media"];
        if (!media.is_object() || !media.contains(match[1].str()))
            return Reply::error(404, "پیدا نشد.");
        Reply reply;
        // storePhoto keeps the bytes as base64 because a JSON string has to be valid UTF-8, which
        // image data is not. The type sent is the one noted at upload, with JPEG as the fallback.
        reply.body = unbase64(media[match[1].str()].value("bytes", std::string()));
        reply.contentType = media[match[1].str()].value("type", std::string("image/jpeg"));
        return reply;
    });

    // There is no store check, in contrast to the draft route: the id alone picks the product, so
    // an image tag can load the picture without a signed-in caller.
    server.route("GET", R"(/media/products/(\d+)\.svg)", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        for (const Json& product : server.data()["products"]) {
            if (product.is_object() && idOf(product.value("id", Json())) == idOf(Json(match[1].str()))) {
                Reply reply;
                reply.body = productSvg(product);
                reply.contentType = "image/svg+xml";
                return reply;
            }
        }
        return Reply::error(404, "پیدا نشد.");
    });
}

} // namespace orvanta::devserver
