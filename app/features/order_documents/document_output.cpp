#include "features/order_documents/document_output.h"

#include "core/l10n/app_formatters.h"
#include "core/utils/platform_plugins.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include <stdexcept>

namespace orvanta::order_documents {

namespace {

Q_LOGGING_CATEGORY(lcDocuments, "orvanta.documents")

QString printingChannel()
{
    return QStringLiteral("orvanta/printing");
}

QVariantMap documentArguments(const QByteArray& bytes, const QString& fileName)
{
    return {{QStringLiteral("bytes"), bytes}, {QStringLiteral("name"), fileName}};
}

QCoro::Task<QVariant> callPrinting(QString method, const QByteArray& bytes, const QString& fileName)
{
    if (!platformAvailable())
        throw std::runtime_error("چاپ روی این دستگاه در دسترس نیست");
    return callPlugin(printingChannel(), std::move(method), documentArguments(bytes, fileName));
}

} // namespace

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return pluginFailureMessage(e).value_or(QString::fromStdString(e.what()));
    } catch (...) {
        return QStringLiteral("خطای ناشناخته");
    }
}

QString printFailedText(const QString& failure)
{
    // A plugin's reason is often English: isolated, it keeps its own order in the Persian line.
    return QStringLiteral("چاپ/اشتراک ناموفق بود: ") + AppFormatters::isolated(failure);
}

QCoro::Task<> shareOrderInvoicePdf(QByteArray bytes, QString fileName)
{
    try {
        const QVariant shared = co_await callPrinting(QStringLiteral("sharePdf"), bytes, fileName);
        // The facility saved nothing or could not hand the copy on.
        if (shared.typeId() == QMetaType::Bool && !shared.toBool())
            throw std::runtime_error("برنامه‌ای برای باز کردن یا اشتراک این فایل پیدا نشد");
    } catch (const std::exception&) {
        qCWarning(lcDocuments).noquote() << "sharing" << fileName << "failed:" << failureText(std::current_exception());
        throw;
    }
}

QCoro::Task<PrintOutcome> printOrderInvoicePdf(QByteArray bytes, QString fileName)
{
    PrintOutcome outcome;
    try {
        // Printed or cancelled alike: the answer is not read.
        co_await callPrinting(QStringLiteral("printPdf"), bytes, fileName);
        co_return outcome;
    } catch (const std::exception&) {
        outcome.started = false;
        outcome.failure = failureText(std::current_exception());
    }
    qCWarning(lcDocuments).noquote() << "printing" << fileName << "could not start:" << outcome.failure;
    try {
        co_await shareOrderInvoicePdf(bytes, fileName);
        outcome.shared = true;
    } catch (const std::exception&) {
        // Logged by the share; the printing failure is what the user is told.
    }
    co_return outcome;
}

} // namespace orvanta::order_documents
