#pragma once

#include "core/api/api_client.h"
#include "core/json.h"
#include "core/session/workspace_mode.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanta {

class Prefs;
class SecretStore;

// The signed-in user, the user's stores and the selected store, with the
// operations that change them. Nobody is notified of changes to these: a
// screen that changes the session rebuilds itself or calls the callback it
// was given. What it tells is that the store's products changed.
class SessionState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionState)

public:
    SessionState(Prefs& prefs, SecretStore& secrets, QObject* parent = nullptr);
    ~SessionState() override;

    ApiClient& api() { return m_api; }
    const ApiClient& api() const { return m_api; }

    // The "user" object of the last answer that carried one; null when signed out.
    const Json& user() const { return m_user; }
    // The user's store records in the server's order (always an array).
    const Json& stores() const { return m_stores; }
    // The "data" of "/stores/current" for the selected store; null when none.
    const Json& currentStore() const { return m_currentStore; }

    bool isLoggedIn() const;
    bool needsProfile() const;

    static std::optional<qint64> readId(const Json& value) { return json::readId(value); }

    // Restores the saved session at start. A 401 signs out; an unreachable
    // backend keeps the token for the next run.
    QCoro::Task<> bootstrap();
    QCoro::Task<Json> otpConfig();
    QCoro::Task<Json> sendOtp(QString phone);
    QCoro::Task<> verifyOtp(QString phone, QString code, std::optional<QString> acceptedTermsVersion = std::nullopt);
    // Loads the store and the user first and commits the new selection only
    // when both arrived; on failure the previous selection stays as it was.
    QCoro::Task<> selectStore(qint64 storeId);
    // Keeps the current store when it is still the user's, else selects the
    // first store that loads (the saved one first), else none.
    QCoro::Task<> syncStoreSelection();
    // Reads the user's stores again (a store joined elsewhere), then keeps
    // the selection as syncStoreSelection() does.
    QCoro::Task<> refreshStores();
    // Returns the whole answer; the new store becomes the current one.
    QCoro::Task<Json> createStore(QString name, WorkspaceMode mode, std::optional<QString> referralCode = std::nullopt);
    // The ids of the user's stores as last read: a store made since is told apart from them.
    QList<qint64> storeIds() const;
    // Reads the user's stores again for the store a createStore whose answer
    // was lost made: the one of that name and mode that `known` did not hold.
    // Found, it becomes the current store, as a create makes it, and comes
    // back as "data"; none when there is none; answer::cannotTell() when
    // two could be it (one made elsewhere meanwhile).
    QCoro::Task<std::optional<Json>> findCreatedStore(QString name, WorkspaceMode mode, QList<qint64> known);
    QCoro::Task<> setWorkspaceMode(WorkspaceMode mode);
    QCoro::Task<> updateProfile(QString name);
    // Puts a fresh copy of the selected store in place (a page that loaded or
    // changed it). Only the selected store's record is taken: one whose "id"
    // is another store's, or missing, is refused. Whether it was taken.
    bool replaceCurrentStore(Json store);
    // Signs out locally whatever the backend answers.
    QCoro::Task<> logout();
    // Signs out here without asking the backend: its token is already dead.
    QCoro::Task<> forget();

    // A product was added or changed outside the products list (a form or an
    // import over the shell): the list reloads quietly.
    void noteProductsChanged() { emit productsChanged(); }

signals:
    void productsChanged();

private:
    bool hasStore(qint64 storeId) const;
    void setUser(Json user);
    void reset();

    ApiClient m_api;
    Json m_user;
    Json m_stores = Json::array();
    Json m_currentStore;
};

} // namespace orvanta
