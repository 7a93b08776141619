#include "features/onboarding/quick_setup/quick_setup_status.h"

#include "core/api/api_exception.h"
#include "core/session/session_state.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"

#include <stdexcept>

namespace orvanta {

namespace {

// A count the reply gives as a number, cut to a whole one; none when it is
// no number or out of range.
std::optional<qint64> countOf(const Json& number)
{
    if (!number.is_number())
        return std::nullopt;
    const std::optional<double> value = json::number(number);
    const std::optional<qint64> whole = value ? json::truncated(*value) : std::nullopt;
    return whole && *whole >= 0 ? whole : std::nullopt;
}

// The status count when the reply has one, else the paging total, else the page's length.
qint64 productCount(const Json& answer)
{
    if (const auto statusTotal = countOf(json::field(json::field(answer, "status_counts"), "total")))
        return *statusTotal;
    if (const auto total = countOf(json::field(answer, "total")))
        return *total;
    const Json& data = json::field(answer, "data");
    if (data.is_array())
        return qint64(data.size());
    return 0;
}

// "data" as a list; missing or null is an empty one, anything else a reply
// this client does not understand.
const Json& listOf(const Json& answer, const char* what)
{
    static const Json empty = Json::array();
    const Json& data = json::field(answer, "data");
    if (data.is_null())
        return empty;
    if (!data.is_array())
        throw std::runtime_error(std::string("unexpected reply of ") + what + ": \"data\" is not a list");
    return data;
}

} // namespace

QCoro::Task<QuickSetupStatus> QuickSetupStatus::load(SessionState& session)
{
    QuickSetupStatus status;
    QuickSetupPrefs prefs = co_await QuickSetupService::loadPrefsForSession(session);
    status.prefs = prefs;
    status.hasStore = session.currentStore().is_object();
    status.needsProfile = session.needsProfile();
    if (!status.hasStore)
        co_return status;
    status.workspaceMode = StoreWorkspaceMode::workspaceMode(session.currentStore());

    ApiClient& api = session.api();
    const QString productsPath = QStringLiteral("/products");
    const QString channelsPath = QStringLiteral("/channels");
    const QString keysPath = QStringLiteral("/stores/current/api-keys");
    GetOptions onePage;
    // One product per page: the totals say whether there is any.
    onePage.query = Query{{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("per_page"), QStringLiteral("1")}};

    try {
        const Json answer = co_await api.get(productsPath, onePage);
        status.hasProduct = productCount(answer) > 0;
    } catch (const ApiException&) {
        status.hasProduct = false;
    }

    try {
        const Json answer = co_await api.get(channelsPath);
        for (const Json& channel : listOf(answer, "/channels")) {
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
    } catch (const ApiException&) {
        status.telegramActive = status.baleActive = status.instagramActive = false;
    }

    try {
        const Json answer = co_await api.get(keysPath);
        status.hasApiKey = !listOf(answer, "/stores/current/api-keys").empty();
    } catch (const ApiException&) {
        status.hasApiKey = false;
    }
    co_return status;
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

} // namespace orvanta
