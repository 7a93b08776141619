#pragma once

#include "core/async/owned_task.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace orvanta {

class ImportHttpClient;

// Pictures of outside products (search hits, review cards) as the rows that
// paint them need them: each address fetched once through the importer's
// client (never through the backend's, never a scheme but http and https),
// decoded no larger than it is drawn, kept while the list lives. A picture
// that cannot be fetched or decoded is only marked failed: its row paints the
// placeholder.
class ImportRemoteImage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportRemoteImage)

public:
    enum class State { none, loading, loaded, failed };

    ImportRemoteImage(std::shared_ptr<ImportHttpClient> http, int maxImages = 120, QObject* parent = nullptr);
    ~ImportRemoteImage() override;

    // The picture to cover a square of `side` device pixels; null while it
    // loads, after a failure and for an address that is not fetched. The
    // first call for an address starts its load.
    QImage image(const QString& url, int side);
    State state(const QString& url) const;

    // Bytes to an image that covers `cover`, decoded at that size where the
    // format allows; null for bytes that are no picture, or one too large to
    // decode (Qt's allocation limit, and a cap on the size it declares).
    static QImage decode(const QByteArray& bytes, QSize cover);

signals:
    void imageReady(const QString& url);

private:
    struct Entry
    {
        State state = State::loading;
        QImage image;
        int side = 0;
    };

    OwnedTask<> load(QString url, int side);
    void trim();

    std::shared_ptr<ImportHttpClient> m_http;
    int m_max;
    QHash<QString, Entry> m_entries;
    QList<QString> m_order;
};

} // namespace orvanta
