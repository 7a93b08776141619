/*
 * Brings imported attribute data within one length limit. The trimming and cutting happen in clip;
 * sanitize applies it to a list of attributes, and sanitizeDraft does so for a whole draft, using
 * the same clip on the variants' pairs so that a name cut in an attribute is cut alike in the
 * variants. No state is kept: inputs are only read and new values are returned.
 */
#include "core/catalog/import_attribute_limits.h"

#include <algorithm>

namespace orvanta {

namespace {

// Trailing white space only, as QString::trimmed cuts both ends.
QString chopTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QString ImportAttributeLimits::clip(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= maxLength)
        return trimmed;
    // The cut may fall right after a space inside the text, so the end is trimmed again: 99
    // letters, a space and more text give the 99 letters.
    return chopTrailingSpace(trimmed.left(maxLength));
}

QList<ProductImportAttribute> ImportAttributeLimits::sanitize(const QList<ProductImportAttribute>& attributes)
{
    QList<ProductImportAttribute> result;
    for (const ProductImportAttribute& attribute : attributes) {
        const QString name = clip(attribute.name);
        if (name.isEmpty())
            continue;
        QStringList options;
        for (const QString& option : attribute.options) {
            const QString value = clip(option);
            // Compared after clipping, so two long options that differ only past the 100th code
            // unit become one.
            if (!value.isEmpty() && !options.contains(value))
                options.append(value);
        }
        if (options.isEmpty())
            continue;
        result.append(ProductImportAttribute{name, options, attribute.usedForVariations});
    }
    return result;
}

ProductImportDraft ImportAttributeLimits::sanitizeDraft(const ProductImportDraft& draft)
{
    ProductImportDraft result = draft;
    result.attributes = sanitize(draft.attributes);
    // The copied variants are emptied first, as the loop appends the cleaned ones anew.
    result.variants.clear();
    const bool simple = draft.type == QLatin1String("simple");
    for (const ProductImportVariant& variant : draft.variants) {
        ProductImportVariant clean = variant;
        clean.attributes.clear();
        for (const auto& [rawName, rawValue] : variant.attributes) {
            const QString name = clip(rawName);
            const QString value = clip(rawValue);
            if (name.isEmpty() || value.isEmpty())
                continue;
            auto same = std::find_if(clean.attributes.begin(), clean.attributes.end(),
                                     [&name](const auto& pair) { return pair.first == name; });
            if (same != clean.attributes.end())
                same->second = value;
            else
                clean.attributes.append({name, value});
        }
        // A variant without pairs survives only when the type is exactly "simple"; every other
        // type is treated as variable here.
        if (!clean.attributes.isEmpty() || simple)
            result.variants.append(clean);
    }
    return result;
}

} // namespace orvanta
