#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

namespace orvanta::orders {

// A step of the order's status workflow, as offered on its detail page.
struct OrderAction
{
    enum class Kind { ApprovePayment, RejectPayment, Confirm, RecordPayment, Fulfill, Cancel };

    Kind kind;
    QString label;
    bool primary = false;
    bool destructive = false;

    friend bool operator==(const OrderAction&, const OrderAction&) = default;
};

// The workflow steps an order offers by its status and payment method: two
// (a primary step and a destructive one) or none.
QList<OrderAction> orderActionsFor(const Json& order);

} // namespace orvanta::orders
