// Instagram as the product importer reads it: Instagram's public web pages on
// a server of their own (any page, read from the device), and the backend's
// "/product-import/instagram/…" routes for the store's own connected page.
#include "shop_sites.h"

#include "catalog_data.h"
#include "product_art.h"
#include "seed_routes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <map>
#include <mutex>
#include <regex>

namespace orvanta::devserver::sites {

namespace {

// Both tables must keep twelve entries, because their uses take the index % 12. They are indexed
// apart: kNames by post number for captions, kObjects by a hash of the picture's key, so the name
// in a caption does not decide which object is drawn.
const char* const kObjects[] = {"vase", "bowl", "frame", "rug", "lamp", "box", "gift", "ring", "cup", "scarf", "bag", "coat"};
const char* const kNames[] = {"گلدان", "کاسه", "قاب", "گلیم", "چراغ", "جعبه", "هدیه", "انگشتر", "ماگ", "شال", "کیف", "کت"};

std::string originOf(const RecordedRequest& request)
{
    // Absolute links are built from the Host header, so they lead back to the address the client
    // itself used. Without that header the fallback has no port.
    return "http://" + request.header("host").value_or("127.0.0.1");
}

// Expects a value of zero or more: each character is used as an index into the digit table, and a
// minus sign has no entry there.
std::string persianDigits(long long value)
{
    static const char* const digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    const std::string ascii = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three, but not before the
        // first one. For 150000 that is at i = 3, giving ۱۵۰,۰۰۰.
        if (i > 0 && (ascii.size() - i) % 3 == 0)
            out += ",";
        out += digits[ascii[i] - '0'];
    }
    return out;
}

// The caption of sample post n: a name line, a price written as a shop would
// write it (some in Persian digits, some in rial, one without a price) and a
// delivery time that is no price.
std::string captionOf(int n)
{
    const std::string name = std::string(kNames[n % 12]) + " دست‌ساز مدل " + std::to_string(n + 1);
    // ownPost repeats this formula for its suggested price, so the two must change together or a
    // caption and its suggestion will disagree.
    const long long toman = 150000 + 25000LL * n;
    std::string price;
    // This test comes first, so post 9 has no price although 9 is divisible by 3. The rest take
    // turns: post 0 says ۱۵۰,۰۰۰ تومان, post 1 says 1750000 ریال (175000 toman times ten), and
    // post 2 says 200000 ت.
    if (n % 5 == 4)
        price = "";
    else if (n % 3 == 0)
        price = "قیمت: " + persianDigits(toman) + " تومان";
    else if (n % 3 == 1)
        price = "قیمت " + std::to_string(toman * 10) + " ریال";
    else
        price = std::to_string(toman) + " ت.";
    // The name must stay alone on the first line, since ownPost cuts the suggested name at the
    // first newline. A post without a price keeps an empty second line, so the delivery line is
    // the third in every caption.
    return name + "\n" + price + "\nارسال ۲ تا ۴ روز کاری 🚚";
}

// Post 3 of sample_shop becomes "SpPost3xY". The "xY" closes the number, so the code of post 1 is
// not found inside "SpPost12xY". The post page reads the number back out of the code, and
// ownPostOf searches for the whole code.
std::string codeOf(const std::string& page, int n)
{
    return (page == "termeh.wear" ? "Tw" : "Sp") + std::string("Post") + std::to_string(n) + "xY";
}

// A large photo as Instagram serves one (1080 × 1350 JPEG), drawn once per key.
std::string photoJpeg(const std::string& key)
{
    // The lock is held through the drawing too, so two requests for one new key cannot both draw
    // it; the second waits and gets the stored bytes.
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard lock(mutex);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    QImage image(1080, 1350, QImage::Format_RGB32);
    // The hash picks both the background hue and the object, so different keys tend to look
    // different while one key keeps its picture for the whole run.
    const std::size_t seed = std::hash<std::string>{}(key);
    image.fill(QColor::fromHsv(int(seed % 360), 60, 235));
    {
        // The inner block ends the painter before the image is saved, so all drawing is finished
        // by then.
        QPainter painter(&image);
        const std::string art = catalog::productArtPng(std::string(kObjects[seed % 12]) + "-" + key);
        QImage drawn;
        // When there is no art or it cannot be decoded, the plain background is served as the
        // photo. The 900-pixel square is centred: (1080 - 900) / 2 = 90 and (1350 - 900) / 2 =
        // 225.
        if (!art.empty() && drawn.loadFromData(reinterpret_cast<const uchar*>(art.data()), int(art.size())))
            painter.drawImage(QRect(90, 225, 900, 900), drawn);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return made.emplace(key, bytes.toStdString()).first->second;
}

Reply jpeg(const std::string& key)
{
    Reply reply;
    reply.body = photoJpeg(key);
    reply.contentType = "image/jpeg";
    return reply;
}

// --- Instagram's public pages -----------------------------------------------

constexpr int kPublicPosts = 14;

Json publicNode(const std::string& origin, int n)
{
    const std::string code = codeOf("sample_shop", n);
    Json node{{"__typename", "GraphImage"}, {"id", "31" + std::to_string(1000 + n)}, {"shortcode", code},
              // A post's own picture by its path on Instagram, as a page may name it; an album's by full address.
              {"display_url", "/media/" + code + ".jpg"},
              {"edge_media_to_caption", Json{{"edges", Json::array({Json{{"node", Json{{"text", captionOf(n)}}}}})}}}};
    // Post 1 is the album: eight children whose codes end in -0 to -7. The media route accepts the
    // hyphen, and as each code is a key of its own, each child gets its own picture.
    if (n == 1) {
        node["__typename"] = "GraphSidecar";
        Json children = Json::array();
        for (int c = 0; c < 8; ++c)
            children.push_back(Json{{"node", Json{{"display_url", origin + "/media/" + code + "-" + std::to_string(c) + ".jpg"}}}});
        node["edge_sidecar_to_children"] = Json{{"edges", children}};
    }
    // Post 5 keeps its id, caption and picture but has no shortcode, so a reader meets a node from
    // which no /p/ link can be built.
    if (n == 5)
        node.erase("shortcode");
    return node;
}

// These handlers work from fixed data and do not take the server's mutex; the one thing they share
// is the picture store, which photoJpeg locks itself.
void registerInstagramPages(DevServer& server)
{
    // As routed: the local server takes "/api" off.
    server.route("GET", "/v1/users/web_profile_info/", [](const RecordedRequest& request, const std::smatch&) {
        const std::string username = request.queryValue("username").value_or("");
        // The header is checked before the username, so a request without it gets 400 even for a
        // page that does not exist.
        if (request.header("x-ig-app-id").value_or("").empty())
            return Reply::json(Json{{"message", "useragent mismatch"}, {"status", "fail"}}, 400);
        // A page that cannot be read is answered as a success with a null user, unlike an unknown
        // name, which gets 404.
        if (username == "private_page")
            return Reply::json(Json{{"data", Json{{"user", nullptr}}}, {"status", "ok"}});
        if (username != "sample_shop" && username != "termeh.wear")
            return Reply::json(Json{{"message", "not found"}}, 404);
        Json edges = Json::array();
        for (int n = 0; n < kPublicPosts; ++n)
            edges.push_back(Json{{"node", publicNode(originOf(request), n)}});
        // The answer claims 120 posts and a next page while carrying 14. The route reads no
        // cursor, so asking again returns the same 14.
        return Reply::json(Json{
            {"data", Json{{"user", Json{{"username", username}, {"is_private", false},
                                        {"edge_owner_to_timeline_media",
                                         Json{{"count", 120}, {"page_info", Json{{"has_next_page", true}, {"end_cursor", "QVFCx1"}}},
                                              {"edges", edges}}}}}}},
            {"status", "ok"}});
    });
    server.route("GET", R"(/p/([A-Za-z0-9_-]+)/?)", [](const RecordedRequest&, const std::smatch& match) {
        const std::string code = match[1].str();
        int n = 0;
        const std::regex number(R"(Post(\d+)xY)");
        std::smatch found;
        // "SpPost7xY" gives 7 and so the caption of post 7. A code without such a number keeps n
        // at 0 and shows the first post's caption.
        if (std::regex_search(code, found, number))
            n = std::stoi(found[1].str());
        Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        if (code.rfind("Gone", 0) == 0) {
            // A post Instagram keeps behind its login: no image.
            reply.body = "<html><head><meta property=\"og:title\" content=\"Instagram\"></head></html>";
            return reply;
        }
        std::string caption = captionOf(n);
        // A bare quote would end the content attribute early. The loop can search from the start
        // each time because the replacement holds no quote itself.
        for (std::string::size_type at = caption.find('"'); at != std::string::npos; at = caption.find('"'))
            caption.replace(at, 1, "&quot;");
        // The image tag has content before property and the description tag has them the other way
        // round, so a reader has to accept both orders. The image address is a bare path, to be
        // resolved against the page's own.
        reply.body = "<!doctype html><html><head><meta charset=\"utf-8\">"
                     "<meta content=\"/media/" + code + ".jpg\" property=\"og:image\">"
                     "<meta property=\"og:description\" content=\"" + caption + "\">"
                     "</head><body></body></html>";
        return reply;
    });
    // Any name that fits the pattern gets a picture, since the name is only the key it is drawn
    // from.
    server.route("GET", R"(/media/([A-Za-z0-9_-]+)\.jpg)", [](const RecordedRequest&, const std::smatch& match) {
        return jpeg(match[1].str());
    });
}

// --- The backend's Instagram import --------------------------------------------

constexpr int kOwnPosts = 30;
constexpr int kOwnPage = 12;

// The pointer leads into the server's own channel list, so use it only while holding the server's
// mutex and before that list changes. The first instagram channel of the store wins.
Json* instagramChannel(DevServer& server, long long storeId)
{
    for (Json& channel : listOf(server, "channels")) {
        if (ofStore(channel, storeId) && channel.value("type", std::string()) == "instagram")
            return &channel;
    }
    return nullptr;
}

// An empty result covers every unconnected case: no channel, an inactive one, or one with no
// username in its config. Callers test for empty before using the name.
std::string connectedUsername(DevServer& server, const Caller& caller)
{
    const Json* channel = instagramChannel(server, storeIdOf(caller));
    if (!channel || channel->value("is_active", false) != true)
        return {};
    const Json config = channel->value("config", Json::object());
    return config.value("instagram_username", std::string());
}

// Post 5 gets the id "17905", which attachPostImage turns back into 5; change the id scheme in
// both places.
Json ownPost(const std::string& origin, const std::string& page, int n)
{
    const std::string code = codeOf(page, n);
    const std::string caption = captionOf(n);
    Json post{{"id", "17" + std::to_string(900 + n)}, {"caption", caption},
              {"image_urls", Json::array({origin + "/api/product-import/instagram/media/" + code + ".jpg"})},
              {"suggested_name", caption.substr(0, caption.find('\n'))}, {"suggested_description", caption},
              {"permalink", "https://www.instagram.com/p/" + code + "/"}};
    // Uses the same n % 5 rule as captionOf, so a suggestion is missing exactly where the caption
    // has no price. The amount is in toman even when the caption says rial: post 1 suggests
    // "175000" beside 1750000 ریال.
    if (n % 5 != 4)
        post["suggested_price"] = std::to_string(150000 + 25000LL * n);
    return post;
}

// The post's picture on the product, as the service keeps the pictures of
// the page's posts it turns into drafts.
void attachPostImage(DevServer& server, long long storeId, const Json& created, const std::string& page, const std::string& postId)
{
    const auto productId = idOf(created.value("id", Json()));
    Json* product = productId ? catalog::findProduct(server, storeId, *productId) : nullptr;
    // "17905" becomes 5. Text that is no number reads as 0 and ends up at -17900, which the range
    // check turns away.
    const int n = std::atoi(postId.c_str()) - 17900;
    // Comparing the whole id as well refuses text such as "17905abc", which atoi would read as
    // 17905. In all these cases the product simply stays without this picture.
    if (!product || page.empty() || n < 0 || n >= kOwnPosts || postId != "17" + std::to_string(900 + n))
        return;
    // The new image id is one above the highest on any product of any store, or 1 when there are
    // no images yet.
    long long next = 1;
    for (const Json& each : server.data().value("products", Json::array())) {
        for (const Json& image : each.value("images", Json::array()))
            next = std::max(next, idOf(image.value("id", Json())).value_or(0) + 1);
    }
    const Json image{{"id", next}, {"url", "/product-import/instagram/media/" + codeOf(page, n) + ".jpg"}};
    (*product)["images"] = Json::array({image});
    (*product)["primary_image"] = image;
}

// Finds which post a pasted link means, or -1. The leading slash makes the code start a path
// segment, and whatever follows the code, such as a slash or a query, does not matter.
int ownPostOf(const std::string& page, const std::string& text)
{
    for (int n = 0; n < kOwnPosts; ++n) {
        if (text.find("/" + codeOf(page, n)) != std::string::npos)
            return n;
    }
    return -1;
}

// The handlers keep a reference to the server, so it must outlive its routes. Those that read or
// change store data lock the mutex first and return the caller's own denial before doing anything
// else.
void registerBackendRoutes(DevServer& server)
{
    server.route("GET", "/product-import/instagram/context", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string username = connectedUsername(server, caller);
        return Reply::json(Json{{"data", Json{{"instagram_active", !username.empty()},
                                              {"connected_username", username.empty() ? Json() : Json(username)}}}});
    });
    server.route("GET", "/product-import/instagram/profile", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string page = connectedUsername(server, caller);
        // The empty check is needed on its own: with no page connected, a request without a
        // username would otherwise compare equal, "" to "".
        if (page.empty() || request.queryValue("username").value_or("") != page)
            return Reply::error(422, "این پیج به فروشگاه متصل نیست.");
        // The cursor is the index of the next post, as text. Missing or unreadable text starts at
        // 0, and a value past the end is clamped to 30 and gives an empty list.
        const int from = std::clamp(std::atoi(request.queryValue("cursor").value_or("0").c_str()), 0, kOwnPosts);
        Json posts = Json::array();
        for (int n = from; n < std::min(from + kOwnPage, kOwnPosts); ++n)
            posts.push_back(ownPost(originOf(request), page, n));
        // From 12 the answer holds posts 12 to 23 with cursor "24". From 24 it holds the last six,
        // and as 36 is not below 30 the cursor is null.
        const bool more = from + kOwnPage < kOwnPosts;
        return Reply::json(Json{{"data", posts},
                                {"meta", Json{{"has_more", more}, {"cursor", more ? Json(std::to_string(from + kOwnPage)) : Json()}}}});
    });
    server.route("GET", "/product-import/instagram/post", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string page = connectedUsername(server, caller);
        // With no page connected the search must be skipped, because codeOf gives an empty page
        // name the "Sp" prefix and a sample link would match.
        const int n = page.empty() ? -1 : ownPostOf(page, request.queryValue("url").value_or(""));
        if (n < 0)
            return Reply::error(404, "پست پیدا نشد.");
        return Reply::json(Json{{"data", ownPost(originOf(request), page, n)}});
    });
    server.route("POST", "/product-import/instagram/resolve", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        const std::string input = body.is_object() ? body.value("input", std::string()) : std::string();
        const std::string page = connectedUsername(server, caller);
        const int n = page.empty() ? -1 : ownPostOf(page, input);
        // A link that is not one of the page's posts is a normal answer here, echoing the input
        // with is_own_page false, whereas the post route answers 404.
        if (n < 0)
            return Reply::json(Json{{"data", Json{{"type", "post"}, {"url", input}, {"is_own_page", false}}}});
        Json post = ownPost(originOf(request), page, n);
        return Reply::json(Json{{"data", Json{{"type", "post"}, {"url", post["permalink"]}, {"preview", post}, {"is_own_page", true}}}});
    });
    server.route("POST", "/product-import/instagram/import", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = catalog::catalogWriter(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        const Json items = body.is_object() ? body.value("items", Json()) : Json();
        if (!items.is_array() || items.empty())
            return Reply::validation("items", "پستی برای ساخت محصول انتخاب نشده است.");
        Json created = Json::array();
        Json errors = Json::array();
        // Items stand alone: one that fails is listed under errors and the loop goes on, so a
        // single answer can hold both created products and errors.
        for (const Json& item : items) {
            const std::string postId = item.is_object() ? item.value("post_id", std::string()) : std::string();
            std::string name = item.is_object() ? item.value("name", std::string()) : std::string();
            if (name.empty())
                name = "پست اینستاگرام";
            // Copying the request keeps its headers for the create call; only the body is replaced
            // with this item's product.
            RecordedRequest create = request;
            Json product{{"name", name}, {"type", "simple"}, {"status", "draft"},
                         {"description", item.is_object() ? item.value("description", std::string()) : std::string()}};
            // A draft without a price is saved at 0, as the editor's drafts are.
            product["price"] = item.is_object() && item.contains("price") && item["price"].is_number() ? item["price"] : Json(0);
            create.body = product.dump();
            const Reply reply = catalog::createProductFor(server, create);
            // Parsing without exceptions turns a body that is not JSON into a value that is no
            // object, so the item is reported with the general message instead of ending the whole
            // import.
            const Json answer = Json::parse(reply.body, nullptr, false);
            if (reply.status == 201 && answer.is_object()) {
                // The picture is added only once the product exists. With an unknown post id or no
                // connected page the draft is kept without it and still counts as created.
                attachPostImage(server, storeIdOf(caller), answer["data"], connectedUsername(server, caller), postId);
                created.push_back(Json{{"id", answer["data"].value("id", Json())}, {"name", name}, {"post_id", postId}});
            }
            else
                errors.push_back(Json{{"post_id", postId}, {"message", answer.is_object() ? answer.value("message", std::string("خطا")) : "خطا"}});
        }
        return Reply::json(Json{{"data", Json{{"created", created}, {"errors", errors}}}});
    });
    // Serves the addresses that ownPost and attachPostImage hand out. The picture store is shared
    // with the public media route, so one code shows the same photo on both.
    server.route("GET", R"(/product-import/instagram/media/([A-Za-z0-9_-]+)\.jpg)", [](const RecordedRequest&, const std::smatch& match) {
        return jpeg(match[1].str());
    });
}

} // namespace

void registerInstagramWeb(DevServer& server)
{
    registerInstagramPages(server);
}

void registerInstagramImportRoutes(DevServer& server)
{
    registerBackendRoutes(server);
}

} // namespace orvanta::devserver::sites
