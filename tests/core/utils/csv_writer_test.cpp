// The CSV writer: quoting and the guard against cells a spreadsheet would run.
#include "core/utils/csv_writer.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(CsvWriter, EscapesCells)
{
    struct Case
    {
        QString cell;
        QString written;
    };
    // Two changes are covered. A cell with a comma, quote or line break is wrapped in quotes and
    // its own quotes are doubled. A cell that starts like a formula gets an apostrophe in front,
    // unless it is a plain number: +98 912 has a space, so it is guarded. When both apply the
    // apostrophe goes inside the quotes, as =1,2 shows. The Persian comma is no separator and
    // needs no quotes.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        // A carriage return alone splits the row in a spreadsheet program too.
        {QStringLiteral("a\rb"), QStringLiteral("\"a\rb\"")},
        {QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)")},
        {QStringLiteral("@cmd"), QStringLiteral("'@cmd")},
        {QStringLiteral("-x"), QStringLiteral("'-x")},
        {QStringLiteral("\tx"), QStringLiteral("'\tx")},
        {QStringLiteral("=1,2"), QStringLiteral("\"'=1,2\"")},
        // Plain numbers stay numbers.
        {QStringLiteral("+989121234567"), QStringLiteral("+989121234567")},
        {QStringLiteral("-12.5"), QStringLiteral("-12.5")},
        {QStringLiteral("+98 912"), QStringLiteral("'+98 912")},
        {QStringLiteral("سلام، خوبی"), QStringLiteral("سلام، خوبی")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csv::escape(c.cell), c.written) << c.cell.toStdString();
}

TEST(CsvWriter, JoinsRowsWithoutAFinalLineFeed)
{
    // An empty last cell still leaves its comma, so the second row ends as "1," and keeps two
    // columns.
    EXPECT_EQ(csv::write({{QStringLiteral("a"), QStringLiteral("b,c")}, {QStringLiteral("1"), QString()}}),
              QStringLiteral("a,\"b,c\"\n1,"));
    EXPECT_EQ(csv::write({}), QString());
}
