#pragma once

#include "core/catalog/instagram_import_client.h"
#include "core/catalog/instagram_native_import_client.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orvanta {

// Where each Instagram request of the import page is read from: the store's
// own connected page (and a post the backend resolves as its own) through
// the backend, any other page or post from Instagram's public pages.
class InstagramImportCoordinator final
{
public:
    InstagramImportCoordinator(InstagramImportClient backend, InstagramNativeImportClient publicPages);

    // Loads the store's context until it names a connected username; once
    // one is known, returns at once.
    QCoro::Task<> ensureContext();
    bool isOwnUsername(const QString& username) const;
    // Lower case; none before the context names one.
    std::optional<QString> connectedUsername() const { return m_state->connectedUsername; }
    bool instagramActive() const { return m_state->instagramActive; }

    QCoro::Task<InstagramResolveResult> resolve(QString input);
    // A page that is not the store's own has no cursor: its first page again.
    QCoro::Task<InstagramPostsPage> listProfilePosts(QString username, std::optional<QString> cursor, bool ownPage) const;
    QCoro::Task<InstagramImportPost> fetchPost(QString url, bool ownPage) const;

private:
    struct State
    {
        InstagramImportClient backend;
        InstagramNativeImportClient publicPages;
        std::optional<QString> connectedUsername;
        bool instagramActive = false;
    };
    // Shared with requests on their way, which may outlive the page.
    std::shared_ptr<State> m_state;
};

} // namespace orvanta
