/*
 * Hashes a whole byte array at once; empty input gives a digest too.
 */
#include "core/media/sha256.h"

#include <QCryptographicHash>

namespace orvanta {

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace orvanta
