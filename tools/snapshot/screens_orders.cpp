// The order screens against the seeded store.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/shamsi_date_picker.h"
#include "core/widgets/customer_message_dialog.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/orders_page.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QLineEdit>

using namespace orvanta::orders;

using namespace orvanta;
using snapshot::Environment;

ORVANTA_SNAPSHOT_SCREEN(orders, "orders", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrdersPage(env.session);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})

// A pending card-to-card order with a receipt, a customer note and its review actions.
ORVANTA_SNAPSHOT_SCREEN(order_detail, "order_detail", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderDetailPage(env.session, 1004);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})

// A fulfilled order with its tracking code and the messages sent to the customer.
ORVANTA_SNAPSHOT_SCREEN(order_detail_fulfilled, "order_detail_fulfilled", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderDetailPage(env.session, 1001);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})

// The customer message editor over an order, Persian typed into it.
ORVANTA_SNAPSHOT_SCREEN(customer_message, "customer_message", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderDetailPage(env.session, 1004);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return !page->isLoading(); });
    launch(page, page->sendCustomerMessage());
    CustomerMessageDialog* dialog = nullptr;
    env.waitUntil([&] { return (dialog = env.root.findChild<CustomerMessageDialog*>()) != nullptr; });
    if (dialog) {
        dialog->field()->setPlainText(QStringLiteral("سلام مریم جان، سفارش شما امروز ارسال شد.\nکد رهگیری را فردا می‌فرستیم."));
        dialog->field()->moveCursor(QTextCursor::End);
        dialog->field()->setFocus(Qt::OtherFocusReason);
    }
    return nullptr;
})

// The Jalali date picker over the order list.
ORVANTA_SNAPSHOT_SCREEN(date_picker, "date_picker", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new QWidget;
    env.navigator.setRoot(page);
    showShamsiDatePicker(page, QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    return nullptr;
})

// A long search and a status filter: the chips cut their text and keep their delete buttons in the window.
ORVANTA_SNAPSHOT_SCREEN(orders_filtered, "orders_filtered", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrdersPage(env.session);
    env.waitUntil([page] { return !page->isLoading(); });
    page->chooseStatus(QStringLiteral("pending"));
    page->searchField()->setText(QStringLiteral("مریم ") + QString(300, QChar(u'ک')));
    page->submitSearch();
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})

// Select mode with two orders ticked.
ORVANTA_SNAPSHOT_SCREEN(orders_select, "orders_select", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrdersPage(env.session);
    env.waitUntil([page] { return !page->isLoading(); });
    page->setSelectMode(true);
    for (size_t i : {size_t(0), size_t(2)})
        page->toggleSelected(page->orders()[i].value("id", qint64(0)));
    return page;
})
