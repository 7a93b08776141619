/*
 * Defines the value types that a parsed link becomes: five small classes, one per destination, and
 * DeepLinkAction, which wraps one of them in a variant. Code that receives a DeepLinkAction can
 * switch on kind(), ask for one class with as(), or visit value(). The payloads have no setters
 * and compare by value.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvanta {

class BriefingDeepLinkAction final
{
public:
    explicit BriefingDeepLinkAction(qint64 briefingId)
        : m_briefingId(briefingId)
    {
    }
    qint64 briefingId() const { return m_briefingId; }
    QString toString() const;
    bool operator==(const BriefingDeepLinkAction&) const = default;

private:
    qint64 m_briefingId;
};

class OrderDeepLinkAction final
{
public:
    explicit OrderDeepLinkAction(qint64 orderId)
        : m_orderId(orderId)
    {
    }
    qint64 orderId() const { return m_orderId; }
    QString toString() const;
    bool operator==(const OrderDeepLinkAction&) const = default;

private:
    qint64 m_orderId;
};

class PlatformTicketDeepLinkAction final
{
public:
    explicit PlatformTicketDeepLinkAction(qint64 ticketId)
        : m_ticketId(ticketId)
    {
    }
    qint64 ticketId() const { return m_ticketId; }
    QString toString() const;
    bool operator==(const PlatformTicketDeepLinkAction&) const = default;

private:
    qint64 m_ticketId;
};

// The conversation is optional: without an id the action still stands for the inbox as a whole.
class InboxDeepLinkAction final
{
public:
    explicit InboxDeepLinkAction(std::optional<qint64> conversationId = std::nullopt)
        : m_conversationId(conversationId)
    {
    }
    std::optional<qint64> conversationId() const { return m_conversationId; }
    QString toString() const;
    bool operator==(const InboxDeepLinkAction&) const = default;

private:
    std::optional<qint64> m_conversationId;
};

// The tab is free text, kept as given; null means that none was named, which is not equal to an
// empty tab.
class BillingDeepLinkAction final
{
public:
    explicit BillingDeepLinkAction(std::optional<QString> tab = std::nullopt)
        : m_tab(std::move(tab))
    {
    }
    const std::optional<QString>& tab() const { return m_tab; }
    QString toString() const;
    bool operator==(const BillingDeepLinkAction&) const = default;

private:
    std::optional<QString> m_tab;
};

// One parsed link: exactly one of the five actions, held by value so that it
// can be queued, compared and kept as the pending link.
class DeepLinkAction final
{
public:
    // The order must match Value below, because kind() casts the variant's index straight to this
    // enum. Add a new kind at the same position in both, and extend isAlternative.
    enum class Kind { Briefing, Order, PlatformTicket, Inbox, Billing };

    using Value = std::variant<BriefingDeepLinkAction, OrderDeepLinkAction, PlatformTicketDeepLinkAction,
                               InboxDeepLinkAction, BillingDeepLinkAction>;

private:
    // Declared ahead of the constructor because its requires clause uses it.
    template<typename T>
    static constexpr bool isAlternative =
        std::is_same_v<T, BriefingDeepLinkAction> || std::is_same_v<T, OrderDeepLinkAction>
        || std::is_same_v<T, PlatformTicketDeepLinkAction> || std::is_same_v<T, InboxDeepLinkAction>
        || std::is_same_v<T, BillingDeepLinkAction>;

public:
    // The constraint keeps this forwarding constructor from taking over copies: for a non-const
    // DeepLinkAction it would otherwise match better than the copy constructor. There is no
    // default constructor, so an action is given from the start.
    template<typename T>
        requires isAlternative<std::remove_cvref_t<T>>
    DeepLinkAction(T&& action) // NOLINT(google-explicit-constructor): each action is a DeepLinkAction
        : m_value(std::forward<T>(action))
    {
    }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }

    // The action as one of the five classes, or null when it is another kind.
    template<typename T>
    const T* as() const
    {
        // Points into this object, so the result must not outlive it or be used after it is
        // assigned to.
        return std::get_if<T>(&m_value);
    }

    const Value& value() const { return m_value; }

    // "OrderDeepLinkAction(orderId: 12)" and so on.
    QString toString() const;

    // Equal only when both the kind and the payload match: order 12 is not ticket 12.
    bool operator==(const DeepLinkAction&) const = default;

private:
    Value m_value;
};

} // namespace orvanta
