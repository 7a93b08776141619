/*
 * Decides whether the backend or the public pages answer an Instagram request. Loading the context
 * and resolving run in free coroutines that hold the shared State: loadContext() fills in the
 * connected username, ownUsername() compares against it, and resolveInput() needs both to pick a
 * source. For listings and single posts the caller makes the choice through ownPage.
 */
#include "core/catalog/instagram_import_coordinator.h"

#include "core/catalog/instagram_url_parser.h"

namespace orvanta {

namespace {

// A template because State is a private nested type, which a free function cannot name. A context
// without a username does not count as loaded, so the next call asks the backend again.
template<typename State>
QCoro::Task<> loadContext(std::shared_ptr<State> state)
{
    if (state->connectedUsername)
        co_return;
    const InstagramImportContext context = co_await state->backend.fetchContext();
    state->instagramActive = context.instagramActive;
    // Stored in lower case because ownUsername() lowers only the name it is given: "MyShop "
    // matches a stored "myshop".
    if (context.connectedUsername && !context.connectedUsername->isEmpty())
        state->connectedUsername = context.connectedUsername->toLower();
}

template<typename State>
bool ownUsername(const State& state, const QString& username)
{
    return state.connectedUsername && !state.connectedUsername->isEmpty()
        && *state.connectedUsername == username.trimmed().toLower();
}

template<typename State>
QCoro::Task<InstagramResolveResult> resolveInput(std::shared_ptr<State> state, QString input)
{
    // Must come first: ownUsername() and the instagramActive test below read what it stores. A
    // failure here is not caught and reaches the caller.
    co_await loadContext(state);
    const InstagramUrlParseResult parsed = InstagramUrlParser::parse(input);
    InstagramResolveResult result;
    if (parsed.kind == InstagramUrlParseResult::Kind::profile) {
        result.type = QStringLiteral("profile");
        result.username = parsed.username;
        result.ownPage = ownUsername(*state, *parsed.username);
        co_return result;
    }
    if (state->instagramActive) {
        std::optional<InstagramResolveResult> fromBackend;
        try {
            fromBackend = co_await state->backend.resolve(input);
        } catch (const std::exception&) {
            // Any failure of the backend's resolution: the public page is read instead.
        }
        // co_await is not allowed inside a catch block, so the fallback is reached by falling
        // through. An answer that is not the store's own, or has no preview, falls through as
        // well.
        if (fromBackend && fromBackend->ownPage && fromBackend->preview)
            co_return *fromBackend;
    }
    result.type = QStringLiteral("post");
    result.url = parsed.postUrl;
    result.preview = co_await state->publicPages.fetchPost(*parsed.postUrl);
    co_return result;
}

} // namespace

InstagramImportCoordinator::InstagramImportCoordinator(InstagramImportClient backend, InstagramNativeImportClient publicPages)
    : m_state(std::make_shared<State>(State{std::move(backend), std::move(publicPages), std::nullopt, false}))
{
}

QCoro::Task<> InstagramImportCoordinator::ensureContext()
{
    // Not a coroutine itself: the task's frame holds m_state rather than this, so it can finish
    // after the coordinator is gone.
    return loadContext(m_state);
}

bool InstagramImportCoordinator::isOwnUsername(const QString& username) const
{
    return ownUsername(*m_state, username);
}

QCoro::Task<InstagramResolveResult> InstagramImportCoordinator::resolve(QString input)
{
    return resolveInput(m_state, std::move(input));
}

QCoro::Task<InstagramPostsPage> InstagramImportCoordinator::listProfilePosts(QString username, std::optional<QString> cursor,
                                                                             bool ownPage) const
{
    if (ownPage)
        return m_state->backend.listProfilePosts(std::move(username), std::move(cursor));
    return m_state->publicPages.listProfilePosts(std::move(username));
}

QCoro::Task<InstagramImportPost> InstagramImportCoordinator::fetchPost(QString url, bool ownPage) const
{
    if (ownPage)
        return m_state->backend.fetchPost(std::move(url));
    return m_state->publicPages.fetchPost(std::move(url));
}

} // namespace orvanta
