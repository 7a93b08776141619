/*
 * Sends PDF bytes and a name over the "orvanta/printing" plugin channel and returns its answer as
 * a bool; the two public functions differ in the method name they pass to call().
 */
#include "features/catalog/pdf_output.h"

#include "core/utils/platform_plugins.h"


#include <QVariantMap>

namespace orvanta::catalog::pdf_output {

namespace {

const QString channel = QStringLiteral("orvanta/printing");

QCoro::Task<bool> call(QString method, QByteArray bytes, QString name)
{
    // Thrown inside the task, so it surfaces at the caller's co_await.
    if (!platformAvailable())
        throw std::runtime_error("No printing on this platform");
    const QVariant result = co_await callPlugin(
        channel, method, QVariantMap{{QStringLiteral("bytes"), bytes}, {QStringLiteral("name"), name}});
    co_return result.toBool();
}

} // namespace

QCoro::Task<bool> print(QByteArray bytes, QString name)
{
    return call(QStringLiteral("printPdf"), std::move(bytes), std::move(name));
}

QCoro::Task<bool> share(QByteArray bytes, QString name)
{
    return call(QStringLiteral("sharePdf"), std::move(bytes), std::move(name));
}

} // namespace orvanta::catalog::pdf_output
