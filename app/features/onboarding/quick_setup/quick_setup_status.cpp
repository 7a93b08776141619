#include "features/onboarding/quick_setup/quick_setup_status.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/session/session_state.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace orvanta::onboarding {

namespace {

Q_LOGGING_CATEGORY(lcStatus, "orvanta.quicksetup.status")

// A count the reply gives as a number, cut to a whole one; none when it is
// no number or out of range.
std::optional<qint64> countOf(const Json& number)
{
    const std::optional<qint64> whole = number.is_number() ? json::wholePart(number) : std::nullopt;
    return whole && *whole >= 0 ? whole : std::nullopt;
}

// The status count when the reply has one, else the paging total, else the
// page's length. A reply with none of them cannot be read: it is no proof
// of an empty shop, and the wizard is not opened on it.
qint64 productCount(const Json& answer)
{
    if (const auto statusTotal = countOf(json::field(json::field(answer, "status_counts"), "total")))
        return *statusTotal;
    if (const auto total = countOf(json::field(answer, "total")))
        return *total;
    const Json& data = json::field(answer, "data");
    if (data.is_array())
        return qint64(data.size());
    throw std::runtime_error("unexpected reply of products: no count and no \"data\" list");
}

// A reply that is no object is of another shape than every read expects.
const Json& replyOf(const Json& snapshot, const char* read)
{
    const Json& reply = json::field(snapshot, read);
    if (!reply.is_object())
        throw std::runtime_error(std::string("unexpected reply of ") + read + ": not an object");
    return reply;
}

// "data" as a list; missing, null or anything else is a reply this client
// does not understand, which decides nothing.
const Json& listOf(const Json& reply, const char* read)
{
    const Json& data = json::field(reply, "data");
    if (!data.is_array())
        throw std::runtime_error(std::string("unexpected reply of ") + read + ": \"data\" is not a list");
    return data;
}

// A read that failed with a backend error leaves its answer out of the
// snapshot; one that came but cannot be read fails the status.
QCoro::Task<> fetchInto(Json& snapshot, const char* read, QCoro::Task<Json> request)
{
    try {
        snapshot[read] = co_await std::move(request);
    } catch (const ApiException& e) {
        if (answer::isUnreadable(e))
            throw;
    }
}

void readChannels(QuickSetupStatus& status, const Json& reply)
{
    for (const Json& channel : listOf(reply, "channels")) {
        if (!channel.is_object())
            continue;
        const QString type = json::text(channel, "type");
        const bool active = json::field(channel, "is_active") == Json(true);
        // A type listed twice: the last item decides.
        if (type == QLatin1String("telegram"))
            status.telegramActive = active;
        else if (type == QLatin1String("bale"))
            status.baleActive = active;
        else if (type == QLatin1String("instagram"))
            status.instagramActive = active;
    }
}

} // namespace

QCoro::Task<Json> QuickSetupStatus::fetch(SessionState& session)
{
    Json snapshot = Json::object();
    const QuickSetupPrefs prefs = co_await QuickSetupService::loadPrefsForSession(session);
    snapshot["prefs"] = prefs.toJson();
    snapshot["store"] = session.currentStore();
    snapshot["needs_profile"] = session.needsProfile();
    if (!session.currentStore().is_object())
        co_return snapshot;

    ApiClient& api = session.api();
    const QString productsPath = QStringLiteral("/products");
    GetOptions onePage;
    // One product per page: the totals say whether there is any.
    onePage.query = Query{{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("per_page"), QStringLiteral("1")}};
    // One after the other, in this order.
    co_await fetchInto(snapshot, "products", api.get(productsPath, onePage));
    co_await fetchInto(snapshot, "channels", api.get(QStringLiteral("/channels")));
    co_await fetchInto(snapshot, "api_keys", api.get(QStringLiteral("/stores/current/api-keys")));
    co_return snapshot;
}

QuickSetupStatus QuickSetupStatus::read(const Json& snapshot)
{
    QuickSetupStatus status;
    status.prefs = QuickSetupPrefs::fromJson(json::field(snapshot, "prefs"));
    const Json& store = json::field(snapshot, "store");
    status.hasStore = store.is_object();
    status.needsProfile = json::field(snapshot, "needs_profile") == Json(true);
    if (!status.hasStore)
        return status;
    status.workspaceMode = StoreWorkspaceMode::workspaceMode(store);
    if (snapshot.contains("products"))
        status.hasProduct = productCount(replyOf(snapshot, "products")) > 0;
    if (snapshot.contains("channels"))
        readChannels(status, replyOf(snapshot, "channels"));
    if (snapshot.contains("api_keys"))
        status.hasApiKey = !listOf(replyOf(snapshot, "api_keys"), "api_keys").empty();
    return status;
}

QCoro::Task<QuickSetupStatus> QuickSetupStatus::load(SessionState& session)
{
    const Json snapshot = co_await fetch(session);
    co_return read(snapshot);
}

QCoro::Task<std::optional<QuickSetupStatus>> QuickSetupStatus::loadOrNone(SessionState& session)
{
    try {
        co_return co_await load(session);
    } catch (const std::exception& e) {
        qCWarning(lcStatus) << "the quick-setup status could not be loaded:" << e.what();
    }
    co_return std::nullopt;
}

bool QuickSetupStatus::isActivated() const
{
    if (needsProfile || !hasStore)
        return false;
    if (isInstagramDm())
        return instagramActive && hasProduct;
    return hasProduct && anyChannelReady();
}

bool QuickSetupStatus::shouldShowUi() const
{
    if (needsProfile || !hasStore)
        return true;
    return !prefs.dismissed && !isActivated();
}

bool QuickSetupStatus::shouldAutoLaunch() const
{
    if (needsProfile || !hasStore)
        return true;
    return shouldShowUi() && !prefs.wizardSeen;
}

bool QuickSetupStatus::shouldShowDashboardCard() const
{
    if (needsProfile || !hasStore)
        return false;
    return !prefs.dismissed && !isActivated() && prefs.wizardSeen;
}

QList<QuickSetupStep> QuickSetupStatus::wizardSteps() const
{
    QList<QuickSetupStep> steps{QuickSetupStep::welcome, QuickSetupStep::profile};
    if (!hasStore)
        steps << QuickSetupStep::chooseWorkspace << QuickSetupStep::store;
    steps << QuickSetupStep::product;
    if (!isInstagramDm())
        steps << QuickSetupStep::chooseChannel;
    steps << QuickSetupStep::connect << QuickSetupStep::finish;
    return steps;
}

QuickSetupStep QuickSetupStatus::resumeStep(bool fromStart) const
{
    if (fromStart || !prefs.wizardSeen)
        return QuickSetupStep::welcome;
    if (needsProfile)
        return QuickSetupStep::profile;
    if (!hasStore)
        return prefs.workspaceMode ? QuickSetupStep::store : QuickSetupStep::chooseWorkspace;
    if (!hasProduct && !prefs.skippedProduct)
        return QuickSetupStep::product;
    if (isInstagramDm()) {
        if (!instagramActive)
            return QuickSetupStep::connect;
    } else if (!anyChannelReady()) {
        return prefs.selectedChannel ? QuickSetupStep::connect : QuickSetupStep::chooseChannel;
    }
    return QuickSetupStep::finish;
}

} // namespace orvanta::onboarding
