/*
 * Checks the printing plugin from page arithmetic up to whole documents. Static helpers for
 * fitting, rendering size, paper layout and share names are tested with plain values. A two-page
 * PDF made in memory is then printed to PDF files and read back, to compare page sizes and look
 * for lossy images. The fixture drives the channel, with Viewer standing in as the handler for
 * file URLs, so a shared copy is recorded instead of opened.
 */
#include "plugins/printing/printing_plugin.h"

#include "plugins/support/method_arguments.h"
#include "support/coro.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>

#include <gtest/gtest.h>

namespace orvanta::plugins {
namespace {

TEST(PrintingPlugin, FitsThePageIntoThePrintableAreaKeepingItsShape)
{
    struct Case
    {
        const char* what;
        QSizeF page;
        QRect printable;
        QRect expected;
    };
    // The smaller of the two scale factors wins and the spare room is halved. For 100 × 200 in 800
    // × 1000 the factors are 8 and 5, so the page becomes 500 × 1000 with (800 - 500) / 2 = 150 on
    // the left. In the offset row the factor is 1, giving x = 30 + 50 = 80 and y = 40. An empty
    // page or paper gives an empty rectangle, with no division by zero.
    const Case cases[] = {
        {"same shape fills it", {100, 200}, {0, 0, 500, 1000}, {0, 0, 500, 1000}},
        {"narrower page is centred across", {100, 200}, {0, 0, 800, 1000}, {150, 0, 500, 1000}},
        {"landscape page on portrait paper is centred down", {200, 100}, {0, 0, 1000, 1000}, {0, 250, 1000, 500}},
        {"printable area offset is kept", {100, 100}, {30, 40, 200, 100}, {80, 40, 100, 100}},
        {"no page", {0, 0}, {0, 0, 100, 100}, {}},
        {"no paper", {100, 100}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PrintingPlugin::fitPage(c.page, c.printable), c.expected);
    }
}

TEST(PrintingPlugin, RendersPagesAtTheRequestedResolution)
{
    // Page sizes are in points, 72 to the inch: 595 × 300 / 72 is 2479.2 and 842 × 300 / 72 is
    // 3508.3, and each goes up to the next whole pixel.
    EXPECT_EQ(PrintingPlugin::renderSize(QSizeF(595, 842), 300), QSize(2480, 3509)); // A4, rounded up
    EXPECT_EQ(PrintingPlugin::renderSize(QSizeF(72, 36), 72), QSize(72, 36));
    EXPECT_TRUE(PrintingPlugin::renderSize(QSizeF(72, 36), 0).isEmpty());
}

// A document as the backend renders labels and invoices: a 100 × 150 mm
// label, then an A4 page on its side.
QByteArray labelAndLandscapeA4()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the rectangles below are in points.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.fillRect(QRect(10, 10, 100, 40), Qt::black);
    // A new layout applies from the next page on, so it has to be set before newPage(); the label
    // page keeps its own size.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    writer.newPage();
    painter.fillRect(QRect(10, 10, 300, 40), Qt::black);
    // Ending the painter writes the closing part of the PDF. It must happen before the return, as
    // the painter and writer are destroyed only after the result is formed.
    painter.end();
    return bytes;
}

// Each page reaches the printer at its own size, not scaled onto the
// printer's default sheet, and without JPEG pages; read back from a PDF-file printer.
TEST(PrintingPlugin, PrintsEachPageAtItsOwnSizeWithoutLossyImages)
{
    // The document reads from the buffer and the buffer from these bytes, so both are declared
    // first and outlive it.
    QByteArray source = labelAndLandscapeA4();
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&in);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(document.pageCount(), 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Run
    {
        // Page numbers count from 0 and both ends are included, so {0, 1} is the whole document
        // and {1, 1} only its second page.
        int from;
        int to;
        QList<QSizeF> pages;
    };
    // Sizes in points: 100 × 150 mm is 283.46 × 425.2, and A4 on its side is 842 × 595.
    const Run runs[] = {
        {0, 1, {QSizeF(283, 425), QSizeF(842, 595)}},
        // The dialog's page range still applies.
        {1, 1, {QSizeF(842, 595)}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.from);
        const QString path = dir.filePath(QStringLiteral("printed-%1.pdf").arg(run.from));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // Upright A4 matches neither page, so a page put on the printer's own sheet would come
        // back as 595 × 842 and fail.
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The file is read while the printer still exists, so printPages itself must have finished
        // the print job by the time it returns.
        PrintingPlugin::printPages(document, printer, run.from, run.to);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray printed = file.readAll();
        // DCTDecode is the name PDF gives its JPEG filter; it stands as plain text in the
        // dictionary of an image stored that way.
        EXPECT_FALSE(printed.contains("/DCTDecode")) << "a page went to the printer as a JPEG";
        QBuffer out(&printed);
        out.open(QIODevice::ReadOnly);
        QPdfDocument readBack;
        readBack.load(&out);
        // Stops the run on a wrong page count, since the loop uses the page number as an index
        // into run.pages.
        ASSERT_EQ(readBack.pageCount(), run.pages.size());
        for (int page = 0; page < readBack.pageCount(); ++page) {
            const QSizeF size = readBack.pagePointSize(page);
            // One point of slack covers rounding to whole points, such as 283.46 to 283.
            EXPECT_NEAR(size.width(), run.pages[page].width(), 1.0) << page;
            EXPECT_NEAR(size.height(), run.pages[page].height(), 1.0) << page;
        }
    }
}

TEST(PrintingPlugin, ThePaperOfAPageIsItsOwnSizeTurnedByItsShape)
{
    // A page wider than it is high gets landscape orientation, and fullRectPoints() gives the size
    // after turning, so 842 × 595 comes back unswapped. Margins are zero, and an empty page size
    // gives an invalid layout.
    const QPageLayout label = PrintingPlugin::pageLayout(QSizeF(283.46, 425.2));
    EXPECT_EQ(label.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(label.fullRectPoints().size(), QSize(283, 425));
    EXPECT_EQ(label.margins(), QMarginsF());
    const QPageLayout wide = PrintingPlugin::pageLayout(QSizeF(842, 595));
    EXPECT_EQ(wide.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(wide.fullRectPoints().size(), QSize(842, 595));
    EXPECT_FALSE(PrintingPlugin::pageLayout(QSizeF()).isValid());
}

TEST(PrintingPlugin, ShareNamesAreFileNamesEndingInPdf)
{
    struct Case
    {
        QString name;
        QString expected;
    };
    // Each separator, reserved or control character becomes one underscore, and leading dots go:
    // "../../etc/passwd" turns into "_.._etc_passwd", then gets ".pdf". The suffix is recognised
    // in any letter case and not added twice. A name with nothing usable left falls back to
    // "document".
    const Case cases[] = {
        {QStringLiteral("invoice 12"), QStringLiteral("invoice 12.pdf")},
        {QStringLiteral("label.PDF"), QStringLiteral("label.PDF")},
        {QStringLiteral("فاکتور ۱۲"), QStringLiteral("فاکتور ۱۲.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd.pdf")},
        {QStringLiteral("a:b*c?\"<>|\\d\t.pdf"), QStringLiteral("a_b_c______d_.pdf")},
        {QStringLiteral("  "), QStringLiteral("document.pdf")},
        {QStringLiteral(".."), QStringLiteral("document.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(PrintingPlugin::shareFileName(c.name), c.expected);
    }
}

TEST(PrintingPlugin, EachSharedCopyGetsAFolderOfItsOwn)
{
    const QByteArray bytes("%PDF-1.4 bytes");
    // The same name is used twice on purpose: the paths can then differ only by folder, and a
    // second share cannot overwrite the first.
    const QString first = PrintingPlugin::writeShareCopy(bytes, QStringLiteral("invoice"));
    const QString second = PrintingPlugin::writeShareCopy(bytes, QStringLiteral("invoice"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("invoice.pdf"));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // Deletes the whole folder around each copy, which is right only because a copy shares its
    // folder with nothing else.
    for (const QString& path : {first, second})
        QDir(QFileInfo(path).path()).removeRecursively();
}

// Stands in for the system's viewer.
class Viewer final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, "open", through the meta-object, so it has to stay
    // a slot with a single QUrl parameter.
    void open(const QUrl& url) { opened.append(url); }
};

class PrintingChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // URL handlers are process-wide, so this one holds for the whole test binary until
        // TearDown removes it.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
        auto registrar = engine.registrarForPlugin(QStringLiteral("printing"));
        PrintingRegisterWithRegistrar(&registrar);
    }

    // The handler points at the viewer member, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Gives the error code of a failed call, or an empty string when it succeeds.
    QString failure(const QString& method, const QVariant& arguments)
    {
        try {
            test::run(engine.invokeMethod(QString::fromLatin1(kPrintingChannel), method, arguments));
        } catch (const engine::PlatformException& e) {
            return e.code();
        }
        return {};
    }

    Viewer viewer;
    engine::Engine engine;
};

TEST_F(PrintingChannelTest, SharingOpensASavedCopyWithTheSystem)
{
    const QByteArray bytes("%PDF-1.4 invoice");
    const QVariant opened = test::run(engine.invokeMethod(
        QString::fromLatin1(kPrintingChannel), QStringLiteral("sharePdf"),
        QVariantMap{{QStringLiteral("bytes"), bytes}, {QStringLiteral("name"), QStringLiteral("فاکتور 12")}}));
    EXPECT_TRUE(opened.toBool());
    // The next line takes the first URL, so the test must end here if none arrived.
    ASSERT_EQ(viewer.opened.size(), 1);
    const QString path = viewer.opened.first().toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("فاکتور 12.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    QDir(QFileInfo(path).path()).removeRecursively();
}

TEST_F(PrintingChannelTest, RefusesWhatIsNotAPdfBeforeAnyDialog)
{
    // Missing, empty or text "bytes" are argument errors. An HTML error page is well-formed as an
    // argument and fails only when read as a PDF, hence the separate code.
    EXPECT_EQ(failure(QStringLiteral("printPdf"), QVariantMap{}), QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("printPdf"), QVariantMap{{QStringLiteral("bytes"), QByteArray()}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("sharePdf"), QVariantMap{{QStringLiteral("bytes"), QStringLiteral("text")}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("printPdf"), QVariantMap{{QStringLiteral("bytes"), QByteArray("<html>502</html>")}}),
              QStringLiteral("invalid-pdf"));
    EXPECT_EQ(failure(QStringLiteral("layoutPdf"), {}), QString::fromLatin1(kUnimplemented));
    // Also finds hidden windows, so a print dialog that was merely created would fail this.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QPrintDialog*>(widget), nullptr);
}

} // namespace
} // namespace orvanta::plugins

#include "printing_test.moc"
