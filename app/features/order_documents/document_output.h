#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <exception>

class QWidget;

namespace orvanta::order_documents {

// Ready PDF documents of the backend go to the platform's printing and
// share-or-save facility, both behind the printing plugin's channel.

// Shares the bytes as a PDF file of that name; throws as the facility fails
// (also when it reports that nothing was shared).
QCoro::Task<> shareOrderInvoicePdf(QByteArray bytes, QString fileName);

// Prints the bytes as a job of that name; when printing fails in any way the
// same bytes are shared instead, and when that fails too a snack bar over the
// context (while it lives) tells the printing failure. Never throws; whether
// the user printed or cancelled is not told.
QCoro::Task<> printOrderInvoicePdf(QWidget* context, QByteArray bytes, QString fileName);

// The label sheet prints the same way.
inline QCoro::Task<> printShippingLabelPdf(QWidget* context, QByteArray bytes, QString fileName)
{
    return printOrderInvoicePdf(context, std::move(bytes), std::move(fileName));
}

// The text form of a failure, as the sheets show it.
QString failureText(std::exception_ptr failure);

} // namespace orvanta::order_documents
