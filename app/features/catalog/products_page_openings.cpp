// The pages and sheets the product list opens, and what it does when they close.
#include "features/catalog/products_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/catalog/barcode_lookup_result.h"
#include "core/catalog/demo_products.h"
#include "core/session/session_state.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "features/catalog/product_filter_sheet.h"

#include <QCoroSignal>
#include <QPointer>

#include <optional>

namespace orvanta::catalog {

namespace {

// A scanner's hit as the barcode lookup route gives it: a map whose
// "variant" map holds "barcode".
QString barcodeOfHit(const QVariant& hit)
{
    const std::optional<BarcodeLookupResult> result = BarcodeLookupResult::fromVariant(hit);
    return result ? json::text(result->variant, "barcode").trimmed() : QString();
}


} // namespace

OwnedTask<> ProductsPage::openFilters()
{
    const ProductListFilters filters = m_filters;
    const Json categories = *m_categories;
    const StatusCounts counts = m_counts;
    co_await showAppFilterSheet(this, QStringLiteral("فیلتر محصولات"), [this, filters, categories, counts] {
        auto holder = std::make_shared<QPointer<QWidget>>();
        QWidget* content = buildProductFilters(filters, counts, categories, [this, holder](ProductListFilters next) {
            m_filters.status = next.status;
            m_filters.categoryId = next.categoryId;
            m_filters.inStock = next.inStock;
            reload(LoadMode::loud);
            if (*holder)
                closeSheet(*holder);
        });
        *holder = content;
        return content;
    });
}

OwnedTask<> ProductsPage::openBarcodeScanner()
{
    if (!Routes::has(RouteId::barcodeScanner))
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    const QVariant hit = co_await Routes::open(RouteId::barcodeScanner, args);
    searchBarcode(barcodeOfHit(hit));
}

OwnedTask<> ProductsPage::openProduct(qint64 id)
{
    if (!Routes::has(RouteId::productForm))
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.id = id;
    const RecordListView::Place place = m_list->place();
    co_await Routes::open(RouteId::productForm, args);
    co_await reloadAndWait(LoadMode::quiet);
    co_await keepPlace(place);
}

OwnedTask<> ProductsPage::reloadKeepingPlace()
{
    const RecordListView::Place place = m_list->place();
    co_await reloadAndWait(LoadMode::quiet);
    co_await keepPlace(place);
}

// The reload holds the first page only: the pages down to the row the user
// was on come back before the list scrolls to it.
OwnedTask<> ProductsPage::keepPlace(RecordListView::Place place)
{
    if (!place.id)
        co_return;
    for (int pages = 0; m_list->records()->rowOf(*place.id) < 0 && state().canLoadMore() && pages < maxPagesToKeepPlace; ++pages) {
        const int before = m_list->records()->rowCount();
        if (state().isLoadingMore())
            co_await qCoro(&state(), &PageState::changed);
        else
            co_await appendNextPage();
        if (m_list->records()->rowCount() == before && !state().isLoadingMore())
            break;
    }
    if (!m_list->restorePlace(place))
        co_return;
    // A row at the end of what is loaded cannot come up to where it was: the
    // next page gives the list the room below it.
    const int row = m_list->records()->rowOf(*place.id);
    if (m_list->rowRect(row).top() != -place.offset && state().canLoadMore() && !state().isLoadingMore()) {
        co_await appendNextPage();
        m_list->restorePlace(place);
    }
}

OwnedTask<> ProductsPage::openQuickImport()
{
    if (!Routes::has(RouteId::productImport))
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    const QVariant saved = co_await Routes::open(RouteId::productImport, args);
    if (saved.toBool())
        co_await reloadAndWait(LoadMode::quiet);
}

OwnedTask<> ProductsPage::openCategories()
{
    if (!Routes::has(RouteId::categories))
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    co_await Routes::open(RouteId::categories, args);
    co_await reloadAndWait(LoadMode::loud);
}

OwnedTask<> ProductsPage::openDiscountCodes()
{
    if (!Routes::has(RouteId::discountCodes))
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    co_await Routes::open(RouteId::discountCodes, args);
}

OwnedTask<> ProductsPage::seedDemoProducts()
{
    // Held until the list shows the products: the first use stays on screen
    // while the list loads, and must not seed a second time meanwhile.
    auto busy = actions().hold();
    if (!busy)
        co_return;
    ApiClient* api = &m_session.api();
    const std::optional<Json> seeded = co_await actions().run(
        {.request = [api] { return api->post(demoProductsPath(), Json::object()); },
         .reload = false,
         .lookup = [api] { return findDemoProducts(*api); },
         .writeKey = QStringLiteral("seed"),
         .sent = Json::object()},
        busy);
    if (!seeded)
        co_return;
    // The list is loaded again with the loading view: the first use turns into the products.
    co_await reloadAndWait(LoadMode::loud);
    busy.release();
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(QStringLiteral("۳ محصول نمونه با موفقیت ایجاد شدند."), std::chrono::seconds(4));
}

} // namespace orvanta::catalog
