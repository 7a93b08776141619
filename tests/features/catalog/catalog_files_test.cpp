// The files of the product list: the price spreadsheet saved into Downloads
// and uploaded back, and the label sheet's PDF printed or shared, through
// fake platform plugins on the engine.
#include "features/catalog/catalog_fixture.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/utils/save_download.h"
#include "core/widgets/app_dialog.h"
#include "engine/engine.h"
#include "features/catalog/barcode_print_sheet.h"
#include "features/catalog/barcode_tools.h"
#include "features/catalog/price_spreadsheets.h"
#include "support/visual_order.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

struct PlatformCall
{
    QString method;
    QString name;
    QByteArray bytes;
};

class CatalogFilesTest : public ProductsTest
{
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        ASSERT_TRUE(folders.isValid());
        downloads = folders.filePath(QStringLiteral("Downloads"));
        setStandardFolderLookupForTesting([this](QStandardPaths::StandardLocation location) {
            if (location == QStandardPaths::DownloadLocation)
                return downloads;
            if (location == QStandardPaths::DocumentsLocation)
                return folders.path();
            return QString();
        });
        engine = std::make_unique<engine::Engine>();
        engine->setMethodHandler(QStringLiteral("orvanta/file_selector"), [this](QString, QVariant) -> QCoro::Task<QVariant> {
            ++picks;
            co_return QVariant(picked);
        });
        engine->setMethodHandler(QStringLiteral("orvanta/printing"), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap map = arguments.toMap();
            calls.append({method, map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("bytes")).toByteArray()});
            if (method == QLatin1String("printPdf") && !canPrint)
                throw engine::PlatformException(QStringLiteral("UNAVAILABLE"), QStringLiteral("no printer"));
            if (method == QLatin1String("sharePdf") && !viewerFailure.isEmpty())
                throw engine::PlatformException(QStringLiteral("share-failed"), viewerFailure);
            co_return QVariant(method == QLatin1String("sharePdf") ? viewerOpens : true);
        });
    }

    void TearDown() override
    {
        ProductsTest::TearDown();
        engine.reset();
        setStandardFolderLookupForTesting({});
    }

    QStringList downloaded() const { return QDir(downloads).entryList(QDir::Files, QDir::Name); }

    // A file the fake file selector hands over.
    QString fileWith(const QByteArray& bytes, const QString& name)
    {
        const QString path = folders.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    Json variantOnBackend(long long id) const
    {
        std::lock_guard lock(primary->mutex());
        const auto [product, variant] = devserver::catalog::findVariant(*primary, 1, id);
        return variant ? *variant : Json();
    }

    static BarcodePrintItem item(qint64 variantId, qint64 copies, qint64 stock = 0)
    {
        BarcodePrintItem line;
        line.variantId = variantId;
        line.productName = QStringLiteral("کالا ") + QString::number(variantId);
        line.stock = stock;
        line.copies = copies;
        return line;
    }

    QTemporaryDir folders;
    QString downloads;
    std::unique_ptr<engine::Engine> engine;
    QString picked;
    int picks = 0;
    bool canPrint = true;
    bool viewerOpens = true;
    QString viewerFailure; // the viewer's own words when it fails
    QList<PlatformCall> calls;
};

TEST_F(CatalogFilesTest, ThePriceSheetIsSavedByTheDayAndASecondOneKeepsTheFirst)
{
    open();
    page->spreadsheets()->setTodayForTesting(QDate(2026, 3, 5));
    run(page->spreadsheets()->exportPrices(false));
    // No search and no filter: no query at all.
    ASSERT_EQ(sentToEither("/products/prices/export").size(), 1u);
    EXPECT_TRUE(sentToEither("/products/prices/export").back().query.empty());
    ASSERT_EQ(downloaded(), QStringList{QStringLiteral("orvanta-prices-2026-03-05.xlsx")});
    QFile sheet(QDir(downloads).filePath(downloaded().first()));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sheet.readAll().startsWith("PK")); // an xlsx is a zip
    EXPECT_TRUE(lastSnack().startsWith(QStringLiteral("فایل در ")));
    EXPECT_FALSE(page->isBulkBusy());

    // The selection alone, in the order it was chosen; the first file stays.
    const QList<qint64> ids{idAt(3), idAt(0), idAt(7)};
    for (qint64 id : ids)
        page->toggleSelected(id);
    run(page->spreadsheets()->exportPrices(true));
    const auto query = sentToEither("/products/prices/export").back().query;
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query.begin()->first, "product_ids");
    EXPECT_EQ(query.begin()->second, std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[2]));
    EXPECT_EQ(downloaded().size(), 2);

    // A refused download says why and frees the menu.
    primary->script("GET", "/products/prices/export", Reply::error(403, "اجازه دانلود ندارید."), 1);
    run(page->spreadsheets()->exportPrices(false));
    EXPECT_EQ(lastSnack(), QStringLiteral("اجازه دانلود ندارید."));
    EXPECT_FALSE(page->isBulkBusy());
    EXPECT_EQ(downloaded().size(), 2);
}

TEST_F(CatalogFilesTest, AnUploadIsQueuedWaitedForAndItsResultShownWhileTheListStaysBusy)
{
    open();
    // Cancelled in the file dialog: nothing sent, nothing said.
    run(page->spreadsheets()->importPrices());
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(sentToEither("/products/prices/import").empty());
    EXPECT_TRUE(snacks.isEmpty());

    picked = fileWith(QByteArray("شناسه تنوع,قیمت,قیمت قبل از تخفیف\n5001,۱٬۹۰۰٬۰۰۰,\n999999,100,\n"), QStringLiteral("prices.csv"));
    launch(page, page->spreadsheets()->importPrices());
    auto* dialog = waitForOpen<AppDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("importResult"));
    // The menu and the selection's buttons wait for the dialog.
    EXPECT_TRUE(page->isBulkBusy());
    const auto parts = sentToEither("/products/prices/import").back().parts;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "file");
    EXPECT_EQ(parts[0].filename, "prices.csv");
    QStringList shown;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.join('\n').contains(QStringLiteral("999999"))) << shown.join('\n').toStdString();
    EXPECT_EQ(variantOnBackend(5001)["price"], 1900000);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy(); }));

    // The list, reloaded after the sheet, is where the user left it, also on
    // the last row of a page (the list cannot load more by itself meanwhile).
    RecordListView* list = page->list();
    for (int i = 0; i < 4 && page->products().size() < 45; ++i) {
        scrollToEnd();
        settle();
    }
    // Row 38 is on the grid's last line of the second page whatever the view's
    // height (row 39 opens a line with the third page's first rows).
    list->scrollToRow(38);
    ASSERT_TRUE(drainEvents());
    const RecordListView::Place before = list->place();
    ASSERT_TRUE(before.id.has_value());
    ASSERT_EQ(list->records()->rowOf(*before.id) / 20, 1) << "the place is on the second page";
    picked = fileWith(QByteArray("شناسه تنوع,قیمت\n5001,2000000\n"), QStringLiteral("prices.csv"));
    launch(page, page->spreadsheets()->importPrices());
    dialog = waitForOpen<AppDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(list->place().id, before.id);
    EXPECT_EQ(list->place().offset, before.offset);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy(); }));
    EXPECT_EQ(variantOnBackend(5001)["price"], 2000000);

    // A file the backend cannot read is refused at once: its message, no dialog.
    resetSnacks();
    picked = fileWith(QByteArray("PK\x03\x04garbage", 11), QStringLiteral("broken.xlsx"));
    run(page->spreadsheets()->importPrices());
    EXPECT_FALSE(lastSnack().isEmpty());
    EXPECT_EQ(openWidget<AppDialog>(), nullptr);
    EXPECT_FALSE(page->isBulkBusy());
}

TEST_F(CatalogFilesTest, TheLabelSheetCountsCopiesAndSendsItsChoicesInOrder)
{
    BarcodePrintSheet sheet(*session, {item(5001, 3, 3), item(5002, 4, 0)});
    EXPECT_EQ(sheet.totalCopies(), 7);
    // The label sheet's own figures are ASCII, whatever the language.
    EXPECT_TRUE(sheet.itemsHeading()->text().contains(QStringLiteral("2 قلم — جمعاً 7 برچسب")));
    EXPECT_TRUE(sheet.printButton()->text().contains(QStringLiteral("(7 عدد)")));
    EXPECT_EQ(sheet.fileName(), QStringLiteral("barcodes-50x30.pdf"));

    // Never below one copy; no ceiling.
    sheet.addCopy(0, -10);
    EXPECT_EQ(sheet.items()[0].copies, 1);
    sheet.addCopy(1, 100);
    EXPECT_EQ(sheet.items()[1].copies, 104);
    // The stock, or one where there is none.
    sheet.setToStockCount();
    EXPECT_EQ(sheet.items()[0].copies, 3);
    EXPECT_EQ(sheet.items()[1].copies, 1);
    sheet.setAllToOne();
    EXPECT_EQ(sheet.totalCopies(), 2);

    EXPECT_EQ(barcodePrintBody(sheet.preset(), sheet.showsPrice(), sheet.showsStoreName(), sheet.showsSku(), sheet.items()),
              (Json{{"preset", "50x30"},
                    {"show_price", true},
                    {"show_store_name", true},
                    {"show_sku", false},
                    {"items", {{{"variant_id", 5001}, {"copies", 1}}, {{"variant_id", 5002}, {"copies", 1}}}}}));
    sheet.setPreset(QStringLiteral("a4_24"));
    EXPECT_EQ(sheet.fileName(), QStringLiteral("barcodes-a4_24.pdf"));
}

TEST_F(CatalogFilesTest, PrintingFallsBackToTheSystemViewerAndAFailedPdfShowsItsErrorUntilTheNextTry)
{
    BarcodePrintSheet sheet(*session, {item(5001, 2), item(5002, 1)});
    struct Case
    {
        bool canPrint;
        bool share; // the share button rather than print
        QStringList methods;
    };
    const Case cases[] = {
        {true, false, {"printPdf"}},
        {false, false, {"printPdf", "sharePdf"}},
        {true, true, {"sharePdf"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        canPrint = c.canPrint;
        run(c.share ? sheet.handleShare() : sheet.handlePrint());
        QStringList methods;
        for (const PlatformCall& call : calls) {
            methods << call.method;
            EXPECT_EQ(call.name, QStringLiteral("barcodes-50x30.pdf"));
            EXPECT_TRUE(call.bytes.startsWith("%PDF"));
        }
        EXPECT_EQ(methods, c.methods);
        EXPECT_FALSE(sheet.isBusy());
    }
    // Nothing of a label PDF lands in Downloads.
    EXPECT_TRUE(downloaded().isEmpty());

    // No printer and no viewer that opens: the print failed, and the sheet says so.
    sheet.setParent(root.get());
    canPrint = false;
    viewerOpens = false;
    run(sheet.handlePrint());
    EXPECT_TRUE(lastSnack().startsWith(QStringLiteral("چاپ ناموفق بود: "))) << lastSnack().toStdString();
    // The viewer's own English words, with a path and brackets, keep their order in the Persian line.
    viewerFailure = QStringLiteral("Cannot open [/tmp/barcodes-50x30.pdf] (errno 2)");
    resetSnacks();
    run(sheet.handlePrint());
    ASSERT_TRUE(waitUntil([&] { return !lastSnack().isEmpty(); }));
    EXPECT_TRUE(test::visualOrder(lastSnack()).contains(viewerFailure)) << test::visualOrder(lastSnack()).toStdString();
    viewerFailure.clear();
    canPrint = true;
    viewerOpens = true;

    // A refused PDF: its message in the sheet, nothing handed on; it stays until the next try.
    calls.clear();
    primary->script("POST", "/products/barcodes/print", Reply::error(422, "برچسبی برای چاپ نیست."), 1);
    run(sheet.handlePrint());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(sheet.error(), QStringLiteral("برچسبی برای چاپ نیست."));
    EXPECT_FALSE(sheet.errorBox()->isHidden());
    sheet.addCopy(0, 1);
    EXPECT_FALSE(sheet.errorBox()->isHidden());
    run(sheet.handleShare());
    EXPECT_TRUE(sheet.error().isEmpty());
    EXPECT_TRUE(sheet.errorBox()->isHidden());
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(CatalogFilesTest, PrintingTheSelectionReadsEachProductOrSaysWhichFailed)
{
    open();
    // Nothing selected: nothing read.
    run(page->barcodes()->printSelected());
    EXPECT_TRUE(sentToEither("/products/" + std::to_string(idAt(0))).empty());

    const qint64 first = idAt(0);
    const qint64 second = idAt(1);
    page->toggleSelected(first);
    page->toggleSelected(second);
    run(page->barcodes()->printSelected());
    auto* sheet = waitForOpen<BarcodePrintSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sentToEither("/products/" + std::to_string(first)).size(), 1u);
    EXPECT_EQ(sentToEither("/products/" + std::to_string(second)).size(), 1u);
    EXPECT_FALSE(sheet->items().isEmpty());
    EXPECT_FALSE(page->isBulkBusy());
    closeDialogs();
    ASSERT_TRUE(waitUntil([&] { return openWidget<BarcodePrintSheet>() == nullptr; }));

    // One of them is gone meanwhile: the backend's message and no sheet.
    primary->script("GET", "/products/" + std::to_string(second), Reply::error(404, "محصول پیدا نشد."), 1);
    resetSnacks();
    run(page->barcodes()->printSelected());
    EXPECT_EQ(lastSnack(), QStringLiteral("محصول پیدا نشد."));
    EXPECT_EQ(openWidget<BarcodePrintSheet>(), nullptr);
    EXPECT_FALSE(page->isBulkBusy());
}

} // namespace
