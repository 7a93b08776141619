/*
 * Connects the catalog's route ids to the code that builds their widgets. Each page factory gets
 * the route's arguments and returns a new page; the label sheet is a coroutine instead, which
 * finishes after the sheet does. The page factories dereference the session unchecked, so those
 * routes need one.
 */
#include "features/catalog/catalog_routes.h"

#include "core/catalog/product_import_draft_json.h"
#include "core/widgets/routes.h"
#include "features/catalog/barcode_print_sheet.h"
#include "features/catalog/categories_page.h"
#include "features/catalog/product_form_page.h"
#include "features/catalog/product_import/product_import_page.h"
#include "features/catalog/products_page.h"

namespace orvanta::catalog {

namespace {

QCoro::Task<QVariant> openLabels(RouteArgs args)
{
    // Without a session or a context the route ends at once with an empty QVariant. A missing
    // record, by contrast, still opens the sheet, with an empty list.
    if (!args.session || !args.context)
        co_return QVariant();
    co_await BarcodePrintSheet::show(args.context, barcodeItemsFromJson(args.record.value_or(Json::array())), *args.session);
    co_return QVariant();
}

} // namespace

void registerCatalogRoutes()
{
    Routes::addPage(RouteId::products, [](const RouteArgs& a) -> QWidget* {
        auto* page = new ProductsPage(*a.session);
        page->setEmbedded(a.embedded);
        return page;
    });
    Routes::addSheet(RouteId::barcodeLabels, openLabels);
    // A new product (no id), a stored one (its id) or an importer's draft (the draft as `record`).
    Routes::addPage(RouteId::productForm, [](const RouteArgs& a) -> QWidget* {
        std::optional<qint64> id;
        if (a.id > 0)
            id = a.id;
        std::optional<ProductImportDraft> draft;
        // A stored id wins over a draft: id 7 with a record opens product 7 and the record is not
        // read.
        if (!id && a.record && a.record->is_object())
            draft = productImportDraftFromJson(*a.record);
        return new ProductFormPage(*a.session, id, draft);
    });
    Routes::addPage(RouteId::productImport, [](const RouteArgs& a) -> QWidget* { return new catalog::ProductImportPage(*a.session); });
    Routes::addPage(RouteId::categories, [](const RouteArgs& a) -> QWidget* { return new CategoriesPage(*a.session); });
}

} // namespace orvanta::catalog
