#pragma once

#include "core/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta::orders {

// One line of the manual order form: a product variant with its price and
// quantity. The form keeps at most one line per variant.
struct OrderLineDraft
{
    qint64 variantId = 0;
    QString name;
    double unitPrice = 0; // at least 0
    std::optional<QString> imageUrl;
    qint64 quantity = 1; // at least 1
    // The variant's SKU as its record gave it (empty when it has none); none
    // when the line was made without the variant's record. An order lists its
    // lines by SKU, so a lost order is recognised by it.
    std::optional<QString> sku;

    // A variant chosen in the product picker: named by variantLabel, so the
    // title keeps the SKU, price and stock as they were when it was chosen.
    static OrderLineDraft fromVariant(const Json& product, const Json& variant);
    // A variant scanned straight into the form: the product's name and the
    // variant's option values, "Name (M / Blue)".
    static OrderLineDraft fromScan(const Json& product, const Json& variant);

    // "title، sku، price، stock"; the title is the product's name when the
    // variant has none of its own, and the stock is kept on one line.
    static QString variantLabel(const Json& product, const Json& variant);
    // "موجودی: نامحدود", "موجودی: 5 عدد" or "ناموجود".
    static QString stockLabel(const Json& variant);
    // Parts joined by the formatters' separator (no middle dot beside a
    // Persian digit), each in its own bidi isolate and the whole in
    // the language's direction, so a Latin SKU or a leading number never
    // reorders the Persian parts around it.
    static QString joinParts(const QStringList& parts);
    // The product's name, "محصول" when it has none.
    static QString productName(const Json& product);
    // The variants of a product detail that can be sold ("status" active or missing).
    static QList<Json> activeVariants(const Json& product);

    // Adds the line's quantity to the line of the same variant (its name and
    // price stay), else appends it. Returns the index of the line it landed in.
    static int mergeInto(QList<OrderLineDraft>& lines, const OrderLineDraft& line);
};

// A number as the backend may send it: a number, or its text parsed; 0 otherwise.
double asNumber(const Json& value);

// A customer chosen in the customer picker, as received.
struct PickedCustomer
{
    Json record;
};

} // namespace orvanta::orders

Q_DECLARE_METATYPE(orvanta::orders::OrderLineDraft)
Q_DECLARE_METATYPE(orvanta::orders::PickedCustomer)
