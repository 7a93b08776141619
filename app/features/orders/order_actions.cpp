/*
 * Maps an order's status and payment method to the buttons its page offers; it changes nothing
 * itself. Only a pending order looks at the payment method.
 */
#include "features/orders/order_actions.h"

#include "features/orders/order_record.h"

namespace orvanta::orders {

QList<OrderAction> orderActionsFor(const Json& order)
{
    using Kind = OrderAction::Kind;
    const QString status = order_record::status(order);
    // The two flags are primary, then destructive. This one entry closes every list except that of
    // a pending card-to-card order, which has its own rejection step.
    const OrderAction cancel{Kind::Cancel, QStringLiteral("لغو سفارش"), false, true};
    if (status == QLatin1String("pending")) {
        if (order_record::paymentMethod(order) == QLatin1String("card_to_card"))
            return {{Kind::ApprovePayment, QStringLiteral("تأیید پرداخت"), true, false},
                    {Kind::RejectPayment, QStringLiteral("رد رسید / لغو"), false, true}};
        return {{Kind::Confirm, QStringLiteral("تأیید سفارش"), true, false}, cancel};
    }
    if (status == QLatin1String("confirmed"))
        return {{Kind::RecordPayment, QStringLiteral("ثبت پرداخت"), true, false}, cancel};
    if (status == QLatin1String("paid"))
        return {{Kind::Fulfill, QStringLiteral("علامت به\u200Cعنوان ارسال\u200Cشده"), true, false}, cancel};
    // Any other status, an empty or unknown one included, offers no step.
    return {};
}

} // namespace orvanta::orders
