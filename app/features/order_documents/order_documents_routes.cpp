/*
 * Ties route ids to the code that opens them: a sheet route starts a coroutine that ends when the
 * sheet closes, a page route creates a new widget. The invoice and label routes share one sheet
 * function and one page class and differ only in the kind passed. Registration has to run before
 * one of these ids is opened.
 */
#include "features/order_documents/order_documents_routes.h"

#include "core/widgets/routes.h"
#include "features/order_documents/document_print_sheet.h"
#include "features/order_documents/layout_settings_page.h"
#include "features/order_documents/shipping_settings_page.h"
#include "features/order_documents/store_payment_page.h"

namespace orvanta::order_documents {

namespace {

// Completes, with nothing, when the sheet has closed.
QCoro::Task<QVariant> openPrintSheet(const PrintSheetKind& kind, RouteArgs a)
{
    // Without a session or ids no sheet is shown, and the task ends at once with the same empty
    // result as a closed sheet.
    if (a.session && !a.ids.isEmpty())
        co_await DocumentPrintSheet::show(a.context, kind, a.ids, *a.session, a.record);
    co_return QVariant();
}

} // namespace

void registerOrderDocumentsRoutes()
{
    Routes::addSheet(RouteId::printInvoices, [](RouteArgs a) { return openPrintSheet(PrintSheetKind::invoice(), std::move(a)); });
    Routes::addSheet(RouteId::printLabels, [](RouteArgs a) { return openPrintSheet(PrintSheetKind::label(), std::move(a)); });
    // The page keeps a reference to the session, so the session must be set here and outlive the
    // page.
    Routes::addPage(RouteId::invoiceSettings, [](const RouteArgs& a) -> QWidget* {
        return new LayoutSettingsPage(*a.session, LayoutSettingsKind::invoice());
    });
    Routes::addPage(RouteId::shippingLabelSettings, [](const RouteArgs& a) -> QWidget* {
        return new LayoutSettingsPage(*a.session, LayoutSettingsKind::label());
    });
    Routes::addPage(RouteId::shippingMethods, [](const RouteArgs& a) -> QWidget* { return new ShippingSettingsPage(*a.session); });
    Routes::addPage(RouteId::storePayment, [](const RouteArgs& a) -> QWidget* { return new StorePaymentPage(*a.session); });
}

} // namespace orvanta::order_documents
