#pragma once

#include "core/async/owned_task.h"

#include <QObject>

namespace orvanta::catalog {

class ProductsPage;

// The product list's barcode tools: barcodes for every variant of the
// store that has none, and the label sheet for the selected products'
// active variants.
class BarcodeTools final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodeTools)

public:
    explicit BarcodeTools(ProductsPage& page);

    OwnedTask<> generateBarcodes();
    // Reads the selected products one after the other and opens the sheet
    // without waiting for it to close.
    OwnedTask<> printSelected();

private:
    ProductsPage& m_page;
};

} // namespace orvanta::catalog
