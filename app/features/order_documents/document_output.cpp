#include "features/order_documents/document_output.h"

#include "core/widgets/snack_bar_host.h"
#include "engine/engine.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <stdexcept>

namespace orvanta {

namespace {

QString printingChannel()
{
    return QStringLiteral("orvanta/printing");
}

QVariantMap documentArguments(const QByteArray& bytes, const QString& fileName)
{
    return {{QStringLiteral("bytes"), bytes}, {QStringLiteral("name"), fileName}};
}

engine::Engine& requireEngine()
{
    engine::Engine* engine = engine::Engine::current();
    if (!engine)
        throw std::runtime_error("printing is not available");
    return *engine;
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
    } catch (const engine::PlatformException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("خطای ناشناخته");
    }
}

QCoro::Task<> shareOrderInvoicePdf(QByteArray bytes, QString fileName)
{
    engine::Engine& engine = requireEngine();
    const QVariant shared = co_await engine.invokeMethod(printingChannel(), QStringLiteral("sharePdf"),
                                                         documentArguments(bytes, fileName));
    // The facility saved nothing or could not hand the copy on.
    if (shared.typeId() == QMetaType::Bool && !shared.toBool())
        throw std::runtime_error("برنامه‌ای برای باز کردن یا اشتراک این فایل پیدا نشد");
}

QCoro::Task<> printOrderInvoicePdf(QWidget* context, QByteArray bytes, QString fileName)
{
    const QPointer<QWidget> alive(context);
    std::exception_ptr printFailure;
    try {
        engine::Engine& engine = requireEngine();
        // Printed or cancelled alike: the answer is not read.
        co_await engine.invokeMethod(printingChannel(), QStringLiteral("printPdf"), documentArguments(bytes, fileName));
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

} // namespace orvanta
