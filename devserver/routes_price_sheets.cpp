// The price spreadsheet: its download (a row per variant of the products a
// list query matches) and its upload, which a catalog job applies.
#include "catalog_data.h"
#include "catalog_jobs.h"
#include "price_sheet.h"

#include <cmath>
#include <cstdlib>

namespace orvanta::devserver::catalog {

namespace {

// Writes a store's variant prices to a spreadsheet and takes the edited sheet back. The upload is
// handled in two stages: importPrices checks the file, finds the columns by their headings and
// queues the raw cells as a price_import job, and applyPriceImport later validates the cells and
// changes the variants row by row. A bad cell therefore shows up in the job's result, not in the
// upload's reply. The route handlers hold the server mutex around the export and import functions,
// which do not lock it themselves.
constexpr size_t maxUploadBytes = 10 * 1024 * 1024;

// Null, text and other non-numbers become no value, so a variant without a price exports without
// one instead of as 0.
std::optional<double> numberOf(const Json& value)
{
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}

// A price cell: a number, or text with digits of any script and grouping
// marks; none for an empty cell, an error for anything else.
struct ReadPrice
{
    // Separates a blank cell, which leaves a price alone, from an unreadable one, which fails the
    // row; value is unset in both cases.
    bool empty = false;
    std::optional<double> value;
};
ReadPrice readPrice(const Json& cell)
{
    if (cell.is_number())
        return {false, cell.get<double>()};
    // Null and other non-text cells turn into an empty string here and so count as empty below.
    std::string text = asciiDigits(cell.is_string() ? cell.get<std::string>() : std::string());
    std::string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ',' || c == ' ' || c == '\t')
            continue;
        // Both marks are two bytes long in UTF-8, so the pair is matched together and the extra
        // increment skips its second byte. For example, "1,250 000" is left as "1250000".
        if (i + 1 < text.size() && ((c == 0xD9 && static_cast<unsigned char>(text[i + 1]) == 0xAC)
                                    || (c == 0xD8 && static_cast<unsigned char>(text[i + 1]) == 0x8C))) {
            ++i; // Arabic thousands separator, Arabic comma
            continue;
        }
        clean += char(c);
    }
    if (clean.empty())
        return {true, std::nullopt};
    // The whole text must be used up by the parse: "12abc" stops at the "a" and is an error, not
    // 12. Infinities and NaN are refused too.
    char* end = nullptr;
    const double value = std::strtod(clean.c_str(), &end);
    if (end != clean.c_str() + clean.size() || !std::isfinite(value))
        return {false, std::nullopt};
    return {false, value};
}

// A cell absent from the grid becomes null, which importPrices relies on to spot blank rows. A
// number is preferred over the cell's text when both exist.
Json cellJson(const SheetGrid& grid, int row, int col)
{
    const auto it = grid.find({row, col});
    if (it == grid.end())
        return Json();
    if (it->second.number)
        return Json(*it->second.number);
    return Json(it->second.text);
}

// Searches the heading row, row 0, for any of the accepted names and returns its column, or -1 if
// none is there. Cell text is trimmed first, but the match is otherwise exact. If several headings
// match, the first in grid order wins, not the first in names.
int columnOf(const SheetGrid& grid, std::initializer_list<const char*> names)
{
    for (const auto& [place, cell] : grid) {
        if (place.first != 0)
            continue;
        const std::string heading = trimmed(cell.text);
        for (const char* name : names) {
            if (heading == name)
                return place.second;
        }
    }
    return -1;
}

Reply exportPrices(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    // readListQuery either fills the query or hands back the refusal to send.
    ListQuery query;
    if (auto refused = readListQuery(request, query))
        return *refused;
    std::vector<PriceSheetRow> rows;
    for (const Json* product : matching(server, storeIdOf(caller), query)) {
        for (const Json& variant : product->value("variants", Json::array())) {
            if (!variant.is_object())
                continue;
            PriceSheetRow row;
            row.variantId = idOf(variant.value("id", Json())).value_or(0);
            row.productId = idOf(product->value("id", Json())).value_or(0);
            row.productName = product->value("name", std::string());
            std::string label;
            // Held in a local because items() only refers to the object it walks, which must
            // outlive the loop.
            const Json attributes = variant.value("attributes_json", Json::object());
            // Joins the attribute values without their names: values "red" and 42 give "red - 42".
            // Values that are not strings are written as JSON.
            for (const auto& [name, value] : attributes.items())
                label += (label.empty() ? "" : " - ") + (value.is_string() ? value.get<std::string>() : value.dump());
            row.variantLabel = label;
            // The type check also proves the key exists, which operator[] on a const object
            // requires.
            row.sku = variant.value("sku", Json()).is_string() ? variant["sku"].get<std::string>() : "";
            row.barcode = variant.value("barcode", Json()).is_string() ? variant["barcode"].get<std::string>() : "";
            row.price = numberOf(variant.value("price", Json()));
            row.compareAtPrice = numberOf(variant.value("compare_at_price", Json()));
            row.stock = onHandOf(variant);
            rows.push_back(row);
        }
    }
    Reply reply;
    reply.body = writePriceSheet(rows);
    reply.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return reply;
}

// Reads the upload and queues it, changing no prices; the 202 reply carries the job. Write
// permission is checked before the file is looked at.
Reply importPrices(DevServer& server, const RecordedRequest& request)
{
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (!canWrite(caller.role))
        return Reply::error(403, "اجازه تغییر قیمت ندارید.");
    const RecordedRequest::Part* file = nullptr;
    for (const auto& part : request.parts) {
        // Parts without a filename are ignored, and if several files carry this name the last one
        // is used.
        if (part.name == "file" && !part.filename.empty())
            file = &part;
    }
    if (!file)
        return Reply::validation("file", "فایل اکسل را انتخاب کنید.");
    // Checked before parsing, so an oversized file is never unpacked. Exactly 10 MiB still passes.
    if (file->content.size() > maxUploadBytes)
        return Reply::validation("file", "حجم فایل بیش از حد مجاز است.");
    const std::optional<SheetGrid> grid = readSheet(file->content);
    if (!grid)
        return Reply::validation("file", "فایل قابل خواندن نیست؛ یک فایل xlsx یا csv بفرستید.");
    const int variantColumn = columnOf(*grid, {"شناسه تنوع", "variant_id"});
    const int priceColumn = columnOf(*grid, {"قیمت", "price"});
    const int compareColumn = columnOf(*grid, {"قیمت قبل از تخفیف", "compare_at_price"});
    Json rows = Json::array();
    int lastRow = 0;
    for (const auto& [place, cell] : *grid)
        lastRow = std::max(lastRow, place.first);
    // Starts at 1 to pass over the headings. Without a variant column the loop does not run, and
    // the flag stored with the job makes applyPriceImport fail as a whole.
    for (int r = 1; r <= lastRow && variantColumn >= 0; ++r) {
        const Json variant = cellJson(*grid, r, variantColumn);
        const Json price = priceColumn >= 0 ? cellJson(*grid, r, priceColumn) : Json();
        const Json compare = compareColumn >= 0 ? cellJson(*grid, r, compareColumn) : Json();
        // Rows blank in all three columns are dropped, so gaps in the sheet are not reported as
        // failures.
        if (variant.is_null() && price.is_null() && compare.is_null())
            continue;
        // Grid rows count from 0 and spreadsheet rows from 1, so grid row 1 is reported as row 2,
        // where the user finds it.
        rows.push_back(Json{{"row", r + 1}, {"variant_id", variant}, {"price", price}, {"compare_at_price", compare}});
    }
    const Json job = queueJob(server, storeIdOf(caller), "price_import",
                              Json{{"rows", rows}, {"has_variant_column", variantColumn >= 0}});
    return Reply::json(Json{{"message", "فایل در صف پردازش قرار گرفت."}, {"data", Json{{"job", job}}}}, 202);
}

} // namespace

// Applies the queued rows one at a time: a refused row is counted and listed in errors while the
// others still go through. Throws if the sheet had no variant column. Rows are compared with the
// current data, so a second row repeating the same prices for a variant counts as unchanged.
Json applyPriceImport(DevServer& server, long long storeId, const Json& payload)
{
    if (!payload.value("has_variant_column", false))
        throw std::runtime_error("ستون «شناسه تنوع» در فایل نیست.");
    long long updated = 0, unchanged = 0, failed = 0, pushOk = 0, pushFailed = 0;
    Json errors = Json::array();
    const Json* store = findStore(server, storeId);
    const bool pushes = store && pushesPrices(*store);
    // Records one failed row; variant_id is left out of the error when the id itself could not be
    // read.
    auto refuse = [&](const Json& row, const Json& variantId, const std::string& message) {
        ++failed;
        Json error{{"row", row.value("row", Json())}};
        if (!variantId.is_null())
            error["variant_id"] = variantId;
        error["message"] = message;
        errors.push_back(error);
    };
    for (const Json& row : payload.value("rows", Json::array())) {
        const Json cell = row.value("variant_id", Json());
        const ReadPrice id = readPrice(cell);
        // Accepts positive whole numbers only: 12 and 12.0 give 12, while 0, -3 and 12.5 are
        // refused.
        const auto variantId = id.value && *id.value > 0 && std::floor(*id.value) == *id.value
                                   ? std::optional<long long>(static_cast<long long>(*id.value))
                                   : std::nullopt;
        if (!variantId) {
            refuse(row, Json(), "شناسه تنوع نامعتبر است.");
            continue;
        }
        auto [product, variant] = findVariant(server, storeId, *variantId);
        if (!variant) {
            refuse(row, *variantId, "تنوعی با این شناسه پیدا نشد.");
            continue;
        }
        // Edits go to a copy, so a row with a good price and a bad compare_at_price changes
        // neither.
        Json next = *variant;
        bool bad = false;
        for (const char* key : {"price", "compare_at_price"}) {
            const ReadPrice price = readPrice(row.value(key, Json()));
            // An empty cell keeps the stored value; it does not clear it.
            if (price.empty)
                continue;
            // Zero is allowed; negative or unreadable prices reject the row.
            if (!price.value || *price.value < 0) {
                bad = true;
                break;
            }
            // Prices are stored as whole numbers, so 1999.5 becomes 2000.
            next[key] = std::llround(*price.value);
        }
        if (bad) {
            refuse(row, *variantId, "قیمت نامعتبر است.");
            continue;
        }
        // Rows that change nothing leave updated_at alone and count towards no push.
        if (next == *variant) {
            ++unchanged;
            continue;
        }
        *variant = next;
        (*product)["updated_at"] = nowIso();
        // Push results are counted for updated variants of wordpress products only, and only if
        // the store pushes prices; the product's wordpress_push_fails flag decides which counter
        // grows.
        ++updated;
        if (product->value("source", std::string()) == "wordpress" && pushes)
            ++(product->value("wordpress_push_fails", false) ? pushFailed : pushOk);
    }
    return Json{{"updated", updated}, {"unchanged", unchanged},    {"failed", failed},
                {"push_ok", pushOk},  {"push_failed", pushFailed}, {"errors", errors}};
}

void registerPriceSheetRoutes(DevServer& server)
{
    server.route("GET", "/products/prices/export", [&server](const RecordedRequest& request, const std::smatch&) {
        // Held until the reply is built, because the export reads products through pointers into
        // the shared data.
        std::lock_guard lock(server.mutex());
        advanceJobs(server);
        return exportPrices(server, request);
    });
    server.route("POST", "/products/prices/import", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        advanceJobs(server);
        return importPrices(server, request);
    });
}

} // namespace orvanta::devserver::catalog
