// A grid card of the product list: the name's lines as they are drawn and
// where the price and the type go under them, at every width a grid gives.
#include "features/catalog/product_card_delegate.h"
#include "features/catalog/product_record.h"

#include "core/json.h"
#include "core/widgets/app_assets.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

using namespace orvanta;
using namespace orvanta::catalog;

namespace {

class ProductCardDelegateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { AppAssets::loadFonts(); }
};

// Sweeps card widths one pixel at a time (a grid of two or three columns
// from a narrow to a wide window) with names that fit, just fit, wrap and
// run past two lines: the lines drawn are those measured, each within the
// column, and the price starts under the last of them.
TEST_F(ProductCardDelegateTest, TheNameNeverReachesThePriceLine)
{
    QWidget view;
    ProductCardDelegate cards(nullptr, &view);
    cards.setDense(false);
    const QString names[] = {
        QStringLiteral("قاب عکس چوبی گردویی"),
        QStringLiteral("گلدان سفالی"),
        QStringLiteral("کاشی هفت\u200cرنگ دست\u200cساز با نقش اسلیمی و حاشیه فیروزه\u200cای، ساخت اصفهان"),
        QStringLiteral("Walnut wooden photo frame"),
        QStringLiteral("Supercalifragilisticexpialidociousframe"),
        QStringLiteral("قاب Walnut ۳۰×۴۰ سانتی"),
    };
    for (const bool rtl : {true, false}) {
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString() + (rtl ? " rtl" : " ltr"));
            const Json record{{"id", 1}, {"name", name.toStdString()}, {"status", "active"}, {"type", "simple"}, {"price", 150000}};
            QStringList faults;
            for (int width = 240; width <= 520; ++width) {
                const QRect card(0, 0, width, cards.rowHeight(record, width));
                const ProductCardDelegate::Geometry g = cards.geometry(card, rtl, &view);
                const ProductCardDelegate::GridText text = cards.gridText(g, record, rtl, &view);
                const QFontMetrics metrics(text.nameFont);
                QString fault;
                if (text.name.isEmpty() || text.name.size() > ProductCardDelegate::maxNameLines)
                    fault = QStringLiteral("%1 lines").arg(text.name.size());
                for (qsizetype i = 0; fault.isEmpty() && i < text.name.size(); ++i) {
                    const ProductCardDelegate::GridText::Line& line = text.name.at(i);
                    if (metrics.horizontalAdvance(line.text) > line.box.width())
                        fault = QStringLiteral("line %1 wider than the column").arg(i + 1);
                    else if (line.box.height() < metrics.height())
                        fault = QStringLiteral("line %1 lower than the font").arg(i + 1);
                    else if (i > 0 && line.box.top() < text.name.at(i - 1).box.bottom() + 1)
                        fault = QStringLiteral("line %1 over line %2").arg(i + 1).arg(i);
                }
                if (fault.isEmpty() && text.name.last().box.bottom() >= text.price.top())
                    fault = QStringLiteral("the name reaches the price");
                if (fault.isEmpty() && text.type.bottom() >= g.bottom.top())
                    fault = QStringLiteral("the type reaches the bottom row");
                // Two lines are the whole name, or end with an ellipsis.
                if (fault.isEmpty() && text.name.size() == 2 && !text.name.last().text.endsWith(QChar(0x2026))) {
                    QString joined = text.name.at(0).text + text.name.at(1).text;
                    if (joined.remove(QLatin1Char(' ')) != QString(name).remove(QLatin1Char(' ')))
                        fault = QStringLiteral("text lost without an ellipsis");
                }
                if (!fault.isEmpty())
                    faults << QString::number(width) + QStringLiteral(": ") + fault;
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 8).join(QStringLiteral("; ")).toStdString() << " (" << faults.size()
                                          << " widths)";
        }
    }
}

// A card of three columns in a 1100-pixel window is 240 wide: its price,
// a seven-figure one too, is drawn whole, under the menu and clear of it.
TEST_F(ProductCardDelegateTest, TheWholePriceFitsFromTheNarrowestCard)
{
    QWidget view;
    ProductCardDelegate cards(nullptr, &view);
    cards.setDense(false);
    const Json records[] = {
        {{"id", 1}, {"name", "کاشی هفت\u200cرنگ دست\u200cساز با نقش اسلیمی"}, {"min_price", 1250000}, {"max_price", 1250000}},
        {{"id", 2}, {"name", "گلدان"}, {"min_price", 12500000}, {"max_price", 12500000}},
    };
    for (const bool rtl : {true, false}) {
        for (const Json& record : records) {
            SCOPED_TRACE(json::text(record, "name").toStdString() + (rtl ? " rtl" : " ltr"));
            QStringList faults;
            for (int width = 240; width <= 520; ++width) {
                const QRect card(0, 0, width, cards.rowHeight(record, width));
                const ProductCardDelegate::Geometry g = cards.geometry(card, rtl, &view);
                const ProductCardDelegate::GridText text = cards.gridText(g, record, rtl, &view);
                const QString price = product_record::priceLine(record);
                if (QFontMetrics(text.priceFont).horizontalAdvance(price) > text.price.width())
                    faults << QString::number(width) + QStringLiteral(": the price is cut");
                else if (text.price.top() <= g.menu.bottom())
                    faults << QString::number(width) + QStringLiteral(": the price meets the menu");
                else if (!card.contains(text.price))
                    faults << QString::number(width) + QStringLiteral(": the price leaves the card");
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 8).join(QStringLiteral("; ")).toStdString() << " (" << faults.size()
                                          << " widths)";
        }
    }
}

} // namespace
