#include "core/widgets/app_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

using namespace orvanta;

namespace {

// The columns in which a colour close to `colour` appears.
std::pair<int, int> columnsOf(const QImage& image, QColor colour)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) + qAbs(pixel.blue() - colour.blue()) < 90) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// A wide button with an icon, its text centred with it by the style sheet:
// the text sits beside the icon in either direction, also when the button
// reads right to left on a screen that does not (a page whose texts are
// Persian on an English screen).
TEST(AppStyleTest, AWideButtonKeepsItsTextBesideItsIconInEitherDirection)
{
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    AppStyle style;
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QPushButton button(QIcon(icon), QStringLiteral("WWWWWW"));
        button.setStyle(&style);
        button.setStyleSheet(QStringLiteral("QPushButton { text-align: center; background: white; color: black; border: none; }"));
        button.setLayoutDirection(direction);
        button.resize(600, 48);
        const QImage image = button.grab().toImage();
        const auto [iconLeft, iconRight] = columnsOf(image, Qt::red);
        const auto [textLeft, textRight] = columnsOf(image, Qt::black);
        ASSERT_GE(iconLeft, 0);
        ASSERT_GE(textLeft, 0);
        const int gap = direction == Qt::RightToLeft ? iconLeft - textRight : textLeft - iconRight;
        EXPECT_GE(gap, 0);
        EXPECT_LT(gap, 24);
        // The two together stay in the middle.
        EXPECT_LT(qAbs((qMin(iconLeft, textLeft) + qMax(iconRight, textRight)) / 2 - 300), 24);
    }
}
