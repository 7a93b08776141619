#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {

// One attribute of a found product: a heading (a colour, a size) and its
// values in display order.
struct ProductImportAttribute
{
    QString name;
    QStringList options;
    // The attribute spans the product's variants (otherwise it only describes).
    bool usedForVariations = false;

    friend bool operator==(const ProductImportAttribute&, const ProductImportAttribute&) = default;
};

// One combination of a variable product. Amounts are in Toman.
struct ProductImportVariant
{
    // Attribute name to this variant's value, in attribute order.
    QList<QPair<QString, QString>> attributes;
    std::optional<double> price;
    std::optional<qint64> compareAtPrice;
    // The importers set 0.
    qint64 stock = 0;

    friend bool operator==(const ProductImportVariant&, const ProductImportVariant&) = default;
};

// A product an importer found, on its way into the product editor or a
// batch save. Plain values: whoever receives one copies what it needs.
struct ProductImportDraft
{
    QString name;
    QString description;
    QString type = QStringLiteral("simple"); // "simple" or "variable"
    std::optional<double> price;
    std::optional<qint64> compareAtPrice;
    std::optional<QString> sku;
    QList<ProductImportAttribute> attributes;
    QList<ProductImportVariant> variants;
    QStringList imageUrls;
    // Short name of the source for the editor's banner ("ترب").
    QString sourceLabel;

    friend bool operator==(const ProductImportDraft&, const ProductImportDraft&) = default;
};

// One row of an importer's search results.
struct ProductImportSearchHit
{
    QString id;
    QString title = QStringLiteral("محصول");
    std::optional<QString> imageUrl;
    // The amount followed by " تومان".
    std::optional<QString> priceLabel;
    std::optional<QString> subtitle;

    friend bool operator==(const ProductImportSearchHit&, const ProductImportSearchHit&) = default;
};

} // namespace orvanta
