// The barcode lookup, the inventory page with its dialogs, and the discount
// codes against the seeded store.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/widgets/navigator.h"
#include "features/discounts/discount_code_detail_page.h"
#include "features/discounts/discount_code_form_page.h"
#include "features/discounts/discount_codes_page.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/inventory/stocks_page.h"

#include <QLineEdit>
#include <QTabWidget>

using namespace orvanta::inventory;
using namespace orvanta::discounts;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Brings the barcode lookup, the stock page and the discount code pages to the state each picture
// shows, by way of the pages' own calls. Two helpers carry the shared path: one runs a code
// through the scanner dialog, the other opens the stock page on a chosen tab and hands it back, so
// that a screen can open a dialog on it. Each screen signs in before it builds its page, because
// the pages work on that session. The page becomes the navigator's root and is given time to load,
// which is why the screens return null instead of a widget.
QWidget* lookup(Environment& env, const QString& code)
{
    env.signIn();
    auto* page = new BarcodeScannerDialog(env.session);
    env.navigator.setRoot(page);
    // An empty code leaves the dialog as it first opens. Otherwise the wait ends when the lookup
    // does, whether or not the code was found, so the hit and the miss share this path.
    if (!code.isEmpty()) {
        page->codeField()->setText(code);
        page->submit();
        env.waitUntil([page] { return !page->isLooking(); });
    }
    return nullptr;
}

StocksPage* stocks(Environment& env, int tab)
{
    env.signIn();
    auto* page = new StocksPage(env.session);
    env.navigator.setRoot(page);
    // Content can be there while a fetch still runs, so both are checked before the tab is
    // switched.
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    page->tabs()->setCurrentIndex(tab);
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(barcode_lookup, "barcode_lookup", [](Environment& env) -> QWidget* { return lookup(env, {}); })
ORVANTA_SNAPSHOT_SCREEN(barcode_lookup_hit, "barcode_lookup_hit",
                        [](Environment& env) -> QWidget* { return lookup(env, QStringLiteral("6260100000028")); })
ORVANTA_SNAPSHOT_SCREEN(barcode_lookup_missing, "barcode_lookup_missing",
                        [](Environment& env) -> QWidget* { return lookup(env, QStringLiteral("0000000000000")); })

ORVANTA_SNAPSHOT_SCREEN(stocks, "stocks", [](Environment& env) -> QWidget* {
    stocks(env, 0);
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(stocks_warehouses, "stocks_warehouses", [](Environment& env) -> QWidget* {
    stocks(env, 1);
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(stocks_low, "stocks_low", [](Environment& env) -> QWidget* {
    stocks(env, 2);
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(stocks_reports, "stocks_reports", [](Environment& env) -> QWidget* {
    stocks(env, 3);
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(stocks_adjust, "stocks_adjust", [](Environment& env) -> QWidget* {
    StocksPage* page = stocks(env, 0);
    // front() on an empty list is undefined, so the dialog is launched only when the page holds at
    // least one stock.
    if (!page->stocks().empty())
        launch(page, page->showAdjustDialog(inventory::adjustInputOfStock(page->stocks().front())));
    env.waitUntil([page] { return page->openDialog() != nullptr; });
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(stocks_transfer, "stocks_transfer", [](Environment& env) -> QWidget* {
    StocksPage* page = stocks(env, 1);
    // The task is launched, not waited out, since the dialog has to stay open for the picture; the
    // wait below ends once the page reports it.
    launch(page, page->showTransferDialog());
    env.waitUntil([page] { return page->openDialog() != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(discount_codes, "discount_codes", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new DiscountCodesPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(discount_code_form, "discount_code_form", [](Environment& env) -> QWidget* {
    env.signIn();
    // The form gets no value in second place and takes its fields from the JSON: a percent code of
    // 10 with a maximum discount of 100000.
    auto* page = new DiscountCodeFormPage(env.session, std::nullopt,
                                          Json{{"title", "خوش‌آمد"}, {"type", "percent"}, {"value", 10}, {"max_discount_amount", 100000}});
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent(); });
    return nullptr;
})
ORVANTA_SNAPSHOT_SCREEN(discount_code_detail, "discount_code_detail", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new DiscountCodeDetailPage(env.session, 1);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return nullptr;
})
