#pragma once

#include "core/catalog/product_import_draft.h"

namespace orvanta {

// The one length limit of attribute data: names, option values and the
// name/value pairs of variants are trimmed and cut to 100 UTF-16 code
// units, and what is left empty is dropped. Importers pass what they build
// through it and the product editor passes every draft through it again.
class ImportAttributeLimits final
{
public:
    static constexpr int maxLength = 100;

    // Trimmed; beyond the limit, its first 100 code units with trailing
    // white space removed.
    static QString clip(const QString& text);
    // Clipped names and options; blank and repeated options dropped (the
    // first occurrence keeps its place), attributes left without a name or
    // an option dropped. Two attributes of one name both stay.
    static QList<ProductImportAttribute> sanitize(const QList<ProductImportAttribute>& attributes);
    // The draft with sanitized attributes and variants whose pairs are
    // clipped (blank ones skipped, a repeated name replacing the earlier
    // value in its place); a variable product drops variants left with no
    // pair. Everything else is carried over as it is.
    static ProductImportDraft sanitizeDraft(const ProductImportDraft& draft);

    ImportAttributeLimits() = delete;
};

} // namespace orvanta
