/*
 * Asks the host's file selector for a path, then opens, measures and reads that file in one
 * coroutine. Cancelling and a missing engine both end as nullopt, while failures travel as
 * exceptions, so a caller has to handle both outcomes.
 */
#include "core/utils/pick_upload_file.h"

#include "core/l10n/app_formatters.h"
#include "core/utils/platform_plugins.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

namespace orvanta {

QCoro::Task<std::optional<PickedFile>> pickUploadFile(QString label, QStringList extensions, qint64 maxBytes)
{
    if (!platformAvailable())
        co_return std::nullopt;
    QVariantList kinds;
    for (const QString& extension : extensions)
        kinds.append(extension);
    const QVariantMap group{{QStringLiteral("label"), label}, {QStringLiteral("extensions"), kinds}};
    const QVariant picked = co_await callPlugin(QStringLiteral("orvanta/file_selector"), QStringLiteral("openFile"),
                                                QVariantMap{{QStringLiteral("acceptedTypeGroups"), QVariantList{group}}});
    const QString path = picked.toString();
    if (path.isEmpty())
        co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // Checked before reading: the whole file is held in memory for the upload.
    if (file.size() > maxBytes) {
        // Rounds up to whole mebibytes so that a small limit never shows as 0: for 1,500,000
        // bytes, (1500000 + 1048575) / 1048576 gives 2.
        const QString limit = AppFormatters::integer((maxBytes + 1024 * 1024 - 1) / (1024 * 1024));
        throw std::runtime_error(QStringLiteral("حجم فایل بیشتر از %1 مگابایت است").arg(limit).toStdString());
    }
    co_return PickedFile{QFileInfo(path).fileName(), file.readAll()};
}

} // namespace orvanta
