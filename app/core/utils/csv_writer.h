#pragma once

#include <QString>
#include <QStringList>

namespace orvanta::csv {

// One cell as a spreadsheet program reads it back unchanged: quoted when it
// holds a comma, a double quote, a line feed or a carriage return (inner
// quotes doubled). Text that a spreadsheet would run as a formula (it starts
// with =, +, -, @, a tab or a carriage return and is not a plain number) gets
// a leading apostrophe: the cells hold what customers typed.
QString escape(const QString& cell);

// Rows of cells, each row's cells escaped and joined by ",", rows joined by a
// single line feed, no line feed after the last row.
QString write(const QList<QStringList>& rows);

} // namespace orvanta::csv
