#include "features/dashboard/painted_items.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLayoutItem>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

using namespace orvanta::dashboard;

using namespace orvanta;

namespace {

class PaintedItemsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { AppAssets::loadFonts(); }
};

// The label a text item stands in for: plain, wrapped, from the start edge
// of the language (where tabs stop depends on it).
std::unique_ptr<QLabel> labelLike(const TextItem& item, QWidget* host)
{
    auto label = std::make_unique<QLabel>(host);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment((AppContext::of(host).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setFont(item.font());
    label->setText(item.text());
    return label;
}

} // namespace

// Headings and captions drawn by their cards take the room their labels
// took: the same hints, minimum and height at every width, whether the
// text fits on a line, wraps, has one long word or none at all.
TEST_F(PaintedItemsTest, ATextItemIsMeasuredAsItsLabel)
{
    QWidget host;
    struct Case
    {
        const char16_t* text;
        ui::TextStyle style;
    };
    const Case cases[] = {
        {u"داشبورد", ui::TextStyle::titleLarge},
        {u"مبلغ سفارش\u200Cهای پرداخت\u200Cشده / ارسال\u200Cشده", ui::TextStyle::bodySmall},
        {u"Revenue by channel in the chosen period, largest first", ui::TextStyle::titleMedium},
        {u"Supercalifragilisticexpialidocious", ui::TextStyle::titleSmall},
        {u"سلام — فروشگاه ۱۲۳ (Termeh)", ui::TextStyle::titleMedium},
        {u"", ui::TextStyle::bodySmall},
        {u"tab\tand\nline break", ui::TextStyle::bodySmall},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        TextItem item(&host, text, c.style);
        const auto label = labelLike(item, &host);
        // The label as a layout sees it.
        QWidgetItem laid(label.get());
        EXPECT_EQ(item.sizeHint(), laid.sizeHint());
        EXPECT_EQ(item.minimumSize(), laid.minimumSize());
        EXPECT_EQ(item.maximumSize(), laid.maximumSize());
        EXPECT_EQ(item.hasHeightForWidth(), laid.hasHeightForWidth());
        for (const int width : {0, 1, 40, 97, 160, 333, 4000})
            EXPECT_EQ(item.heightForWidth(width), laid.heightForWidth(width)) << width;
    }
}

// In a row a text of ignored width claims none, and still wraps in what it gets.
TEST_F(PaintedItemsTest, ATextOfIgnoredWidthClaimsNoWidth)
{
    QWidget host;
    TextItem item(&host, QStringLiteral("Telegram and Instagram together"), ui::TextStyle::bodySmall);
    item.setWidthIgnored(true);
    EXPECT_EQ(item.sizeHint().width(), 0);
    EXPECT_EQ(item.minimumSize().width(), 0);
    EXPECT_GT(item.sizeHint().height(), 0);
    EXPECT_GT(item.heightForWidth(30), item.heightForWidth(1000));
}

// A host draws its items where its layout put them, nested layouts included.
TEST_F(PaintedItemsTest, AHostDrawsItsTextsWhereItsLayoutPutsThem)
{
    ItemHost host;
    host.setLayoutDirection(Qt::LeftToRight);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* text = new TextItem(&host, QStringLiteral("WWWW"), ui::TextStyle::titleLarge);
    row->addItem(text);
    column->addStretch(1);
    host.resize(300, 200);
    host.show();
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect place = text->geometry();
    ASSERT_TRUE(place.isValid());
    int inked = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == QColor(Qt::white).rgb())
                continue;
            (place.contains(x, y) ? inked : outside) += 1;
        }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(outside, 0);
}

// A new theme's type scale reaches texts already measured: on the style
// change that applies it, a drawn heading and a host's texts ask for their
// new room.
TEST_F(PaintedItemsTest, DrawnTextsAreMeasuredAgainInANewStyle)
{
    QWidget root;
    auto* context = new AppContext;
    context->setTheme(AppTheme::light());
    AppContext::install(&root, context);
    auto* heading = new PaintedLabel(QStringLiteral("Dashboard"), ui::TextStyle::titleLarge, &root);
    auto* host = new ItemHost(&root);
    auto* column = new QVBoxLayout(host);
    auto* text = new TextItem(host, QStringLiteral("Revenue by channel"), ui::TextStyle::bodySmall);
    column->addItem(text);
    const QSize headingBefore = heading->sizeHint();
    const QSize textBefore = text->sizeHint();

    AppThemeData larger = AppTheme::light();
    larger.text.titleLarge.font.setPixelSize(larger.text.titleLarge.font.pixelSize() * 2);
    larger.text.bodySmall.font.setPixelSize(larger.text.bodySmall.font.pixelSize() * 2);
    context->setTheme(larger);
    for (QWidget* widget : {static_cast<QWidget*>(heading), static_cast<QWidget*>(host)}) {
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
    EXPECT_GT(heading->sizeHint().height(), headingBefore.height());
    EXPECT_GT(heading->sizeHint().width(), headingBefore.width());
    EXPECT_GT(text->sizeHint().height(), textBefore.height());
    EXPECT_GT(text->sizeHint().width(), textBefore.width());
}
