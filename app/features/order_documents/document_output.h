#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <exception>

namespace orvanta::order_documents {

// Ready PDF documents of the backend go to the platform's printing and
// share-or-save facility, both behind the printing plugin's channel.

// Shares the bytes as a PDF file of that name; throws as the facility fails
// (also when it reports that nothing was shared).
QCoro::Task<> shareOrderInvoicePdf(QByteArray bytes, QString fileName);

// What became of a print.
struct PrintOutcome
{
    // Printed, or cancelled in the print dialog (which is not told apart).
    bool started = true;
    // Printing could not start and the same bytes were shared instead.
    bool shared = false;
    // Why printing could not start; empty when it started.
    QString failure;

    // Neither printed nor shared: the user has nothing and must be told.
    bool failed() const { return !started && !shared; }
};

// Prints the bytes as a job of that name; when printing cannot start (no
// printing here, its plugin fails to load, the printer refuses) the same
// bytes are shared instead. Never throws; every failure is logged.
QCoro::Task<PrintOutcome> printOrderInvoicePdf(QByteArray bytes, QString fileName);

// The label sheet prints the same way.
inline QCoro::Task<PrintOutcome> printShippingLabelPdf(QByteArray bytes, QString fileName)
{
    return printOrderInvoicePdf(std::move(bytes), std::move(fileName));
}

// "چاپ/اشتراک ناموفق بود: " and why printing could not start.
QString printFailedText(const QString& failure);

// The text form of a failure, as the sheets show it.
QString failureText(std::exception_ptr failure);

} // namespace orvanta::order_documents
