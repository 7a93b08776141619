// Lost answers of wallet credits, stock, order messages, warehouses, categories and order notices.
#include "lost_answers_fixture.h"

namespace {

using namespace lost_answers;
using T = LostAnswersTest;

// Builds the table that OrdersLostAnswersTest runs, one Flow per push_back. The lambdas capture
// their texts by value and are handed the test as an argument, so the finished table outlives this
// call and can serve several tests. Keep the entries in the order of ordersFlowNames, because a
// case finds its name by index.
std::vector<Flow> ordersFlows()
{
    // Order 1004's page, loaded.
    const auto openOrder = [](T& t) {
        t.signIn();
        auto* page = t.show(new orders::OrderDetailPage(*t.session, 1004));
        // Waits for the order itself and for the fetch to end. The flows below dereference
        // page->order() without a check, so a press before the order is there would read an empty
        // value.
        ASSERT_TRUE(test::waitUntil([page] { return page->order().has_value() && !page->state().isFetching(); }));
        ASSERT_TRUE(t.waitForIdle());
    };
    std::vector<Flow> all;

    const QString walletNote = QStringLiteral("شارژ بی‌پاسخ");
    // One matcher counts both the rows the page shows and the rows the backend holds, so the two
    // sides of the check use the same rule. The note is unique to this flow, which keeps other
    // credits out of the count.
    const auto walletCopies = [walletNote](const Json& transactions) { return carrying(transactions, "note", walletNote); };
    const auto walletShown = [walletCopies](T& t) {
        // The page hands out the customer as a value that may be empty. That counts as zero
        // copies, so the guard in creditWallet lets the press go ahead.
        const auto& customer = t.find<customers::CustomerDetailPage>()->customer();
        return customer ? walletCopies(customer->value("wallet_transactions", Json::array())) : 0;
    };
    const auto creditWallet = [walletNote, walletShown](T& t, bool told) {
        auto* page = t.find<customers::CustomerDetailPage>();
        // An ordinary press stops here once the page lists the credit, as a user who sees it
        // would. With told set the guard is skipped: the user was told the outcome is not known,
        // so it is up to the page to prevent a second copy.
        if (page->actions().isBusy() || (!told && walletShown(t) > 0))
            return;
        confirmDialog(t, page->adjustWallet(true), page, "walletDialog",
                      {{"walletAmount", QStringLiteral("7000")}, {"walletNote", walletNote}});
    };
    all.push_back({.name = "a credit to a customer's wallet",
                   .open = [](T& t) { t.openLoaded<customers::CustomerDetailPage>(14); },
                   // A user presses again until the wallet shows it, or when told it is not known.
                   .press = [creditWallet](T& t) { creditWallet(t, false); },
                   .retry = [creditWallet](T& t) { creditWallet(t, true); },
                   .write = "/customers/14/wallet",
                   .reads = {"/customers/14"},
                   .stored =
                       [walletCopies](T& t) {
                           // The sum runs over every customer in the data rather than customer 14
                           // alone, so a second credit that landed on another customer would be
                           // counted as well.
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& customer : data["customers"])
                                   copies += walletCopies(customer.value("wallet_transactions", Json::array()));
                               return copies;
                           });
                       },
                   .openerShows = [walletShown](T& t) { return walletShown(t) == 1; },
                   .told = QStringLiteral("ثبت شد"),
                   .serviceShape = {{"/customers/14", customerWallet}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString stockNote = QStringLiteral("ورود بی‌پاسخ");
    const auto stockShown = [stockNote](T& t) { return carrying(t.find<inventory::StocksPage>()->movements(), "note", stockNote); };
    const auto addStock = [stockNote, stockShown](T& t, bool told) {
        auto* page = t.find<inventory::StocksPage>();
        if (page->actions().isBusy() || (!told && stockShown(t) > 0))
            return;
        // Adjusts the first stock row, so the list must not be empty by now: front() on an empty
        // list is undefined. The type_in button is clicked by the last argument, apart from the
        // quantity and the note that are typed as plain lines.
        confirmDialog(t, page->showAdjustDialog(inventory::adjustInputOfStock(page->stocks().front())), page, "adjustDialog",
                      {{"adjustQuantity", QStringLiteral("4")}, {"adjustNote", stockNote}},
                      [](AppDialog* d) { d->findChild<QPushButton*>(QStringLiteral("type_in"))->click(); });
    };
    all.push_back({.name = "stock entered by hand",
                   .open = openStocks,
                   .press = [addStock](T& t) { addStock(t, false); },
                   .retry = [addStock](T& t) { addStock(t, true); },
                   .write = "/stocks/movements",
                   .reads = {"/stocks/movements"},
                   .stored =
                       [stockNote](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& movement : data["stock_movements"])
                                   copies += movement.value("note", Json()) == stockNote.toStdString();
                               return copies;
                           });
                       },
                   .openerShows = [stockShown](T& t) { return stockShown(t) == 1; },
                   .told = QStringLiteral("موجودی کالا با موفقیت بروز شد"),
                   .serviceShape = {{"/stocks/movements", stockMovements}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString orderMessage = QStringLiteral("پیام سفارش بی‌پاسخ");
    const auto staffCopies = [orderMessage](const Json& order) {
        return carrying(order.value("staff_messages", Json::array()), "body", orderMessage);
    };
    // A user presses again until the order shows the message, or when told it is not known.
    const auto messageCustomer = [orderMessage, staffCopies](T& t, bool told) {
        auto* page = t.find<orders::OrderDetailPage>();
        if (page->actions().isBusy() || (!told && staffCopies(*page->order()) > 0))
            return;
        launch(page, page->sendCustomerMessage());
        auto* composer = T::openDialog<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        // On the first press the box is empty and requested is false, so dropped stays false and
        // the text is typed. If a later press finds the box empty again, requested is already true
        // and dropped becomes true, which openerShows treats as a failure. A box that kept its
        // text is sent as it stands.
        if (composer->field()->toPlainText().isEmpty()) {
            t.dropped = t.dropped || t.requested;
            t.requested = true;
            composer->field()->setPlainText(orderMessage);
        }
        composer->sendButton()->click();
    };
    all.push_back({.name = "a message to an order's customer",
                   .open = openOrder,
                   // The composer as it opens; typed once, and again only if it opens empty.
                   .press = [messageCustomer](T& t) { messageCustomer(t, false); },
                   .retry = [messageCustomer](T& t) { messageCustomer(t, true); },
                   .write = "/orders/1004/message",
                   .reads = {"/orders/1004"},
                   .stored =
                       [staffCopies](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& order : data["orders"])
                                   copies += staffCopies(order);
                               return copies;
                           });
                       },
                   .openerShows =
                       [staffCopies](T& t) {
                           auto* page = t.find<orders::OrderDetailPage>();
                           return !t.dropped && staffCopies(*page->order()) == 1;
                       },
                   .told = QStringLiteral("ارسال شد"),
                   .serviceShape = {{"/orders/1004", orderDetail}},
                   .keepsTyped =
                       [orderMessage](T& t) {
                           const auto& unsent = t.find<orders::OrderDetailPage>()->unsentMessage();
                           return unsent && unsent->body == orderMessage;
                       }});

    const QString warehouseName = QStringLiteral("انبار بی‌پاسخ");
    const auto addWarehouse = [warehouseName](T& t, bool told) {
        auto* page = t.find<inventory::StocksPage>();
        // The typed name is the one thing that identifies the warehouse here, so it must not match
        // a warehouse the backend starts with, or the first press would return without sending.
        if (page->actions().isBusy() || (!told && named(page->warehouses(), warehouseName) > 0))
            return;
        confirmDialog(t, page->showWarehouseDialog(), page, "warehouseDialog", {{"warehouseName", warehouseName}});
    };
    all.push_back({.name = "a warehouse",
                   .open = [](T& t) { t.openLoaded<inventory::StocksPage>(); },
                   .press = [addWarehouse](T& t) { addWarehouse(t, false); },
                   .retry = [addWarehouse](T& t) { addWarehouse(t, true); },
                   .write = "/warehouses",
                   .reads = {"/warehouses"},
                   .stored = [warehouseName](T& t) { return t.count([&](Json& data) { return named(data["warehouses"], warehouseName); }); },
                   .openerShows = [warehouseName](T& t) { return named(t.find<inventory::StocksPage>()->warehouses(), warehouseName) == 1; },
                   .told = QStringLiteral("انبار جدید با موفقیت ایجاد شد"),
                   .serviceShape = {{"/warehouses", warehouses}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString categoryName = QStringLiteral("دسته بی‌پاسخ");
    const auto addCategory = [categoryName](T& t, bool told) {
        auto* page = t.find<catalog::CategoriesPage>();
        if (page->actions().isBusy() || (!told && named(page->categoryList(), categoryName) > 0))
            return;
        confirmDialog(t, page->showEditor(std::nullopt), page, "categoryEditor", {{"categoryNameField", categoryName}});
    };
    all.push_back({.name = "a category",
                   .open = [](T& t) { t.openLoaded<catalog::CategoriesPage>(); },
                   .press = [addCategory](T& t) { addCategory(t, false); },
                   .retry = [addCategory](T& t) { addCategory(t, true); },
                   .write = "/categories",
                   .reads = {"/categories"},
                   .stored = [categoryName](T& t) { return t.count([&](Json& data) { return named(data["categories"], categoryName); }); },
                   .openerShows = [categoryName](T& t) { return named(t.find<catalog::CategoriesPage>()->categoryList(), categoryName) == 1; },
                   .serviceShape = {{"/categories", categories}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A tracking code told to the customer: the notice is a message, once.
    const std::string trackingCode = "LOST123456";
    // Counts messages that are of the tracking kind and also contain the code, so an ordinary
    // staff message quoting the code is left out. The body is searched rather than compared,
    // because the notice may wrap the code in other words.
    const auto trackingNotices = [trackingCode](const Json& order) {
        int copies = 0;
        for (const Json& message : order.value("staff_messages", Json::array()))
            copies += message.value("kind", Json()) == "tracking"
                      && message.value("body", std::string()).find(trackingCode) != std::string::npos;
        return copies;
    };
    const auto saveTracking = [trackingCode, trackingNotices](T& t, bool told) {
        auto* page = t.find<orders::OrderDetailPage>();
        if (page->actions().isBusy() || (!told && trackingNotices(*page->order()) > 0))
            return;
        // The switch must be on before the dialog is confirmed: the flow counts notices to the
        // customer, and the code typed into trackingField is not itself a message.
        confirmDialog(t, page->editTracking(), page, "trackingDialog", {{"trackingField", QString::fromStdString(trackingCode)}},
                      [](AppDialog* d) { d->findChild<QCheckBox*>(QStringLiteral("notifySwitch"))->setChecked(true); });
    };
    all.push_back({.name = "a tracking code told to the customer",
                   .open = openOrder,
                   .press = [saveTracking](T& t) { saveTracking(t, false); },
                   .retry = [saveTracking](T& t) { saveTracking(t, true); },
                   .write = "/orders/1004/tracking",
                   .reads = {"/orders/1004"},
                   .stored =
                       [trackingNotices](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& order : data["orders"])
                                   copies += trackingNotices(order);
                               return copies;
                           });
                       },
                   .openerShows =
                       [trackingNotices, trackingCode](T& t) {
                           const Json& order = *t.find<orders::OrderDetailPage>()->order();
                           // Both halves matter: the first says the customer was told once, the
                           // second that the code was saved on the order. A notice without the
                           // saved code, or the code without its notice, is not enough.
                           return trackingNotices(order) == 1 && order.value("tracking_code", std::string()) == trackingCode;
                       },
                   .told = QStringLiteral("ذخیره شد"),
                   .serviceShape = {{"/orders/1004", orderDetail}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A paid SMS about the order leaves nothing the order shows: every look
    // cannot tell, and a send after it asks first.
    const auto smsSent = [](T& t) {
        // Counts the logged messages by order id alone, since the flow types no text to match. A
        // log that does not exist yet reads as an empty array and gives 0.
        return t.count([](Json& data) {
            int copies = 0;
            for (const Json& sms : data.value("sms_log", Json::array()))
                copies += sms.value("order_id", Json()) == 1004;
            return copies;
        });
    };
    all.push_back({.name = "an SMS about an order",
                   .open = openOrder,
                   .press =
                       [](T& t) {
                           auto* page = t.find<orders::OrderDetailPage>();
                           // Busy is the sole reason to skip a press here. The page shows no trace
                           // of a sent SMS, so there is nothing like the count of shown copies
                           // that stops a press in the other flows.
                           if (page->actions().isBusy())
                               return;
                           launch(page, page->sendOrderSms());
                           auto* confirm = T::openDialog<AppDialog>(QStringLiteral("smsDialog"));
                           ASSERT_NE(confirm, nullptr);
                           // The click confirms the SMS itself. The separate question whether to
                           // send again is another dialog, and it is not answered here.
                           confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
                       },
                   .write = "/orders/1004/sms",
                   .stored = smsSent,
                   // Left, the page says the outcome is not known.
                   .openerShows = [](T& t) { return t.find<orders::OrderDetailPage>()->hasUnsettledWrite(); },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true});
    return all;
}

// The flows' names, in the order ordersFlows() makes them.
const char* const ordersFlowNames[] = {"WalletCredit", "StockEntry", "OrderMessage", "Warehouse", "Category", "TrackingNotice", "OrderSms"};

class OrdersLostAnswersTest : public LostAnswersTest
{
public:
    // The function-local static is built on the first call and reused by later cases. That works
    // because the flows keep no state of their own: whatever changes during a run lives in the
    // test object passed to them.
    const std::vector<Flow>& table() const override
    {
        static const std::vector<Flow> all = ordersFlows();
        return all;
    }
};

TEST_P(OrdersLostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    // The whole scenario comes from the shared fixture, which gets this suite's flows through
    // table(). To cover another write, add a flow and its name rather than code in this body.
    runFlow();
}

// The number of cases follows the name table, which holds 7 entries for the 7 flows above. A flow
// added without a name would not be counted here, and a name without a flow would ask for an index
// the table does not have.
INSTANTIATE_TEST_SUITE_P(EveryCreate, OrdersLostAnswersTest, everyFlow(std::size(ordersFlowNames)),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return caseName(ordersFlowNames[std::get<0>(info.param)], info.param); });

} // namespace
