#pragma once

#include "core/json.h"
#include "core/widgets/onboarding_tours.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

// One of the seven sections the Bale bot may set apart from Telegram, in the
// order they are asked for and listed.
struct BaleSection
{
    QString key;
    QString icon;
    QString title;
    QString subtitle;
};
const QList<BaleSection>& baleSections();

// The store's WordPress push settings, from its "settings".
struct WordpressSettings
{
    bool pushPrices = false;
    bool pushStock = false;
    bool pushReady = false;
    std::optional<QString> siteUrl;

    static WordpressSettings of(const Json& store);
};

// What the hub shows, as one load found it: applied all at once.
struct ChannelsHubData
{
    Json telegram; // null without a record of that type
    Json bale;
    Json instagram;
    Json apiKeys = Json::array();
    Json syncLogs = Json::array();
    // The store's record when it loaded; none keeps the session's as it was.
    std::optional<Json> store;
    WordpressSettings wordpress;
    bool telegramLockEnabled = false;
    int telegramLockChannels = 0;
    QMap<QString, QString> baleModes; // section key → "own" or "shared"
    bool baleLockEnabled = false;
    int baleLockChannels = 0;
};

// A channel's health as its banner shows it.
struct ChannelHealth
{
    bool down = false;
    QString title;
    QString message;
};

namespace channels_hub {

// The one test of connection: "is_active" is exactly true.
bool isConnected(const Json& channel);

// The banner of a connected channel whose health is neither missing nor "ok".
std::optional<ChannelHealth> healthOf(const Json& channel);

// Asks the backend, one request after another, for everything the focus
// shows. The channel list, the keys and the sync logs must answer; the
// store, the locks and the Bale modes fall back to their defaults. The
// answers come back side by side, as fetched, for read().
QCoro::Task<Json> fetch(SessionState& session, ChannelsFocus focus);

// The hub's data from fetch()'s answers; an answer of the wrong shape throws
// (the page shows it as a failed load).
ChannelsHubData read(const Json& answers, ChannelsFocus focus);

// "فعال، ۳ کانال" (the separator of AppFormatters: no middle dot beside a Persian digit)
QString lockSubtitle(int channels);

} // namespace channels_hub

} // namespace orvanta::channels
