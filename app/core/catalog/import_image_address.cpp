/*
 * Turns an image address found on a page into an absolute http or https one, or into nothing; the
 * list form runs each address through the single form.
 */
#include "core/catalog/import_image_address.h"

namespace orvanta {

namespace {

bool isWebScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> imageAddressOnPage(const QString& address, const QUrl& page)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl reference(text);
    if (!reference.isValid())
        return std::nullopt;
    // QUrl calls an address relative when it has no scheme, so "//cdn/a.jpg" goes on to be
    // resolved, while a "data:" address ends here with nothing.
    if (!reference.isRelative())
        return isWebScheme(reference.scheme()) && !reference.host().isEmpty() ? std::optional<QString>(text) : std::nullopt;
    if (!page.isValid() || !isWebScheme(page.scheme()))
        return std::nullopt;
    const QUrl resolved = page.resolved(reference);
    if (!isWebScheme(resolved.scheme()) || resolved.host().isEmpty())
        return std::nullopt;
    return resolved.toString(QUrl::FullyEncoded);
}

QStringList imageAddressesOnPage(const QStringList& addresses, const QUrl& page)
{
    QStringList out;
    for (const QString& address : addresses) {
        // Repeats are looked for after resolving, so "/a.jpg" and "//host/a.jpg" on a page of that
        // host count once.
        if (const std::optional<QString> url = imageAddressOnPage(address, page); url && !out.contains(*url))
            out << *url;
    }
    return out;
}

} // namespace orvanta
