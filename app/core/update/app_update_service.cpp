/*
 * Fetches the release manifest from the API bases in turn and offers the listed release when its
 * version is newer than the installed one. check() awaits fetchRemote(), which walks
 * orderedBases(), decodes a body with bodyAsUtf8() and hands the parsed JSON to readRelease().
 * Dismissal is kept apart in the prefs: check() does not consult it, so a caller has to ask
 * wasDismissed() itself.
 */
#include "core/update/app_update_service.h"

#include "config/app_config.h"
#include "core/api/answer_limits.h"
#include "core/api/capped_body.h"
#include "core/prefs/prefs.h"
#include "core/timings.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace orvanta {

namespace {

QString withoutTrailingSlashes(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// The order the backend client uses: configured order, rotated to start at
// the active base.
QStringList orderedBases()
{
    QStringList bases;
    for (const QString& base : AppConfig::apiBaseUrls())
        bases.append(withoutTrailingSlashes(base));
    const qsizetype active = bases.indexOf(withoutTrailingSlashes(AppConfig::apiBaseUrl()));
    // indexOf gives -1 for an active base that is not configured and 0 for one already in front;
    // both keep the configured order. With bases a, b, c and b active, the result is b, c, a.
    if (active <= 0)
        return bases;
    return bases.mid(active) + bases.mid(0, active);
}

QString charsetOf(const QString& contentType)
{
    // mid(1) skips the media type, so only the parameters after the first semicolon are searched.
    for (const QString& param : contentType.split(QLatin1Char(';')).mid(1)) {
        const QString p = param.trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString value = p.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// JSON is UTF-8 unless the answer names another charset.
QByteArray bodyAsUtf8(const QNetworkReply& reply, const QByteArray& body)
{
    const QString charset = charsetOf(reply.header(QNetworkRequest::ContentTypeHeader).toString());
    if (charset.isEmpty() || charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        return body;
    QStringDecoder decoder(charset.toLatin1().constData());
    // An unknown charset leaves the bytes as they came, and the JSON parser decides whether they
    // are usable.
    if (!decoder.isValid())
        return body;
    const QString text = decoder.decode(body);
    return text.toUtf8();
}

// A reply is deleted once read, unless its manager took it down already.
struct ReplyGuard
{
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

AppUpdateService::AppUpdateService(Prefs& prefs, QString installedVersion, QString installedBuild, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_installedVersion(std::move(installedVersion))
    , m_installedBuild(std::move(installedBuild))
    , m_network(new QNetworkAccessManager(this))
{
}

AppUpdateService::~AppUpdateService()
{
    // A check still waiting for the manifest ends now, instead of waiting
    // for a reply that goes with the network.
    m_closing = true;
    // abort() makes a reply finish, which can resume fetchRemote() during this loop; m_closing has
    // to be set before it so that the coroutine returns instead of asking the next base.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>())
        reply->abort();
}

QString AppUpdateService::localVersionLabel() const
{
    return VersionCompare::display(m_installedVersion, m_installedBuild);
}

void AppUpdateService::dismiss(const AppUpdateInfo& info)
{
    m_prefs.setString(kDismissedVersionKey, info.latestVersion);
}

bool AppUpdateService::wasDismissed(const AppUpdateInfo& info) const
{
    if (info.forceUpdate)
        return false;
    // The match is on the exact text, so putting off "1.4.9" does not hide "1.5.0".
    return m_prefs.string(kDismissedVersionKey) == info.latestVersion;
}

std::optional<RemoteRelease> AppUpdateService::readRelease(const Json& manifest, AppUpdateChannel channel)
{
    if (!manifest.is_object())
        return std::nullopt;
    const auto client = manifest.find("client");
    if (client == manifest.end() || !client->is_object())
        return std::nullopt;
    const auto entry = client->find(manifestKey(channel));
    if (entry == client->end() || !entry->is_object())
        return std::nullopt;
    // Only a JSON true counts as available; a missing key, a null or the string "true" means no
    // release.
    const auto available = entry->find("available");
    if (available == entry->end() || !available->is_boolean() || !available->get<bool>())
        return std::nullopt;

    RemoteRelease release;
    release.version = json::text(*entry, "version").trimmed();
    if (release.version.isEmpty())
        return std::nullopt;
    const auto force = entry->find("force_update");
    release.forceUpdate = force != entry->end() && force->is_boolean() && force->get<bool>();
    const auto url = entry->find("download_url");
    if (url != entry->end() && !url->is_null())
        release.downloadUrl = json::text(*url);
    return release;
}

QCoro::Task<std::optional<RemoteRelease>> AppUpdateService::fetchRemote(AppUpdateChannel channel)
{
    // The coroutine can resume after the service is gone, so it keeps a guarded pointer to test
    // before it touches a member.
    QPointer<AppUpdateService> self(this);
    const QStringList bases = orderedBases();
    for (const QString& base : bases) {
        QNetworkRequest request(QUrl(base + QStringLiteral("/downloads")));
        // Scoped to one pass of the loop, so each continue and co_return below also schedules the
        // reply's deletion.
        const ReplyGuard guard{m_network->get(request)};
        QNetworkReply* reply = guard.reply;
        CappedBody* body = CappedBody::attach(reply, AnswerLimits::current().updateManifest);

        // The limit covers the whole exchange; the transfer timeout would only count silence.
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
        // When the limit runs out, the abort ends the wait with an error and the next base gets
        // its turn. At the default 12000 ms, three silent bases take about 36 seconds.
        limit.start(AppTimings::current().apiAttemptLimit);
        co_await reply;
        limit.stop();
        // self is tested first because m_closing may be read only while the service lives; the
        // reply is used only after all three tests.
        if (!self || m_closing || !guard.reply)
            co_return std::nullopt;

        // A reply without an HTTP status, such as a failed connection, reads as 0 and fails the
        // range check.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299 || reply->error() != QNetworkReply::NoError || body->overLimit())
            continue;
        const std::optional<Json> manifest = json::parse(bodyAsUtf8(*reply, body->take()));
        if (!manifest)
            continue;
        if (auto release = readRelease(*manifest, channel)) {
            AppConfig::setActiveApiBaseUrl(base);
            co_return release;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<AppUpdateInfo>> AppUpdateService::check()
{
    // Taken before the wait: nothing after the co_await uses a member, so resuming here does not
    // depend on the service still being alive.
    const QString current = localVersionLabel();
    const std::optional<RemoteRelease> release = co_await fetchRemote(AppUpdateChannel::windows);
    if (!release)
        co_return std::nullopt;
    AppUpdateInfo info{.channel = AppUpdateChannel::windows,
                       .currentVersion = current,
                       .latestVersion = release->version,
                       .forceUpdate = release->forceUpdate,
                       .downloadUrl = release->downloadUrl};
    if (!info.isUpdateAvailable())
        co_return std::nullopt;
    co_return info;
}

} // namespace orvanta
