/*
 * Converts between typed amounts and numbers, and sums the draft lines into the form's totals. An
 * amount that cannot be read counts as 0 there, so a half-typed field does not block the sum.
 */
#include "features/orders/order_form_totals.h"

#include "core/l10n/app_formatters.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvanta::orders {

std::optional<double> OrderFormTotals::parseAmount(const QString& text)
{
    QString s = AppFormatters::toEnDigits(text.trimmed());
    s.remove(QLatin1Char(','));
    s.remove(QChar(0x066C));                  // Arabic thousands separator
    s.replace(QChar(0x066B), QLatin1Char('.')); // Arabic decimal separator
    // Plain decimal notation only: no exponent, no "inf" or "nan".
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    // Accepts "12." and ".5", but not "+5", "1e5" or a lone ".".
    if (!number.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString OrderFormTotals::amountText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 12.5 is first written as "12.500000", then loses its trailing zeros.
    return QString::number(value, 'f', 6).remove(QRegularExpression(QStringLiteral("0+$")));
}

OrderFormTotals OrderFormTotals::of(const QList<OrderLineDraft>& lines, const QString& discountText,
                                    const QString& shippingText)
{
    OrderFormTotals totals;
    for (const OrderLineDraft& line : lines)
        totals.subtotal += line.unitPrice * double(line.quantity);
    // With a subtotal of 200, a discount of 250 becomes 200 and one of -10 becomes 0.
    totals.discount = std::clamp(parseAmount(discountText).value_or(0), 0.0, totals.subtotal);
    totals.shipping = parseAmount(shippingText).value_or(0);
    // Shipping may be negative, so the total needs its own floor: 200 - 50 - 300 gives 0.
    totals.total = std::max(0.0, totals.subtotal - totals.discount + totals.shipping);
    return totals;
}

} // namespace orvanta::orders
