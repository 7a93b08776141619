/*
 * Ties the stock page and the barcode dialog to their route ids; both barcode ids run the same
 * coroutine.
 */
#include "features/inventory/inventory_routes.h"

#include "core/widgets/routes.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/inventory/stocks_page.h"

namespace orvanta::inventory {

namespace {

// The arguments are taken by value so that the coroutine still holds them after it resumes.
QCoro::Task<QVariant> openLookup(RouteArgs args)
{
    const QString title = args.name.isEmpty() ? BarcodeScannerDialog::defaultTitle() : args.name;
    const std::optional<BarcodeLookupResult> hit = co_await BarcodeScannerDialog::show(args.context, *args.session, title);
    // An empty QVariant means the dialog ended without a result.
    co_return hit ? hit->toVariant() : QVariant();
}

} // namespace

void registerInventoryRoutes()
{
    Routes::addPage(RouteId::stocks, [](const RouteArgs& a) -> QWidget* { return new StocksPage(*a.session); });
    Routes::addSheet(RouteId::barcodeLookup, openLookup);
    // The product list's scan button asks under this name.
    Routes::addSheet(RouteId::barcodeScanner, openLookup);
}

} // namespace orvanta::inventory
