#pragma once

#include "core/catalog/product_import_draft.h"

#include <QString>

#include <optional>

namespace orvanta::catalog {

// One product of the catalog review: the draft as fetched, the name,
// description and price as the user left them, and how its save went.
struct CatalogImportReviewItem
{
    enum class Outcome {
        pending,
        saved,
        failed,
        // The request may have reached the backend before its answer was lost:
        // never sent again, the product list tells.
        unknown,
    };

    ProductImportDraft draft;
    QString name;
    QString description;
    QString price;

    Outcome outcome = Outcome::pending;
    // The new product's id; none when the backend did not say it.
    std::optional<qint64> productId;
    QString failure;

    static CatalogImportReviewItem fromDraft(const ProductImportDraft& draft);
    // What an item whose outcome is unknown says: see the product list before trying again.
    static QString unknownOutcomeText();

    // Whether the draft is a variable product with its variants (no price of its own).
    bool hasVariants() const;
    // The draft as it is saved: the edited name (else the draft's), the
    // edited description (else the chosen name), the edited price of a simple
    // product when it reads (else the draft's).
    ProductImportDraft toDraft() const;

    // A typed price: Persian and Arabic digits as ASCII, thousands separators
    // and spaces dropped; none for an empty or unreadable text.
    static std::optional<double> cleanPrice(const QString& text);
    // The price field's starting text: the amount of a simple draft above 0.
    static QString priceText(const ProductImportDraft& draft);
};

} // namespace orvanta::catalog
