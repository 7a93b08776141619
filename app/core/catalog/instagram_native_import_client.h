#pragma once

#include "core/catalog/instagram_import_records.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orvanta {

class ImportHttpClient;

// Instagram's public pages read from the device, for any page that is not
// the store's own: a page's latest posts from the public profile data, one
// post from its page's meta tags. Its HTTP client is its own (not the import
// page's): no token, store header or cookie, every request within 20 s and
// its answer bounded. Failures are ProductImportException.
class InstagramNativeImportClient final
{
public:
    static constexpr int maxImagesPerPost = 6;

    explicit InstagramNativeImportClient(std::shared_ptr<ImportHttpClient> http);

    QCoro::Task<InstagramPostsPage> listProfilePosts(QString username) const;
    QCoro::Task<InstagramImportPost> fetchPost(QString url) const;

    // The profile data answer read as a page of posts.
    static InstagramPostsPage readProfile(const Json& reply);
    // A post page's HTML read as the post at that canonical address.
    static InstagramImportPost readPostPage(const QString& html, const QString& canonicalUrl);
    // A meta tag's content (property=key … content, content … property=key,
    // name=key … content), its five common entities decoded.
    static std::optional<QString> metaContent(const QString& html, const QString& key);
    // Decimal text of the first 8 bytes of the SHA-256 of the address.
    static QString postIdOf(const QString& canonicalUrl);

    const std::shared_ptr<ImportHttpClient>& http() const { return m_http; }

private:
    std::shared_ptr<ImportHttpClient> m_http;
};

} // namespace orvanta
