/*
 * Builds the readable text of deep link actions and checks at compile time that the Kind enum and
 * the variant list their alternatives in the same order. DeepLinkAction::toString only forwards to
 * the action it holds.
 */
#include "core/deeplink/deep_link_action.h"

namespace orvanta {

namespace {

// True when the alternative at the enumerator's position is T. Reordering either list alone then
// fails to compile instead of making kind() name the wrong action.
template<DeepLinkAction::Kind kind, typename T>
constexpr bool kindNames = std::is_same_v<std::variant_alternative_t<int(kind), DeepLinkAction::Value>, T>;

// kind() is the index of the alternative.
static_assert(kindNames<DeepLinkAction::Kind::Briefing, BriefingDeepLinkAction>
              && kindNames<DeepLinkAction::Kind::Order, OrderDeepLinkAction>
              && kindNames<DeepLinkAction::Kind::PlatformTicket, PlatformTicketDeepLinkAction>
              && kindNames<DeepLinkAction::Kind::Inbox, InboxDeepLinkAction>
              && kindNames<DeepLinkAction::Kind::Billing, BillingDeepLinkAction>);

// An absent id prints as "null", so it cannot be mistaken for a number.
QString orNull(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString orNull(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

QString BriefingDeepLinkAction::toString() const
{
    return QStringLiteral("BriefingDeepLinkAction(briefingId: %1)").arg(m_briefingId);
}

QString OrderDeepLinkAction::toString() const
{
    return QStringLiteral("OrderDeepLinkAction(orderId: %1)").arg(m_orderId);
}

QString PlatformTicketDeepLinkAction::toString() const
{
    return QStringLiteral("PlatformTicketDeepLinkAction(ticketId: %1)").arg(m_ticketId);
}

QString InboxDeepLinkAction::toString() const
{
    return QStringLiteral("InboxDeepLinkAction(conversationId: %1)").arg(orNull(m_conversationId));
}

QString BillingDeepLinkAction::toString() const
{
    // Concatenated rather than arg(): a tab taken from a link may itself hold "%1".
    return QStringLiteral("BillingDeepLinkAction(tab: ") + orNull(m_tab) + QLatin1Char(')');
}

QString DeepLinkAction::toString() const
{
    // The generic lambda compiles only if every alternative has toString(), so a new action class
    // needs one too.
    return std::visit([](const auto& action) { return action.toString(); }, m_value);
}

} // namespace orvanta
