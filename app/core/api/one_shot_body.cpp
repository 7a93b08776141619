/*
 * Joins byte arrays and devices into one forward-only stream. Each append records a segment with
 * its size at that moment and adds it to the total length; readData then walks the segments by
 * index and offset, filling the caller's buffer across their borders.
 */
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
    m_segments.push_back(Segment{.bytes = bytes, .size = bytes.size()});
    m_length += bytes.size();
}

void OneShotBody::append(QIODevice* device)
{
    device->setParent(this);
    m_segments.push_back(Segment{.device = device, .size = device->size()});
    m_length += device->size();
}

qint64 OneShotBody::bytesAvailable() const
{
    // m_read counts what readData handed to QIODevice, which may still buffer some of it. With 100
    // bytes in all, 40 pulled and 10 of those buffered, 70 remain.
    return m_length - m_read + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_current < m_segments.size()) {
        Segment& segment = m_segments[m_current];
        // With segments of 3 and 5 bytes and maxSize 6, the first pass takes 3 and the second 3
        // more, leaving m_offset at 3.
        const qint64 wanted = std::min(maxSize - done, segment.size - m_offset);
        qint64 got = wanted;
        if (segment.device)
            got = segment.device->read(data + done, wanted);
        else if (wanted > 0)
            std::memcpy(data + done, segment.bytes.constData() + m_offset, size_t(wanted));
        // A file that shrank under the upload: the length sent no longer holds.
        if (got <= 0 && wanted > 0)
            return done > 0 ? done : -1;
        done += got;
        m_offset += got;
        if (m_offset == segment.size) {
            ++m_current;
            m_offset = 0;
        }
    }
    m_read += done;
    // A sequential device says "no more" with -1.
    return done == 0 && maxSize > 0 ? -1 : done;
}

} // namespace orvanta
