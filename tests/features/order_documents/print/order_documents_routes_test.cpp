// What the order screens, the shell and quick setup reach by route.
#include "features/order_documents/order_documents_routes.h"

#include "core/widgets/app_page.h"
#include "core/widgets/close_sheet.h"
#include "features/order_documents/document_print_sheet.h"
#include "features/order_documents/layout_settings_page.h"
#include "features/order_documents/shipping_settings_page.h"
#include "features/order_documents/store_payment_page.h"
#include "features/order_documents/documents_fixture.h"

#include <memory>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

using test::DocumentsTest;
using test::run;
using test::waitUntil;

// Registers the routes before each test and reaches pages and sheets through them alone, as the
// callers in the app do.
class OrderDocumentsRoutesTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        registerOrderDocumentsRoutes();
    }

    // Points at the fixture's session and root widget without owning them. The ids and the record
    // are left unset for a test to fill in.
    RouteArgs args() const
    {
        RouteArgs a;
        a.session = session.get();
        a.context = root.get();
        return a;
    }

    // Passes over sheets that have closed but still linger, and gives null when none is open.
    DocumentPrintSheet* openSheet() const
    {
        for (DocumentPrintSheet* sheet : root->findChildren<DocumentPrintSheet*>()) {
            if (isSheetOpen(sheet))
                return sheet;
        }
        return nullptr;
    }
};

TEST_F(OrderDocumentsRoutesTest, EachSettingsRouteBuildsItsPage)
{
    struct Case
    {
        RouteId id;
        std::function<bool(QWidget*)> is;
    };
    // The invoice and the label routes build the same page class, so the class alone can't tell
    // them apart. The kinds are compared by address, which works because each kind is one shared
    // object.
    const auto layoutOf = [](const LayoutSettingsKind& kind) {
        return [&kind](QWidget* page) {
            auto* layout = qobject_cast<LayoutSettingsPage*>(page);
            return layout && &layout->kind() == &kind;
        };
    };
    const Case cases[] = {
        {RouteId::invoiceSettings, layoutOf(LayoutSettingsKind::invoice())},
        {RouteId::shippingLabelSettings, layoutOf(LayoutSettingsKind::label())},
        {RouteId::shippingMethods, [](QWidget* page) { return qobject_cast<ShippingSettingsPage*>(page) != nullptr; }},
        {RouteId::storePayment, [](QWidget* page) { return qobject_cast<StorePaymentPage*>(page) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        ASSERT_TRUE(Routes::has(c.id));
        // The test owns the page and deletes it at the end of each pass.
        std::unique_ptr<QWidget> page(Routes::build(c.id, args()));
        EXPECT_TRUE(c.is(page.get()));
        // Its load ends before the page goes.
        auto* loading = qobject_cast<AppPage*>(page.get());
        ASSERT_NE(loading, nullptr);
        EXPECT_TRUE(waitUntil([&] { return !loading->state().isFetching(); }) && waitForIdle());
    }
    // These two open sheets rather than build pages, so only their presence is checked here; the
    // next test opens them.
    EXPECT_TRUE(Routes::has(RouteId::printInvoices));
    EXPECT_TRUE(Routes::has(RouteId::printLabels));
}

// The arguments are held in the coroutine's frame while the route is open. The flag is set once
// the route has completed, not when its sheet appears.
QCoro::Task<> openRoute(RouteId id, RouteArgs args, std::shared_ptr<bool> done)
{
    co_await Routes::open(id, std::move(args));
    *done = true;
}

TEST_F(OrderDocumentsRoutesTest, PrintRoutesOpenTheirSheetPrefilledAndCompleteWhenClosed)
{
    struct Case
    {
        RouteId id;
        const char* objectName;
        QList<qint64> ids;
        bool withOrder;
        const char* nameKey; // the prefilled name field; none for a batch
    };
    // The single orders come with a record and expect the customer's name filled in. The batch of
    // three has neither a record nor a name to check.
    const Case cases[] = {
        {RouteId::printInvoices, "invoicePrintSheet", {1002}, true, "buyer_name"},
        {RouteId::printLabels, "labelPrintSheet", {1002}, true, "recipient_name"},
        {RouteId::printLabels, "labelPrintSheet", {1001, 1002, 1003}, false, nullptr},
    };
    const Json order = run(session->api().get(QStringLiteral("/orders/1002")))["data"];
    const QString customer = QString::fromStdString(order["customer"]["name"].get<std::string>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        RouteArgs a = args();
        a.ids = c.ids;
        if (c.withOrder)
            a.record = order;
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> task = openRoute(c.id, std::move(a), done);
        DocumentPrintSheet* sheet = nullptr;
        // Searches again at each poll and keeps the result, so the sheet is both found and loaded
        // once the wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (sheet = openSheet()) && !sheet->isLoading(); }));
        EXPECT_EQ(sheet->objectName(), QLatin1String(c.objectName));
        EXPECT_EQ(sheet->isSingle(), c.ids.size() == 1);
        if (c.nameKey)
            EXPECT_EQ(sheet->fieldText(c.nameKey), customer);
        // With the sheet still up the route must not have completed; only closing it below may do
        // that.
        EXPECT_FALSE(*done);
        closeSheet(sheet);
        EXPECT_TRUE(waitUntil([&] { return *done; }));
    }
}

TEST_F(OrderDocumentsRoutesTest, APrintRouteWithoutOrdersOpensNothing)
{
    auto done = std::make_shared<bool>(false);
    RouteArgs a = args();
    QCoro::Task<> task = openRoute(RouteId::printInvoices, a, done);
    // Waiting for completion comes first: a missing sheet before that could just mean it had not
    // opened yet.
    EXPECT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(openSheet(), nullptr);
}

} // namespace
} // namespace orvanta
