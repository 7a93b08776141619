// The manual order form: empty, with lines chosen, and opened from an inbox chat.
#include "snapshot_registry.h"

#include "dev_server.h"
#include "core/async/launch.h"
#include "core/widgets/navigator.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_page.h"

#include <QComboBox>
#include <QLineEdit>

using namespace orvanta::orders;

using namespace orvanta;
using snapshot::Environment;

namespace {

// A line for each of the store's variants with these SKUs, as the product picker gives them.
void addLines(Environment& env, OrderFormPage* page, std::initializer_list<const char*> skus, std::initializer_list<int> quantities)
{
    // The server's data is walked in place, so the lock is held until the function returns.
    // Nothing in the loop may wait for an answer that needs the same data, or it would hang.
    std::lock_guard lock(env.server.mutex());
    // Quantities are paired with SKUs by position, and missing ones count as 1: two SKUs with {2}
    // give quantities 2 and 1.
    auto quantity = quantities.begin();
    // The SKUs form the outer loop so that the lines come in the order given, not in that of the
    // server's products.
    for (const char* sku : skus) {
        for (const auto& product : env.server.data()["products"]) {
            // The empty default lets a product without variants pass with no match.
            for (const auto& variant : product.value("variants", devserver::Json::array())) {
                // A variant without a SKU compares as null, which equals no string.
                if (variant.value("sku", devserver::Json()) == sku) {
                    OrderLineDraft line = OrderLineDraft::fromVariant(product, variant);
                    line.quantity = quantity != quantities.end() ? *quantity : 1;
                    page->addLineDraft(line);
                }
            }
        }
        // Moves on even when a SKU matched nothing, so the later quantities stay with their own
        // SKUs; the check keeps the iterator from passing the end.
        if (quantity != quantities.end())
            ++quantity;
    }
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(order_form, "order_form", [](Environment& env) -> QWidget* {
    env.signIn();
    // The page is returned without being placed; the screens that set the navigator's root
    // themselves return null.
    return new OrderFormPage(env.session);
})

ORVANTA_SNAPSHOT_SCREEN(order_form_items, "order_form_items", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderFormPage(env.session);
    addLines(env, page, {"MIN-ESF-01", "KSH-7R-20", "GIFT-500"}, {1, 6, 2});
    page->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(QStringLiteral("نگار موسوی"));
    // The phone is entered in Persian digits and the discount in Latin ones, so the form is given
    // both kinds.
    page->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"))->setText(QStringLiteral("۰۹۱۹۱۱۱۰۰۰۳"));
    page->findChild<QLineEdit*>(QStringLiteral("discountField"))->setText(QStringLiteral("150000"));
    return page;
})

ORVANTA_SNAPSHOT_SCREEN(order_form_inbox, "order_form_inbox", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    // The phone is null, as for a customer known only by an Instagram username, so the form opens
    // without one.
    const Json customer{{"id", 23}, {"name", "سمیرا کریمی"}, {"phone", nullptr}, {"channel", "instagram"}, {"username", "samira.karimi"}};
    return new OrderFormPage(env.session, OrderFormPage::Prefill{customer, 301});
})

// The sheets open over the form (bottom sheets on compact widths, which the
// snapshot of the root window shows).
ORVANTA_SNAPSHOT_SCREEN(order_form_products, "order_form_products", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderFormPage(env.session);
    // The form is placed first, so the sheet has a window to open over.
    env.navigator.setRoot(page);
    launch(page, page->addLine());
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(order_form_customers, "order_form_customers", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderFormPage(env.session);
    env.navigator.setRoot(page);
    // The form is switched to an existing customer before the picker opens, so that it matches
    // what the picker is for.
    page->setUseExistingCustomer(true);
    launch(page, page->pickCustomer());
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(order_form_barcode, "order_form_barcode", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderFormPage(env.session);
    env.navigator.setRoot(page);
    launch(page, page->scanBarcodeAndAdd());
    // The entry exists only after the launched task has run. It is then looked up again and tested
    // for null before the code is typed in and looked up.
    env.waitUntil([&] { return env.root.findChild<OrderBarcodeEntry*>() != nullptr; });
    if (auto* entry = env.root.findChild<OrderBarcodeEntry*>()) {
        entry->codeField()->setText(QStringLiteral("6260100000028"));
        launch(entry, entry->lookup());
    }
    return nullptr;
})

// The payment methods dropped down over a filled form.
ORVANTA_SNAPSHOT_SCREEN(order_form_payment, "order_form_payment", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderFormPage(env.session);
    env.navigator.setRoot(page);
    addLines(env, page, {"MIN-ESF-01"}, {2});
    // Both loads are over before the list drops down, so a late answer cannot change the form
    // beneath it.
    env.waitUntil([page] { return !page->isLoadingShipping() && !page->isLoadingWarehouses(); });
    if (auto* payment = page->findChild<QComboBox*>(QStringLiteral("paymentMethodCombo"))) {
        payment->setFocus(Qt::MouseFocusReason);
        payment->showPopup();
    }
    return nullptr;
})

// The backend fails the warehouses and the shipping methods: each field says so, with a retry.
ORVANTA_SNAPSHOT_SCREEN(order_form_load_errors, "order_form_load_errors", [](Environment& env) -> QWidget* {
    env.signIn();
    // The failures are scripted before the form is built, because it starts loading without being
    // placed. The wait below ends on failed loads as well, since it only asks that loading is
    // over.
    env.server.script("GET", "/warehouses", devserver::Reply::error(503, "سرویس موقتاً در دسترس نیست."));
    env.server.script("GET", "/shipping/settings", devserver::Reply::error(503, "سرویس موقتاً در دسترس نیست."));
    auto* page = new OrderFormPage(env.session);
    env.waitUntil([page] { return !page->isLoadingShipping() && !page->isLoadingWarehouses(); });
    return page;
})
