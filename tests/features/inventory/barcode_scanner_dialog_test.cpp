/*
 * Drives the barcode dialog as a hand-held reader would, typing a code and pressing Return, and
 * checks what it asks the test servers and what it then shows. A test opens the dialog, which sets
 * the shared `page` pointer, then calls scan() and settle() before reading the page or the
 * recorded lookups. Some tests script or hold the server's answer to reach failures, a hit without
 * a variant and a code scanned during a lookup. The last test goes through the static show() and
 * checks what its future yields when a hit is chosen and when the dialog is closed.
 */
#include "features/inventory/barcode_scanner_dialog.h"

#include "inventory_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta::inventory;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class BarcodeScannerDialogTest : public test::InventoryTest
{
protected:
    // The base goes first, since signing in relies on what it sets up.
    void SetUp() override
    {
        InventoryTest::SetUp();
        signIn();
    }

    // Keeps the dialog in `page`, which scan() and settle() dereference, so it has to run before
    // them unless the test sets `page` itself.
    BarcodeScannerDialog* open()
    {
        page = show(new BarcodeScannerDialog(*session));
        return page;
    }

    void scan(const QString& code)
    {
        page->codeField()->setText(code);
        QTest::keyClick(page->codeField(), Qt::Key_Return);
    }

    // Waits for the running lookup and for the codes queued behind it. The assert leaves only this
    // function when it fails; the calling test carries on with its next line.
    void settle() { ASSERT_TRUE(test::waitUntil([&] { return !page->isLooking() && page->waiting().isEmpty(); }) && waitForIdle()); }

    // Codes in the order of the requests recorded. A request without the parameter counts as an
    // empty string, so it still shows up in the comparison.
    std::vector<std::string> lookedUp() const
    {
        std::vector<std::string> codes;
        for (const auto& request : sentToEither("/products/lookup-barcode"))
            codes.push_back(request.queryValue("barcode").value_or(""));
        return codes;
    }

    BarcodeScannerDialog* page = nullptr;
};

TEST_F(BarcodeScannerDialogTest, CodesOfEveryDigitScriptAreLookedUpInAscii)
{
    open();
    // Persian digits, Arabic digits, and ASCII digits within spaces: three spellings of the same
    // code.
    const QString codes[] = {QStringLiteral("۱۲۳۴۵"), QStringLiteral("١٢٣٤٥"), QStringLiteral("  12345 ")};
    for (const QString& code : codes) {
        scan(code);
        settle();
        EXPECT_TRUE(page->codeField()->text().isEmpty());
    }
    EXPECT_EQ(lookedUp(), (std::vector<std::string>{"12345", "12345", "12345"}));
    // Spaces only, by Enter or by the search button, send nothing.
    scan(QStringLiteral("   "));
    page->searchButton()->click();
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lookedUp().size(), 3u);
}

TEST_F(BarcodeScannerDialogTest, AHitShowsTheVariantAndAnUnknownCodeSaysSo)
{
    open();
    std::string barcode;
    {
        // The seeded data belongs to the test server, so it is read under the server's mutex, and
        // the block gives the lock back before the scan sends that server a request.
        std::lock_guard lock(primary->mutex());
        for (const Json& product : primary->data()["products"]) {
            for (const Json& variant : product["variants"]) {
                // Takes the first barcode found in store 1; a variant may have none, so the type
                // is checked before the value is used.
                if (product["store_id"] == 1 && variant["barcode"].is_string() && barcode.empty())
                    barcode = variant["barcode"];
            }
        }
    }
    ASSERT_FALSE(barcode.empty());
    scan(QString::fromStdString(barcode));
    settle();
    ASSERT_TRUE(page->result().has_value());
    EXPECT_TRUE(page->resultPanel()->isVisibleTo(page));
    EXPECT_FALSE(page->errorBanner()->isVisibleTo(page));
    EXPECT_TRUE(page->barcodeLabel()->text().contains(QString::fromStdString(barcode)));
    EXPECT_TRUE(page->priceLabel()->text().contains(QStringLiteral(" تومان | موجودی: ")));

    scan(QStringLiteral("0000000000000"));
    settle();
    // A miss also clears the hit of the scan before it, so an old product cannot be chosen under a
    // new code.
    EXPECT_FALSE(page->result().has_value());
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("محصولی با بارکد 0000000000000 یافت نشد."));
    EXPECT_TRUE(page->errorLabel()->isVisibleTo(page)) << "the message shows, not only its icon";
    EXPECT_TRUE(page->codeField()->text().isEmpty());
    // "تلاش مجدد" clears the page; it does not look the code up again.
    const size_t before = lookedUp().size();
    page->retryButton()->click();
    EXPECT_FALSE(page->errorBanner()->isVisibleTo(page));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(lookedUp().size(), before);
}

TEST_F(BarcodeScannerDialogTest, FailuresAreShownOnThePage)
{
    open();
    struct Case
    {
        const char* name;
        Reply reply;
        QString shown;
    };
    const Case cases[] = {
        {"server message", Reply::error(503, "سرویس در دسترس نیست."), QStringLiteral("سرویس در دسترس نیست.")},
        {"no object", Reply::json(Json::array({1, 2})), QStringLiteral("خطا در جستجوی بارکد: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary->script("GET", "/products/lookup-barcode", c.reply, 1);
        fallback->script("GET", "/products/lookup-barcode", c.reply, 1);
        scan(QStringLiteral("777"));
        settle();
        EXPECT_TRUE(page->errorLabel()->text().startsWith(c.shown)) << page->errorLabel()->text().toStdString();
        EXPECT_FALSE(page->result().has_value());
        // Both servers were given the reply, so one that was not used could otherwise answer the
        // next case.
        primary->clearScripts();
        fallback->clearScripts();
    }
}

TEST_F(BarcodeScannerDialogTest, AProductWithoutItsVariantIsStillAHit)
{
    open();
    // "variant" is null here, not absent. The product alone makes it a hit, with price and stock
    // read as 0 and no barcode line.
    primary->script("GET", "/products/lookup-barcode",
                    Reply::json(Json{{"data", Json{{"variant", nullptr}, {"product", Json{{"id", 9}, {"name", "ساده"}}}}}}), 1);
    scan(QStringLiteral("55"));
    settle();
    ASSERT_TRUE(page->result().has_value());
    EXPECT_EQ(page->priceLabel()->text(), QStringLiteral("قیمت: 0 تومان | موجودی: 0 عدد"));
    EXPECT_FALSE(page->barcodeLabel()->isVisibleTo(page));
    EXPECT_TRUE(page->result()->variant.empty());
}

TEST_F(BarcodeScannerDialogTest, ACodeScannedDuringALookupIsLookedUpNextOnItsOwn)
{
    open();
    // Holds the first lookup on the server, so that the second scan is sure to land while it is
    // running.
    auto held = primary->hold("GET", "/products/lookup-barcode");
    scan(QStringLiteral("111"));
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    // The reader fires again while the first code is still being looked up.
    scan(QStringLiteral("222"));
    // The field is emptied even though the code has to wait; otherwise the reader's next code
    // would be typed on to the end of this one.
    EXPECT_TRUE(page->codeField()->text().isEmpty());
    // The queue lists what is still to come: 111, already being looked up, is not in it.
    EXPECT_EQ(page->waiting(), QStringList{QStringLiteral("222")});
    held->release();
    settle();
    EXPECT_EQ(lookedUp(), (std::vector<std::string>{"111", "222"}));
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("محصولی با بارکد 222 یافت نشد."));
}

TEST_F(BarcodeScannerDialogTest, ShowCompletesWithTheChosenHitOrNothing)
{
    primary->script("GET", "/products/lookup-barcode",
                    Reply::json(Json{{"data", Json{{"variant", Json{{"id", 70}, {"barcode", "70"}}}, {"product", Json{{"name", "ک"}}}}}}));
    auto chosen = BarcodeScannerDialog::show(root.get(), *session, QStringLiteral("عنوان"));
    // show() opens the dialog itself, so `page` is set here for scan() and settle() to work on.
    page = waitForOpen<BarcodeScannerDialog>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("عنوان"));
    scan(QStringLiteral("70"));
    settle();
    page->chooseButton()->click();
    const std::optional<BarcodeLookupResult> hit = test::run(std::move(chosen));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->variant["id"], 70);

    auto closed = BarcodeScannerDialog::show(root.get(), *session);
    ASSERT_NE(waitForOpen<BarcodeScannerDialog>(), nullptr);
    closeDialogs();
    EXPECT_FALSE(test::run(std::move(closed)).has_value());

    // Escape closes it too, wherever the focus is.
    auto escaped = BarcodeScannerDialog::show(root.get(), *session);
    // Taken anew, as the pointer from before belongs to a dialog that has been closed.
    page = waitForOpen<BarcodeScannerDialog>();
    ASSERT_NE(page, nullptr);
    // Its window is the active one, as on a desktop: the page's shortcuts hear the key.
    page->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
    // Sent to the native window and not to a chosen widget, so the key takes the route of a real
    // key press.
    QTest::keyClick(page->window()->windowHandle(), Qt::Key_Escape);
    // Awaited with a limit first, so a dialog that ignores the key fails the test here.
    ASSERT_TRUE(test::waitUntil([&] { return escaped.isReady(); }));
    EXPECT_FALSE(test::run(std::move(escaped)).has_value());
}

} // namespace
