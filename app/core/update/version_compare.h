#pragma once

#include <QList>
#include <QString>

namespace orvanta {

// Version labels of the form "1.4.9+149": dotted version parts, then an
// optional build number after "+".
class VersionCompare final
{
public:
    struct Parts
    {
        QList<qint64> version; // at least three numbers
        qint64 build = 0;
    };

    // "1.4.9" and "149" give "1.4.9+149"; a version that already carries
    // "+" keeps its own build.
    static QString display(const QString& version, const QString& build);

    // The version parts decide; the build number only breaks a tie, so
    // "1.4.9.1" is newer than "1.4.9+149".
    static bool isNewer(const QString& candidate, const QString& current);

    // Lenient: every non-digit of a part is dropped and a part without
    // digits counts as 0, so garbage compares as "0.0.0".
    static Parts parts(const QString& text);
};

} // namespace orvanta
