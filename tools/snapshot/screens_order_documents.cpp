// The order documents: both print sheets for one order and a batch, both
// layout pages, shipping methods and the store's payment methods.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "features/order_documents/document_print_sheet.h"
#include "features/order_documents/layout_settings_page.h"
#include "features/order_documents/shipping_settings_page.h"
#include "features/order_documents/store_payment_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

using namespace orvanta::order_documents;

using namespace orvanta;
using snapshot::Environment;

namespace {

// The order as the order detail page loaded it.
Json loadOrder(Environment& env, qint64 id)
{
    auto task = env.session.api().get(QStringLiteral("/orders/") + QString::number(id));
    // The answer arrives through the event loop, so events are handled until the task is done.
    while (!task.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The task has finished by now, so waitFor only takes out its result or throws what the
    // request threw. A failed request, an answer that is not an object and an answer without data
    // all end as an empty object.
    try {
        Json answer = QCoro::waitFor(std::move(task));
        return answer.value("data", Json::object());
    } catch (const std::exception&) {
        return Json::object();
    }
}

// The sheet opens over a blank page, as the order screens open it.
QWidget* openSheet(Environment& env, const PrintSheetKind& kind, QList<qint64> ids, std::optional<Json> order)
{
    auto* page = new QWidget;
    env.navigator.setRoot(page);
    launch(page, DocumentPrintSheet::show(page, kind, std::move(ids), env.session, std::move(order)));
    // The sheet appears only once the launched task has run, so it is looked up afresh on every
    // check, and the list is tested for being empty before first() is used. The wait ends when the
    // sheet has loaded its documents.
    env.waitUntil([&] {
        const auto sheets = env.root.findChildren<DocumentPrintSheet*>();
        return !sheets.isEmpty() && !sheets.first()->isLoading();
    });
    return nullptr;
}

// Returns the page in its own type, so that a caller can reach its particular controls. The wait
// asks only that fetching has ended, not that there is content, so a load that fails ends it too.
template<typename Page>
Page* loaded(Environment& env, Page* page)
{
    env.navigator.setRoot(page);
    env.waitUntil([page] { return !page->state().isFetching(); });
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(invoice_sheet, "invoice_sheet", [](Environment& env) -> QWidget* {
    env.signIn();
    // Arguments are evaluated before the call, so the order is fully loaded before the blank page
    // is placed and the sheet opens.
    return openSheet(env, PrintSheetKind::invoice(), {1001}, loadOrder(env, 1001));
})

ORVANTA_SNAPSHOT_SCREEN(invoice_sheet_batch, "invoice_sheet_batch", [](Environment& env) -> QWidget* {
    env.signIn();
    // A batch passes ids alone; with no order handed over, the sheet has to get the documents by
    // itself.
    return openSheet(env, PrintSheetKind::invoice(), {1001, 1002, 1003}, std::nullopt);
})

ORVANTA_SNAPSHOT_SCREEN(label_sheet, "label_sheet", [](Environment& env) -> QWidget* {
    env.signIn();
    return openSheet(env, PrintSheetKind::label(), {1002}, loadOrder(env, 1002));
})

ORVANTA_SNAPSHOT_SCREEN(label_sheet_batch, "label_sheet_batch", [](Environment& env) -> QWidget* {
    env.signIn();
    return openSheet(env, PrintSheetKind::label(), {1001, 1002, 1003, 1004, 1005}, std::nullopt);
})

ORVANTA_SNAPSHOT_SCREEN(invoice_settings, "invoice_settings", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new LayoutSettingsPage(env.session, LayoutSettingsKind::invoice()));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(label_settings, "label_settings", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new LayoutSettingsPage(env.session, LayoutSettingsKind::label()));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(shipping_methods, "shipping_methods", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new ShippingSettingsPage(env.session));
    return nullptr;
})

// Store 2 has shipping off with methods: the warning card shows.
ORVANTA_SNAPSHOT_SCREEN(shipping_methods_off, "shipping_methods_off", [](Environment& env) -> QWidget* {
    env.signIn();
    // The store is chosen before the page is built, so that the page loads the settings of store
    // 2.
    env.selectStore(2);
    loaded(env, new ShippingSettingsPage(env.session));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(store_payment, "store_payment", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new StorePaymentPage(env.session));
    return nullptr;
})

// Shetab turned on, its key made and shown with its QR code.
ORVANTA_SNAPSHOT_SCREEN(store_payment_shetab, "store_payment_shetab", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = loaded(env, new StorePaymentPage(env.session));
    // click() runs the handlers before it returns, so the order holds: card payment first, then
    // Shetab, then its key. Setting the checked state in code would not emit clicked.
    page->cardSwitch()->click();
    page->shetabSwitch()->click();
    page->showKeyButton()->click();
    return nullptr;
})
