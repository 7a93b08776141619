#include "core/widgets/app_icon_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <cmath>

using orvanta::AppIconView;

namespace {

// How far apart two images of one size are: the mean difference of their grey levels.
double distance(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

QImage drawn(const QString& name, Qt::LayoutDirection direction)
{
    QWidget screen;
    screen.setLayoutDirection(direction);
    auto* view = new AppIconView(name, 24, QColor(0, 0, 0), orvanta::AppAssets::IconStyle::Outlined, &screen);
    return view->grab().toImage();
}

} // namespace

// A row's chevron means "forward": on a right-to-left screen it points left.
// Icons without a direction are drawn the same way round on both.
TEST(AppIconViewTest, ArrowsAndChevronsMirrorInRightToLeft)
{
    struct Case
    {
        const char* name;
        bool mirrors;
    };
    for (const Case c : {Case{"chevron_right", true}, Case{"arrow_back", true}, Case{"search", false}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(AppIconView::mirrorsInRightToLeft(name), c.mirrors);
        const QImage ltr = drawn(name, Qt::LeftToRight);
        const QImage rtl = drawn(name, Qt::RightToLeft);
        ASSERT_FALSE(ltr.isNull());
        ASSERT_EQ(ltr.size(), rtl.size());
        // Mirrored up to the edge pixels' antialiasing.
        const double same = distance(ltr, rtl);
        const double mirrored = distance(ltr.mirrored(true, false), rtl);
        if (c.mirrors) {
            EXPECT_GT(same, 4 * mirrored) << same << " vs " << mirrored;
        } else {
            EXPECT_EQ(same, 0.0);
        }
    }
}
