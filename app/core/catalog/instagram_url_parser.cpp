/*
 * Turns one line of user input into a username or a canonical post address, with no network
 * access. parse tries three readings in order: text that starts with "@", an absolute link, then a
 * bare name. A link goes to parseLink, which settles the host before it looks at the path. Input
 * that fits no reading ends in refuse, so a caller gets a filled result or a
 * ProductImportException.
 */
#include "core/catalog/instagram_url_parser.h"

#include "config/app_config.h"
#include "core/catalog/product_import_exception.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvanta {

namespace {

[[noreturn]] void refuse(const char* message)
{
    throw ProductImportException(QString::fromUtf8(message));
}

// Gives an empty string instead of throwing, so each caller refuses with its own message. Leading
// "@", "/" and spaces are dropped first: "/@Shop.One" becomes "shop.one".
QString normalizeUsername(const QString& text)
{
    QString name = text.toLower().trimmed();
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('@') || name.at(start) == QLatin1Char('/') || name.at(start).isSpace()))
        ++start;
    name = name.mid(start);
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9._]{1,30}$"));
    return valid.match(name).hasMatch() ? name : QString();
}

InstagramUrlParseResult profile(const QString& username)
{
    return {InstagramUrlParseResult::Kind::profile, username, std::nullopt};
}

InstagramUrlParseResult parseLink(const QUrl& url)
{
    const QString host = url.host().toLower();
    const AppConfig::ImportOrigins origins = AppConfig::importOrigins();
    const QString& domain = origins.instagramDomain;
    // The host canonical links are written with is always one of them.
    const QString canonicalHost = QUrl(origins.instagramWeb).host().toLower();
    // The whole host is compared, so one that merely ends with the domain is refused unless it is
    // the canonical host.
    if (host != domain && host != QStringLiteral("www.") + domain && host != QStringLiteral("m.") + domain && host != canonicalHost)
        refuse("فقط لینک‌های اینستاگرام پشتیبانی می‌شوند.");
    // Split before decoding: an encoded "/" stays inside its segment.
    QStringList segments;
    for (const QString& encoded : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QUrl::fromPercentEncoding(encoded.toLatin1());
    if (segments.isEmpty())
        refuse("مسیر لینک اینستاگرام نامعتبر است.");
    const QString first = segments.first().toLower();
    static const QStringList postKinds{QStringLiteral("p"), QStringLiteral("reel"), QStringLiteral("reels"), QStringLiteral("tv")};
    if (postKinds.contains(first)) {
        if (segments.size() < 2)
            refuse("کد پست اینستاگرام در لینک یافت نشد.");
        // The code keeps its letter case and later segments are ignored: a path of "/reel/AbC/x"
        // gives "/p/AbC/".
        return {InstagramUrlParseResult::Kind::post, std::nullopt, InstagramUrlParser::canonicalPostUrl(segments.at(1))};
    }
    static const QStringList unsupported{QStringLiteral("explore"), QStringLiteral("stories"), QStringLiteral("direct"),
                                         QStringLiteral("accounts"), QStringLiteral("about"), QStringLiteral("legal")};
    // These words would pass as usernames, so they must be refused before the name is read.
    if (unsupported.contains(first))
        refuse("این نوع لینک اینستاگرام پشتیبانی نمی‌شود.");
    const QString username = normalizeUsername(segments.first());
    if (username.isEmpty())
        refuse("نام کاربری در لینک یافت نشد.");
    return profile(username);
}

} // namespace

QString InstagramUrlParser::canonicalPostUrl(const QString& code)
{
    // The code as one path segment: nothing in it leaves "/p/…/".
    return AppConfig::importOrigins().instagramWeb + QStringLiteral("/p/") + QString::fromLatin1(QUrl::toPercentEncoding(code))
        + QLatin1Char('/');
}

InstagramUrlParseResult InstagramUrlParser::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        refuse("آدرس یا نام کاربری اینستاگرام را وارد کنید.");
    if (text.startsWith(QLatin1Char('@'))) {
        const QString username = normalizeUsername(text.mid(1));
        if (username.isEmpty())
            refuse("نام کاربری معتبر نیست.");
        return profile(username);
    }
    const QUrl url(text, QUrl::StrictMode);
    // Both scheme and host are required, so "shop.name" falls through to the bare name below,
    // while a link typed without its scheme is refused there for its "/".
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
        return parseLink(url);
    static const QRegularExpression bare(QStringLiteral("^[a-zA-Z0-9._]{1,30}$"));
    if (!bare.match(text).hasMatch())
        refuse("لینک پست یا نام کاربری (@username) معتبر نیست.");
    // The pattern lets capitals through; lowering them here keeps the username rule of the result.
    return profile(text.toLower());
}

} // namespace orvanta
