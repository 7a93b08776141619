// The product list and its sheets against the seeded store.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "dev_server.h"
#include "features/catalog/barcode_tools.h"
#include "features/catalog/product_bulk_actions.h"
#include "features/catalog/products_page.h"

using namespace orvanta::catalog;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Signs in, shows the product list as root and waits until it has content and no fetch is running.
// Anything that must shape the first answer, such as a scripted reply, has to be set up before
// this call.
ProductsPage* loadedProducts(Environment& env)
{
    env.signIn();
    auto* page = new ProductsPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return !page->state().isFetching() && page->state().hasContent(); });
    return page;
}

// Selects from the top of the list and stops at its end: a count of 3 over two products selects
// two. It toggles, so it expects a fresh page; a second call would clear the same products again.
// The qint64 default makes value() return the id as a 64-bit number.
void selectFirst(ProductsPage* page, int count)
{
    const auto& products = page->products();
    for (int i = 0; i < count && i < int(products.size()); ++i)
        page->toggleSelected(products[size_t(i)].value("id", qint64(0)));
}

} // namespace

// The grid: one column at 500 wide, three at 1280.
ORVANTA_SNAPSHOT_SCREEN(products, "products", [](Environment& env) -> QWidget* {
    loadedProducts(env);
    return nullptr;
})

// Three products selected: the selection bar in place of the summary.
ORVANTA_SNAPSHOT_SCREEN(products_selected, "products_selected", [](Environment& env) -> QWidget* {
    selectFirst(loadedProducts(env), 3);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(products_filter, "products_filter", [](Environment& env) -> QWidget* {
    ProductsPage* page = loadedProducts(env);
    // The sheet is started without waiting for its result, which would need someone to answer it.
    launch(page, page->openFilters());
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(products_price_sheet, "products_price_sheet", [](Environment& env) -> QWidget* {
    ProductsPage* page = loadedProducts(env);
    // The selection has to be made before the sheet opens, because the sheet works on the selected
    // products.
    selectFirst(page, 3);
    launch(page, page->bulk()->changePrices());
    return nullptr;
})

// The label sheet over the first products' variants.
ORVANTA_SNAPSHOT_SCREEN(products_labels, "products_labels", [](Environment& env) -> QWidget* {
    ProductsPage* page = loadedProducts(env);
    selectFirst(page, 2);
    launch(page, page->barcodes()->printSelected());
    return nullptr;
})

// A store without products: the first-use view.
ORVANTA_SNAPSHOT_SCREEN(products_first_use, "products_first_use", [](Environment& env) -> QWidget* {
    // The reply is scripted before the page loads, or the seeded products would be listed. The
    // list and both totals agree on zero.
    env.server.script("GET", "/products",
                      devserver::Reply::json(devserver::Json{{"data", devserver::Json::array()},
                                                             {"total", 0},
                                                             {"status_counts", {{"total", 0}}}}));
    loadedProducts(env);
    return nullptr;
})
