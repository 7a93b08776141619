#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

class QNetworkReply;

namespace orvanta::channels {

// Small pictures for painted rows: each address fetched once (through the
// images' disk cache), decoded no larger than the rows draw it, and kept
// while the list lives, the least recently asked for going first once the
// pictures pass their bound in bytes (asked for again, one loads again from
// the disk cache). changed() asks the rows to paint again.
class ThumbnailCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailCache)

public:
    enum class State { loading, loaded, failed };

    // A few hundred thumbnails of a row's size.
    static constexpr qint64 defaultMaxBytes = 4LL * 1024 * 1024;

    ThumbnailCache(QSize size, QObject* parent = nullptr, qint64 maxBytes = defaultMaxBytes);
    ~ThumbnailCache() override;

    // The state of a picture; the first ask starts its download. An address
    // that resolves to nothing has failed.
    State state(const QString& reference);
    QImage image(const QString& reference) const;

signals:
    void changed();

private:
    struct Entry
    {
        State state = State::loading;
        QImage image;
        QPointer<QNetworkReply> reply;
    };

    void finished(const QString& reference);
    void trim();

    QSize m_size;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    QHash<QString, Entry> m_entries;
    // Least recently asked for first.
    QList<QString> m_order;
};

} // namespace orvanta::channels
