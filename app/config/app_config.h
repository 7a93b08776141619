#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvanta {

// Compiled-in deployment settings and the process-wide active API base.
class AppConfig
{
public:
    static QStringList apiBaseUrls();
    // The active base when one is set, else the primary.
    static QString apiBaseUrl();
    // Accepts only one of apiBaseUrls (trailing "/" ignored); anything else is dropped.
    static void setActiveApiBaseUrl(const QString& url);
    static QString hubBaseUrl();
    static QString wordpressPluginDownloadUrl();
    static QString androidDownloadUrl();
    static QString windowsDownloadUrl();
    static QString supportPhone();
    static QUrl knowledgeBaseUri();
    static QUrl supportWhatsAppUri();
    static QString testOtpCode();
    // Public link hosts of Telegram and Bale bots ("https://t.me"), no trailing slash.
    static QString telegramLinkHost();
    static QString baleLinkHost();
    // Bale's business panel, where a shop takes its Safir credentials and tops up.
    static QString baleBusinessPanelUrl();
    // Web origin that site-relative image paths of Torob imports are joined to.
    static QString torobWebOrigin();

    // Where the product importer reads the marketplaces from the device: their
    // public API bases and web origins, without trailing slashes.
    struct ImportOrigins
    {
        QString digikalaApi;
        QString torobApi;
        QString torobWeb;
        QString basalamApi;
        QString basalamWeb;
        // Instagram's public pages: the domain of accepted links
        // ("instagram.com"), the origin requests and canonical post links use
        // ("https://www.instagram.com") and the web app's id header.
        QString instagramDomain;
        QString instagramWeb;
        QString instagramAppId;
    };
    static ImportOrigins importOrigins();

    // Tests point the client at local backends; reset restores the build's values.
    static void overrideForTesting(const QStringList& bases, const QString& supportPhone = {});
    static void overrideImportOriginsForTesting(const ImportOrigins& origins);
    static void resetForTesting();
};

// The address without the slashes it ends in.
QString withoutTrailingSlashes(QString s);

} // namespace orvanta
