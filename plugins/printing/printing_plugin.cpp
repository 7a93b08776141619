#include "plugins/printing/printing_plugin.h"

#include "plugins/support/method_arguments.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QCoroSignal>

#include <cmath>
#include <memory>

namespace orvanta::plugins {

namespace {

// Pages are images at the printer's resolution; past this one they only grow
// (a label printer prints at 203 or 300 dpi), so a finer printer is asked for this.
constexpr int kMaxRenderDpi = 300;
constexpr std::chrono::seconds kLoadTimeout(10);

[[noreturn]] void throwInvalidPdf(const QString& why)
{
    throw engine::PlatformException(QStringLiteral("invalid-pdf"), why);
}

QString defaultName()
{
    return QStringLiteral("document.pdf");
}

} // namespace

PrintingPlugin::PrintingPlugin(QObject* parent)
    : QObject(parent)
{
}

QRect PrintingPlugin::fitPage(QSizeF pagePoints, const QRect& printable)
{
    if (pagePoints.isEmpty() || printable.isEmpty())
        return {};
    const QSizeF fitted = pagePoints.scaled(QSizeF(printable.size()), Qt::KeepAspectRatio);
    const QSize size(qMax(1, int(std::floor(fitted.width()))), qMax(1, int(std::floor(fitted.height()))));
    const QPoint offset((printable.width() - size.width()) / 2, (printable.height() - size.height()) / 2);
    return QRect(printable.topLeft() + offset, size);
}

QPageLayout PrintingPlugin::pageLayout(QSizeF pagePoints)
{
    if (pagePoints.isEmpty())
        return {};
    // The paper is named portrait; a page wider than high turns it.
    const bool landscape = pagePoints.width() > pagePoints.height();
    const QSizeF portrait = landscape ? pagePoints.transposed() : pagePoints;
    const QPageSize size(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

QSize PrintingPlugin::renderSize(QSizeF pagePoints, int dpi)
{
    if (pagePoints.isEmpty() || dpi <= 0)
        return {};
    // Points are 1/72 inch.
    return QSize(int(std::ceil(pagePoints.width() * dpi / 72.0)), int(std::ceil(pagePoints.height() * dpi / 72.0)));
}

QString PrintingPlugin::shareFileName(const QString& name)
{
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        const bool refused = c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c);
        clean.append(refused ? QLatin1Char('_') : c);
    }
    clean = clean.trimmed();
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    if (clean.isEmpty())
        return defaultName();
    if (!clean.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        clean.append(QLatin1String(".pdf"));
    return clean;
}

QString PrintingPlugin::writeShareCopy(const QByteArray& bytes, const QString& name)
{
    const QString root = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("orvanta-share"));
    if (!QDir().mkpath(root))
        return {};
    // A folder per copy: the viewer may still have an earlier copy of the same name open.
    QTemporaryDir folder(QDir(root).filePath(QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    const QString path = folder.filePath(shareFileName(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return {};
    return path;
}

QCoro::Task<QVariant> PrintingPlugin::handle(QString method, QVariant arguments)
{
    const bool print = method == QLatin1String("printPdf");
    if (!print && method != QLatin1String("sharePdf"))
        throwUnimplemented(QString::fromLatin1(kPrintingChannel), method);
    const MethodArguments args(method, arguments);
    QByteArray bytes = args.requiredBytes("bytes");
    QString name = args.optionalString("name", defaultName());
    if (print)
        co_return co_await printPdf(std::move(bytes), std::move(name));

    const QString path = writeShareCopy(bytes, name);
    if (path.isEmpty())
        throw engine::PlatformException(QStringLiteral("share-failed"),
                                        QStringLiteral("The document could not be saved for sharing"));
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QCoro::Task<QVariant> PrintingPlugin::printPdf(QByteArray bytes, QString name)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() == QPdfDocument::Status::Loading)
        co_await qCoro(&document, &QPdfDocument::statusChanged, kLoadTimeout);
    // Checked before any dialog: a broken document never reaches the printer.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0)
        throwInvalidPdf(QStringLiteral("The bytes are not a readable PDF document"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(name);
    auto dialog = std::make_unique<QPrintDialog>(&printer);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinMax(1, document.pageCount());
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return false;

    const int last = document.pageCount() - 1;
    const int from = printer.fromPage() > 0 ? qBound(0, printer.fromPage() - 1, last) : 0;
    const int to = printer.toPage() > 0 ? qBound(from, printer.toPage() - 1, last) : last;
    printPages(document, printer, from, to);
    co_return true;
}

void PrintingPlugin::printPages(QPdfDocument& document, QPrinter& printer, int from, int to)
{
    // Each page on paper of its own size, from edge to edge: a 100 × 150 mm
    // label is not scaled onto the printer's default sheet.
    printer.setFullPage(true);
    if (printer.resolution() > kMaxRenderDpi)
        printer.setResolution(kMaxRenderDpi);
    QPainter painter;
    // One page image at a time: a batch of any length prints in the memory of one page.
    for (int page = from; page <= to; ++page) {
        const QSizeF points = document.pagePointSize(page);
        // Takes effect with the next page begun, so it is set just before.
        if (const QPageLayout layout = pageLayout(points); layout.isValid())
            printer.setPageLayout(layout);
        if (page == from) {
            if (!painter.begin(&printer))
                throw engine::PlatformException(QStringLiteral("print-failed"),
                                                QStringLiteral("The printer could not be started"));
            // A PDF printer would otherwise store each page as a JPEG.
            painter.setRenderHint(QPainter::LosslessImageRendering);
        } else {
            printer.newPage();
        }
        const QRect target = fitPage(points, painter.viewport());
        painter.drawImage(target, document.render(page, renderSize(points, printer.resolution())));
    }
    painter.end();
}

} // namespace orvanta::plugins

void PrintingRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar)
{
    using orvanta::plugins::PrintingPlugin;
    auto* plugin = new PrintingPlugin(&registrar->engine());
    registrar->setMethodHandler(QString::fromLatin1(orvanta::plugins::kPrintingChannel),
                                [plugin](QString method, QVariant arguments) {
                                    return plugin->handle(std::move(method), std::move(arguments));
                                });
}
