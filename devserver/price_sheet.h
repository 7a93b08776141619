#pragma once

// The price spreadsheet: written as xlsx (a row per variant, texts as text
// cells, never a formula), and read back from xlsx or csv.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::devserver::catalog {

struct PriceSheetRow
{
    long long variantId = 0;
    long long productId = 0;
    std::string productName;
    std::string variantLabel;
    std::string sku;
    std::string barcode;
    std::optional<double> price;
    std::optional<double> compareAtPrice;
    long long stock = 0;
};

// The columns' headings, in order.
const std::vector<std::string>& priceSheetHeadings();
// The xlsx file's bytes; throws std::runtime_error when it cannot be written.
std::string writePriceSheet(const std::vector<PriceSheetRow>& rows);

// A read cell: text, or a number.
struct SheetCell
{
    std::string text;
    std::optional<double> number;
};
// The first sheet's cells by (row, column), both from 0.
using SheetGrid = std::map<std::pair<int, int>, SheetCell>;
// An xlsx file (by its zip signature) or csv text; none when it cannot be read.
std::optional<SheetGrid> readSheet(const std::string& bytes);

} // namespace orvanta::devserver::catalog
