/*
 * Moves stored media links onto the scheme, host and port of the API base in use now.
 * resolveMediaUrl() checks the text, answers forms that start with a slash at once, gives a bare
 * host and path an https scheme, and then decides by host: one that belongs to a configured base
 * moves, a foreign one keeps its text, and a loopback one moves depending on path and port. The
 * configuration is read again on each call that passes the checks.
 */
#include "core/media/media_url.h"

#include "config/app_config.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace orvanta {

namespace {

struct Origin
{
    QString scheme;
    QString host;
    int port = -1; // only when the base names one
    QString text;  // scheme://host[:port]
};

Origin activeOrigin()
{
    const QUrl base(AppConfig::apiBaseUrl());
    Origin origin;
    origin.scheme = base.scheme().isEmpty() ? QStringLiteral("https") : base.scheme();
    origin.host = base.host();
    origin.port = base.port();
    QUrl url;
    url.setScheme(origin.scheme);
    url.setHost(origin.host);
    url.setPort(origin.port);
    // Built from three parts only, so a base path such as /v1 is dropped and no slash ends the
    // text; callers bring their own.
    origin.text = url.toString(QUrl::FullyEncoded);
    return origin;
}

QSet<QString> configuredHosts()
{
    QSet<QString> hosts;
    for (const QString& base : AppConfig::apiBaseUrls()) {
        const QUrl url(base);
        // Just the host is kept: a link to a configured host moves whatever scheme or port it
        // names.
        if (url.isValid() && !url.host().isEmpty())
            hosts.insert(url.host().toLower());
    }
    return hosts;
}

bool isLocalHost(const QString& host)
{
    // QUrl::host() gives an IPv6 address without its brackets, hence the plain ::1.
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

int defaultPort(const QString& scheme)
{
    return scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// QUrl quietly repairs a stray "%"; such a reference is broken, not a URL.
bool hasMalformedEscape(const QString& text)
{
    const auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%'))
            continue;
        // In "a%4" the sign is at 1, and 1 + 2 reaches the size of 3, so the escape is cut short;
        // "%20" passes.
        if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
            return true;
    }
    return false;
}

// Puts the link on the active origin, keeping its user info, path, query and
// fragment exactly as written.
QString onActiveOrigin(const QString& urlText, const QUrl& url, const Origin& origin)
{
    const qsizetype authorityStart = urlText.indexOf(QLatin1String("//"));
    if (authorityStart < 0) {
        QUrl moved = url;
        moved.setScheme(origin.scheme);
        moved.setHost(origin.host);
        moved.setPort(origin.port);
        return moved.toString(QUrl::FullyEncoded);
    }
    qsizetype authorityEnd = urlText.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = urlText.indexOf(end, authorityStart + 2);
        if (at >= 0)
            authorityEnd = std::min(authorityEnd, at);
    }
    const QString authority = urlText.mid(authorityStart + 2, authorityEnd - authorityStart - 2);
    const qsizetype userInfoEnd = authority.lastIndexOf(QLatin1Char('@'));
    const QString userInfo = userInfoEnd >= 0 ? authority.left(userInfoEnd + 1) : QString();
    // Scheme length plus 3 skips "://": for "https" the cut is at 8. The link's own port goes with
    // its old host.
    const QString originAuthority = origin.text.mid(origin.scheme.size() + 3);
    return origin.scheme + QStringLiteral("://") + userInfo + originAuthority + urlText.mid(authorityEnd);
}

} // namespace

QString resolveMediaUrl(const std::optional<QString>& reference)
{
    if (!reference)
        return {};
    const QString text = reference->trimmed();
    if (text.isEmpty())
        return {};
    const QUrl parsed(text);
    if (!parsed.isValid() || hasMalformedEscape(text))
        return {};

    const Origin origin = activeOrigin();
    // Tested before the single slash, which would match too. Just the scheme is added; the host
    // stays, even a configured one.
    if (text.startsWith(QLatin1String("//")))
        return origin.scheme + QLatin1Char(':') + text;
    if (text.startsWith(QLatin1Char('/')))
        return origin.text + text;

    QString urlText = text;
    QUrl url = parsed;
    if (url.scheme().isEmpty()) {
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString first = segments.isEmpty() ? QString() : segments.first();
        // "storage/a.jpg" is a path, as its first segment has no dot; "cdn.example/a.jpg" goes on
        // as a host name.
        if (!first.contains(QLatin1Char('.')) && first != QLatin1String("localhost"))
            return origin.text + QLatin1Char('/') + text;
        // Starts with a host name.
        urlText = QStringLiteral("https://") + text;
        url = QUrl(urlText);
        if (!url.isValid())
            return {};
    }

    const QString host = url.host().toLower();
    if (configuredHosts().contains(host))
        return onActiveOrigin(urlText, url, origin);
    if (!isLocalHost(host))
        return urlText;

    // A link from a developer's local backend: move it unless it names another
    // local service by its own port.
    const int originPort = origin.port >= 0 ? origin.port : defaultPort(origin.scheme);
    const int urlPort = url.port() >= 0 ? url.port() : defaultPort(url.scheme());
    // With an https origin that names no port, localhost:5000 stays (5000 against 443) unless its
    // path holds /storage/. A link without a port moves even when the two schemes' default ports
    // differ.
    if (url.path().contains(QLatin1String("/storage/")) || urlPort == originPort || url.port() < 0)
        return onActiveOrigin(urlText, url, origin);
    return urlText;
}

} // namespace orvanta
