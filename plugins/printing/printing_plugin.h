#pragma once

#include "engine/engine.h"

#include <QObject>
#include <QPageLayout>
#include <QRect>
#include <QSizeF>

class QPdfDocument;
class QPrinter;

namespace orvanta::plugins {

inline constexpr char kPrintingChannel[] = "orvanta/printing";

// Prints PDF documents the backend rendered, or hands a copy to the system's viewer.
class PrintingPlugin final : public QObject
{
public:
    explicit PrintingPlugin(QObject* parent = nullptr);

    // Where a page of `pagePoints` goes on the printable area: as large as fits, aspect kept, centred.
    static QRect fitPage(QSizeF pagePoints, const QRect& printable);
    // The paper a page of `pagePoints` prints on: exactly its size, without
    // margins, landscape when it is wider than high; invalid for an empty size.
    static QPageLayout pageLayout(QSizeF pagePoints);
    // Pixels for a page of `pagePoints` rendered at `dpi`.
    static QSize renderSize(QSizeF pagePoints, int dpi);
    // A file name for a shared copy: no folders, no characters file systems refuse, ending in ".pdf".
    static QString shareFileName(const QString& name);
    // Writes the copy into a new folder of its own under the temporary folder; empty on failure.
    static QString writeShareCopy(const QByteArray& bytes, const QString& name);

    // Draws pages from..to (0-based, inclusive) of a loaded document on the
    // printer, each on paper of its own size at the printer's resolution
    // (300 dpi at most) without lossy compression; throws when the printer
    // cannot start.
    static void printPages(QPdfDocument& document, QPrinter& printer, int from, int to);

    // printPdf {bytes, name} → bool (false: the user cancelled); sharePdf {bytes, name} → bool
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

private:
    QCoro::Task<QVariant> printPdf(QByteArray bytes, QString name);
};

} // namespace orvanta::plugins

extern "C" void PrintingRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar);
