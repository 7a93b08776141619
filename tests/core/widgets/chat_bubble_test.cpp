#include "core/widgets/chat_bubble.h"

#include "core/widgets/row_painter.h"
#include "support/visual_order.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

using namespace orvanta;

namespace {

chat_bubble::MessageFonts fonts()
{
    QFont small;
    small.setPixelSize(11);
    QFont body;
    body.setPixelSize(14);
    return {.small = small, .body = body};
}

// Columns of the band that hold a pixel other than the background:
// [first, last], or (-1, -1) when none does.
std::pair<int, int> columnsOf(const QImage& image, const QRect& band, QRgb background)
{
    int first = -1, last = -1;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (image.pixel(x, y) != background) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

// A bubble is as wide as its widest line (the author with its icon, the
// text, the time) and no wider than it may be; a footer takes a line of its own.
TEST(ChatBubbleMessageTest, SizeFollowsTheWidestLineWithinTheWidth)
{
    const chat_bubble::MessageFonts f = fonts();
    const QFontMetrics small(f.small);
    const QFontMetrics body(f.body);
    const int smallLine = row_paint::lineHeight(f.small);
    const int bodyLine = row_paint::lineHeight(f.body);
    const QString longAuthor = QStringLiteral("پشتیبانی فروشگاه با نامی بسیار بلند");
    const QString footer = QStringLiteral("۱۴۰۳/۰۱/۰۱ ۱۰:۳۰");
    const QString longText = QString(QStringLiteral("پیام بلند ")).repeated(40);
    struct Case
    {
        const char* name;
        chat_bubble::Message message;
        int maxWidth;
        int width;  // the bubble's, padding included; 0: the most it may be
        int height; // 0: more than three body lines
    };
    const Case cases[] = {
        {"the text decides", {.author = QStringLiteral("شما"), .text = QStringLiteral("سلام، سفارشم کجاست؟")}, 600,
         chat_bubble::textSize(f.body, QStringLiteral("سلام، سفارشم کجاست؟"), 600).width() + 24, smallLine + 4 + bodyLine + 24},
        {"the author decides", {.author = longAuthor, .text = QStringLiteral("بله")}, 600, small.horizontalAdvance(longAuthor) + 24,
         smallLine + 4 + bodyLine + 24},
        {"the author's icon counts", {.author = longAuthor, .authorIcon = QStringLiteral("lock"), .text = QStringLiteral("بله")}, 600,
         small.horizontalAdvance(longAuthor) + 18 + 24, smallLine + 4 + bodyLine + 24},
        {"the footer adds a line", {.author = QStringLiteral("شما"), .text = QStringLiteral("بله"), .footer = footer}, 600,
         small.horizontalAdvance(footer) + 24,
         smallLine + 4 + bodyLine + 4 + smallLine + 24},
        {"an empty text keeps its line", {.author = QStringLiteral("شما")}, 600, small.horizontalAdvance(QStringLiteral("شما")) + 24,
         smallLine + 4 + bodyLine + 24},
        {"a long text wraps", {.author = QStringLiteral("شما"), .text = longText}, 300, 0, 0},
        {"a long author is cut, not widened", {.author = longAuthor.repeated(4), .text = QStringLiteral("بله")}, 300, 300,
         smallLine + 4 + bodyLine + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = chat_bubble::messageSize(c.message, f, c.maxWidth);
        EXPECT_LE(size.width(), c.maxWidth);
        if (c.width > 0)
            EXPECT_EQ(size.width(), c.width);
        else
            EXPECT_GE(size.width(), c.maxWidth - body.horizontalAdvance(QStringLiteral("پیام بلند ")));
        if (c.height > 0)
            EXPECT_EQ(size.height(), c.height);
        else
            EXPECT_GT(size.height(), smallLine + 4 + 3 * bodyLine + 24);
    }
}

// The author line starts at the start edge of the direction (its icon
// first); the time keeps the left edge; an outline is drawn only when given.
TEST(ChatBubbleMessageTest, PaintsTheLinesOnTheirSides)
{
    const chat_bubble::MessageFonts f = fonts();
    const QRgb fill = qRgb(240, 240, 240);
    const QRgb outline = qRgb(0, 160, 0);
    const chat_bubble::Message message{.author = QStringLiteral("پشتیبانی"),
                                       .authorIcon = QStringLiteral("lock"),
                                       .text = QStringLiteral("سلام"),
                                       .footer = QStringLiteral("10:30")};
    const QSize size = chat_bubble::messageSize(message, f, 400);
    // Wider than its lines, so that their sides show.
    const QRect bubble(0, 0, 400, size.height());
    const int smallLine = row_paint::lineHeight(f.small);
    const QRect authorBand(12, 12, 376, smallLine);
    const QRect footerBand(12, bubble.bottom() - 11 - smallLine, 376, smallLine);
    for (const bool rightToLeft : {true, false}) {
        for (const bool outlined : {true, false}) {
            SCOPED_TRACE(std::string(rightToLeft ? "rtl" : "ltr") + (outlined ? ", outlined" : ""));
            QImage image(bubble.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                chat_bubble::paintMessage(&p, bubble, message, f,
                                          {.fill = QColor(fill), .outline = outlined ? QColor(outline) : QColor(), .author = Qt::red,
                                           .text = Qt::blue},
                                          rightToLeft);
            }
            const auto [authorFirst, authorLast] = columnsOf(image, authorBand, fill);
            ASSERT_GE(authorFirst, 0);
            // The icon's room (whether its glyph drew or not) and the text after it.
            if (rightToLeft)
                EXPECT_GT(authorLast, 350);
            else
                EXPECT_LT(authorFirst, 50);
            EXPECT_LT(authorLast - authorFirst, 200);
            const auto [footerFirst, footerLast] = columnsOf(image, footerBand, fill);
            ASSERT_GE(footerFirst, 0);
            EXPECT_LT(footerFirst, 30);
            EXPECT_LT(footerLast, 200);
            for (const QPoint edge : {QPoint(bubble.width() / 2, 0), QPoint(0, bubble.height() / 2), QPoint(bubble.right(), bubble.height() / 2)})
                EXPECT_EQ(image.pixel(edge), outlined ? outline : fill) << edge.x() << "," << edge.y();
        }
    }
}

// A customer's message keeps what reads left to right in its order (a phone
// number, an @handle, a command), and a Persian message that starts with an
// @handle is still laid out from the right, whatever the screen's direction.
TEST(ChatBubbleTextTest, LeftToRightValuesKeepTheirOrderAndTheSentenceItsDirection)
{
    const QString message = QStringLiteral("شماره: +98 935 000 1122 لطفاً /start و @termeh.wear را ببینید");
    const QString shown = test::visualOrder(chat_bubble::shownText(message));
    for (const QString& value : {QStringLiteral("+98 935 000 1122"), QStringLiteral("/start"), QStringLiteral("@termeh.wear")})
        EXPECT_TRUE(shown.contains(value)) << shown.toStdString();
    QFont body;
    body.setPixelSize(14);

    const QRect box(0, 0, 600, 40);
    const QRgb white = qRgb(255, 255, 255);
    for (const Qt::LayoutDirection screen : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(screen == Qt::RightToLeft ? "rtl screen" : "ltr screen");
        const struct
        {
            QString text;
            bool fromTheRight;
        } cases[] = {
            {QStringLiteral("@termeh.wear سلام، موجود است؟"), true},
            {QStringLiteral("Hi @termeh.wear"), false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            QImage image(box.size(), QImage::Format_RGB32);
            image.fill(white);
            {
                QPainter p(&image);
                p.setLayoutDirection(screen);
                chat_bubble::paintText(&p, box, c.text, body, Qt::black);
            }
            const auto [first, last] = columnsOf(image, box, white);
            ASSERT_GE(first, 0);
            if (c.fromTheRight)
                EXPECT_GT(first, box.width() / 2);
            else
                EXPECT_LT(last, box.width() / 2);
        }
    }
}
