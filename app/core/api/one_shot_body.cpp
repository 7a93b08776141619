#include "core/api/one_shot_body.h"

#include <algorithm>
#include <cstring>

namespace orvanta {

OneShotBody::OneShotBody(QObject* parent)
    : QIODevice(parent)
{
}

OneShotBody::~OneShotBody() = default;

void OneShotBody::append(const QByteArray& bytes)
{
    m_pieces.push_back(Piece{.bytes = bytes, .size = bytes.size()});
    m_length += bytes.size();
}

void OneShotBody::append(QIODevice* device)
{
    device->setParent(this);
    m_pieces.push_back(Piece{.device = device, .size = device->size()});
    m_length += device->size();
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_length - m_read + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_current < m_pieces.size()) {
        Piece& piece = m_pieces[m_current];
        const qint64 wanted = std::min(maxSize - done, piece.size - m_offset);
        qint64 got = wanted;
        if (piece.device)
            got = piece.device->read(data + done, wanted);
        else if (wanted > 0)
            std::memcpy(data + done, piece.bytes.constData() + m_offset, size_t(wanted));
        // A file that shrank under the upload: the length sent no longer holds.
        if (got <= 0 && wanted > 0)
            return done > 0 ? done : -1;
        done += got;
        m_offset += got;
        if (m_offset == piece.size) {
            ++m_current;
            m_offset = 0;
        }
    }
    m_read += done;
    // A sequential device says "no more" with -1.
    return done == 0 && maxSize > 0 ? -1 : done;
}

} // namespace orvanta
