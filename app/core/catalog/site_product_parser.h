#pragma once

#include "core/catalog/product_import_draft.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {

// A product found in a shop's page. Amounts are in Toman.
struct SiteHtmlProduct
{
    // Trimmed, never empty.
    QString name;
    // Plain text; may be empty.
    QString description;
    std::optional<QString> sku;
    std::optional<double> price;
    // Present only when above the price.
    std::optional<qint64> compareAtPrice;
    // Absolute addresses in page order, each once.
    QStringList imageUrls;

    friend bool operator==(const SiteHtmlProduct&, const SiteHtmlProduct&) = default;
};

// Finds a product in a shop page's HTML: first a schema.org Product node of
// its JSON-LD blocks (with its offers), else its Open Graph, Twitter-card and
// product meta tags. Malformed blocks, missing keys and unparseable values give
// less data, never an error. Each call reads the page a few times with
// regular expressions and keeps nothing.
class SiteJsonLdProductParser final
{
public:
    static std::optional<SiteHtmlProduct> parse(const QString& html);
    // A simple draft of the product, through ImportAttributeLimits::sanitizeDraft.
    static ProductImportDraft toDraft(const SiteHtmlProduct& product, const QString& sourceLabel);
    // Rial ("IRR", "ریال", any case) to Toman by ten; any other currency
    // unchanged; to the nearest whole number, halves away from zero.
    static qint64 currencyToToman(double amount, const QString& currency);
    // The content of the page's meta tag whose property or name is the key
    // (either attribute order), trimmed; none when no tag has it.
    static std::optional<QString> metaContent(const QString& html, const QString& key);
    // Shopfa's price element (id "ProductPrice" with "data-price"), in Toman.
    static std::optional<double> shopfaDomPriceToman(const QString& html);

    SiteJsonLdProductParser() = delete;
};

} // namespace orvanta
