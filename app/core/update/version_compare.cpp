/*
 * Turns version labels into lists of numbers and orders them. isNewer() sends both labels through
 * parts(), which reads each piece with digitsAsNumber(); display() builds the label that shows a
 * version with its build.
 */
#include "core/update/version_compare.h"

#include <QStringList>

#include <algorithm>

namespace orvanta {

namespace {

qint64 digitsAsNumber(const QString& piece)
{
    QString digits;
    for (const QChar c : piece) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // Stays false for a piece without digits or one too large for qint64, and both count as 0. The
    // digits are joined first, so "4b2" reads as 42.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

QString VersionCompare::display(const QString& version, const QString& build)
{
    const QString v = version.trimmed();
    const QString b = build.trimmed();
    if (v.isEmpty())
        return b.isEmpty() ? QStringLiteral("0.0.0") : QStringLiteral("0.0.0+") + b;
    if (!b.isEmpty() && !v.contains(QLatin1Char('+')))
        return v + QLatin1Char('+') + b;
    return v;
}

VersionCompare::Parts VersionCompare::parts(const QString& text)
{
    Parts result;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        const QStringList pieces = trimmed.split(QLatin1Char('+'));
        for (const QString& part : pieces.first().split(QLatin1Char('.')))
            result.version.append(digitsAsNumber(part));
        if (pieces.size() > 1)
            result.build = digitsAsNumber(pieces.at(1));
    }
    while (result.version.size() < 3)
        result.version.append(0);
    return result;
}

bool VersionCompare::isNewer(const QString& candidate, const QString& current)
{
    const Parts a = parts(candidate);
    const Parts b = parts(current);
    const qsizetype length = std::max(a.version.size(), b.version.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = a.version.value(i, 0);
        const qint64 y = b.version.value(i, 0);
        if (x != y)
            return x > y;
    }
    return a.build > b.build;
}

} // namespace orvanta
