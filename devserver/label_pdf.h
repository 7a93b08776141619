#pragma once

// Barcode labels as a PDF: EAN-13 for a valid 13-digit code, else Code 128,
// encoded by zint and painted as vectors, texts in Vazirmatn (embedded).

#include <string>
#include <vector>

namespace orvanta::devserver::catalog {

struct LabelContent
{
    std::string productName;
    std::string variantLabel;
    std::string barcode;
    std::string sku;
    double price = 0;
};

struct LabelOptions
{
    std::string preset; // "50x30", "40x25", "a4_24" or "a4_40"
    bool showPrice = true;
    bool showStoreName = true;
    bool showSku = false;
    std::string storeName;
};

bool isLabelPreset(const std::string& preset);
// One entry per label to print (copies already spread out). Throws
// std::runtime_error without a running Qt GUI application.
std::string renderLabelPdf(const std::vector<LabelContent>& labels, const LabelOptions& options);

} // namespace orvanta::devserver::catalog
