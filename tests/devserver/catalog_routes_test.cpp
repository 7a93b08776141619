// The local backend's product list and bulk tools: sorts, filters and
// counts, bulk actions, catalog jobs, the price spreadsheet both ways,
// barcodes and label PDFs.
#include "catalog_data.h"
#include "catalog_jobs.h"
#include "dev_server.h"
#include "route_client.h"
#include "price_sheet.h"

#include <httplib.h>

#include <gtest/gtest.h>

// text() as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <set>

using namespace orvanta::devserver;
using namespace std::chrono_literals;

namespace {

// Percent-encodes the text's UTF-8 bytes, so that Persian words and digits can stand in a query
// string.
std::string encoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// Gives null when no response arrived and a discarded value when the body is not JSON. It never
// looks at the status, so a test that cares has to check that itself.
Json parsed(const httplib::Result& res)
{
    return res ? Json::parse(res->body, nullptr, false) : Json();
}

// Runs the backend inside the test process, so a test can use its routes over HTTP and also read
// or prepare its data directly. Direct access to the data is made while holding the server's
// mutex.
class CatalogRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        const auto res = client().Post("/api/auth/otp/verify",
                                       Json{{"phone", server.options().loginPhone}, {"code", server.options().loginCode}}.dump(),
                                       "application/json");
        ASSERT_TRUE(res && res->status == 200);
        token = parsed(res).value("token", std::string());
    }

    // Each request gets a client of its own, so no connection state carries over between requests.
    httplib::Client client() { return orvanta::test::routeClient(server.port()); }
    httplib::Headers headers(int store = 1) const
    {
        return {{"Authorization", "Bearer " + token}, {"X-Store-Id", std::to_string(store)}};
    }
    httplib::Result get(const std::string& path, int store = 1) { return client().Get(("/api" + path).c_str(), headers(store)); }
    httplib::Result post(const std::string& path, const Json& body, int store = 1)
    {
        return client().Post(("/api" + path).c_str(), headers(store), body.dump(), "application/json");
    }

    // Every product of a list query, page by page.
    Json all(const std::string& query)
    {
        Json items = Json::array();
        for (int page = 1; page < 20; ++page) {
            const Json answer = parsed(get("/products?per_page=20&page=" + std::to_string(page) + query));
            for (const Json& item : answer["data"])
                items.push_back(item);
            if (page >= answer["last_page"].get<int>())
                break;
        }
        return items;
    }

    // Polls the job route until the job has completed or failed, for at most ten seconds. Running
    // out of time is recorded as a failure but does not stop the caller, which then gets the last
    // state seen; callers therefore check the status themselves.
    Json waitForJob(long long id)
    {
        Json job;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            job = parsed(get("/catalog-jobs/" + std::to_string(id)))["data"];
            return job["status"] == "completed" || job["status"] == "failed";
        }, 10000));
        return job;
    }

    // Looks in the backend's own data for store 1, so a price is checked where it is stored. The
    // variant must exist, because the pointer found is used unchecked. The result is a copy made
    // while the lock is held, so it stays valid after the lock is gone.
    Json variant(long long id)
    {
        std::lock_guard lock(server.mutex());
        return *catalog::findVariant(server, 1, id).second;
    }

    DevServer server;
    std::string token;
};

} // namespace

TEST_F(CatalogRoutesTest, SortsOrderTheWholeListAndFiltersNarrowIt)
{
    const Json everything = all("");
    ASSERT_EQ(everything.size(), 45u);
    // A product without a min_price counts as infinitely dear, which puts it at the end of
    // price_asc.
    auto minPrice = [](const Json& p) { return p.contains("min_price") ? p["min_price"].get<double>() : INFINITY; };
    struct Case
    {
        const char* sort;
        // Tells whether two neighbours may stand in this order. Equal keys pass, so the order
        // among ties is left open.
        std::function<bool(const Json&, const Json&)> inOrder;
    };
    const Case cases[] = {
        {"newest", [](const Json& a, const Json& b) { return a["created_at"] >= b["created_at"]; }},
        {"oldest", [](const Json& a, const Json& b) { return a["created_at"] <= b["created_at"]; }},
        {"name_asc", [](const Json& a, const Json& b) { return a["name"] <= b["name"]; }},
        {"name_desc", [](const Json& a, const Json& b) { return a["name"] >= b["name"]; }},
        {"price_asc", [&](const Json& a, const Json& b) { return minPrice(a) <= minPrice(b); }},
        {"price_desc", [&](const Json& a, const Json& b) {
             // Products without a price come last here too. A pair whose second has no price
             // passes, and if the second has one, the first must have one that is at least as
             // high.
             return !b.contains("min_price") || (a.contains("min_price") && minPrice(a) >= minPrice(b));
         }},
        {"status", [](const Json& a, const Json& b) {
             // Active comes first, then draft, then whatever other status there is.
             auto rank = [](const Json& p) { return p["status"] == "active" ? 0 : p["status"] == "draft" ? 1 : 2; };
             return rank(a) <= rank(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        const Json list = all(std::string("&sort=") + c.sort);
        // Comparing the sizes first makes sure that sorting neither drops nor repeats products
        // over the pages; after that it is enough to compare each neighbouring pair.
        ASSERT_EQ(list.size(), everything.size());
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_TRUE(c.inOrder(list[i - 1], list[i])) << list[i - 1]["name"] << " / " << list[i]["name"];
    }

    struct Filter
    {
        std::string query;
        std::function<bool(const Json&)> holds;
    };
    const Filter filters[] = {
        {"&status=draft", [](const Json& p) { return p["status"] == "draft"; }},
        {"&category_id=12", [](const Json& p) {
             // A product can be in several categories, so the filter holds if the asked one is
             // among them.
             return std::find(p["category_ids"].begin(), p["category_ids"].end(), Json(12)) != p["category_ids"].end();
         }},
        {"&in_stock=false", [](const Json& p) { return p["in_stock"] == false; }},
        {"&in_stock=true&status=active", [](const Json& p) { return p["in_stock"] == true && p["status"] == "active"; }},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.query);
        const Json list = all(f.query);
        // A result that is neither empty nor the whole list shows that the filter was really
        // applied; the loop below would pass on an empty list.
        EXPECT_FALSE(list.empty());
        EXPECT_LT(list.size(), everything.size());
        for (const Json& product : list)
            EXPECT_TRUE(f.holds(product)) << product["name"];
    }

    // The search finds names, SKUs and barcodes, typed in any digits.
    EXPECT_EQ(all("&q=" + encoded("خاتم")).size(), 4u);
    // Part of a SKU is enough to find its product.
    EXPECT_EQ(all("&q=MIN-ESF")[0]["name"], "تابلو مینیاتور اصفهان");
    // The barcode is typed in Persian digits, while stored codes are matched whichever digits were
    // used.
    EXPECT_EQ(all("&q=" + encoded("۶۲۶۰۱۰۰۰۰۰۰۲۸"))[0]["name"], "کاشی هفت‌رنگ");
    // Status counts follow the search and filters, whatever the status filter.
    const Json drafts = parsed(get("/products?status=draft&category_id=11"));
    // The total covers every status within category 11 although the request asked for drafts; the
    // draft count equals the length of the filtered list.
    EXPECT_EQ(drafts["status_counts"]["total"], all("&category_id=11").size());
    EXPECT_EQ(drafts["status_counts"]["draft"], drafts["total"]);

    // A value the route does not know is refused rather than ignored, since ignoring it would
    // return an unfiltered list as if it were filtered.
    for (const char* bad : {"?sort=cheapest", "?in_stock=yes", "?status=deleted", "?category_id=abc"})
        EXPECT_EQ(get(std::string("/products") + bad)->status, 422) << bad;
}

TEST_F(CatalogRoutesTest, BulkActionsChangeDeleteAndRefuseWhatIsInAnOrder)
{
    Json answer = parsed(post("/products/bulk", Json{{"ids", {301, 302}}, {"action", "set_status"}, {"status", "draft"}}));
    EXPECT_EQ(answer["data"]["updated"], 2);
    EXPECT_EQ(answer["data"]["failed"], 0);
    answer = parsed(post("/products/bulk", Json{{"ids", {303}}, {"action", "archive"}}));
    EXPECT_EQ(answer["data"]["updated"], 1);
    EXPECT_EQ(all("&status=draft&q=" + encoded("مینیاتور شکارگاه")).size(), 1u);

    // 101 and 102 are in orders: they stay, with a message each.
    answer = parsed(post("/products/bulk", Json{{"ids", {101, 304, 102, 999999}}, {"action", "delete"}}));
    // Of the four ids only 304 goes. The two in orders and 999999, which is not a product, make
    // the three failures, so one bad id does not hold up the others.
    EXPECT_EQ(answer["data"]["deleted"], 1);
    EXPECT_EQ(answer["data"]["failed"], 3);
    ASSERT_EQ(answer["data"]["errors"].size(), 3u);
    // The errors follow the order of the ids sent, and the message names the product so that the
    // user can tell which one stayed.
    EXPECT_NE(answer["data"]["errors"][0].get<std::string>().find("تابلو مینیاتور اصفهان"), std::string::npos);
    // One real deletion takes the list from 45 to 44.
    EXPECT_EQ(all("").size(), 44u);

    // In turn: no ids, an id that is not a number, an unknown action, and set_status without the
    // status it needs.
    const Json bad[] = {
        Json{{"ids", Json::array()}, {"action", "archive"}},
        Json{{"ids", {"x"}}, {"action", "archive"}},
        Json{{"ids", {301}}, {"action", "publish"}},
        Json{{"ids", {301}}, {"action", "set_status"}},
    };
    for (const Json& body : bad) {
        const auto res = post("/products/bulk", body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422) << body.dump();
        EXPECT_TRUE(parsed(res)["errors"].is_object());
    }
}

TEST_F(CatalogRoutesTest, APriceChangeIsQueuedRunsAndSkipsPricesThatWouldGoNegative)
{
    // A job waits one pace, runs for one more, then finishes. A pace no request outlasts keeps it queued
    // however slow the machine; then a pace longer than the job has waited so far, by more than a poll
    // takes, lets it run while it is watched.
    catalog::setJobPace(server, 1h);
    const long long cheap = 5013;     // 500,000
    const long long expensive = 5014; // 48,000,000
    const auto posted = std::chrono::steady_clock::now();
    // Taking 1,000,000 off would bring the cheap variant from 500,000 to -500,000, so it is
    // skipped and keeps its price; the expensive one goes from 48,000,000 to 47,000,000.
    const auto res = post("/variants/bulk-prices",
                          Json{{"product_ids", {108, 109}}, {"mode", "adjust_amount"}, {"target", "price"}, {"value", -1000000}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 202);
    const long long id = parsed(res)["data"]["job"]["id"];
    EXPECT_EQ(parsed(get("/catalog-jobs/" + std::to_string(id)))["data"]["status"], "queued");
    // Measured from before the post, so it is at least as long as the job has really waited.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - posted);
    // After a wait of 40 ms, say, the pace becomes 2040 ms: the job stays queued for about two
    // seconds more and then runs for about two, long enough for several polls to see it.
    catalog::setJobPace(server, waited + 2s);
    // Collects each status the polls meet, since running is gone again by the time the wait ends.
    std::set<std::string> seen;
    Json job;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        job = parsed(get("/catalog-jobs/" + std::to_string(id)))["data"];
        seen.insert(job["status"].get<std::string>());
        return job["status"] == "completed";
    }, 60000));
    EXPECT_TRUE(seen.count("running"));
    EXPECT_EQ(job["result"]["updated"], 1);
    EXPECT_EQ(job["result"]["skipped"], 1);
    EXPECT_EQ(variant(cheap)["price"], 500000);
    EXPECT_EQ(variant(expensive)["price"], 47000000);

    // A job finishes on the backend whether or not anyone polls it.
    catalog::setJobPace(server, 0ms);
    ASSERT_EQ(post("/variants/bulk-prices", Json{{"product_ids", {108}}, {"mode", "adjust_percent"}, {"target", "both"}, {"value", 10}})->status, 202);
    get("/products");
    // The only request since the job was queued is a product list, so it is not a poll of the job
    // that brought the new price.
    EXPECT_EQ(variant(cheap)["price"], 550000);

    // In turn: a negative price, a cut of a full 100 percent, an adjustment without a value, no
    // products, and an unknown mode.
    const Json bad[] = {
        Json{{"product_ids", {108}}, {"mode", "set"}, {"target", "price"}, {"value", -1}},
        Json{{"product_ids", {108}}, {"mode", "adjust_percent"}, {"target", "price"}, {"value", -100}},
        Json{{"product_ids", {108}}, {"mode", "adjust_amount"}, {"target", "price"}, {"value", nullptr}},
        Json{{"product_ids", Json::array()}, {"mode", "set"}, {"target", "price"}, {"value", 1}},
        Json{{"product_ids", {108}}, {"mode", "double"}, {"target", "price"}, {"value", 1}},
    };
    for (const Json& body : bad)
        EXPECT_EQ(post("/variants/bulk-prices", body)->status, 422) << body.dump();
    // Removing the compare-at prices is the one change without a value.
    EXPECT_EQ(post("/variants/bulk-prices", Json{{"product_ids", {108}}, {"mode", "set"}, {"target", "compare_at_price"}, {"value", nullptr}})->status, 202);
}

TEST_F(CatalogRoutesTest, TheSpreadsheetGoesOutAsTextAndComesBackAsPrices)
{
    {
        std::lock_guard lock(server.mutex());
        catalog::findProduct(server, 1, 301)->at("name") = "=HYPERLINK(\"http://x\")";
    }
    const auto res = get("/products/prices/export?product_ids=301,102");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // The grid maps a pair of row and column, both from 0, to a cell. Row 0 holds the headings and
    // cells without content may be absent, hence the lookups with count() further down.
    const auto grid = catalog::readSheet(res->body);
    ASSERT_TRUE(grid);
    for (size_t c = 0; c < catalog::priceSheetHeadings().size(); ++c)
        EXPECT_EQ(grid->at({0, int(c)}).text, catalog::priceSheetHeadings()[c]);
    // A row per variant: 301 (one) and 102 (three, the inactive one too).
    int rows = 0;
    // Ends as the highest row number. As the headings are row 0, this is also the number of
    // variant rows: 1 + 3 = 4.
    for (const auto& [place, cell] : *grid)
        rows = std::max(rows, place.first);
    EXPECT_EQ(rows, 4);
    // Starts true and turns false only when the cell is found as text without a number, so a sheet
    // that lost the name or its leading equals sign fails as well.
    bool formula = true;
    for (const auto& [place, cell] : *grid) {
        if (place.second == 2 && cell.text.rfind("=HYPERLINK", 0) == 0)
            formula = cell.number.has_value();
        // Row 0 is left out because it holds the heading of the barcode column. A barcode read as
        // a number could lose leading zeros.
        if (place.second == 5 && place.first > 0)
            EXPECT_FALSE(cell.number.has_value()) << "barcodes stay text: " << cell.text;
    }
    EXPECT_FALSE(formula);

    // Edited: one price up, the rest as they were.
    std::vector<catalog::PriceSheetRow> edited;
    // Rebuilds the sheet's rows from the exported cells: column 0 is the variant id and column 6
    // the price. A price cell that is absent leaves the row's price unset.
    for (int r = 1; r <= rows; ++r) {
        catalog::PriceSheetRow row;
        row.variantId = static_cast<long long>(*grid->at({r, 0}).number);
        if (grid->count({r, 6}))
            row.price = grid->at({r, 6}).number;
        if (row.variantId == 5002)
            row.price = 333000;
        edited.push_back(row);
    }
    catalog::setJobPace(server, 0ms);
    httplib::MultipartFormDataItems form{{"file", catalog::writePriceSheet(edited), "prices.xlsx", "application/octet-stream"}};
    const auto upload = client().Post("/api/products/prices/import", headers(), form);
    ASSERT_EQ(upload->status, 202);
    const Json job = waitForJob(parsed(upload)["data"]["job"]["id"]);
    ASSERT_EQ(job["status"], "completed");
    // The four uploaded rows are all accounted for: 5002 with its new price is the one update, and
    // the other three are unchanged.
    EXPECT_EQ(job["result"]["updated"], 1);
    EXPECT_EQ(job["result"]["unchanged"], 3);
    EXPECT_EQ(job["result"]["failed"], 0);
    EXPECT_EQ(variant(5002)["price"], 333000);
}

// A file that cannot be read is refused by the request itself, while a readable one is accepted
// and its rows are judged inside the job, where a bad row does not stop the good ones.
TEST_F(CatalogRoutesTest, AnUploadRefusesUnreadableFilesAtOnceAndBadRowsOneByOne)
{
    catalog::setJobPace(server, 0ms);
    auto upload = [&](const std::string& content, const std::string& name) {
        return client().Post("/api/products/prices/import", headers(),
                             httplib::MultipartFormDataItems{{"file", content, name, "application/octet-stream"}});
    };
    // The lengths are given because a string built from a plain literal ends at its first zero
    // byte, and the second content begins with one. The first starts like a zip archive without
    // being one, and the last is empty.
    for (const std::string& broken : {std::string("PK\x03\x04garbage", 12), std::string("\x00\x01\x02", 3), std::string()}) {
        const auto res = upload(broken, "prices.xlsx");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422);
        EXPECT_TRUE(parsed(res)["errors"]["file"].is_array());
    }
    // The first price is written in Persian digits with separators and has to be read as 1900000.
    // Three rows are bad: an unknown variant, an id that is not a number, and a negative price.
    const std::string csv = "شناسه تنوع,قیمت,قیمت قبل از تخفیف\n"
                            "5001,۱٬۹۰۰٬۰۰۰,\n"
                            "999999,100,\n"
                            "abc,100,\n"
                            "5007,-5,\n"
                            "5008,1250000,\n";
    const auto res = upload(csv, "prices.csv");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 202);
    const Json job = waitForJob(parsed(res)["data"]["job"]["id"]);
    ASSERT_EQ(job["status"], "completed");
    const Json& result = job["result"];
    // The two good rows, 5001 and 5008, come out as one update and one unchanged price.
    EXPECT_EQ(result["updated"], 1);
    EXPECT_EQ(result["unchanged"], 1);
    EXPECT_EQ(result["failed"], 3);
    ASSERT_EQ(result["errors"].size(), 3u);
    // Rows are counted as a spreadsheet shows them, with the heading as row 1: 5001 is in row 2,
    // so 999999 is in row 3.
    EXPECT_EQ(result["errors"][0]["row"], 3);
    EXPECT_EQ(result["errors"][0]["variant_id"], 999999);
    // The id "abc" gives no number to report, so the error has only its row to go by.
    EXPECT_FALSE(result["errors"][1].contains("variant_id"));
    EXPECT_EQ(result["errors"][2]["variant_id"], 5007);
    EXPECT_EQ(variant(5001)["price"], 1900000);

    // A sheet without the variant column fails as a job.
    const Json failed = waitForJob(parsed(upload("name,price\nx,1\n", "a.csv"))["data"]["job"]["id"]);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_FALSE(failed["error_message"].get<std::string>().empty());
}

TEST_F(CatalogRoutesTest, GeneratedBarcodesAreUniqueEan13)
{
    // Holds the codes of all stores, not just store 1, as they were before anything is generated.
    std::set<std::string> before;
    size_t missing = 0;
    {
        std::lock_guard lock(server.mutex());
        // Each variant either adds its code to the set or counts as missing one. The lock is held
        // only for this block, ahead of the request.
        for (const Json& product : server.data()["products"])
            for (const Json& v : product["variants"])
                v["barcode"].is_string() ? void(before.insert(v["barcode"].get<std::string>())) : void(++missing);
    }
    ASSERT_GT(missing, 0u);
    const Json answer = parsed(post("/products/barcodes/bulk-generate", Json::object()));
    std::set<std::string> codes;
    size_t generated = 0;
    {
        std::lock_guard lock(server.mutex());
        for (const Json& product : server.data()["products"]) {
            // The request was made for store 1, so variants of other stores may still be without a
            // code.
            if (product["store_id"] != 1)
                continue;
            for (const Json& v : product["variants"]) {
                ASSERT_TRUE(v["barcode"].is_string());
                const std::string code = v["barcode"];
                // The insert reports false for a code already in the set, which is how a duplicate
                // within the store shows up.
                EXPECT_TRUE(codes.insert(code).second) << code;
                // Only new codes have to be EAN-13; older ones may have another form. A new code
                // that repeated one from any store would not be counted here, and the total would
                // then fall short of the one answered.
                if (!before.count(code)) {
                    ++generated;
                    EXPECT_TRUE(catalog::isEan13(code)) << code;
                }
            }
        }
    }
    EXPECT_EQ(answer["data"]["generated"], generated);
    EXPECT_FALSE(answer["message"].get<std::string>().empty());
    // After the first run no variant lacks a code, so a second run finds nothing to do.
    EXPECT_EQ(parsed(post("/products/barcodes/bulk-generate", Json::object()))["data"]["generated"], 0);
}

TEST_F(CatalogRoutesTest, LabelPdfsOpenAtTheirPresetsPageSize)
{
    // A variant without a code gets one when it is printed.
    long long withoutCode = 0;
    {
        std::lock_guard lock(server.mutex());
        // Takes the first variant of store 1 without a barcode; the zero start value marks that
        // none has been found yet.
        for (const Json& product : server.data()["products"])
            for (const Json& v : product["variants"])
                if (product["store_id"] == 1 && v["barcode"].is_null() && !withoutCode)
                    withoutCode = v["id"];
    }
    ASSERT_NE(withoutCode, 0);
    struct Case
    {
        const char* preset;
        // The page in points, 72 to the inch: 50 mm is 50 / 25.4 * 72 = 141.7 and 30 mm is 85.0.
        QSizeF points;
        int pages; // for 30 labels
    };
    const Case cases[] = {
        {"50x30", {141.7, 85.0}, 30},
        {"40x25", {113.4, 70.9}, 30},
        {"a4_24", {595.3, 841.9}, 2},
        {"a4_40", {595.3, 841.9}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // The copies add up to 20 + 10 = 30 labels. That is one page each on the single-label
        // presets, two pages on a4_24 and one on a4_40.
        const Json body{{"preset", c.preset},
                        {"show_price", true},
                        {"show_store_name", true},
                        {"show_sku", true},
                        {"items", {Json{{"variant_id", 5001}, {"copies", 20}}, Json{{"variant_id", withoutCode}, {"copies", 10}}}}};
        const auto res = post("/products/barcodes/print", body);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/pdf");
        // The buffer reads from these bytes and the document reads from the buffer, so they are
        // declared in this order and destroyed in the reverse one.
        QByteArray bytes = QByteArray::fromStdString(res->body);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        // The document is loaded from a device, so the page count and size are read only once it
        // reports that it is ready.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pdf.status() == QPdfDocument::Status::Ready; }, 5000));
        EXPECT_EQ(pdf.pageCount(), c.pages);
        const QSizeF size = pdf.pagePointSize(0);
        // One point of tolerance leaves room for rounding; that is about a third of a millimetre.
        EXPECT_NEAR(size.width(), c.points.width(), 1.0);
        EXPECT_NEAR(size.height(), c.points.height(), 1.0);
    }
    // The code made up for printing is also saved on the variant, so a later print carries the
    // same one.
    EXPECT_TRUE(catalog::isEan13(variant(withoutCode)["barcode"].get<std::string>()));

    // In turn: an unknown preset, no items, zero copies, and a variant the store does not own.
    const Json bad[] = {
        Json{{"preset", "a5"}, {"items", {Json{{"variant_id", 5001}, {"copies", 1}}}}},
        Json{{"preset", "50x30"}, {"items", Json::array()}},
        Json{{"preset", "50x30"}, {"items", {Json{{"variant_id", 5001}, {"copies", 0}}}}},
        Json{{"preset", "50x30"}, {"items", {Json{{"variant_id", 5016}, {"copies", 1}}}}}, // another store's
    };
    for (const Json& body : bad)
        EXPECT_EQ(post("/products/barcodes/print", body)->status, 422) << body.dump();
}

// What a label printer gets must read as it was meant: every text inside the
// page and clear of every other (heights measured at the page's own
// resolution), and bars a scanner decodes to the variant's code.
TEST_F(CatalogRoutesTest, LabelsReadBackWithTextsApartAndBarsThatScan)
{
    const std::string code = variant(5001)["barcode"].get<std::string>();
    const std::string sku = variant(5001)["sku"].get<std::string>();
    // The scan at the end compares against this code, so an empty one would make the test
    // meaningless.
    ASSERT_FALSE(code.empty());
    for (const char* preset : {"50x30", "40x25", "a4_24"}) {
        SCOPED_TRACE(preset);
        const Json body{{"preset", preset},
                        {"show_price", true},
                        {"show_store_name", true},
                        {"show_sku", true},
                        {"items", {Json{{"variant_id", 5001}, {"copies", 3}}}}};
        const auto res = post("/products/barcodes/print", body);
        ASSERT_TRUE(res && res->status == 200);
        QByteArray bytes = QByteArray::fromStdString(res->body);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pdf.status() == QPdfDocument::Status::Ready; }, 5000));
        // The page as a rectangle in points, against which the text boxes below are measured.
        const QRectF page(QPointF(0, 0), pdf.pagePointSize(0));
        const QPdfSelection all = pdf.getAllText(0);
        EXPECT_TRUE(all.text().contains(QString::fromStdString(sku))) << all.text().toStdString();
        QList<QRectF> boxes;
        // The selection gives its areas as polygons; their bounding rectangles are simpler to
        // compare and never smaller than the text area they enclose.
        for (const QPolygonF& polygon : all.bounds())
            boxes << polygon.boundingRect();
        // Guards the loops below, which would pass without checking anything if no text were
        // found.
        ASSERT_GE(boxes.size(), 3);
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            // Half a point of slack on each side lets a box touch the edge without failing over
            // rounding.
            EXPECT_TRUE(page.adjusted(-0.5, -0.5, 0.5, 0.5).contains(boxes[i])) << "box " << i << " leaves the page";
            // Starting at i + 1 compares each pair once and never a box with itself.
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                // Neighbouring runs of a line may touch by a sliver; text over text overlaps both ways.
                const QRectF both = boxes[i].intersected(boxes[j]);
                EXPECT_FALSE(both.width() > 1.0 && both.height() > 1.0) << "boxes " << i << " and " << j << " overlap";
            }
        }
        // 600 dpi: the narrowest bar of a 40 mm label is several pixels wide.
        const QSize pixels((page.size() * 600.0 / 72.0).toSize());
        // The page comes transparent: on white paper, as printed.
        QImage paper(pixels, QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before the image is converted.
        QPainter(&paper).drawImage(0, 0, pdf.render(0, pixels));
        const QImage gray = paper.convertToFormat(QImage::Format_Grayscale8);
        // The view only points into the image, so gray has to outlive the reading. The line length
        // is passed along because QImage pads its lines and they can be longer than the width.
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
        ZXing::DecodeHints hints;
        // Limits the reader to the two kinds of barcode a label may carry here, so other patterns
        // on the page are not taken for a code.
        hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::Code128);
        // Reads a single barcode. The copies on a page all show the same variant, so it does not
        // matter which of them is found.
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        ASSERT_TRUE(result.isValid());
        EXPECT_EQ(result.text(), code);
    }
}

// A downloaded sheet, changed and saved by another program, comes back as
// prices: what openpyxl writes (inline strings) and what LibreOffice writes
// (shared strings, styles), with a price typed as text in the second row.
TEST_F(CatalogRoutesTest, SheetsSavedByOtherProgramsUpload)
{
    // The files are uploaded one after the other to the same backend, and each job is waited for
    // before its prices are read.
    catalog::setJobPace(server, 0ms);
    struct Case
    {
        const char* file;
        int price;
    };
    // Each file carries a price of its own for variant 5001, so the second upload cannot pass on
    // what the first one left behind.
    const Case cases[] = {{"prices_openpyxl.xlsx", 1950000}, {"prices_libreoffice.xlsx", 2050000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(QStringLiteral(ORVANTA_SOURCE_DIR "/tests/devserver/fixtures/") + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string bytes = file.readAll().toStdString();
        // Reading the file directly first separates a fault in the sheet reader from one in the
        // upload route.
        const auto grid = catalog::readSheet(bytes);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->at({0, 0}).text, catalog::priceSheetHeadings()[0]);
        // Row 2, column 6 is the price typed as text. It must reach the variant as the number
        // 420000, which the last check of the loop confirms.
        EXPECT_EQ(grid->at({2, 6}).text, "420000");

        const auto res = client().Post("/api/products/prices/import", headers(),
                                       httplib::MultipartFormDataItems{{"file", bytes, c.file, "application/octet-stream"}});
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 202) << res->body;
        const Json job = waitForJob(parsed(res)["data"]["job"]["id"]);
        ASSERT_EQ(job["status"], "completed") << job.dump();
        // A price typed as text counts as a good row, so no row may fail.
        EXPECT_EQ(job["result"]["failed"], 0) << job.dump();
        EXPECT_EQ(variant(5001)["price"], c.price);
        EXPECT_EQ(variant(5002)["price"], 420000);
    }
}
