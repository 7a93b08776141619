#pragma once

#include <QByteArray>
#include <QString>

namespace orvanta {

// SHA-256 of the bytes as 64 lower-case hex characters.
QString sha256Hex(const QByteArray& bytes);

} // namespace orvanta
