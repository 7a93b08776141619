#include "features/order_documents/document_output.h"

#include "core/utils/platform_plugins.h"
#include "core/widgets/snack_bar_host.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <stdexcept>

namespace orvanta::order_documents {

namespace {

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
        throw std::runtime_error("printing is not available");
    return callPlugin(printingChannel(), std::move(method), documentArguments(bytes, fileName));
}

QString printFailedPrefix()
{
    return QStringLiteral("چاپ/اشتراک ناموفق بود: ");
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

QCoro::Task<> shareOrderInvoicePdf(QByteArray bytes, QString fileName)
{
    const QVariant shared = co_await callPrinting(QStringLiteral("sharePdf"), bytes, fileName);
    // The facility saved nothing or could not hand the copy on.
    if (shared.typeId() == QMetaType::Bool && !shared.toBool())
        throw std::runtime_error("برنامه‌ای برای باز کردن یا اشتراک این فایل پیدا نشد");
}

QCoro::Task<> printOrderInvoicePdf(QWidget* context, QByteArray bytes, QString fileName)
{
    const QPointer<QWidget> alive(context);
    std::exception_ptr printFailure;
    try {
        // Printed or cancelled alike: the answer is not read.
        co_await callPrinting(QStringLiteral("printPdf"), bytes, fileName);
        co_return;
    } catch (...) {
        printFailure = std::current_exception();
    }
    bool shared = false;
    try {
        co_await shareOrderInvoicePdf(bytes, fileName);
        shared = true;
    } catch (...) {
    }
    if (shared || !alive)
        co_return;
    if (SnackBarHost* host = SnackBarHost::of(alive))
        host->show(printFailedPrefix() + failureText(printFailure));
}

} // namespace orvanta::order_documents
