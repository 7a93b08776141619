#include "core/media/picked_photo_file.h"

#include "core/l10n/app_formatters.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <QCoroFuture>

#include <memory>

namespace orvanta {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("«") + QFileInfo(path).fileName() + QStringLiteral("»");
}

// Runs on the pool: the file read whole, then made ready for upload.
QByteArray readAndPrepare(const QString& path, int quality, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PickedPhotoError(QStringLiteral("فایل %1 خوانده نشد.").arg(quoted(path)));
    // Again on the open file: it may have grown since it was picked.
    if (file.size() > maxBytes)
        throw PickedPhotoError(QString());
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.isEmpty())
        throw PickedPhotoError(QStringLiteral("فایل %1 خالی است.").arg(quoted(path)));
    if (bytes.size() > maxBytes)
        throw PickedPhotoError(QString());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString notAPicture = QStringLiteral("فایل %1 عکس نیست یا خراب است.").arg(quoted(path));
    if (!QImageReader(&buffer).canRead())
        throw PickedPhotoError(notAPicture);
    try {
        QByteArray prepared = ImageOptimizer::optimize(bytes, quality);
        if (prepared.isEmpty())
            throw PickedPhotoError(notAPicture);
        return prepared;
    } catch (const PickedPhotoError&) {
        throw;
    } catch (const std::exception&) {
        throw PickedPhotoError(notAPicture);
    }
}

} // namespace

QCoro::Task<QByteArray> preparePickedPhoto(QString path, int quality, qint64 maxBytes)
{
    const QString tooLarge = QStringLiteral("حجم عکس %1 بیشتر از %2 مگابایت است.")
                                 .arg(quoted(path), AppFormatters::integer((maxBytes + 1024 * 1024 - 1) / (1024 * 1024)));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw PickedPhotoError(QStringLiteral("فایل %1 خوانده نشد.").arg(quoted(path)));
    // Before a byte is read: the whole file would otherwise be held in memory.
    if (info.size() > maxBytes)
        throw PickedPhotoError(tooLarge);

    // Shared: the pool takes a copyable function, and a promise moves only.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, quality, maxBytes] {
        try {
            promise->addResult(readAndPrepare(path, quality, maxBytes));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    try {
        co_return co_await future;
    } catch (const PickedPhotoError& e) {
        // An empty message stands for the size, worded here (the formatters read the language on this thread).
        if (e.message().isEmpty())
            throw PickedPhotoError(tooLarge);
        throw;
    }
}

} // namespace orvanta
