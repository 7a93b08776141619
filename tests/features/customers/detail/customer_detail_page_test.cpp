/*
 * Tests the customer detail page against a scripted backend: what it shows for a record, what it
 * sends and when it reads again. A test scripts or holds answers, opens the page by customer id,
 * works its buttons and dialogs, then compares the widgets with the requests the backend received.
 * Scripts have to be in place before open(), because opening the page sends the reads. Request
 * counts taken before an action serve as a baseline: a reload shows as one more, an update in
 * place as no change.
 */
#include "features/customers/customer_page_fixture.h"

#include <QPointer>

using namespace orvanta::customers;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;
using test::orders;
using test::type;

namespace {

using CustomerDetailPageTest = test::CustomerPageTest;

TEST_F(CustomerDetailPageTest, ReadsTheSeededCustomerWithStanding)
{
    open(11);
    ASSERT_TRUE(page->customer());
    EXPECT_EQ(page->title(), QStringLiteral("مریم کاظمی"));
    // Linked with the Instagram record: two identities share the wallet.
    const auto lines = page->findChildren<QLabel*>(QStringLiteral("identityLine"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0]->text().startsWith(QStringLiteral("تلگرام · مریم کاظمی")));
    EXPECT_EQ(find<QPushButton>("linkIdentityButton")->text(), QStringLiteral("وصل کردن هویت دیگر"));
    ASSERT_TRUE(page->loyalty());
    EXPECT_NE(find("loyaltyCard"), nullptr);
    EXPECT_EQ(text("referralCode"), QStringLiteral("کد معرف: NQ1011"));
    EXPECT_EQ(page->tabs()->count(), 3);
    EXPECT_EQ(text("externalId"), QStringLiteral("شناسه: ۵۴۱۲۰۰۳۱۱"));
    EXPECT_NE(find<QToolButton>("callButton"), nullptr);
}

// The page reads a customer and then its standing. Closed while the first
// answer is out, it must not be read again when that answer comes: the
// sanitizers fail this test on a read of the closed page.
TEST_F(CustomerDetailPageTest, ClosedBetweenItsTwoRequestsThePageIsNotReadAgain)
{
    auto customer = primary->hold("GET", "/customers/11");
    QPointer<CustomerDetailPage> shown = show(new CustomerDetailPage(*session, 11));
    // The close must fall between the two requests, so the test waits until the customer read has
    // reached the backend before it replaces the page.
    ASSERT_TRUE(test::waitUntil([&] { return customer->arrived() == 1; }));
    navigator->setRoot(new QWidget);
    // QPointer turns null when the page is destroyed. Waiting for that means the held answer is
    // released when the page is already gone.
    ASSERT_TRUE(test::waitUntil([&] { return shown.isNull(); }));
    customer->release();
    EXPECT_TRUE(waitForIdle());
}

TEST_F(CustomerDetailPageTest, RecordShapesDecideWhatShows)
{
    Routes::addPage(RouteId::orders, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    struct Case
    {
        const char* name;
        Json record;
        // The check receives the fixture as an argument because the table's lambdas capture
        // nothing. A failed ASSERT inside one returns from that lambda alone, so the remaining
        // cases still run.
        std::function<void(CustomerDetailPageTest&)> check;
    };
    const Case cases[] = {
        {"no person: no identity block", Json{{"id", 11}, {"name", "الف"}},
         [](CustomerDetailPageTest& t) { EXPECT_EQ(t.find("identityBlock"), nullptr); }},
        {"person without identities: only the link button",
         Json{{"id", 11}, {"person", Json{{"identities", Json::array({1, "x"})}}}},
         [](CustomerDetailPageTest& t) {
             // The two array entries, a number and a string, are not objects. They are skipped
             // rather than shown as blank lines, and the block still offers the link button.
             EXPECT_EQ(t.page->findChildren<QLabel*>(QStringLiteral("identityLine")).size(), 0);
             EXPECT_EQ(t.find<QPushButton>("linkIdentityButton")->text(), QStringLiteral("وصل کردن هویت کانال دیگر"));
         }},
        {"ten orders of 25 show the footer", Json{{"id", 11}, {"orders", orders(10)}, {"orders_count", 25}},
         [](CustomerDetailPageTest& t) {
             // Ten rows are listed out of a count of 25, so the footer offers the full list. The
             // next case has the same ten rows but no count, and then no footer appears.
             EXPECT_EQ(t.page->findChildren<QPushButton*>(QStringLiteral("customerOrderRow")).size(), 10);
             ASSERT_NE(t.find<QPushButton>("allOrdersButton"), nullptr);
             EXPECT_EQ(t.find<QPushButton>("allOrdersButton")->text(), QStringLiteral("مشاهده تمام 25 سفارش این مشتری"));
         }},
        {"no count: no footer", Json{{"id", 11}, {"orders", orders(10)}},
         [](CustomerDetailPageTest& t) { EXPECT_EQ(t.find("allOrdersButton"), nullptr); }},
        {"memory of brands only, no phone digits, spent as text",
         Json{{"id", 11}, {"phone", "نامعلوم"}, {"total_spent", "25000"},
              {"meta", Json{{"ai_shopping_memory", Json{{"summary", " "}, {"preferred_brands", Json::array({"الف", "ب"})}}}}}},
         [](CustomerDetailPageTest& t) {
             // The summary is a single space and counts as empty, so the text is built from the
             // brands alone, joined by the Persian comma.
             EXPECT_EQ(t.text("memoryText"), QStringLiteral("الف، ب"));
             EXPECT_NE(t.find("clearMemoryButton"), nullptr);
             // A phone without digits can't be called, but its text can still be copied.
             EXPECT_EQ(t.find("callButton"), nullptr);
             EXPECT_NE(t.find("copyPhoneButton"), nullptr);
             EXPECT_EQ(t.text("totalSpent"), QStringLiteral("· مجموع خرید: ") + AppFormatters::money(25000.0));
         }},
        {"empty memory, zero spent", Json{{"id", 11}, {"total_spent", 0}, {"meta", Json{{"ai_shopping_memory", "x"}}}},
         [](CustomerDetailPageTest& t) {
             // Here the memory is a string instead of an object. The page treats it as no memory:
             // it shows the placeholder and offers nothing to clear.
             EXPECT_EQ(t.text("memoryText"), QStringLiteral("حافظه\u200Cای ذخیره نشده."));
             EXPECT_EQ(t.find("clearMemoryButton"), nullptr);
             EXPECT_EQ(t.find("totalSpent"), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(11, c.record);
        open(11);
        c.check(*this);
        // Scripted answers are dropped so that one case's record can't answer the next case's read
        // of the same customer.
        primary->clearScripts();
    }
}

TEST_F(CustomerDetailPageTest, StandingDefaultsAndAFailedStanding)
{
    // The standing holds nothing but a zero debt. The missing tier falls back to the regular
    // member with 0% cashback, and a debt of zero draws no box.
    primary->script("GET", "/store/loyalty/customers/14", Reply::json(Json{{"data", Json{{"uncollected_debt", 0}}}}), 1);
    open(14);
    EXPECT_EQ(find<QLabel>("tierChip")->text(), QStringLiteral("عضو عادی (۰٪ کش\u200Cبک)"));
    EXPECT_EQ(find("debtBox"), nullptr);
    primary->script("GET", "/store/loyalty/customers/14", Reply::error(500, "خطا"), 1);
    open(14);
    // A failed standing costs the page its loyalty card, while the customer already read stays on
    // screen.
    EXPECT_FALSE(page->loyalty());
    EXPECT_EQ(find("loyaltyCard"), nullptr);
    EXPECT_TRUE(page->state().hasContent());
}

TEST_F(CustomerDetailPageTest, ProfileGoesOutWithAsciiDigitsAndReplacesTheRecord)
{
    open(13);
    const size_t loads = gets(13);
    find<QToolButton>("profileEditButton")->click();
    QDialog* d = dialog("customerProfileDialog");
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("profileName"))->setText(QStringLiteral("  نگار م  "));
    auto* phone = d->findChild<QLineEdit*>(QStringLiteral("profilePhone"));
    phone->clear();
    type(phone, QStringLiteral("a+b"));
    EXPECT_EQ(phone->text(), QStringLiteral("+"));
    phone->clear();
    // The number mixes Persian and Arabic digits. The field keeps them as typed, and they become
    // 09123456789 in the request, where the name also loses its outer spaces.
    type(phone, QStringLiteral("۰۹۱۲٣٤٥٦٧٨٩"));
    d->findChild<QPlainTextEdit*>(QStringLiteral("profileNotes"))->setPlainText(QStringLiteral("یادداشت"));

    // A refusal keeps everything typed and says why.
    primary->script("PATCH", "/customers/13", Reply::validation("phone", "شماره تکراری است."), 1);
    press(d, "confirmButton");
    ASSERT_TRUE(test::waitUntil([&] { return d->findChild<QLabel*>(QStringLiteral("dialogError"))->text() == QStringLiteral("شماره تکراری است."); }));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(phone->text(), QStringLiteral("۰۹۱۲٣٤٥٦٧٨٩"));

    press(d, "confirmButton");
    // sent() counts the page's reads as well as its saves, so the two PATCH requests, one refused
    // and one accepted, bring it to loads + 2.
    ASSERT_TRUE(test::waitUntil([&] { return sent("/customers/13") >= loads + 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("مشخصات مشتری به\u200Cروزرسانی شد."); }));
    const auto requests = sentToEither("/customers/13");
    EXPECT_EQ(requests.back().method, "PATCH");
    EXPECT_EQ(requests.back().json(), (Json{{"name", "نگار م"}, {"phone", "09123456789"}, {"notes", "یادداشت"}}));
    EXPECT_EQ(gets(13), loads); // the answer replaced the record: no reload
    EXPECT_EQ(text("profileName"), QStringLiteral("نگار م"));
}

TEST_F(CustomerDetailPageTest, ClearingTheMemoryAsksFirst)
{
    open(15);
    find<QPushButton>("clearMemoryButton")->click();
    press(dialog("clearMemoryDialog"), "cancelButton");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("/customers/15/ai-shopping-memory"), 0u);

    find<QPushButton>("clearMemoryButton")->click();
    press(dialog("clearMemoryDialog"), "confirmButton");
    ASSERT_TRUE(test::waitUntil([&] { return sent("/customers/15/ai-shopping-memory") == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return find("clearMemoryButton") == nullptr; }));
    EXPECT_EQ(sentToEither("/customers/15/ai-shopping-memory")[0].method, "DELETE");
}

TEST_F(CustomerDetailPageTest, OrdersAndTheOrderFormOpenThroughRoutes)
{
    std::optional<qint64> orderId;
    std::optional<qint64> listFor;
    std::optional<Json> formCustomer;
    // Stub pages record the arguments their routes receive. They are registered before the clicks,
    // and each returns a plain widget so that there is a page to pop afterwards.
    Routes::addPage(RouteId::orderDetail, [&](const RouteArgs& a) -> QWidget* { orderId = a.id; return new QWidget; });
    Routes::addPage(RouteId::orders, [&](const RouteArgs& a) -> QWidget* { listFor = a.customerId; return new QWidget; });
    Routes::addPage(RouteId::orderForm, [&](const RouteArgs& a) -> QWidget* { formCustomer = a.record; return new QWidget; });
    serve(11, Json{{"id", 11}, {"name", "مریم"}, {"orders", orders(2)}, {"orders_count", 5}});
    open(11);
    page->findChildren<QPushButton*>(QStringLiteral("customerOrderRow"))[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return orderId.has_value(); }));
    EXPECT_EQ(*orderId, 5001);
    navigator->pop();
    find<QPushButton>("allOrdersButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return listFor.has_value(); }));
    EXPECT_EQ(*listFor, 11);
    navigator->pop();
    // The baseline is taken after both pops, so that the count below covers the return from the
    // form alone.
    const size_t loads = gets(11);
    ASSERT_TRUE(page->newOrderButton()->isVisibleTo(page));
    page->newOrderButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return formCustomer.has_value(); }));
    EXPECT_EQ((*formCustomer)["name"], "مریم");
    // A saved order reloads the page; leaving the form does not.
    navigator->pop(QVariant::fromValue<qint64>(77));
    // Popping the form with an id, 77, is what signals a saved order; exactly one more read of the
    // customer follows.
    ASSERT_TRUE(test::waitUntil([&] { return gets(11) == loads + 1; }));
    settle();
}

} // namespace
