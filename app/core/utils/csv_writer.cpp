/*
 * Turns rows of cells into CSV text. write() passes each cell through escape(), which uses
 * runsAsFormula() to decide on the apostrophe and then quotes the result where needed.
 */
#include "core/utils/csv_writer.h"

#include <QRegularExpression>

namespace orvanta::csv {

namespace {

bool plainNumber(const QString& cell)
{
    // "-12.5" matches and stays a number, while "-1+2" does not and gets the apostrophe.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?[0-9]+(\.[0-9]+)?$)"));
    return number.match(cell).hasMatch();
}

bool runsAsFormula(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    const QChar first = cell.front();
    const bool trigger = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    return trigger && !plainNumber(cell);
}

} // namespace

QString escape(const QString& cell)
{
    QString value = runsAsFormula(cell) ? QStringLiteral("'") + cell : cell;
    const bool quote = value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r');
    if (!quote)
        return value;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too.
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + value + QStringLiteral("\"");
}

QString write(const QList<QStringList>& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row)
            cells << escape(cell);
        lines << cells.join(u',');
    }
    return lines.join(u'\n');
}

} // namespace orvanta::csv
