// The marketplaces the product importer reads from the device, as they answer:
// searches, product records (a variable Digikala product with a cheaper
// duplicate, a Torob product with nested specifications, a Basalam product
// with variations) and their pictures. Nothing here needs a token: outside
// sites know nothing of the shop.
#include "marketplaces.h"

#include "product_art.h"

#include <sstream>

namespace orvanta::devserver::market {

namespace {

// Returns a reference to the stored value, or to a shared empty object when the market has no
// data, so callers needn't test for null. contains has to come first: operator[] on a const Json
// may not be used with a missing key.
const Json& marketData(DevServer& server, const char* market)
{
    static const Json none = Json::object();
    const Json& all = server.data()["marketplaces"];
    if (!all.is_object() || !all.contains(market))
        return none;
    return all[market];
}

// The market's sample products, in place (never a copy: handlers point into it).
const Json& productsOf(DevServer& server, const char* market)
{
    static const Json none = Json::array();
    const Json& data = marketData(server, market);
    const auto it = data.find("products");
    // find gives end() on a value that isn't an object, so a market stored in another shape yields
    // the empty list too.
    return it != data.end() && it->is_array() ? *it : none;
}

// The sample data names pictures "{origin}/…": the server the request came to.
Json withOrigin(Json value, const std::string& origin)
{
    // Takes the value by copy and returns it changed, so the sample data keep their placeholder
    // and the next request can put in another host. Arrays and objects are walked down to their
    // strings; object keys stay as they are.
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        const std::string marker = "{origin}";
        // The search goes on behind the inserted origin, so the text put in isn't scanned again
        // and the loop ends even if the origin held the marker. With a 16-character origin and the
        // marker at 0, the next search starts at 16.
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + origin.size()))
            text.replace(at, marker.size(), origin);
        return text;
    }
    if (value.is_structured()) {
        for (Json& child : value)
            child = withOrigin(std::move(child), origin);
    }
    return value;
}

// Uses the Host header so that picture links lead back by the address the client itself used, with
// the port if it sent one.
std::string originOfRequest(const RecordedRequest& request)
{
    return "http://" + request.header("host").value_or("127.0.0.1");
}

// Splits at white space, so runs of blanks give no empty words. A blank query gives an empty list,
// which matches accepts for any product.
std::vector<std::string> wordsOf(const std::string& query)
{
    std::vector<std::string> words;
    std::istringstream in(query);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// One word found in one title is enough: a search for "red shoe" also finds "blue shoe". The
// comparison is by bytes and case-sensitive, unlike the FAQ search.
bool matches(const std::vector<std::string>& words, std::initializer_list<std::string> titles)
{
    if (words.empty())
        return true;
    for (const std::string& word : words) {
        for (const std::string& title : titles) {
            if (title.find(word) != std::string::npos)
                return true;
        }
    }
    return false;
}

// A missing key or a value that isn't a string gives an empty title, in which no search word can
// be found.
std::string textOf(const Json& object, const char* key)
{
    const Json& value = object.is_object() && object.contains(key) ? object[key] : Json();
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A search for one of these words answers as a failing marketplace.
std::optional<Reply> failureFor(const std::string& query)
{
    // The query must equal the word exactly. The search routes call this before they lock, as it
    // reads no server data, and nullopt lets the normal search go on.
    if (query == "fail-429")
        return Reply::json(Json{{"message", "Too Many Requests"}}, 429);
    if (query == "fail-490")
        return Reply::json(Json{{"message", "robot"}}, 490);
    if (query == "fail-404")
        return Reply::json(Json{{"message", "Not Found"}}, 404);
    // An HTML page where JSON is expected. The status isn't set here, so the content type and the
    // body are what give the failure away.
    if (query == "fail-html") {
        Reply reply;
        reply.body = "<!doctype html><html><body><h1>502 Bad Gateway</h1><p>nginx</p></body></html>";
        reply.contentType = "text/html; charset=utf-8";
        return reply;
    }
    // Bytes that aren't valid UTF-8 inside a JSON string. The body is written by hand because
    // dumping such a string from Json throws by default.
    if (query == "fail-bytes") {
        Reply reply;
        reply.body = std::string("{\"data\": {\"products\": [{\"title_fa\": \"\xff\xfe\xc3\x28\"}]}}");
        return reply;
    }
    // Valid JSON of the wrong shape: an array where the searches answer with an object.
    if (query == "fail-list")
        return Reply::json(Json::array({1, 2, 3}));
    // Valid JSON of a little more than 11 MiB: 11 * 1024 * 1024 = 11,534,336 filler characters
    // plus the 15 around them.
    if (query == "fail-huge") {
        Reply reply;
        reply.body = "{\"padding\": \"" + std::string(11 * 1024 * 1024, 'x') + "\"}";
        return reply;
    }
    return std::nullopt;
}

// "fail-slow" answers as it would, 13 s late: past the marketplaces' limit.
Reply maybeSlow(const std::string& query, Reply reply)
{
    // Sets a delay on the reply instead of sleeping, so the handler returns at once and gives up
    // the mutex. failureFor has no case for this word, so it reaches the search and is matched
    // against the titles like any other.
    if (query == "fail-slow")
        reply.delay = std::chrono::seconds(13);
    return reply;
}

// Cuts a product down to what a search lists; the full record comes from the product route.
// Missing fields become null here, while the Torob and Basalam items leave them out. Of the
// pictures, just the main one is kept.
Json digikalaSearchItem(const Json& product)
{
    Json item = Json::object();
    item["id"] = product.value("id", Json());
    item["title_fa"] = product.value("title_fa", Json());
    item["title_en"] = product.value("title_en", Json());
    item["status"] = "marketable";
    item["images"] = Json{{"main", product.value("images", Json::object()).value("main", Json())}};
    item["default_variant"] = product.value("default_variant", Json());
    return item;
}

// Copies those of the listed keys that the product has. The contains test guards the const
// operator[], which may not be used with a missing key; basalamSearchItem works the same way.
Json torobSearchItem(const Json& product)
{
    Json item = Json::object();
    for (const char* key : {"random_key", "name1", "name2", "image_url", "price", "price_text", "shop_text"}) {
        if (product.contains(key))
            item[key] = product[key];
    }
    return item;
}

Json basalamSearchItem(const Json& product)
{
    Json item = Json::object();
    for (const char* key : {"id", "title", "photo", "price", "primary_price", "vendor"}) {
        if (product.contains(key))
            item[key] = product[key];
    }
    return item;
}

// Compares Json values, so the type counts: a stored "12" isn't equal to the number 12. A product
// without the key gives null, which equals neither the numbers nor the strings the routes pass.
// The first match wins, and the pointer leads into the sample data, so the routes use it under the
// lock.
const Json* findProduct(const Json& products, const char* key, const Json& wanted)
{
    if (!products.is_array())
        return nullptr;
    for (const Json& product : products) {
        if (product.is_object() && product.value(key, Json()) == wanted)
            return &product;
    }
    return nullptr;
}

void registerDigikala(DevServer& server)
{
    const std::string base = digikalaApi;
    server.route("GET", base + "/v1/search/", [&server](const RecordedRequest& request, const std::smatch&) {
        const std::string query = request.queryValue("q").value_or("");
        if (auto failure = failureFor(query))
            return *failure;
        std::lock_guard lock(server.mutex());
        const auto words = wordsOf(query);
        Json products = Json::array();
        for (const Json& product : productsOf(server, "digikala")) {
            if (matches(words, {textOf(product, "title_fa"), textOf(product, "title_en")}))
                products.push_back(digikalaSearchItem(product));
        }
        // The matches go out as a single page, so the pager is fixed at page 1 of 1.
        Json body{{"status", 200}, {"data", Json{{"products", products}, {"pager", Json{{"current_page", 1}, {"total_pages", 1}}}}}};
        return maybeSlow(query, Reply::json(withOrigin(std::move(body), originOfRequest(request))));
    });
    server.route("GET", base + R"(/v2/product/(\d+)/)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        // Made a number before the search, because findProduct would not match the digits as text
        // with a numeric id.
        const Json id = std::stoll(match[1].str());
        const Json* product = findProduct(productsOf(server, "digikala"), "id", id);
        if (!product)
            return Reply::json(Json{{"status", 404}, {"data", Json::object()}}, 404);
        // The product is copied into the body, so withOrigin fills in the copy and the stored
        // placeholders remain.
        Json body{{"status", 200}, {"data", Json{{"product", *product}}}};
        return Reply::json(withOrigin(std::move(body), originOfRequest(request)));
    });
}

void registerTorob(DevServer& server)
{
    const std::string base = torobApi;
    server.route("GET", base + "/v4/base-product/search/", [&server](const RecordedRequest& request, const std::smatch&) {
        const std::string query = request.queryValue("q").value_or("");
        if (auto failure = failureFor(query))
            return *failure;
        std::lock_guard lock(server.mutex());
        const auto words = wordsOf(query);
        Json results = Json::array();
        for (const Json& product : productsOf(server, "torob")) {
            if (matches(words, {textOf(product, "name1"), textOf(product, "name2")}))
                results.push_back(torobSearchItem(product));
        }
        return maybeSlow(query, Reply::json(Json{{"results", results}, {"count", results.size()}}));
    });
    server.route("GET", base + "/v4/base-product/details/", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Json key = request.queryValue("prk").value_or("");
        const Json* product = findProduct(productsOf(server, "torob"), "random_key", key);
        if (!product)
            return Reply::json(Json{{"detail", "Not found."}}, 404);
        return Reply::json(*product);
    });
    // Torob's pictures come as paths on its web origin.
    server.route("GET", std::string(torobWeb) + R"(/storage/products/([a-z]+-[0-9]+(-b)?)\.png)",
                 [](const RecordedRequest&, const std::smatch& match) {
                     // The pattern admits lower-case letters, a hyphen, digits and an optional
                     // "-b", so "bag-12-b" arrives whole as match[1]. No lock is taken, as the
                     // handler reads no server data. An empty picture becomes a 404.
                     Reply reply;
                     reply.body = catalog::productArtPng(match[1].str());
                     if (reply.body.empty())
                         return Reply::error(404, "Not found");
                     reply.contentType = "image/png";
                     return reply;
                 });
}

void registerBasalam(DevServer& server)
{
    const std::string base = basalamApi;
    server.route("GET", base + "/v1/products", [&server](const RecordedRequest& request, const std::smatch&) {
        const std::string query = request.queryValue("query").value_or("");
        if (auto failure = failureFor(query))
            return *failure;
        std::lock_guard lock(server.mutex());
        const auto words = wordsOf(query);
        Json data = Json::array();
        for (const Json& product : productsOf(server, "basalam")) {
            if (matches(words, {textOf(product, "title")}))
                data.push_back(basalamSearchItem(product));
        }
        Json body{{"data", data}, {"total_count", data.size()}};
        return maybeSlow(query, Reply::json(withOrigin(std::move(body), originOfRequest(request))));
    });
    server.route("GET", base + R"(/v1/products/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Json id = std::stoll(match[1].str());
        const Json* product = findProduct(productsOf(server, "basalam"), "id", id);
        if (!product)
            return Reply::json(Json{{"message", "محصول یافت نشد"}}, 404);
        return Reply::json(withOrigin(*product, originOfRequest(request)));
    });
}

} // namespace

// Puts the prefix straight behind the port, so the prefix has to begin with a slash.
std::string originOf(const DevServer& server, const char* prefix)
{
    return "http://127.0.0.1:" + std::to_string(server.port()) + prefix;
}

void registerImportRoutes(DevServer& server)
{
    registerDigikala(server);
    registerTorob(server);
    registerBasalam(server);
}

} // namespace orvanta::devserver::market
