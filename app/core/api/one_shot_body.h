#pragma once

#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace orvanta {

// A request body that can be read once and never rewound. Qt's HTTP layer
// sends a request again by itself when its connection closes before any byte
// of an answer, and must rewind the body to do so; with this body it fails
// the request instead, so a write reaches the server at most once.
// Sent with its length and Qt's DoNotBufferUploadDataAttribute.
class OneShotBody final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneShotBody)

public:
    explicit OneShotBody(QObject* parent = nullptr);
    ~OneShotBody() override;

    // Segments are read in the order they were added; add them all before open().
    void append(const QByteArray& bytes);
    // A device opened for reading with a known size (a file); becomes a child.
    void append(QIODevice* device);

    // The length of the whole body, for Content-Length.
    qint64 length() const { return m_length; }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Segment
    {
        QByteArray bytes;
        QIODevice* device = nullptr;
        qint64 size = 0;
    };

    std::vector<Segment> m_segments;
    std::size_t m_current = 0;
    qint64 m_offset = 0; // within the current segment
    qint64 m_length = 0;
    qint64 m_read = 0;
};

} // namespace orvanta
