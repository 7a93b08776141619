#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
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

// Wrapped Persian text, as a label draws it at the height it measured: at no
// width does a line run past either edge of its rectangle (Qt's own wrapping
// set a wrapped line a space too far left and cut its last word) or a line
// fall below it.
TEST(AppStyleTest, WrappedRightToLeftTextStaysInsideItsRectangleAtEveryWidth)
{
    AppAssets::loadRegularFonts();
    QFont font(QString::fromLatin1(AppTheme::fontFamily));
    font.setPixelSize(15);
    const QString text = QStringLiteral("برای شروع، ربات خود را در بله بسازید و توکن آن را اینجا وارد کنید تا "
                                        "پیام‌ها به صورت خودکار برای مشتریان فرستاده شوند");
    const int flags = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap;
    constexpr int margin = 40;
    AppStyle style;
    QList<int> overflowing;
    for (int width = 110; width <= 420; width += 2) {
        const int height = QFontMetrics(font).boundingRect(QRect(0, 0, width, 4000), flags, text).height();
        QImage image(width + 2 * margin, height + 2 * margin, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.setLayoutDirection(Qt::RightToLeft);
            style.drawItemText(&painter, QRect(margin, margin, width, height), flags, QPalette(), true, text);
        }
        const QRect inside(margin - 1, margin - 1, width + 2, height + 2);
        bool outside = false;
        for (int y = 0; y < image.height() && !outside; ++y) {
            for (int x = 0; x < image.width() && !outside; ++x)
                outside = qGray(image.pixel(x, y)) < 160 && !inside.contains(x, y);
        }
        if (outside)
            overflowing << width;
    }
    EXPECT_TRUE(overflowing.isEmpty()) << "overflowing at widths " << overflowing.size() << ", the first "
                                       << overflowing.value(0);
}
