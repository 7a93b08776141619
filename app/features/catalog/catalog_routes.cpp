#include "features/catalog/catalog_routes.h"

#include "core/widgets/routes.h"
#include "features/catalog/barcode_print_sheet.h"
#include "features/catalog/products_page.h"

namespace orvanta {

namespace {

QCoro::Task<QVariant> openLabels(RouteArgs args)
{
    if (!args.session || !args.context)
        co_return QVariant();
    co_await BarcodePrintSheet::show(args.context, barcodeItemsFromJson(args.record.value_or(Json::array())), *args.session);
    co_return QVariant();
}

} // namespace

void registerCatalogRoutes()
{
    Routes::addPage(RouteId::products, [](const RouteArgs& a) -> QWidget* {
        auto* page = new ProductsPage(*a.session, a.refreshCounter);
        page->setEmbedded(a.embedded);
        return page;
    });
    Routes::addSheet(RouteId::barcodeLabels, openLabels);
}

} // namespace orvanta
