/*
 * Carries an import draft through a review where its name, description and price are held as
 * editable text. fromDraft copies the draft and seeds the texts, and toDraft lays them back over
 * the copy. The price text matters for simple products only: priceText writes it and cleanPrice
 * reads it.
 */
#include "features/catalog/product_import/catalog_import_review_item.h"

#include "core/l10n/app_formatters.h"

#include <cmath>

namespace orvanta::catalog {

CatalogImportReviewItem CatalogImportReviewItem::fromDraft(const ProductImportDraft& draft)
{
    CatalogImportReviewItem item;
    item.draft = draft;
    item.name = draft.name;
    item.description = draft.description;
    item.price = priceText(draft);
    return item;
}

QString CatalogImportReviewItem::unknownOutcomeText()
{
    return QStringLiteral("معلوم نیست ذخیره شد؛ پیش از تکرار، آن را در فهرست محصولات ببینید.");
}

QString CatalogImportReviewItem::priceText(const ProductImportDraft& draft)
{
    if (draft.type != QLatin1String("simple") || !draft.price || *draft.price <= 0)
        return {};
    const double price = *draft.price;
    // Whole prices below 1e15 are written without decimals, others with two: 125000.0 gives 125000
    // and 12.5 gives 12.50.
    return price == std::trunc(price) && std::fabs(price) < 1e15 ? QString::number(qint64(price)) : QString::number(price, 'f', 2);
}

bool CatalogImportReviewItem::hasVariants() const
{
    return draft.type == QLatin1String("variable") && !draft.variants.isEmpty();
}

std::optional<double> CatalogImportReviewItem::cleanPrice(const QString& text)
{
    QString cleaned = AppFormatters::toEnDigits(text);
    // The comma, the Arabic comma and the Persian thousands separator.
    for (const QChar separator : {QChar(u','), QChar(u'\u060C'), QChar(u'\u066C'), QChar(u' ')})
        cleaned.remove(separator);
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// An empty name or unreadable price keeps the draft's own, while an empty description takes the
// chosen name.
ProductImportDraft CatalogImportReviewItem::toDraft() const
{
    ProductImportDraft out = draft;
    const QString chosenName = name.trimmed();
    out.name = chosenName.isEmpty() ? draft.name : chosenName;
    const QString chosenDescription = description.trimmed();
    out.description = chosenDescription.isEmpty() ? out.name : chosenDescription;
    if (draft.type == QLatin1String("simple")) {
        if (const auto typed = cleanPrice(price))
            out.price = typed;
    }
    return out;
}

} // namespace orvanta::catalog
