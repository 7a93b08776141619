/*
 * Keeps the user, the user's stores and the selected store in step with the backend. Most
 * operations follow one path: an answer is checked by objectField(), setUser() replaces the user
 * and the store list together, and syncStoreSelection() or selectStore() settles which store is
 * current. The selected id is held by m_api while the store's record is held here, so a change of
 * selection has to update both. Nearly all methods are coroutines, and the state can be seen by
 * other code at each co_await.
 */
#include "core/session/session_state.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvanta {

namespace {

using json::field;

// An answer that breaks the envelope is reported the way callers already
// handle: as a server error.
ApiException malformedAnswer()
{
    return ApiException(QStringLiteral("خطای سرور (500)"), 500);
}

// Returns a copy, so the result outlives the answer it was read from.
Json objectField(const Json& answer, const char* key)
{
    const Json& value = field(answer, key);
    if (!value.is_object())
        throw malformedAnswer();
    return value;
}

// A missing list becomes an empty array and entries that are not objects are dropped, so loops
// over m_stores only meet objects.
Json storesOf(const Json& user)
{
    Json stores = Json::array();
    const Json& list = field(user, "stores");
    if (!list.is_array())
        return stores;
    for (const Json& store : list) {
        if (store.is_object())
            stores.push_back(store);
    }
    return stores;
}

GetOptions withoutStore()
{
    GetOptions options;
    options.withStore = false;
    return options;
}

} // namespace

SessionState::SessionState(Prefs& prefs, SecretStore& secrets, QObject* parent)
    : QObject(parent)
    , m_api(prefs, secrets)
{
}

SessionState::~SessionState() = default;

bool SessionState::isLoggedIn() const
{
    // Both parts are needed: after bootstrap() fails to reach the backend the token is still held
    // but no user was loaded, and that does not count as logged in.
    return m_api.token().has_value() && !m_user.is_null();
}

bool SessionState::needsProfile() const
{
    if (m_user.is_null())
        return false;
    const Json& flag = field(m_user, "needs_profile");
    // Only an explicit true decides here. With false or no flag the name decides, so a user whose
    // name is "  " still needs a profile.
    if (flag.is_boolean() && flag.get<bool>())
        return true;
    return json::text(field(m_user, "name")).trimmed().isEmpty();
}

bool SessionState::hasStore(qint64 storeId) const
{
    for (const Json& store : m_stores) {
        // A record without a readable id gives an empty optional, which equals no number, so it
        // never matches.
        if (readId(field(store, "id")) == storeId)
            return true;
    }
    return false;
}

void SessionState::setUser(Json user)
{
    // The stores are copied out before the move below empties the argument.
    m_stores = storesOf(user);
    m_user = std::move(user);
}

void SessionState::reset()
{
    m_user = nullptr;
    m_stores = Json::array();
    m_currentStore = nullptr;
}

QCoro::Task<> SessionState::bootstrap()
{
    co_await m_api.loadSession();
    if (!m_api.token())
        co_return;

    // C++ forbids co_await inside a catch handler, so the rejection is only noted there and the
    // sign-out runs afterwards.
    bool rejected = false;
    try {
        const Json answer = co_await m_api.get(QLatin1String("/auth/me"), withoutStore());
        setUser(objectField(answer, "user"));
        co_await syncStoreSelection();
    } catch (const ApiException& e) {
        // Only a rejected token signs out; an unreachable backend keeps it for the next run.
        if (e.statusCode() != 401)
            co_return;
        rejected = true;
    }
    if (rejected) {
        // With the user gone first, isLoggedIn() is already false while clear() is being awaited.
        reset();
        co_await m_api.clear();
    }
}

QCoro::Task<Json> SessionState::otpConfig()
{
    co_return co_await m_api.get(QLatin1String("/auth/otp/config"), withoutStore());
}

QCoro::Task<Json> SessionState::sendOtp(QString phone)
{
    Json body{{"phone", phone.toStdString()}};
    co_return co_await m_api.post(QLatin1String("/auth/otp/send"), std::move(body), false);
}

QCoro::Task<> SessionState::verifyOtp(QString phone, QString code, std::optional<QString> acceptedTermsVersion)
{
    Json body{{"phone", phone.toStdString()}, {"code", code.toStdString()}};
    if (acceptedTermsVersion && !acceptedTermsVersion->isEmpty())
        body["accepted_terms_version"] = acceptedTermsVersion->toStdString();

    const Json answer = co_await m_api.post(QLatin1String("/auth/otp/verify"), std::move(body), false);
    // Token and user are both checked before setToken(), so a malformed answer leaves the session
    // as it was.
    const Json& token = field(answer, "token");
    if (!token.is_string())
        throw malformedAnswer();
    Json user = objectField(answer, "user");

    co_await m_api.setToken(QString::fromStdString(token.get<std::string>()));
    setUser(std::move(user));
    co_await syncStoreSelection();
}

QCoro::Task<> SessionState::selectStore(qint64 storeId)
{
    GetOptions options;
    // The wanted store is asked for by an override; the selected id stays the old one until both
    // answers are in.
    options.storeIdOverride = storeId;
    const Json storeAnswer = co_await m_api.get(QLatin1String("/stores/current"), options);
    Json store = objectField(storeAnswer, "data");
    const Json userAnswer = co_await m_api.get(QLatin1String("/auth/me"), withoutStore());
    Json user = objectField(userAnswer, "user");

    // Id and store change together, only once both loaded.
    co_await m_api.setStoreId(storeId);
    // No co_await stands between these two assignments, so no other code on this thread sees the
    // new store beside the old user.
    m_currentStore = std::move(store);
    setUser(std::move(user));
}

QCoro::Task<> SessionState::syncStoreSelection()
{
    const std::optional<qint64> currentId = readId(field(m_currentStore, "id"));
    if (currentId && hasStore(*currentId)) {
        // The record is still valid but the saved id may differ from it; the record wins.
        if (m_api.storeId() != currentId)
            co_await m_api.setStoreId(currentId);
        co_return;
    }

    // The ids are collected first because selectStore() replaces m_stores through setUser(), which
    // would invalidate a loop running over that list.
    std::vector<qint64> candidates;
    const std::optional<qint64> savedId = m_api.storeId();
    if (savedId && hasStore(*savedId))
        candidates.push_back(*savedId);
    // The saved id is skipped here when it comes up again: with 7 saved and stores 3, 7, 9 the
    // order tried is 7, 3, 9.
    for (const Json& store : m_stores) {
        const std::optional<qint64> id = readId(field(store, "id"));
        if (id && std::find(candidates.begin(), candidates.end(), *id) == candidates.end())
            candidates.push_back(*id);
    }

    for (const qint64 id : candidates) {
        try {
            co_await selectStore(id);
            co_return;
        } catch (const ApiException&) {
            // This store cannot be loaded; the next one may.
        }
    }

    // No candidate loaded, or there was none. The saved id is cleared too, so that it does not
    // name a store that is not current.
    m_currentStore = nullptr;
    if (m_api.storeId())
        co_await m_api.setStoreId(std::nullopt);
}

QCoro::Task<> SessionState::refreshStores()
{
    const Json answer = co_await m_api.get(QLatin1String("/auth/me"), withoutStore());
    setUser(objectField(answer, "user"));
    co_await syncStoreSelection();
}

QCoro::Task<Json> SessionState::createStore(QString name, WorkspaceMode mode, std::optional<QString> referralCode)
{
    Json body{{"name", name.toStdString()}, {"workspace_mode", workspaceModeToApi(mode).toStdString()}};
    // A code of blanks only counts as no code and is left out of the body.
    const QString code = referralCode ? referralCode->trimmed() : QString();
    if (!code.isEmpty())
        body["referral_code"] = code.toStdString();

    Json answer = co_await m_api.post(QLatin1String("/stores"), std::move(body), false);
    const std::optional<qint64> id = readId(field(field(answer, "data"), "id"));
    if (!id)
        throw ApiException(QString::fromUtf8("فروشگاه ساخته شد اما شناسه نامعتبر است."), 500);
    // A failed create has already left this method by exception, so what is caught below means
    // that the store exists but could not be selected.
    std::optional<ApiException> unselected;
    try {
        co_await selectStore(*id);
    } catch (const ApiException& e) {
        unselected = e;
    }
    // Made but not selected: sending the create again would make a second
    // store, so it is told as a write whose outcome the stores must show.
    if (unselected)
        throw ApiException(unselected->message(), unselected->statusCode(), true);
    co_return answer;
}

QList<qint64> SessionState::storeIds() const
{
    QList<qint64> ids;
    for (const Json& store : m_stores) {
        if (const std::optional<qint64> id = readId(field(store, "id")))
            ids.append(*id);
    }
    return ids;
}

QCoro::Task<std::optional<Json>> SessionState::findCreatedStore(QString name, WorkspaceMode mode, QList<qint64> known)
{
    co_await refreshStores();
    const std::vector<Json> made = answer::matching(m_stores, [&](const Json& store) {
        // With 3 and 5 known and 3, 5, 8 listed, only 8 can pass, and only with the same name and
        // mode. Requiring an id here is also what allows it to be dereferenced below.
        const std::optional<qint64> id = readId(field(store, "id"));
        return id && !known.contains(*id) && answer::sameText(field(store, "name"), name)
               && workspaceModeFromApi(field(store, "workspace_mode")) == mode;
    });
    const std::optional<Json> store = answer::sighting(made).found();
    if (!store)
        co_return std::nullopt;
    // Selecting reads the user again, and with it the list the store came from.
    co_await selectStore(*readId(field(*store, "id")));
    co_return answer::recordAnswer(*store);
}

QCoro::Task<> SessionState::setWorkspaceMode(WorkspaceMode mode)
{
    Json body{{"workspace_mode", workspaceModeToApi(mode).toStdString()}};
    const Json answer = co_await m_api.patch(QLatin1String("/stores/current"), std::move(body));
    m_currentStore = objectField(answer, "data");
    // The patched record is in place already; selecting it again also refreshes the user's store
    // list, whose entry carries the mode too.
    if (const std::optional<qint64> id = readId(field(m_currentStore, "id")))
        co_await selectStore(*id);
}

QCoro::Task<> SessionState::updateProfile(QString name)
{
    Json body{{"name", name.toStdString()}};
    const Json answer = co_await m_api.patch(QLatin1String("/auth/profile"), std::move(body), false);
    setUser(objectField(answer, "user"));
    co_await syncStoreSelection();
}

bool SessionState::replaceCurrentStore(Json store)
{
    const std::optional<qint64> selected = m_api.storeId();
    if (!store.is_object() || !selected || readId(field(store, "id")) != selected)
        return false;
    // While the selected id and the record held here disagree, the copy is refused. Without a
    // current record the check above is enough and the copy is taken.
    if (const std::optional<qint64> current = readId(field(m_currentStore, "id")); current && current != selected)
        return false;
    m_currentStore = std::move(store);
    return true;
}

QCoro::Task<> SessionState::logout()
{
    try {
        // The user is kept until this request has ended, whether it succeeds or throws; only then
        // is the local state dropped.
        co_await m_api.post(QLatin1String("/auth/logout"), std::nullopt, false);
    } catch (...) {
        // Signing out never depends on the backend.
    }
    reset();
    co_await m_api.clear();
}

QCoro::Task<> SessionState::forget()
{
    reset();
    co_await m_api.clear();
}

} // namespace orvanta
