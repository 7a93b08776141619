#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvanta {

// An image address found on an outside page, made absolute against the page
// it came from as a browser would ("/img/a.jpg", "img/a.jpg", "//cdn/a.jpg"):
// each source resolves its own, since one source's origin means nothing for
// another's paths. An absolute address stays as written; none when it is
// blank or ends up neither http nor https.
std::optional<QString> imageAddressOnPage(const QString& address, const QUrl& page);
// The same for a list, in order, each once.
QStringList imageAddressesOnPage(const QStringList& addresses, const QUrl& page);

} // namespace orvanta
