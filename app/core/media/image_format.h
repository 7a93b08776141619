#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QImageReader;

namespace orvanta {

// The format of encoded picture bytes by their first bytes: "png", "jpeg",
// "webp" or "gif"; empty for anything else.
QByteArray imageFormatOf(QByteArrayView head);

// Names the format of the bytes to the reader when they tell it, and stops
// it looking further. A reader that may find the format itself loads every
// image plugin installed (TIFF, MNG, ICNS … with their libraries), even when
// given a format, and the process keeps them mapped; this one loads that
// format's plugin only (PNG needs none). Bytes of another format are left to
// the reader as before.
void setImageFormatFromBytes(QImageReader& reader, QByteArrayView bytes);

} // namespace orvanta
