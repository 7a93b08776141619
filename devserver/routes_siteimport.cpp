// Shop sites and Instagram's public pages as the product importer meets them,
// each on a server of its own; and the backend's Instagram import routes.
#include "shop_sites.h"

#include "catalog_data.h"
#include "product_art.h"
#include "seed_routes.h"

#include <algorithm>
#include <sstream>

namespace orvanta::devserver::sites {

namespace {

// Takes the address from the Host header, so links in the answers lead back to this same server,
// port included, whichever one it runs on. Without the header the fallback carries no port.
std::string originOf(const RecordedRequest& request)
{
    return "http://" + request.header("host").value_or("127.0.0.1");
}

Reply html(std::string body, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

Reply text(std::string body, const char* type, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = type;
    return reply;
}

// An empty body from the art generator stands for a picture that cannot be made and turns into a
// 404; the content type stays image/png either way.
Reply picture(const std::string& key)
{
    Reply reply;
    reply.body = catalog::productArtPng(key);
    reply.contentType = "image/png";
    if (reply.body.empty())
        reply.status = 404;
    return reply;
}

// True when at least one of the words occurs, not all of them, so a search of two words finds a
// name that has just one. It compares bytes inside the name, so case counts and parts of words
// match. Empty words match every name, while a string of spaces holds no word and matches none.
bool contains(const std::string& haystack, const std::string& words)
{
    if (words.empty())
        return true;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        if (haystack.find(word) != std::string::npos)
            return true;
    }
    return false;
}

void servePictures(DevServer& server)
{
    // "/img/vase-1.png" gives "vase" and "1", joined again to the key "vase-1". The dash is put
    // back even where the path has none, so "/img/vase.png" asks for "vase-".
    server.route("GET", R"(/img/([a-z]+)-?(\d*)\.png)", [](const RecordedRequest&, const std::smatch& match) {
        return picture(match[1].str() + "-" + match[2].str());
    });
}

// --- WooCommerce ----------------------------------------------------------

Json wooProducts(const std::string& origin)
{
    // Image links must be absolute and so depend on the request's host, which is why the list is
    // built anew for each call rather than kept static.
    const auto image = [&](const char* name) { return Json::array({Json{{"id", 1}, {"src", origin + "/img/" + name + ".png"}}}); };
    // The prices differ in form on purpose of coverage: 101 is in IRR with no minor digits, 102 in
    // IRT with two, so "45000000" reads as 450,000.00, 103 in IRT with none, and 104 has no
    // currency code, just the prefix "irr". Some products also lack a sku, descriptions or
    // attributes, so a reader must bear missing keys.
    return Json::array({
        Json{{"id", 101}, {"name", "گلدان سرامیکی دست‌ساز"}, {"type", "simple"}, {"sku", "VS-101"},
             {"short_description", "<p>گلدان لعاب‌دار <b>آبی</b></p>"}, {"description", "<p>ارتفاع ۳۰ سانتی‌متر<br>ساخت لالجین</p>"},
             {"images", image("vase-1")},
             {"prices", Json{{"price", "18500000"}, {"regular_price", "21000000"}, {"sale_price", "18500000"},
                             {"currency_code", "IRR"}, {"currency_minor_unit", 0}}},
             {"attributes", Json::array({Json{{"name", "جنس"}, {"terms", Json::array({Json{{"name", "سرامیک"}}})}, {"has_variations", false}}})},
             {"variations", Json::array()}},
        Json{{"id", 102}, {"name", "شال نخی طرح‌دار"}, {"type", "variable"}, {"sku", "SC-102"},
             {"short_description", "شال سبک تابستانی"}, {"images", image("scarf-2")},
             {"prices", Json{{"price", "45000000"}, {"regular_price", "45000000"}, {"currency_code", "IRT"}, {"currency_minor_unit", 2}}},
             {"attributes", Json::array({Json{{"name", "رنگ"}, {"terms", Json::array({Json{{"name", "آبی"}}, Json{{"name", "کرم"}}})},
                                              {"has_variations", true}},
                                         Json{{"name", "اندازه"}, {"terms", Json::array({Json{{"name", "S"}}, Json{{"name", "M"}}, Json{{"name", "L"}}})},
                                              {"has_variations", true}}})},
             {"variations", Json::array({Json{{"id", 1021}}, Json{{"id", 1022}}})}},
        Json{{"id", 103}, {"name", "کاسه چوبی"}, {"type", "simple"}, {"sku", "BW-103"}, {"images", image("bowl-3")},
             {"prices", Json{{"price", "390000"}, {"currency_code", "IRT"}, {"currency_minor_unit", 0}}}},
        Json{{"id", 104}, {"name", "کیف چرمی دوشی"}, {"type", "simple"}, {"images", image("bag-4")},
             {"prices", Json{{"price", "24500000"}, {"currency_prefix", "irr"}}}},
        // A shop whose options multiply past any real product.
        Json{{"id", 199}, {"name", "جعبه با ترکیب‌های بی‌شمار"}, {"type", "variable"}, {"images", image("box-9")},
             {"attributes", [] {
                  // Three attributes of seven options each make 7 × 7 × 7 = 343 combinations. They
                  // are written as "options" with plain strings and "variation", unlike the
                  // "terms" and "has_variations" of the products above.
                  Json attributes = Json::array();
                  for (int a = 0; a < 3; ++a) {
                      Json terms = Json::array();
                      for (int t = 0; t < 7; ++t)
                          terms.push_back("v" + std::to_string(t));
                      attributes.push_back(Json{{"name", "a" + std::to_string(a)}, {"options", terms}, {"variation", true}});
                  }
                  return attributes;
              }()}},
    });
}

void registerWoo(DevServer& server)
{
    server.route("GET", "/wp-json/wc/store/v1/products", [](const RecordedRequest& request, const std::smatch&) {
        const std::string search = request.queryValue("search").value_or("");
        // Keeps the page size within 1 to 100: "500" becomes 100, and "abc", which atoi reads as
        // 0, becomes 1. Without the parameter it is 10.
        const int perPage = std::clamp(std::atoi(request.queryValue("per_page").value_or("10").c_str()), 1, 100);
        Json out = Json::array();
        for (const Json& product : wooProducts(originOf(request))) {
            // The limit counts matches rather than products looked at, so a match late in the list
            // still gets in while there is room.
            if (int(out.size()) < perPage && contains(product["name"].get<std::string>(), search))
                out.push_back(product);
        }
        return Reply::json(out);
    });
    // The id is compared as text, so a segment that is no number needs no parsing and simply ends
    // in the 404 below, as does "0101".
    server.route("GET", R"(/wp-json/wc/store/v1/products/([^/]+))", [](const RecordedRequest& request, const std::smatch& match) {
        for (const Json& product : wooProducts(originOf(request))) {
            if (std::to_string(product["id"].get<int>()) == match[1].str())
                return Reply::json(product);
        }
        return Reply::json(Json{{"code", "woocommerce_rest_product_invalid_id"}, {"message", "Invalid product ID."}}, 404);
    });
}

// --- Shopfa --------------------------------------------------------------

struct PageProduct
{
    std::string id;
    std::string slug;
    std::string name;
    // The picture's key without ".png"; pages and search results add the "/img/" path around it.
    std::string picture;
    // The price that goes into the JSON-LD, in rial. Masterkala's entries leave it 0 and take
    // their prices from a table of their own.
    long long rial;
    // In toman with thousands separators, and not always the JSON-LD price: product 201 has
    // 12900000 rial, which is 1,290,000 toman, but shows 1,190,000 here.
    std::string domPrice; // Shopfa's price element; empty: none
    std::string sku;      // empty: the JSON-LD names none
};

// Names go into the HTML as they are, with no escaping, so entries must stay free of quotes, angle
// brackets and ampersands.
const std::vector<PageProduct>& shopfaProducts()
{
    static const std::vector<PageProduct> all{
        {"201", "powerbank-10000", "پاوربانک ۱۰۰۰۰ میلی‌آمپر", "box-1", 12900000, "1,190,000", "PB-10"},
        {"202", "lamp-desk", "چراغ مطالعه رومیزی", "lamp-2", 8500000, "", ""},
        {"203", "cup-steel", "ماگ استیل دوجداره", "cup-3", 3200000, "295,000", "MG-3"},
    };
    return all;
}

// Puts two JSON-LD scripts on the page. The first is broken, so a reader has to pass over it and
// go on to the second, where the product is the second entry of "@graph", behind a WebPage.
std::string shopfaPage(const std::string& origin, const PageProduct& p)
{
    Json ld{{"@context", "https://schema.org"},
            {"@graph", Json::array({Json{{"@type", "WebPage"}, {"name", "فروشگاه"}},
                                    Json{{"@type", "Product"}, {"name", p.name}, {"description", "<p>" + p.name + " با ضمانت اصالت</p>"},
                                         {"image", Json::array({origin + "/img/" + p.picture + ".png"})},
                                         {"offers", Json{{"@type", "Offer"}, {"priceCurrency", "IRR"}, {"price", std::to_string(p.rial)}}}}})}};
    // Index 1 is the Product entry; a new entry placed before it in "@graph" would receive the sku
    // instead.
    if (!p.sku.empty())
        ld["@graph"][1]["sku"] = p.sku;
    std::string page = "<!doctype html><html lang=\"fa\"><head><meta charset=\"utf-8\"><title>" + p.name
        + "</title>\n<script type=\"application/ld+json\">{ broken\n</script>\n<script type=\"application/ld+json\">" + ld.dump()
        + "</script>\n<meta property=\"og:title\" content=\"" + p.name + "\"></head><body><h1>" + p.name + "</h1>";
    if (!p.domPrice.empty())
        page += "<span class=\"price\" id=\"ProductPrice\" data-price=\"" + p.domPrice + "\">" + p.domPrice + " تومان</span>";
    return page + "</body></html>";
}

void registerShopfa(DevServer& server)
{
    // The local server takes "/api" off every path it records and routes.
    server.route("GET", "/system/livesearch", [](const RecordedRequest& request, const std::smatch&) {
        const std::string q = request.queryValue("q").value_or("");
        const std::string origin = originOf(request);
        Json out = Json::array();
        // The category comes first in every answer, even when no product matches, so a client has
        // to go by "mode" and not take the first hit.
        out.push_back(Json{{"mode", "category"}, {"title", "لوازم جانبی"}, {"link", origin + "/category/7/accessories"}});
        for (const PageProduct& p : shopfaProducts()) {
            // "a" lists everything, which the word search would not do, as the names hold no Latin
            // letters. An empty query lists everything too, through contains.
            if (q == "a" || contains(p.name, q))
                out.push_back(Json{{"mode", "product"}, {"title", p.name}, {"link", origin + "/product/" + p.id + "/" + p.slug},
                                   {"image", origin + "/img/" + p.picture + ".png"}});
        }
        return Reply::json(out);
    });
    // Pages in another charset: the importer cannot read them.
    server.route("GET", "/product/latin1", [](const RecordedRequest&, const std::smatch&) {
        // The byte E9 is é in Latin-1 but broken UTF-8 here, though the reply's header still says
        // utf-8. This route stands ahead of the general product pattern, which matches the same
        // path and would answer 404.
        return html(std::string("<html><head><meta property=\"og:title\" content=\"caf\xe9\"></head></html>"));
    });
    // Only the id decides; the slug may be missing or different, so "/product/201" and
    // "/product/201/other" give the same page.
    server.route("GET", R"(/product/([^/]+)(/.*)?)", [](const RecordedRequest& request, const std::smatch& match) {
        for (const PageProduct& p : shopfaProducts()) {
            if (p.id == match[1].str())
                return html(shopfaPage(originOf(request), p));
        }
        return html("<html><body>یافت نشد</body></html>", 404);
    });
}

// --- Masterkala ------------------------------------------------------------

const std::vector<PageProduct>& masterkalaProducts()
{
    // Order matters: the price table in registerMasterkala is read by the same index, so both must
    // grow and be sorted together.
    static const std::vector<PageProduct> all{
        {"301", "gold-ring", "انگشتر نقره نگین‌دار", "ring-1", 0, "", ""},
        {"302", "wool-rug", "گلیم دستباف پشمی", "rug-2", 0, "", ""},
        {"303", "gift-box", "جعبه کادو چوبی", "gift-3", 0, "", ""},
    };
    return all;
}

// The prefix that helper.js hands to clients. It and the route below name the same version and
// must change together.
const char kMasterkalaPrefix[] = "/api/3.0.1/";
// As routed: the local server takes "/api" off.
const char kMasterkalaRoute[] = R"(/3\.0\.1/)";

void registerMasterkala(DevServer& server)
{
    // Each row is the discounted price, then the full price, for the product at the same index; 0
    // means no discount. The first product costs 1000000 and 900000 after discount, the second has
    // equal prices, and the third has none. Being static, the table is usable in the handlers
    // without a capture.
    static const long long prices[][2] = {{900000, 1000000}, {4200000, 4200000}, {0, 350000}};
    // This base answers 404, so a client has to find the working one in the script below.
    server.route("GET", R"(/2\.1\.1\.0\.0/)", [](const RecordedRequest&, const std::smatch&) {
        return html("<html><body>Not Found</body></html>", 404);
    });
    server.route("GET", R"(/lib/prodtheme/assets/js/pages/main/helper\.js)", [](const RecordedRequest&, const std::smatch&) {
        return text(std::string("var apiBase = '") + kMasterkalaPrefix + "';\nfunction url(r){return apiBase+'?route='+r;}\n",
                    "application/javascript");
    });
    server.route("GET", kMasterkalaRoute, [](const RecordedRequest& request, const std::smatch&) {
        // The operation is named in the query, not in the path: one address serves all, and any
        // other route value is refused.
        if (request.queryValue("route").value_or("") != "product/searchproduct")
            return Reply::json(Json{{"error", "route"}}, 404);
        const std::string q = request.queryValue("query").value_or("");
        const std::string origin = originOf(request);
        Json out = Json::array();
        for (std::size_t i = 0; i < masterkalaProducts().size(); ++i) {
            const PageProduct& p = masterkalaProducts()[i];
            if (q == "a" || contains(p.name, q)) {
                // The full price is sent as a string, while the discounted one below is a number,
                // so a client must read both kinds.
                Json item{{"product_id", p.id}, {"slug", p.slug}, {"name", p.name}, {"image", origin + "/img/" + p.picture + ".png"},
                          {"price", std::to_string(prices[i][1])}, {"model", "MK-" + p.id}};
                // Without a discount the key is left out rather than sent as 0, which could be
                // read as a free product.
                if (prices[i][0] > 0)
                    item["pricewithdiscount"] = prices[i][0];
                out.push_back(item);
            }
        }
        return Reply::json(Json{{"products", out}, {"total", out.size()}});
    });
    // Id and slug must both match here, unlike on Shopfa's pages. The meta tags change their
    // attribute order and quotes and hold an "&amp;" entity, so a reader cannot rely on one fixed
    // spelling. The amount is the full price, without the discount.
    server.route("GET", R"(/product/([^/]+)/([^/]+))", [](const RecordedRequest&, const std::smatch& match) {
        for (std::size_t i = 0; i < masterkalaProducts().size(); ++i) {
            const PageProduct& p = masterkalaProducts()[i];
            if (p.id != match[1].str() || p.slug != match[2].str())
                continue;
            // The picture by its path on the shop, as such themes write it.
            return html("<html><head><meta content=\"" + p.name + "\" property=\"og:title\">"
                        "<meta property='og:description' content='" + p.name + " &amp; ارسال رایگان'>"
                        "<meta property=\"og:image\" content=\"/img/" + p.picture + ".png\">"
                        "<meta property=\"product:price:amount\" content=\"" + std::to_string(prices[i][1]) + "\">"
                        "<meta property=\"product:price:currency\" content=\"IRT\"></head><body></body></html>");
        }
        return html("<html><body>یافت نشد</body></html>", 404);
    });
}

} // namespace

// Pictures are registered with each site, as the image links point to the host that was asked.
void registerWooCommerceSite(DevServer& server)
{
    registerWoo(server);
    servePictures(server);
}

// Needs a server apart from Masterkala's: Shopfa's product pattern also matches
// "/product/301/gold-ring", where it would find no such id.
void registerShopfaSite(DevServer& server)
{
    registerShopfa(server);
    servePictures(server);
}

void registerMasterkalaSite(DevServer& server)
{
    registerMasterkala(server);
    servePictures(server);
}

} // namespace orvanta::devserver::sites
