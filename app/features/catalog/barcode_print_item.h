#pragma once

#include "core/json.h"

#include <QList>
#include <QPair>
#include <QString>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::catalog {

// One line of the label sheet: a variant and how many labels to print for it.
struct BarcodePrintItem
{
    qint64 variantId = 0; // 0 when the source had none
    QString productName;
    QString variantLabel; // the attribute values, or empty
    QString barcode;      // may be empty: the backend makes one
    QString sku;
    double price = 0;
    qint64 stock = 0; // on hand over all warehouses
    qint64 copies = 1;

    // Copies as every caller starts them: the stock when it is at least 1, else 1.
    static qint64 startingCopies(qint64 stock) { return stock >= 1 ? stock : 1; }

    friend bool operator==(const BarcodePrintItem&, const BarcodePrintItem&) = default;
};

// The lines of a product's detail ("data" of "/products/<id>"): one per
// variant that is not "inactive", in list order; none without a detail.
QList<BarcodePrintItem> barcodeItemsFromProduct(const Json& detail);

// The label formats in the choice list's order: the key the backend takes
// and the title shown.
const QList<QPair<QString, QString>>& labelPresets();

// The body of POST "/products/barcodes/print", keys in order.
Json barcodePrintBody(const QString& preset, bool showPrice, bool showStoreName, bool showSku,
                      const QList<BarcodePrintItem>& items);

// The items as a route carries them (RouteArgs::record) and back.
Json barcodeItemsToJson(const QList<BarcodePrintItem>& items);
QList<BarcodePrintItem> barcodeItemsFromJson(const Json& list);

} // namespace orvanta::catalog
