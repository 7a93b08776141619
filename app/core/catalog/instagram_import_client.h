#pragma once

#include "core/catalog/instagram_import_records.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

class ApiClient;

// The backend's Instagram import for the store's connected account: its
// context, its posts page by page, one post, the resolution of a link and
// the import of reviewed posts as draft products. Holds nothing but the
// session's client; failures are ApiException (an answer of another shape too).
class InstagramImportClient final
{
public:
    explicit InstagramImportClient(ApiClient& api);

    QCoro::Task<InstagramImportContext> fetchContext() const;
    QCoro::Task<InstagramPostsPage> listProfilePosts(QString username, std::optional<QString> cursor = std::nullopt) const;
    QCoro::Task<InstagramImportPost> fetchPost(QString url) const;
    QCoro::Task<InstagramResolveResult> resolve(QString input) const;
    QCoro::Task<InstagramImportBatchResult> importBatch(QList<Json> items) const;

    // A listing answer ("data" a list, "meta" with "has_more" and "cursor").
    static InstagramPostsPage readPostsPage(const Json& reply);

private:
    ApiClient& m_api;
};

} // namespace orvanta
