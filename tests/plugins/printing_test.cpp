#include "plugins/printing/printing_plugin.h"

#include "plugins/support/method_arguments.h"
#include "support/coro.h"

#include <QApplication>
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
    EXPECT_EQ(PrintingPlugin::renderSize(QSizeF(595, 842), 300), QSize(2480, 3509)); // A4, rounded up
    EXPECT_EQ(PrintingPlugin::renderSize(QSizeF(72, 36), 72), QSize(72, 36));
    EXPECT_TRUE(PrintingPlugin::renderSize(QSizeF(72, 36), 0).isEmpty());
}

TEST(PrintingPlugin, ShareNamesAreFileNamesEndingInPdf)
{
    struct Case
    {
        QString name;
        QString expected;
    };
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
    const QString first = PrintingPlugin::writeShareCopy(bytes, QStringLiteral("invoice"));
    const QString second = PrintingPlugin::writeShareCopy(bytes, QStringLiteral("invoice"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("invoice.pdf"));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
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
    void open(const QUrl& url) { opened.append(url); }
};

class PrintingChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
        auto registrar = engine.registrarForPlugin(QStringLiteral("printing"));
        PrintingRegisterWithRegistrar(&registrar);
    }

    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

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
    EXPECT_EQ(failure(QStringLiteral("printPdf"), QVariantMap{}), QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("printPdf"), QVariantMap{{QStringLiteral("bytes"), QByteArray()}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("sharePdf"), QVariantMap{{QStringLiteral("bytes"), QStringLiteral("text")}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("printPdf"), QVariantMap{{QStringLiteral("bytes"), QByteArray("<html>502</html>")}}),
              QStringLiteral("invalid-pdf"));
    EXPECT_EQ(failure(QStringLiteral("layoutPdf"), {}), QString::fromLatin1(kUnimplemented));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QPrintDialog*>(widget), nullptr);
}

} // namespace
} // namespace orvanta::plugins

#include "printing_test.moc"
