/*
 * Prints a QString as UTF-8 between double quotes, with nothing inside escaped.
 */
#include "support/printers.h"

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
