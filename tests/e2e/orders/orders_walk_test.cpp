// The orders walk of the demo: the seeded owner signs in on a fresh app,
// opens the orders tab, filters and searches, works one pending order
// (confirm, tracking, a message to the customer), records a manual order and
// sees the new-order alert, all through the widgets a user touches.
#include "root/orvanta_app.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/new_order_alert.h"
#include "core/orders/order_alert_prefs.h"
#include "core/prefs/prefs.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/login_page.h"
#include "core/widgets/customer_message_dialog.h"
#include "features/orders/customer_picker_sheet.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/order_form_page.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/order_row_delegate.h"
#include "features/orders/orders_page.h"
#include "features/orders/product_picker_sheet.h"
#include "features/orders/variant_choice_dialog.h"
#include "features/shell/shell_nav_menu.h"
#include "features/shell/shell_page.h"
#include "seed_routes.h"
#include "support/backend.h"
#include "support/coro.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta::shell;
using namespace orvanta::orders;
using namespace orvanta::auth;

using namespace orvanta;
using devserver::Json;

namespace {

int g_sounds = 0;

// Polls every few hundred milliseconds instead of every 25 s, so the alert
// comes within the walk; the sign-in card's step change is short too. The
// requests keep the app's own hedge: the fallback server shares the primary's
// data, so a request hedged to it on a busy machine reads the same.
AppTimings walkTimings()
{
    AppTimings timings;
    timings.newOrderPoll = std::chrono::milliseconds(300);
    timings.loginStepTransition = std::chrono::milliseconds(20);
    return timings;
}

class OrdersWalkTest : public test::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // As the app's entry point does, the preferences are the current ones.
        Prefs::setCurrent(&prefs);
        g_sounds = 0;
        OrderAlertPrefs::resetCacheForTesting();
        OrderAlertPrefs::setSoundPlayer([] { ++g_sounds; });
        app = std::make_unique<OrvantaApp>(prefs, secrets);
        app->resize(1280, 800);
        app->show();
    }

    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        // The pages go first and the requests they left running finish while
        // the session still lives.
        if (app)
            app->navigator().setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        app.reset();
        EXPECT_TRUE(test::waitUntilQuiet());
        OrderAlertPrefs::setSoundPlayer(nullptr);
        OrderAlertPrefs::resetCacheForTesting();
        Prefs::setCurrent(nullptr);
        BackendTest::TearDown();
    }

    int requestsInFlight() const override
    {
        const SessionState* session = app ? app->session() : nullptr;
        return BackendTest::requestsInFlight() + (session ? session->api().requestsInFlight() : 0);
    }

    // Signs the seeded owner in through the sign-in page, as a new user of
    // the demo does, and returns the shell that replaces it.
    ShellPage* signInAsOwner(const QString& phone = QStringLiteral("09120000001"),
                             const QString& code = QStringLiteral("12345"))
    {
        if (!test::waitUntil([&] { return !app->isBooting(); }))
            return nullptr;
        auto* login = qobject_cast<LoginPage*>(app->home());
        if (!login || !test::waitUntil([&] { return login->isConfigLoaded(); }))
            return nullptr;
        QTest::keyClicks(login->phoneField(), phone);
        if (login->termsCheckBox()->isVisibleTo(login) && !login->termsCheckBox()->isChecked())
            QTest::mouseClick(login->termsCheckBox(), Qt::LeftButton);
        if (!login->sendButton()->isEnabled())
            return nullptr;
        QTest::mouseClick(login->sendButton(), Qt::LeftButton);
        if (!test::waitUntil([&] { return login->step() == LoginPage::Step::code && !login->isTransitioning() && !login->isBusy(); }))
            return nullptr;
        login->codeField()->clear();
        QTest::keyClicks(login->codeField(), code);
        QTest::mouseClick(login->verifyButton(), Qt::LeftButton);
        ShellPage* shell = nullptr;
        test::waitUntil([&] { return (shell = qobject_cast<ShellPage*>(app->home())) != nullptr; });
        return shell;
    }

    // Types text key by key, as a keyboard would; QTest::keyClicks sends
    // only Latin-1 characters.
    static void type(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10)); }

    // The open widget of a type anywhere in the app (closed ones may linger until deleted).
    template<typename T>
    static T* openWidget(const QString& name = {})
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* self = qobject_cast<T*>(top); self && self->isVisible() && (name.isEmpty() || self->objectName() == name))
                return self;
            for (T* widget : top->findChildren<T*>(name)) {
                if (widget->isVisible())
                    return widget;
            }
        }
        return nullptr;
    }

    template<typename T>
    static T* waitForOpen(const QString& name = {})
    {
        T* found = nullptr;
        test::waitUntil([&] { return (found = openWidget<T>(name)) != nullptr; });
        return found;
    }

    // A button on screen with this text, once the page shows it.
    template<typename Button = QAbstractButton>
    static Button* buttonWithText(QWidget* within, const QString& text)
    {
        Button* found = nullptr;
        test::waitUntil([&] {
            for (Button* button : within->findChildren<Button*>()) {
                if (button->text() == text && button->isVisible())
                    return (found = button) != nullptr;
            }
            return false;
        });
        return found;
    }

    // A named widget on screen, once the page shows it.
    template<typename T>
    static T* shown(QWidget* within, const QString& name)
    {
        T* found = nullptr;
        test::waitUntil([&] {
            for (T* widget : within->findChildren<T*>(name)) {
                if (widget->isVisible())
                    return (found = widget) != nullptr;
            }
            return false;
        });
        return found;
    }

    // Taps the named control once it is on screen; false when it never shows.
    template<typename T = QAbstractButton>
    static bool tap(QWidget* within, const QString& name)
    {
        T* widget = shown<T>(within, name);
        if (widget)
            click(widget);
        return widget != nullptr;
    }

    static QStringList labelTexts(QWidget* within)
    {
        QStringList texts;
        if (within) {
            for (QLabel* label : within->findChildren<QLabel*>())
                texts << label->text();
        }
        return texts;
    }

    // The snack bar's queue emptied, so the next message shows at once.
    void clearSnacks()
    {
        SnackBarHost* host = app->context().snackBars();
        host->clearQueue();
        host->hideCurrent();
        EXPECT_TRUE(test::drainEvents());
    }

    Navigator& navigator() const { return app->navigator(); }

    std::optional<Json> storedOrder(long long id) const
    {
        std::lock_guard lock(primary->mutex());
        for (const Json& order : primary->data()["orders"]) {
            if (order.value("id", 0LL) == id)
                return order;
        }
        return std::nullopt;
    }

    // The list requests (GET "/orders"), in the order they came.
    std::vector<devserver::RecordedRequest> listLoads() const
    {
        std::vector<devserver::RecordedRequest> loads;
        for (auto& request : sentToEither("/orders")) {
            if (request.method == "GET")
                loads.push_back(std::move(request));
        }
        return loads;
    }

    std::multimap<std::string, std::string> lastListQuery() const
    {
        const auto loads = listLoads();
        return loads.empty() ? std::multimap<std::string, std::string>{} : loads.back().query;
    }

    // The orders entry of the side bar, tapped; the tab's page once its list is in.
    static OrdersPage* openOrdersTab(ShellPage* shell)
    {
        if (!shell->sidebar())
            return nullptr;
        ShellNavTile* ordersTile = nullptr;
        for (ShellNavTile* tile : shell->sidebar()->list()->tiles()) {
            if (tile->text() == QStringLiteral("سفارش\u200cها"))
                ordersTile = tile;
        }
        if (!ordersTile)
            return nullptr;
        click(ordersTile);
        OrdersPage* orders = nullptr;
        test::waitUntil([&] { return (orders = qobject_cast<OrdersPage*>(shell->bodyPage())) != nullptr && settled(orders); });
        return orders;
    }

    static bool settled(const OrdersPage* page) { return !page->isLoading() && !page->isLoadingMore(); }

    static int rowCount(const OrdersPage* page) { return page->list()->records()->rowCount(); }
    static qint64 rowId(const OrdersPage* page, int row) { return page->list()->records()->idAt(row).value_or(0); }
    // What the row says, as a screen reader reads it.
    static QString rowText(const OrdersPage* page, int row)
    {
        const RecordListModel* records = page->list()->records();
        return records->data(records->index(row), Qt::AccessibleTextRole).toString();
    }
    static void clickRow(OrdersPage* page, int row)
    {
        page->list()->scrollToRow(row);
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, page->list()->rowRect(row).center());
    }

    std::unique_ptr<OrvantaApp> app;
    ScopedTimings shortPolls{walkTimings()};
};

TEST_F(OrdersWalkTest, OwnerWorksTheOrdersOfTheDemoStore)
{
    // Sign in as the seeded owner; store 1 is selected.
    ShellPage* shell = signInAsOwner();
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(app->session()->api().storeId(), std::optional<qint64>(1));

    // 1. The orders tab of the side bar opens the store's orders.
    OrdersPage* orders = openOrdersTab(shell);
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(orders->isVisible());
    EXPECT_EQ(rowCount(orders), 20);
    EXPECT_TRUE(orders->summaryLabel()->text().startsWith(AppFormatters::integer(orders->total()) + QStringLiteral(" سفارش")));
    EXPECT_GT(orders->total(), 20);
    for (const Json& order : orders->orders())
        EXPECT_EQ(order.value("store_id", 0LL), 1);

    // 2. The filter sheet's "pending" chip, then a search for a customer's name.
    click(orders->filterButton());
    auto* sheet = waitForOpen<AppFilterSheetContent>();
    ASSERT_NE(sheet, nullptr);
    auto* pendingChip = shown<QPushButton>(sheet, QStringLiteral("status_pending"));
    ASSERT_NE(pendingChip, nullptr);
    EXPECT_EQ(pendingChip->text(), AppLabels::orderStatus(QStringLiteral("pending")));
    click(pendingChip);
    ASSERT_TRUE(test::waitUntil([&] { return orders->filters().status.has_value() && settled(orders); }));
    ASSERT_TRUE(test::waitUntil([&] { return openWidget<AppFilterSheetContent>() == nullptr; }));
    EXPECT_EQ(lastListQuery().count("status"), 1u);

    const QString name = QStringLiteral("زهرا");
    click(orders->searchField());
    type(orders->searchField(), name);
    QTest::keyClick(orders->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return orders->filters().search == name && settled(orders); }));
    const auto query = lastListQuery();
    EXPECT_EQ(query.find("status")->second, "pending");
    ASSERT_EQ(query.count("q"), 1u);
    EXPECT_EQ(query.find("q")->second, name.toStdString());
    // Only pending orders of that customer are listed, and the active filters show as chips.
    ASSERT_GT(rowCount(orders), 0);
    for (int row = 0; row < rowCount(orders); ++row) {
        const QString text = rowText(orders, row);
        EXPECT_TRUE(text.contains(AppLabels::orderStatus(QStringLiteral("pending")))) << text.toStdString();
        const OrderRowTexts shown = orderRowTexts(orders->orders()[size_t(row)]);
        EXPECT_TRUE(shown.customer.contains(name)) << shown.customer.toStdString();
        EXPECT_TRUE(text.contains(shown.customer));
    }
    const QStringList chips = labelTexts(orders->chipsRow());
    EXPECT_TRUE(chips.contains(QStringLiteral("جستجو: ") + name));
    EXPECT_TRUE(chips.contains(AppLabels::orderStatus(QStringLiteral("pending"))));

    // 3. A pending order from a chat channel opens on its own page and is confirmed.
    int pendingRow = -1;
    for (int row = 0; row < rowCount(orders); ++row) {
        for (const Json& order : orders->orders()) {
            const std::string channel = order.value("channel", "");
            if (order.value("id", 0LL) == rowId(orders, row) && (channel == "telegram" || channel == "bale")
                && order.value("payment_method", "") != "card_to_card" && pendingRow < 0)
                pendingRow = row;
        }
    }
    ASSERT_GE(pendingRow, 0) << "no pending chat order of the customer outside card transfers";
    const qint64 orderId = rowId(orders, pendingRow);
    const std::string orderPath = "/orders/" + std::to_string(orderId);
    clickRow(orders, pendingRow);
    OrderDetailPage* detail = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        detail = qobject_cast<OrderDetailPage*>(navigator().currentPage());
        return detail && !detail->isLoading() && detail->order().has_value();
    }));
    EXPECT_EQ(detail->orderId(), orderId);
    EXPECT_EQ(detail->appBar()->title(), QStringLiteral("سفارش #") + AppFormatters::plainNumber(orderId));
    QPushButton* confirm = buttonWithText<QPushButton>(detail, QStringLiteral("تأیید سفارش"));
    ASSERT_NE(confirm, nullptr);
    click(confirm);
    auto* question = waitForOpen<QDialog>(QStringLiteral("statusDialog"));
    ASSERT_NE(question, nullptr);
    clearSnacks();
    ASSERT_TRUE(tap<QPushButton>(question, QStringLiteral("confirmButton")));
    ASSERT_TRUE(test::waitUntil([&] { return !sentToEither(orderPath + "/status").empty() && !detail->isBusy() && !detail->isLoading(); }));
    EXPECT_EQ(sentToEither(orderPath + "/status").back().json(), (Json{{"status", "confirmed"}}));
    EXPECT_EQ(storedOrder(orderId)->value("status", ""), "confirmed");
    auto* badge = shown<QLabel>(shown<QWidget>(detail, QStringLiteral("statusHeader")), QStringLiteral("statusBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), AppLabels::orderStatus(QStringLiteral("confirmed")));
    EXPECT_EQ(app->context().snackBars()->lastShown(), QStringLiteral("وضعیت به\u200Cروز شد"));
    // The next step of the workflow is offered now.
    EXPECT_NE(buttonWithText<QPushButton>(detail, QStringLiteral("ثبت پرداخت")), nullptr);

    // 4. A tracking code through its quick action.
    ASSERT_TRUE(tap<QPushButton>(detail, QStringLiteral("quickTracking")));
    auto* tracking = waitForOpen<QDialog>(QStringLiteral("trackingDialog"));
    ASSERT_NE(tracking, nullptr);
    auto* codeField = tracking->findChild<QLineEdit*>(QStringLiteral("trackingField"));
    ASSERT_NE(codeField, nullptr);
    QTest::keyClicks(codeField, QStringLiteral("236540012345"));
    ASSERT_TRUE(tap<QPushButton>(tracking, QStringLiteral("confirmButton")));
    ASSERT_TRUE(test::waitUntil([&] { return !sentToEither(orderPath + "/tracking").empty() && !detail->isBusy(); }));
    EXPECT_EQ(storedOrder(orderId)->value("tracking_code", Json()), "236540012345");
    EXPECT_TRUE(labelTexts(shown<QWidget>(detail, QStringLiteral("trackingSection")))
                    .contains(AppFormatters::toFaDigits(QStringLiteral("236540012345"))));

    // 5. A message to the customer through the composer.
    const size_t messagesBefore = storedOrder(orderId)->value("staff_messages", Json::array()).size();
    ASSERT_TRUE(tap<QPushButton>(detail, QStringLiteral("quickMessage")));
    auto* composer = waitForOpen<CustomerMessageDialog>();
    ASSERT_NE(composer, nullptr);
    const QString message = QStringLiteral("سلام، سفارش شما فردا ارسال می‌شود.");
    click(composer->field());
    type(composer->field(), message);
    ASSERT_TRUE(composer->sendButton()->isEnabled());
    click(composer->sendButton());
    ASSERT_TRUE(test::waitUntil([&] { return !sentToEither(orderPath + "/message").empty() && !detail->isBusy(); }));
    EXPECT_EQ(sentToEither(orderPath + "/message").back().json().value("body", ""), message.toStdString());
    const Json sent = storedOrder(orderId)->value("staff_messages", Json::array());
    ASSERT_EQ(sent.size(), messagesBefore + 1);
    EXPECT_EQ(sent.back().value("kind", ""), "custom");
    EXPECT_EQ(sent.back().value("body", ""), message.toStdString());
    EXPECT_TRUE(labelTexts(shown<QWidget>(detail, QStringLiteral("staffMessagesSection"))).contains(QStringLiteral("پیام دستی")));

    // 6. Back to the list; filters cleared; a manual order through the form.
    ASSERT_NE(detail->appBar()->backButton(), nullptr);
    const size_t loadsBefore = listLoads().size();
    click(detail->appBar()->backButton());
    // The list reloads by itself: the confirmed order has left the pending ones
    // (it may have been the customer's only pending one, so the list can be empty).
    const auto stillListed = [&] {
        for (int row = 0; row < rowCount(orders); ++row) {
            if (rowId(orders, row) == orderId)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        return navigator().currentPage() == shell && listLoads().size() > loadsBefore && settled(orders) && !stillListed();
    }));
    EXPECT_EQ(lastListQuery().find("status")->second, "pending");
    click(orders->filterButton());
    sheet = waitForOpen<AppFilterSheetContent>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(tap<QPushButton>(sheet, QStringLiteral("clearFilters")));
    ASSERT_TRUE(test::waitUntil([&] { return !orders->filters().hasActive() && settled(orders); }));
    ASSERT_TRUE(test::waitUntil([&] { return openWidget<AppFilterSheetContent>() == nullptr; }));

    ASSERT_TRUE(orders->createButton()->isVisible());
    click(orders->createButton());
    OrderFormPage* form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = qobject_cast<OrderFormPage*>(navigator().currentPage());
        return form && !form->isLoadingShipping() && !form->isLoadingWarehouses();
    }));

    // The customer from the customer picker.
    ASSERT_TRUE(tap<QPushButton>(form, QStringLiteral("existingCustomerSegment")));
    auto* customerTile = shown<OrderFormTile>(form, QStringLiteral("customerTile"));
    ASSERT_NE(customerTile, nullptr);
    click(customerTile);
    auto* customers = waitForOpen<CustomerPickerSheet>();
    ASSERT_NE(customers, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !customers->isLoading(); }));
    // The store has hundreds of customers: the owner searches by name.
    customers->searchField()->setText(QStringLiteral("علی رضایی"));
    const size_t searchesBefore = sentToEither("/customers").size();
    QTest::keyClick(customers->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/customers").size() > searchesBefore && !customers->isLoading(); }));
    QWidget* customerRow = nullptr;
    for (QWidget* row : customers->rows()) {
        if (static_cast<OrderFormTile*>(row)->titleLabel()->text() == QStringLiteral("علی رضایی"))
            customerRow = row;
    }
    ASSERT_NE(customerRow, nullptr);
    click(customerRow);
    ASSERT_TRUE(test::waitUntil([&] { return form->selectedCustomer().has_value(); }));
    const Json customer = *form->selectedCustomer();
    EXPECT_EQ(customerTile->titleLabel()->text(), QStringLiteral("علی رضایی"));

    // A product with two variants from the product picker, then its second variant.
    ASSERT_TRUE(tap<QPushButton>(form, QStringLiteral("addLineButton")));
    auto* products = waitForOpen<ProductPickerSheet>();
    ASSERT_NE(products, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !products->isLoading(); }));
    QWidget* productRow = nullptr;
    for (QWidget* row : products->rows()) {
        if (static_cast<OrderFormTile*>(row)->titleLabel()->text() == QStringLiteral("کاشی هفت‌رنگ"))
            productRow = row;
    }
    ASSERT_NE(productRow, nullptr);
    click(productRow);
    auto* variants = waitForOpen<VariantChoiceDialog>();
    ASSERT_NE(variants, nullptr);
    ASSERT_EQ(variants->optionTiles().size(), 2);
    click(variants->optionTiles().at(1));
    ASSERT_TRUE(test::waitUntil([&] { return form->lines().size() == 1; }));
    const qint64 variantId = form->lines().front().variantId;
    EXPECT_EQ(variantId, 5003);

    // Saved: the form closes and the list reloads with the new order on top.
    const size_t loadsBeforeSave = listLoads().size();
    clearSnacks();
    ASSERT_TRUE(tap<QPushButton>(form, QStringLiteral("submitButton")));
    ASSERT_TRUE(test::waitUntil([&] { return navigator().currentPage() == shell; }));
    EXPECT_EQ(app->context().snackBars()->lastShown(), QStringLiteral("سفارش دستی ثبت شد"));
    std::optional<Json> created;
    {
        std::lock_guard lock(primary->mutex());
        const Json& all = primary->data()["orders"];
        for (const Json& order : all) {
            if (order.value("channel", "") == "manual" && order.value("customer", Json::object()).value("id", Json()) == customer["id"]
                && order.value("items", Json::array()).size() == 1 && order["items"][0]["variant"]["id"] == variantId)
                created = order;
        }
    }
    ASSERT_TRUE(created.has_value());
    const qint64 createdId = created->value("id", 0LL);
    EXPECT_EQ(created->value("store_id", 0LL), 1);
    ASSERT_TRUE(test::waitUntil([&] {
        return listLoads().size() > loadsBeforeSave && settled(orders) && rowCount(orders) > 0
            && rowId(orders, 0) == createdId;
    }));
    EXPECT_EQ(orderRowTexts(orders->orders().front()).customer, QStringLiteral("علی رضایی"));
    EXPECT_TRUE(rowText(orders, 0).contains(QStringLiteral("علی رضایی")));
}

TEST_F(OrdersWalkTest, ANewOrderOnTheBackendIsAlertedWithinOnePoll)
{
    ShellPage* shell = signInAsOwner();
    ASSERT_NE(shell, nullptr);
    OrdersPage* orders = openOrdersTab(shell);
    ASSERT_NE(orders, nullptr);
    NewOrderAlert* alert = orders->newOrderAlert();
    ASSERT_TRUE(alert->isRunning());
    ASSERT_TRUE(test::waitUntil([&] { return alert->latestId().has_value(); }));

    // Whatever was shown before is gone; the next notice is the alert's.
    clearSnacks();
    g_sounds = 0;
    SnackBarHost* snacks = app->context().snackBars();
    QStringList notices;
    std::optional<size_t> pollsWhenAlerted;
    size_t pollsBefore = 0;
    QObject::connect(snacks, &SnackBarHost::shown, orders, [&](const QString& text) {
        notices << text;
        if (text == NewOrderAlert::noticeText() && !pollsWhenAlerted)
            pollsWhenAlerted = sentToEither("/orders/cursor").size() - pollsBefore;
    });

    // Enter in the devserver's console: one order for store 1.
    pollsBefore = sentToEither("/orders/cursor").size();
    const Json added = devserver::addGeneratedOrder(*primary, 1);
    const qint64 addedId = added.value("id", 0LL);

    ASSERT_TRUE(test::waitUntil([&] { return pollsWhenAlerted.has_value(); }));
    // The first poll that read the store after the order came in raised it.
    EXPECT_LE(*pollsWhenAlerted, 1u);
    EXPECT_EQ(notices, QStringList{NewOrderAlert::noticeText()});
    EXPECT_EQ(g_sounds, 1);
    // The list reloaded by itself with the new order on top.
    ASSERT_TRUE(test::waitUntil([&] { return settled(orders) && rowCount(orders) > 0 && rowId(orders, 0) == addedId; }));
    EXPECT_EQ(alert->latestId(), std::optional<qint64>(addedId));
}

} // namespace
