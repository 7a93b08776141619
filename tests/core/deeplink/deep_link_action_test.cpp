/*
 * Checks the value type that a parsed deep link becomes. Five small classes, each with one field,
 * convert to the common DeepLinkAction, which offers the kind, typed access through as<T>(),
 * equality and a text form. The inbox and billing fields may be absent, and when actions are
 * compared that state must stay distinct from given values such as 0. The tests share no state and
 * may run in any order.
 */
#include "core/deeplink/deep_link_action.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(DeepLinkActionTest, TextFormNamesClassFieldAndValue)
{
    // Each row converts a concrete action to DeepLinkAction, so toString() is called through the
    // common type and must still name the concrete class.
    const std::pair<DeepLinkAction, QString> cases[] = {
        {BriefingDeepLinkAction(7), QStringLiteral("BriefingDeepLinkAction(briefingId: 7)")},
        {OrderDeepLinkAction(12), QStringLiteral("OrderDeepLinkAction(orderId: 12)")},
        {PlatformTicketDeepLinkAction(3), QStringLiteral("PlatformTicketDeepLinkAction(ticketId: 3)")},
        {InboxDeepLinkAction(40), QStringLiteral("InboxDeepLinkAction(conversationId: 40)")},
        {InboxDeepLinkAction(), QStringLiteral("InboxDeepLinkAction(conversationId: null)")},
        {BillingDeepLinkAction(QStringLiteral("sms-wallet")), QStringLiteral("BillingDeepLinkAction(tab: sms-wallet)")},
        {BillingDeepLinkAction(), QStringLiteral("BillingDeepLinkAction(tab: null)")},
        // A tab comes from the link: placeholders in it are text.
        {BillingDeepLinkAction(QStringLiteral("%1%2")), QStringLiteral("BillingDeepLinkAction(tab: %1%2)")},
    };
    for (const auto& [action, text] : cases)
        EXPECT_EQ(action.toString(), text);
}

TEST(DeepLinkActionTest, KindAndFieldAreReadable)
{
    const DeepLinkAction action = OrderDeepLinkAction(12);
    EXPECT_EQ(action.kind(), DeepLinkAction::Kind::Order);
    // as<T>() gives a null pointer when the action holds another kind. ASSERT ends the test here,
    // before the next line dereferences the result.
    ASSERT_NE(action.as<OrderDeepLinkAction>(), nullptr);
    EXPECT_EQ(action.as<OrderDeepLinkAction>()->orderId(), 12);
    EXPECT_EQ(action.as<BriefingDeepLinkAction>(), nullptr);

    EXPECT_EQ(DeepLinkAction(BriefingDeepLinkAction(1)).kind(), DeepLinkAction::Kind::Briefing);
    EXPECT_EQ(DeepLinkAction(PlatformTicketDeepLinkAction(1)).kind(), DeepLinkAction::Kind::PlatformTicket);
    EXPECT_EQ(DeepLinkAction(InboxDeepLinkAction()).kind(), DeepLinkAction::Kind::Inbox);
    EXPECT_EQ(DeepLinkAction(BillingDeepLinkAction()).kind(), DeepLinkAction::Kind::Billing);
}

TEST(DeepLinkActionTest, EqualityComparesKindAndField)
{
    EXPECT_EQ(DeepLinkAction(OrderDeepLinkAction(5)), DeepLinkAction(OrderDeepLinkAction(5)));
    EXPECT_NE(DeepLinkAction(OrderDeepLinkAction(5)), DeepLinkAction(OrderDeepLinkAction(6)));
    // Same number, other kind.
    EXPECT_NE(DeepLinkAction(OrderDeepLinkAction(5)), DeepLinkAction(BriefingDeepLinkAction(5)));
    EXPECT_NE(DeepLinkAction(PlatformTicketDeepLinkAction(5)), DeepLinkAction(BriefingDeepLinkAction(5)));
    // Null is not zero, nor the text "null".
    EXPECT_NE(DeepLinkAction(InboxDeepLinkAction()), DeepLinkAction(InboxDeepLinkAction(0)));
    EXPECT_EQ(DeepLinkAction(InboxDeepLinkAction()), DeepLinkAction(InboxDeepLinkAction()));
    EXPECT_NE(DeepLinkAction(BillingDeepLinkAction()), DeepLinkAction(BillingDeepLinkAction(QStringLiteral("null"))));
    // A null QString passed as the tab still counts as a given tab, unlike the constructor without
    // arguments.
    EXPECT_NE(DeepLinkAction(BillingDeepLinkAction()), DeepLinkAction(BillingDeepLinkAction(QString())));
}

} // namespace
} // namespace orvanta
