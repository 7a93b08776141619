/*
 * Paints single ticket messages into an off-screen image and checks on which side the coloured
 * pixels land. The helper asks the delegate for the height of a 600 pixel wide row, paints that
 * row, and reduces the image to its outermost touched columns and a flag for one exact colour. The
 * test runs four messages in both layout directions and compares these results, together with the
 * delegate's own bubble rectangle, with the expected side and outline.
 */
#include "features/helpdesk/ticket_thread_delegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace orvanta;

namespace {

struct Painted
{
    int first = -1; // the columns that differ from the background
    int last = -1;
    bool amber = false; // the note's outline shows
};

Painted paint(const helpdesk::TicketThreadDelegate& delegate, const Json& message, QWidget& view)
{
    const QRect row(0, 0, 600, delegate.rowHeight(message, 600));
    QImage image(row.size(), QImage::Format_ARGB32);
    // The scan below takes alpha 0 as background, so the image must start fully transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        delegate.paintRow(&p, row, message, RecordRowState{}, &view);
    }
    Painted painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            painted.first = painted.first < 0 ? x : std::min(painted.first, x);
            painted.last = std::max(painted.last, x);
            // Only an exact match counts, so a blended edge pixel does not set the flag, while one
            // pure pixel is enough.
            painted.amber = painted.amber || pixel == qRgb(0xFF, 0xB3, 0x00);
        }
    return painted;
}

} // namespace

// The customer's messages stand at the right edge and the store's side at
// the left in either direction, at most 85 % of the row; only a note has the
// amber outline.
TEST(TicketThreadDelegateTest, SidesAndNoteOutlineInEitherDirection)
{
    helpdesk::TicketThreadDelegate delegate;
    delegate.setTicket(Json{{"customer", {{"name", "مریم"}}}});
    struct Case
    {
        const char* name;
        Json message;
        bool right;
        bool note;
    };
    const Case cases[] = {
        {"customer", Json{{"author_type", "customer"}, {"body", "سفارشم نرسیده"}, {"created_at", "2024-05-01T10:00:00Z"}}, true, false},
        {"staff", Json{{"author_type", "staff"}, {"user_name", "علی"}, {"body", "بررسی می‌کنیم"}}, false, false},
        {"note", Json{{"author_type", "staff_note"}, {"body", "پیگیری با پست"}}, false, true},
        {"internal", Json{{"author_type", "staff"}, {"direction", "internal"}, {"body", "Checked"}}, false, true},
    };
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        QWidget view;
        view.setLayoutDirection(direction);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            const Painted painted = paint(delegate, c.message, view);
            const QRect bubble = delegate.bubbleRect(c.message, QRect(0, 0, 600, 40));
            if (c.right) {
                // QRect::right() is left + width - 1, which is 599 for a bubble that touches the
                // edge of a 600 wide row.
                EXPECT_EQ(bubble.right(), 599);
                EXPECT_GT(painted.last, 595);
                // 85 % of 600 is 510, so a bubble at the right may begin at column 90 at the
                // earliest.
                EXPECT_GT(painted.first, 600 - 510 - 1);
            } else {
                EXPECT_EQ(bubble.left(), 0);
                EXPECT_LT(painted.first, 4);
                EXPECT_LT(painted.last, 510);
            }
            EXPECT_EQ(painted.amber, c.note);
        }
    }
}
