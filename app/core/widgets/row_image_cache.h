#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkReply;
class QWidget;

namespace orvanta {

// Pictures of painted rows: each address is fetched once (through the image
// network and its disk cache), decoded to the size the rows draw it at and
// kept while the list lives, the least recently asked for going first once
// the decoded pictures pass their bound in bytes (or in count); the view is
// repainted when one arrives.
class RowImageCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowImageCache)

public:
    enum class State { none, loading, loaded, failed };

    // Three screens of a grid of large cards: a 320 px square is 400 KB.
    static constexpr qint64 defaultMaxBytes = 12LL * 1024 * 1024;

    // Repaints the viewport of `view` (or the widget itself) when an image comes.
    explicit RowImageCache(QWidget* view, int maxImages = 300, qint64 maxBytes = defaultMaxBytes);
    ~RowImageCache() override;

    // The image of a stored reference decoded to cover a square of `side`
    // device pixels; null while it loads, after a failure and for no
    // address. The first call for an address starts its load.
    QImage image(const std::optional<QString>& reference, int side);
    State state(const std::optional<QString>& reference) const;

signals:
    void imageReady(const QString& url);

private:
    struct Entry
    {
        State state = State::loading;
        QImage image;
        int side = 0;
    };

    void start(const QString& url, int side);
    void finish(QNetworkReply* reply, const QString& url, int side);
    void trim();

    void touch(const QString& url);

    QPointer<QWidget> m_view;
    int m_max;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    QHash<QString, Entry> m_entries;
    QList<QString> m_order;
    QHash<QString, QPointer<QNetworkReply>> m_inFlight;
};

} // namespace orvanta
