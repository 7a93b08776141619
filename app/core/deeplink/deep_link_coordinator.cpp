#include "core/deeplink/deep_link_coordinator.h"

#include "core/json.h"
#include "core/timings.h"
#include "engine/engine.h"

#include <QDebug>
#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace orvanta {

namespace {

// A fragment is itself a link and may carry another fragment; a link handed
// over from outside must not recurse without end.
constexpr int maxFragmentDepth = 8;

using QueryParameters = QHash<QString, QString>;

// Decodes one component of a fully encoded URL (pure ASCII); bytes that are
// not UTF-8 become replacement characters.
QString decode(QStringView encoded, bool plusIsSpace)
{
    QByteArray bytes = encoded.toUtf8();
    if (plusIsSpace)
        bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

// Form-style query: '+' is a space, a key without '=' has the empty value,
// a part without a key is skipped, and a repeated key keeps its last value.
QueryParameters queryParameters(const QUrl& uri)
{
    QueryParameters parameters;
    const QString query = uri.query(QUrl::FullyEncoded);
    for (const QStringView part : QStringView(query).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals == 0)
            continue;
        if (equals < 0)
            parameters.insert(decode(part, true), QString());
        else
            parameters.insert(decode(part.left(equals), true), decode(part.mid(equals + 1), true));
    }
    return parameters;
}

// An id as QString::toLongLong reads it (white space around it and a leading
// "+" allowed), above zero and no larger than a record's id can be; anything
// else stands for nothing, so the link does nothing.
std::optional<qint64> toInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value <= 0 || value > qint64(json::kMaxMagnitude))
        return std::nullopt;
    return value;
}

// C0 and C1 controls and DEL, NUL among them.
bool hasControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    });
}

// The value of the first of the keys that is present, whatever it holds.
std::optional<QString> firstPresent(const QueryParameters& query, std::initializer_list<QString> keys)
{
    for (const QString& key : keys) {
        if (auto it = query.constFind(key); it != query.cend())
            return *it;
    }
    return std::nullopt;
}

std::optional<qint64> integerOf(const QueryParameters& query, std::initializer_list<QString> keys)
{
    const std::optional<QString> value = firstPresent(query, keys);
    return value ? toInteger(*value) : std::nullopt;
}

// The last path segment, decoded; null when the path has no segment.
std::optional<QString> lastSegment(const QString& encodedPath)
{
    QStringView path(encodedPath);
    if (path.startsWith(u'/'))
        path = path.mid(1);
    if (path.isEmpty())
        return std::nullopt;
    return decode(path.mid(path.lastIndexOf(u'/') + 1), false);
}

bool containsAny(const QString& text, std::initializer_list<const char16_t*> needles)
{
    for (const char16_t* needle : needles) {
        if (text.contains(QStringView(needle)))
            return true;
    }
    return false;
}

std::optional<DeepLinkAction> parse(const QUrl& uri, int depth)
{
    if (!uri.isValid())
        return std::nullopt;
    // A control character anywhere, percent-encoded too, makes the whole link
    // suspect: "9%00" must not pass for the id 9.
    if (depth == 0 && hasControl(QUrl::fromPercentEncoding(uri.toEncoded())))
        return std::nullopt;

    // Links of a web page that routes by fragment: the fragment wins when it
    // stands for something. Re-read in encoded form, so a '#' inside it is data.
    if (depth < maxFragmentDepth) {
        QString fragment = uri.fragment(QUrl::FullyEncoded);
        if (!fragment.isEmpty()) {
            if (!fragment.startsWith(u'/'))
                fragment.prepend(u'/');
            if (auto action = parse(QUrl(fragment, QUrl::StrictMode), depth + 1))
                return action;
        }
    }

    const QueryParameters query = queryParameters(uri);
    const QString encodedPath = uri.path(QUrl::FullyEncoded);
    const QString path = encodedPath.toLower().trimmed();

    // Query keys first: a present key is not replaced by its alternative,
    // even when its value is no integer.
    if (auto id = integerOf(query, {QStringLiteral("briefing"), QStringLiteral("briefing_id")}))
        return BriefingDeepLinkAction(*id);
    if (auto id = integerOf(query, {QStringLiteral("order_id"), QStringLiteral("order")}))
        return OrderDeepLinkAction(*id);
    if (auto id = integerOf(query, {QStringLiteral("ticket_id"), QStringLiteral("ticket")}))
        return PlatformTicketDeepLinkAction(*id);

    if (const std::optional<QString> last = lastSegment(encodedPath)) {
        if (const std::optional<qint64> id = toInteger(*last)) {
            if (containsAny(path, {u"briefing", u"coo"}))
                return BriefingDeepLinkAction(*id);
            if (containsAny(path, {u"platform-tickets", u"ticket"}))
                return PlatformTicketDeepLinkAction(*id);
            if (containsAny(path, {u"orders", u"order"}))
                return OrderDeepLinkAction(*id);
        }
    }

    if (path.contains(u"billing") || query.contains(QStringLiteral("billing"))
        || query.value(QStringLiteral("tab")) == u"sms-wallet" || query.value(QStringLiteral("page")) == u"billing")
        return BillingDeepLinkAction(QStringLiteral("sms-wallet"));

    if (containsAny(path, {u"platform-tickets", u"tickets"})) {
        if (auto id = integerOf(query, {QStringLiteral("ticket_id"), QStringLiteral("id")}))
            return PlatformTicketDeepLinkAction(*id);
    }

    if (containsAny(path, {u"inbox", u"conversations"}) || query.value(QStringLiteral("page")) == u"inbox")
        return InboxDeepLinkAction(integerOf(query, {QStringLiteral("conversation"), QStringLiteral("conversation_id")}));

    if (uri.scheme() == u"orvanta") {
        const QString host = uri.host().toLower();
        if (host == u"briefing" || host == u"dashboard") {
            if (auto id = integerOf(query, {QStringLiteral("id"), QStringLiteral("briefing"), QStringLiteral("briefing_id")}))
                return BriefingDeepLinkAction(*id);
        }
        if (host == u"billing")
            return BillingDeepLinkAction(firstPresent(query, {QStringLiteral("tab")}));
    }

    return std::nullopt;
}

} // namespace

DeepLinkCoordinator::DeepLinkCoordinator() = default;

DeepLinkCoordinator::~DeepLinkCoordinator() = default;

DeepLinkCoordinator* DeepLinkCoordinator::instance()
{
    static DeepLinkCoordinator coordinator;
    return &coordinator;
}

void DeepLinkCoordinator::init(engine::Engine& engine)
{
    if (m_started)
        return;
    m_started = true;
    m_routeConnection = connect(&engine, &engine::Engine::routePushed, this,
                                [this](const QString& route) { didPushRouteInformation(route); });
    captureLaunchRoute(engine.initialRoute());
}

std::optional<DeepLinkAction> DeepLinkCoordinator::consumePending()
{
    return std::exchange(m_pending, std::nullopt);
}

bool DeepLinkCoordinator::didPushRouteInformation(const QString& route)
{
    const std::optional<DeepLinkAction> action = parseRoute(route);
    if (!action)
        return false;
    // A burst of one link (a double click, a script) is taken once, not fetched once per copy.
    if (isRepeat(route))
        return true;
    remember(route);
    dispatch(*action);
    return true;
}

bool DeepLinkCoordinator::isRepeat(const QString& route) const
{
    return m_lastLinkAt.isValid() && m_lastLink == route
        && m_lastLinkAt.elapsed() < AppTimings::current().deepLinkRepeat.count();
}

void DeepLinkCoordinator::remember(const QString& route)
{
    m_lastLink = route;
    m_lastLinkAt.start();
}

std::optional<DeepLinkAction> DeepLinkCoordinator::parseUri(const QUrl& uri)
{
    return parse(uri, 0);
}

std::optional<DeepLinkAction> DeepLinkCoordinator::parseRoute(const QString& route)
{
    if (route.size() > engine::kMaxRouteLength)
        return std::nullopt;
    return parseUri(QUrl(route, QUrl::StrictMode));
}

void DeepLinkCoordinator::resetForTesting()
{
    disconnect(m_routeConnection);
    m_routeConnection = {};
    m_started = false;
    m_pending.reset();
    m_lastLink.clear();
    m_lastLinkAt.invalidate();
    ++m_generation;
}

void DeepLinkCoordinator::captureLaunchRoute(const QString& route)
{
    if (route.isEmpty() || route == u"/" || route.size() > engine::kMaxRouteLength)
        return;
    const QUrl uri(route, QUrl::StrictMode);
    if (!uri.isValid()) {
        qDebug().noquote() << QStringLiteral("DeepLink: Failed to parse default route: ") + uri.errorString();
        return;
    }
    // The shell takes it after its first frame; nobody listens yet.
    if (std::optional<DeepLinkAction> action = parseUri(uri)) {
        remember(route);
        m_pending = std::move(action);
    }
}

void DeepLinkCoordinator::dispatch(const DeepLinkAction& action)
{
    m_pending = action;
    // Queued: listeners hear of it only after the pushing call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, action, generation = m_generation] {
            if (generation == m_generation)
                emit actionPublished(action);
        },
        Qt::QueuedConnection);
}

} // namespace orvanta
