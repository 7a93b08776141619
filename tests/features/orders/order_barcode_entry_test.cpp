// Scanning barcodes straight into the order form: a variant's code, a
// product's own code (with a variant to choose), and codes that find nothing.
#include "features/orders/order_form_fixture.h"

#include "core/widgets/app_form_sheet.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_tile.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// Holds the steps the tests share: openEntry() brings up the entry over the fixture's order page,
// scan() enters a code and waits for the answer, and lastLookup() tells what reached the server.
// The lines a code adds are read from the page, not from the entry.
class OrderBarcodeEntryTest : public test::OrderFormTest
{
protected:
    // The form page is opened only if there is none yet, so a second call in one test scans into
    // the same order and sees the lines added earlier.
    OrderBarcodeEntry* openEntry()
    {
        if (!page)
            openLoaded();
        QTest::mouseClick(field<QPushButton>("scanBarcodeButton"), Qt::LeftButton);
        OrderBarcodeEntry* entry = waitForOpen<OrderBarcodeEntry>();
        // This has to be EXPECT: gtest's ASSERT macros return without a value, which a method with
        // a result does not allow. After a failure the caller still gets the null pointer.
        EXPECT_NE(entry, nullptr);
        return entry;
    }

    // Types a code as a keyboard-wedge scanner does: the digits, then Enter.
    void scan(OrderBarcodeEntry* entry, const QString& code)
    {
        // Selecting the text first makes the typed code replace whatever an earlier scan left in
        // the field instead of being appended to it.
        entry->codeField()->selectAll();
        type(entry->codeField(), code);
        // Counted before Enter, because isLooking() alone could still be false just after the key
        // and end the wait too early. The wait needs a new request, so scan() suits only codes
        // that cause one; a blank code is entered by hand instead.
        const size_t before = allSentToEither().size();
        QTest::keyClick(entry->codeField(), Qt::Key_Return);
        test::waitUntil([&] { return allSentToEither().size() > before && !entry->isLooking(); });
    }

    // Gives the barcode parameter of the latest lookup on either server. The result is empty both
    // when no lookup was sent and when the last one had no such parameter.
    std::string lastLookup() const
    {
        const auto requests = sentToEither("/products/lookup-barcode");
        return requests.empty() ? std::string() : requests.back().queryValue("barcode").value_or("");
    }
};

TEST_F(OrderBarcodeEntryTest, AVariantsCodeIsShownThenAddedAndAgainAddsOne)
{
    OrderBarcodeEntry* entry = openEntry();
    EXPECT_EQ(entry->findChild<AppFormSheet*>()->titleLabel()->text(), QStringLiteral("اسکن بارکد و افزودن به فاکتور"));
    scan(entry, QStringLiteral("۶۲۶۰۱۰۰۰۰۰۰۱۱")); // Persian digits from the keyboard
    EXPECT_EQ(lastLookup(), "6260100000011");
    ASSERT_TRUE(entry->hit().has_value());
    EXPECT_TRUE(entry->chooseButton()->isVisible());
    EXPECT_EQ(entry->chooseButton()->text(), QStringLiteral("انتخاب برای فاکتور"));
    EXPECT_TRUE(page->lines().isEmpty()); // nothing changes until the hit is taken

    // Created before the first add and kept to the end, so the count of 2 below covers both
    // additions and shows that neither raised an extra snack bar.
    QSignalSpy snacks(snackBars, &SnackBarHost::shown);
    QTest::mouseClick(entry->chooseButton(), Qt::LeftButton);
    // The line arrives some time after the click. ASSERT stops the test here if it never does,
    // since the code below reads lines()[0].
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 1; }));
    const OrderLineDraft& line = page->lines()[0];
    EXPECT_EQ(line.variantId, 5001);
    EXPECT_EQ(line.name, QStringLiteral("تابلو مینیاتور اصفهان"));
    EXPECT_DOUBLE_EQ(line.unitPrice, 1850000);
    EXPECT_EQ(line.quantity, 1);
    EXPECT_EQ(takeSnack(), QStringLiteral("«تابلو مینیاتور اصفهان» به اقلام فاکتور اضافه شد."));

    // The same code scanned twice: found, then taken; one line, quantity 2, a second snack bar.
    entry = openEntry();
    scan(entry, QStringLiteral("6260100000011"));
    ASSERT_TRUE(entry->hit().has_value());
    // With a hit showing, Enter takes it instead of looking the code up again. scan() would not do
    // here, because it waits for a new request.
    QTest::keyClick(entry->codeField(), Qt::Key_Return);
    // The variant is already in the order, so its quantity goes from 1 to 2 and the list keeps its
    // single line.
    ASSERT_TRUE(test::waitUntil([&] { return page->lines()[0].quantity == 2; }));
    EXPECT_EQ(page->lines().size(), 1);
    EXPECT_EQ(takeSnack(), QStringLiteral("«تابلو مینیاتور اصفهان» به اقلام فاکتور اضافه شد."));
    EXPECT_EQ(snacks.count(), 2);
}

TEST_F(OrderBarcodeEntryTest, AScannedVariantIsNamedByItsOptions)
{
    OrderBarcodeEntry* entry = openEntry();
    scan(entry, QStringLiteral("6260100000035"));
    ASSERT_TRUE(entry->hit().has_value());
    QTest::mouseClick(entry->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 1; }));
    // The line's name is the product's name with the variant's option in parentheses. The variant
    // in the test above has no such suffix.
    EXPECT_EQ(page->lines()[0].name, QStringLiteral("کاشی هفت‌رنگ (۱۵×۱۵)"));
    EXPECT_DOUBLE_EQ(page->lines()[0].unitPrice, 210000);
}

TEST_F(OrderBarcodeEntryTest, CodesThatFindNothingAreToldHereAndAddNothing)
{
    OrderBarcodeEntry* entry = openEntry();
    struct Case
    {
        const char* name;
        QString code;
        // Without a value nothing is scripted, and the local backend answers from its own data,
        // where the code is unknown.
        std::optional<Reply> reply;
        QString message;
    };
    const Case cases[] = {
        {"unknown code", QStringLiteral("0000000000000"), std::nullopt, OrderBarcodeEntry::notFoundText()},
        {"a hit without variant or product", QStringLiteral("1111"),
         Reply::json(Json{{"data", Json{{"variant", Json::object()}, {"product", nullptr}}}}), OrderBarcodeEntry::notFoundText()},
        {"no data", QStringLiteral("2222"), Reply::json(Json::object()), OrderBarcodeEntry::notFoundText()},
        {"server failure", QStringLiteral("3333"), Reply::error(500, "جستجوی بارکد انجام نشد."), QStringLiteral("جستجوی بارکد انجام نشد.")},
        {"a product whose variants are all inactive", QStringLiteral("4444"),
         Reply::json(Json{{"data", Json{{"variant", nullptr},
                                        {"product", Json{{"id", 107}, {"name", "ظرف"},
                                                         {"variants", Json::array({Json{{"id", 5011}, {"status", "inactive"}}})}}}}}}),
         QStringLiteral("این محصول تنوع فعالی ندارد")},
    };
    // All cases run in the same open entry, so each one also shows that the message of the case
    // before it was replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is good for one answer, so it serves this case's scan and is used up before
        // the next case.
        if (c.reply)
            primary->script("GET", "/products/lookup-barcode", *c.reply, 1);
        scan(entry, c.code);
        // A missing hit is not enough: the reason must be visible and the choose button hidden, or
        // a useless choice would be offered. A server failure shows the server's own text, the
        // other cases the entry's.
        EXPECT_FALSE(entry->hit().has_value());
        EXPECT_TRUE(entry->messageLabel()->isVisible());
        EXPECT_EQ(entry->messageLabel()->text(), c.message);
        EXPECT_FALSE(entry->chooseButton()->isVisible());
    }
    // Spaces alone look nothing up.
    const size_t before = sentToEither("/products/lookup-barcode").size();
    // Set directly and not through scan(), which would wait for a request that must not come.
    entry->codeField()->setText(QStringLiteral("   "));
    QTest::keyClick(entry->codeField(), Qt::Key_Return);
    // Waiting for idle gives a wrongly sent lookup time to be recorded before the count is
    // compared.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("/products/lookup-barcode").size(), before);

    closeDialogs();
    // The order is checked only once the entry is gone and the requests are done, so a line or
    // snack bar that came late would still be noticed.
    ASSERT_TRUE(test::waitUntil([&] { return openWidget<OrderBarcodeEntry>() == nullptr; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(page->lines().isEmpty());
    EXPECT_FALSE(snackBars->isShowing());
}

TEST_F(OrderBarcodeEntryTest, AProductsOwnCodeOffersItsActiveVariants)
{
    OrderBarcodeEntry* entry = openEntry();
    scan(entry, QStringLiteral("6260100000004")); // کاشی هفت‌رنگ: two active variants of three
    // With more than one active variant the code does not settle which one is meant, so there is
    // no hit and the entry lists choices instead.
    EXPECT_FALSE(entry->hit().has_value());
    const QList<QWidget*> choices = entry->variantChoices();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(plain(static_cast<OrderFormTile*>(choices[0])->titleLabel()->text()).startsWith(QStringLiteral("۲۰×۲۰، KSH-7R-20")));
    // Clicking a tile adds its variant at once, without the choose button. The second tile is
    // variant 5003, and its line gets the same name as when that variant's own code is scanned.
    QTest::mouseClick(choices[1], Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 1; }));
    EXPECT_EQ(page->lines()[0].variantId, 5003);
    EXPECT_EQ(page->lines()[0].name, QStringLiteral("کاشی هفت‌رنگ (۱۵×۱۵)"));
    EXPECT_EQ(takeSnack(), QStringLiteral("«کاشی هفت‌رنگ (۱۵×۱۵)» به اقلام فاکتور اضافه شد."));
}

TEST_F(OrderBarcodeEntryTest, AProductCodeWithoutItsVariantsLoadsThemAndOneActiveIsAHit)
{
    // The product comes without a "variants" key, unlike the inactive case above, where the list
    // is present. That makes the entry ask for /products/103 before it can decide.
    primary->script("GET", "/products/lookup-barcode",
                    Reply::json(Json{{"data", Json{{"variant", nullptr}, {"product", Json{{"id", 103}, {"name", "بشقاب میناکاری"}}}}}}), 1);
    OrderBarcodeEntry* entry = openEntry();
    scan(entry, QStringLiteral("5555"));
    ASSERT_TRUE(test::waitUntil([&] { return !entry->isLooking(); }));
    EXPECT_EQ(sentToEither("/products/103").size(), 1u);
    // Only one variant of the loaded product is active, so it becomes the hit directly and no list
    // of choices is needed.
    ASSERT_TRUE(entry->hit().has_value());
    EXPECT_EQ((*entry->hit()).variant["id"], 5006);
    QTest::mouseClick(entry->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->lines().size() == 1; }));
    EXPECT_EQ(page->lines()[0].name, QStringLiteral("بشقاب میناکاری (۳۰ سانتی‌متر)"));
}

TEST_F(OrderBarcodeEntryTest, ALaterScanWinsOverAnEarlierSlowOne)
{
    // The late answer names another variant, 5008 at price 1, so taking it by mistake would show
    // in the final check for 5001.
    const Json stale{{"data", Json{{"variant", Json{{"id", 5008}, {"price", 1}}}, {"product", Json{{"name", "کند"}}}}}};
    primary->script("GET", "/products/lookup-barcode", Reply::json(stale), 1);
    auto slow = primary->hold("GET", "/products/lookup-barcode");
    OrderBarcodeEntry* entry = openEntry();
    // Entered by hand because scan() waits until the entry stops looking, which cannot happen
    // while the answer is held.
    entry->codeField()->setText(QStringLiteral("9999"));
    QTest::keyClick(entry->codeField(), Qt::Key_Return);
    // The held answer is the first request's.
    ASSERT_TRUE(test::waitUntil([&] { return slow->arrived() == 1; }));
    // Sent only after the first request has arrived, so the scripted reply and the hold have gone
    // to 9999 and this code gets the backend's normal answer.
    scan(entry, QStringLiteral("6260100000011"));
    ASSERT_TRUE(test::waitUntil([&] { return entry->hit().has_value(); }));
    slow->release();
    ASSERT_TRUE(waitForIdle()); // the first answer has come and been dropped
    EXPECT_EQ((*entry->hit()).variant["id"], 5001);
}

} // namespace
