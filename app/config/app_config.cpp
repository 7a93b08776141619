/*
 * Serves the build's compiled-in addresses, phone and links through static getters. Values that
 * tests may replace, along with the active API base, live in one ConfigState that state() hands
 * out, while the rest are read straight from their build macros. The active base starts empty and
 * changes through setActiveApiBaseUrl(), after which apiBaseUrl() and the hub and download
 * addresses built on it follow. Nothing is cached from it, so a switch shows on the next call.
 */
#include "config/app_config.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

// The member initialisers are the build's values, so a freshly constructed object is also what
// resetForTesting() restores.
struct ConfigState
{
    QStringList bases{QStringLiteral(ORVANTA_API_BASE_PRIMARY), QStringLiteral(ORVANTA_API_BASE_FALLBACK)};
    QString supportPhone = QStringLiteral(ORVANTA_SUPPORT_PHONE);
    QString active;
    AppConfig::ImportOrigins importOrigins{
        withoutTrailingSlashes(QStringLiteral(ORVANTA_DIGIKALA_API_BASE)),
        withoutTrailingSlashes(QStringLiteral(ORVANTA_TOROB_API_BASE)),
        withoutTrailingSlashes(QStringLiteral(ORVANTA_TOROB_WEB_ORIGIN)),
        withoutTrailingSlashes(QStringLiteral(ORVANTA_BASALAM_API_BASE)),
        withoutTrailingSlashes(QStringLiteral(ORVANTA_BASALAM_WEB_ORIGIN)),
        QStringLiteral(ORVANTA_INSTAGRAM_WEB_DOMAIN).toLower(),
        withoutTrailingSlashes(QStringLiteral(ORVANTA_INSTAGRAM_WEB_ORIGIN)),
        QStringLiteral(ORVANTA_INSTAGRAM_APP_ID),
    };
};

ConfigState& state()
{
    // Built on the first call, so use during static initialisation does not depend on the order of
    // source files.
    static ConfigState s;
    return s;
}

} // namespace

QString withoutTrailingSlashes(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QStringList AppConfig::apiBaseUrls()
{
    return state().bases;
}

QString AppConfig::apiBaseUrl()
{
    const auto& s = state();
    if (!s.active.isEmpty())
        return s.active;
    // The primary is returned as configured, whereas an active base has already lost its trailing
    // slashes.
    return s.bases.isEmpty() ? QString() : s.bases.first();
}

void AppConfig::setActiveApiBaseUrl(const QString& url)
{
    // Both sides are trimmed before comparing, so "host/api/" selects a configured "host/api"; the
    // trimmed form is what gets stored.
    const QString wanted = withoutTrailingSlashes(url);
    for (const QString& base : state().bases) {
        if (withoutTrailingSlashes(base) == wanted) {
            state().active = wanted;
            return;
        }
    }
}

QString AppConfig::hubBaseUrl()
{
    // Trimming comes first so that the suffix test also catches "host/API/", which becomes
    // "host/API" and then "host".
    QString base = withoutTrailingSlashes(apiBaseUrl());
    if (base.endsWith(QLatin1String("/api"), Qt::CaseInsensitive))
        base.chop(4);
    return base;
}

QString AppConfig::telegramLinkHost()
{
    return withoutTrailingSlashes(QStringLiteral(ORVANTA_TELEGRAM_LINK_HOST));
}

QString AppConfig::baleLinkHost()
{
    return withoutTrailingSlashes(QStringLiteral(ORVANTA_BALE_LINK_HOST));
}

QString AppConfig::baleBusinessPanelUrl()
{
    return withoutTrailingSlashes(QStringLiteral(ORVANTA_BALE_BUSINESS_PANEL_URL));
}

QString AppConfig::torobWebOrigin()
{
    return state().importOrigins.torobWeb;
}

AppConfig::ImportOrigins AppConfig::importOrigins()
{
    return state().importOrigins;
}

void AppConfig::overrideImportOriginsForTesting(const ImportOrigins& origins)
{
    // Normalises just as ConfigState does, so readers can join paths and compare domains the same
    // way under test.
    state().importOrigins = ImportOrigins{withoutTrailingSlashes(origins.digikalaApi), withoutTrailingSlashes(origins.torobApi),
                                          withoutTrailingSlashes(origins.torobWeb), withoutTrailingSlashes(origins.basalamApi),
                                          withoutTrailingSlashes(origins.basalamWeb),
                                          origins.instagramDomain.toLower(),
                                          withoutTrailingSlashes(origins.instagramWeb),
                                          origins.instagramAppId};
}

QString AppConfig::wordpressPluginDownloadUrl()
{
    return apiBaseUrl() + QStringLiteral("/downloads/wordpress-plugin");
}

QString AppConfig::androidDownloadUrl()
{
    return apiBaseUrl() + QStringLiteral("/downloads/android");
}

QString AppConfig::windowsDownloadUrl()
{
    return apiBaseUrl() + QStringLiteral("/downloads/windows");
}

QString AppConfig::supportPhone()
{
    return state().supportPhone;
}

QUrl AppConfig::knowledgeBaseUri()
{
    return QUrl(QStringLiteral(ORVANTA_HELP_CENTRE_URL));
}

QUrl AppConfig::supportWhatsAppUri()
{
    QString digits = supportPhone();
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // A national number trades its leading 0 for country code 98: "021-123" becomes "021123", then
    // "9821123". A number already starting with +98 only loses its plus.
    if (digits.startsWith(QLatin1Char('0')))
        digits = QStringLiteral("98") + digits.mid(1);
    return QUrl(QStringLiteral("https://wa.me/") + digits);
}

QString AppConfig::testOtpCode()
{
    return QStringLiteral(ORVANTA_TEST_OTP_CODE);
}

void AppConfig::overrideForTesting(const QStringList& bases, const QString& supportPhone)
{
    auto& s = state();
    s.bases = bases;
    // An active base chosen from the old list may not be in the new one. An empty phone keeps the
    // current number.
    s.active.clear();
    if (!supportPhone.isEmpty())
        s.supportPhone = supportPhone;
}

void AppConfig::resetForTesting()
{
    state() = ConfigState{};
}

} // namespace orvanta
