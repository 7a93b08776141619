#pragma once

#include "features/orders/order_line_draft.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta::orders {

// The amounts of the manual order form, worked out from its lines and the
// two amount fields as they read now (never stored, so they follow every edit).
struct OrderFormTotals
{
    double subtotal = 0;
    double discount = 0; // the typed discount, from 0 to the subtotal
    double shipping = 0; // the typed shipping cost, not clamped
    double total = 0;    // never below 0

    static OrderFormTotals of(const QList<OrderLineDraft>& lines, const QString& discountText, const QString& shippingText);

    // An amount as typed: trimmed, group separators removed, Persian and
    // Arabic digits read as ASCII. Nothing for text that is not a number
    // (the empty text included).
    static std::optional<double> parseAmount(const QString& text);
    // An amount for a text field: without a fraction when it is whole.
    static QString amountText(double value);
};

} // namespace orvanta::orders
