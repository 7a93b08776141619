/*
 * Gathers what the channels hub shows in two steps: fetch() sends the requests one by one and puts
 * the raw answers into one JSON object, and read() turns that object into ChannelsHubData without
 * asking for anything more. The two share the object's keys and the focus, so both must be given
 * the same focus. A request made through tryGet() leaves null behind when it fails, which read()
 * takes as the default. The smaller functions judge single records: connection, health and the
 * WordPress settings.
 */
#include "features/channels/channels_hub_data.h"

#include "core/api/answer_reader.h"
#include "core/bots/bale_sections.h"
#include "core/api/api_exception.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"

namespace orvanta::channels {

namespace {

using json::field;

// An object, or the empty object for anything else (null reads as empty).
Json objectOr(const Json& value)
{
    return value.is_object() ? value : Json::object();
}

// Anything but a list counts as 0, and a size beyond INT_MAX is capped so the cast to int cannot
// overflow.
int listLength(const Json& value)
{
    return value.is_array() ? int(qMin<size_t>(value.size(), size_t(INT_MAX))) : 0;
}

// A guarded request: its failure is the caller's default.
QCoro::Task<Json> tryGet(SessionState& session, QString path)
{
    // Only ApiException is turned into a null answer; other exceptions still reach the caller.
    try {
        co_return co_await session.api().get(std::move(path));
    } catch (const ApiException&) {
        co_return Json();
    }
}

} // namespace

const QList<BaleSection>& baleSections()
{
    // Built on the first call and kept. Entries that are not shareable are left out and the rest
    // keep their order, which is also the order of the requests in fetch().
    static const QList<BaleSection> sections = [] {
        QList<BaleSection> shareable;
        for (const BaleSectionEntry& entry : baleSectionEntries()) {
            if (entry.shareable)
                shareable.append({entry.key, entry.icon, entry.title, entry.subtitle});
        }
        return shareable;
    }();
    return sections;
}

WordpressSettings WordpressSettings::of(const Json& store)
{
    const Json settings = objectOr(field(store, "settings"));
    WordpressSettings s;
    // Compared with exactly true: a missing value, 1 or "true" leaves the setting off.
    s.pushPrices = field(settings, "push_prices_to_wordpress") == Json(true);
    s.pushStock = field(settings, "push_stock_to_wordpress") == Json(true);
    s.pushReady = field(settings, "wordpress_push_ready") == Json(true);
    const QString site = json::text(settings, "wordpress_site_url");
    // An empty address leaves siteUrl unset, so a caller has just one case of no site to test for.
    if (!site.isEmpty())
        s.siteUrl = site;
    return s;
}

namespace channels_hub {

bool isConnected(const Json& channel)
{
    return field(channel, "is_active") == Json(true);
}

std::optional<ChannelHealth> healthOf(const Json& channel)
{
    const Json health = objectOr(field(channel, "health"));
    const Json& status = field(health, "status");
    // A channel that is not connected gets no banner, however bad its last status.
    if (status.is_null() || status == Json("ok") || !isConnected(channel))
        return std::nullopt;
    ChannelHealth banner;
    // Only "down" counts as a lost connection; any other status that gets this far, such as
    // "degraded", becomes a warning.
    banner.down = status == Json("down");
    const bool fa = AppFormatters::isFa();
    if (banner.down)
        banner.title = fa ? QStringLiteral("اتصال کانال قطع است") : QStringLiteral("Channel connection is down");
    else
        banner.title = fa ? QStringLiteral("هشدار سلامت کانال") : QStringLiteral("Channel health warning");
    banner.message = json::text(health, "message");
    return banner;
}

QCoro::Task<Json> fetch(SessionState& session, ChannelsFocus focus)
{
    ApiClient& api = session.api();
    Json answers = Json::object();
    // A failure of one of these three requests is not caught here, so it ends the whole fetch and
    // the later requests are not sent.
    answers["channels"] = co_await api.get(QStringLiteral("/channels"));
    answers["api_keys"] = co_await api.get(QStringLiteral("/stores/current/api-keys"));
    answers["sync_logs"] = co_await api.get(QStringLiteral("/sync-logs"));
    answers["store"] = co_await tryGet(session, QStringLiteral("/stores/current"));

    // The lock is asked about for a connected Telegram bot whatever the focus.
    bool telegramConnected = false;
    if (const Json& list = field(answers["channels"], "data"); list.is_array()) {
        for (const Json& item : list) {
            // With several Telegram records the last one decides, as it does in read(), so both go
            // by the same channel.
            if (field(item, "type") == Json("telegram"))
                telegramConnected = isConnected(item);
        }
    }
    answers["telegram_lock"] = telegramConnected ? co_await tryGet(session, QStringLiteral("/channels/telegram/lock")) : Json();

    if (focus == ChannelsFocus::bale) {
        Json modes = Json::object();
        for (const BaleSection& section : baleSections()) {
            // The key is stored as UTF-8, the form read() looks it up in.
            modes[section.key.toStdString()]
                = co_await tryGet(session, QStringLiteral("/channels/bale/settings/") + section.key);
        }
        answers["bale_sections"] = std::move(modes);
        answers["bale_lock"] = co_await tryGet(session, QStringLiteral("/channels/bale/settings/lock"));
    }
    co_return answers;
}

ChannelsHubData read(const Json& answers, ChannelsFocus focus)
{
    ChannelsHubData data;
    // A later record of the same type replaces an earlier one, and other types are passed over. A
    // type without a record stays null.
    for (const Json& item : answer::dataList(field(answers, "channels"))) {
        const Json& type = field(item, "type");
        if (type == Json("telegram"))
            data.telegram = item;
        else if (type == Json("bale"))
            data.bale = item;
        else if (type == Json("instagram"))
            data.instagram = item;
    }
    data.apiKeys = answer::dataList(field(answers, "api_keys"));
    data.syncLogs = answer::dataList(field(answers, "sync_logs"));

    // A store answer that failed or has no object ("data" null too) leaves
    // the session's store alone: an empty one would lose its id and role.
    if (const Json& store = field(field(answers, "store"), "data"); store.is_object()) {
        data.store = store;
        data.wordpress = WordpressSettings::of(*data.store);
    }

    // Without a connected bot the lock was not asked for, so it stays off with 0 channels.
    if (isConnected(data.telegram)) {
        const Json lock = objectOr(field(field(answers, "telegram_lock"), "data"));
        data.telegramLockEnabled = field(lock, "enabled") == Json(true);
        data.telegramLockChannels = listLength(field(lock, "channels"));
    }

    if (focus == ChannelsFocus::bale) {
        const Json& modes = field(answers, "bale_sections");
        for (const BaleSection& section : baleSections()) {
            const Json& answer = field(modes, section.key.toUtf8().constData());
            // Only "own" sets a section apart; a failed request or another mode reads as "shared",
            // so each section gets an entry.
            const bool own = field(field(answer, "data"), "mode") == Json("own");
            data.baleModes.insert(section.key, own ? QStringLiteral("own") : QStringLiteral("shared"));
        }
        // This lock is read two "data" levels down, Telegram's only one.
        const Json lock = objectOr(field(objectOr(field(field(answers, "bale_lock"), "data")), "data"));
        data.baleLockEnabled = field(lock, "enabled") == Json(true);
        data.baleLockChannels = listLength(field(lock, "channels"));
    }
    return data;
}

QString lockSubtitle(int channels)
{
    return AppFormatters::joined({QStringLiteral("فعال"), AppFormatters::integer(channels) + QStringLiteral(" کانال")});
}

} // namespace channels_hub

} // namespace orvanta::channels
