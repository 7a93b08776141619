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
// kept while the list lives; the view is repainted when one arrives.
class RowImageCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowImageCache)

public:
    enum class State { none, loading, loaded, failed };

    // Repaints the viewport of `view` (or the widget itself) when an image comes.
    explicit RowImageCache(QWidget* view, int maxImages = 300);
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

    QPointer<QWidget> m_view;
    int m_max;
    QHash<QString, Entry> m_entries;
    QList<QString> m_order;
    QHash<QString, QPointer<QNetworkReply>> m_inFlight;
};

} // namespace orvanta
