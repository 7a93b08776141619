#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

class QNetworkReply;

namespace orvanta {

// Small pictures for painted rows: each address fetched once (through the
// images' disk cache), decoded no larger than the rows draw it, and kept
// while the list lives. changed() asks the rows to paint again.
class ThumbnailCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailCache)

public:
    enum class State { loading, loaded, failed };

    ThumbnailCache(QSize size, QObject* parent = nullptr);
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

    QSize m_size;
    QHash<QString, Entry> m_entries;
};

} // namespace orvanta
