// A submission's card: every answer whole in a chip of its own, the chips
// wrapping to the width and the card growing with them.
#include "features/engage/submission_row_delegate.h"

#include "core/widgets/record_row_delegate.h"
#include "support/visual_order.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::engage;

namespace {

Json answerRecord(const char* label, const char* value)
{
    return Json{{"label", label}, {"value", value}};
}

Json submissionWith(Json answers)
{
    return Json{{"form_id", "form_signup"},
                {"form_name", "ثبت‌نام باشگاه"},
                {"customer_name", "سارا احمدی"},
                {"created_at", "2026-12-14T10:30:00.000Z"},
                {"answers", std::move(answers)}};
}

// A long form, answered as customers answer: a phone, a long address, a
// link without a space to break at, a formula-like text and a number.
Json longSubmission()
{
    return submissionWith(Json{{"name", answerRecord("نام", "سارا احمدی")},
                           {"phone", answerRecord("موبایل", "+98 935 000 1122")},
                           {"address", answerRecord("آدرس", "تهران، خیابان ولیعصر، بالاتر از میدان ونک، کوچه نیلوفر، پلاک ۱۲، طبقه سوم، واحد ۷، "
                                                      "زنگ دوم از بالا، کد پستی ۱۹۹۱۶۷۳۱۱۱")},
                           {"site", answerRecord("سایت", "https://shop.example/products/wooden-frame-walnut-large-size-with-glass-and-stand-0123456789")},
                           {"formula", answerRecord("یادداشت", "=HYPERLINK(\"x\")")},
                           {"height", Json{{"label", "قد"}, {"value", 172}}},
                           {"skipped", "not an answer"}});
}

TEST(SubmissionRowDelegateTest, EveryAnswerIsShownWholeAtFiveHundredPixels)
{
    QWidget view;
    auto* rows = new SubmissionRowDelegate(&view);
    const Json record = longSubmission();
    const QStringList expected{SubmissionRowDelegate::answerText(QStringLiteral("نام"), QStringLiteral("سارا احمدی")),
                               SubmissionRowDelegate::answerText(QStringLiteral("موبایل"), QStringLiteral("+98 935 000 1122")),
                               SubmissionRowDelegate::answerText(QStringLiteral("آدرس"), QString::fromStdString(record["answers"]["address"]["value"].get<std::string>())),
                               SubmissionRowDelegate::answerText(QStringLiteral("سایت"), QString::fromStdString(record["answers"]["site"]["value"].get<std::string>())),
                               SubmissionRowDelegate::answerText(QStringLiteral("یادداشت"), QStringLiteral("=HYPERLINK(\"x\")")),
                               SubmissionRowDelegate::answerText(QStringLiteral("قد"), QStringLiteral("172"))};
    EXPECT_EQ(SubmissionRowDelegate::answerTexts(record), expected);

    const int height = rows->rowHeight(record, 500);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const QRect rect(0, 0, 500, height);
        const SubmissionRowDelegate::Card card = rows->layout(record, rect, rtl);
        EXPECT_EQ(card.height, height);
        ASSERT_EQ(card.chips.size(), expected.size());
        int wrappedChips = 0;
        for (int i = 0; i < card.chips.size(); ++i) {
            const SubmissionRowDelegate::Chip& chip = card.chips[i];
            SCOPED_TRACE(chip.text.toStdString());
            EXPECT_EQ(chip.text, expected[i]);
            // Laid out whole, nothing cut: its lines are its text.
            EXPECT_EQ(chip.lines.join(QString()), chip.text);
            EXPECT_TRUE(rect.adjusted(12, 0, -12, 0).contains(chip.box)) << chip.box.x() << "," << chip.box.width();
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(chip.box.intersects(card.chips[j].box)) << j;
            wrappedChips += chip.lines.size() > 1;
        }
        // The address and the link are longer than a line.
        EXPECT_GE(wrappedChips, 2);
        // Chips start from the edge the screen reads from.
        const QRect first = card.chips.front().box;
        EXPECT_EQ(rtl ? first.right() : first.left(), rtl ? rect.right() - 12 : 12);
    }

    // The card is as tall as its answers need, and taller on a narrower window.
    const Json short_ = submissionWith(Json{{"name", answerRecord("نام", "سارا")}});
    EXPECT_GT(height, rows->rowHeight(short_, 500));
    EXPECT_GT(height, rows->rowHeight(record, 1200));
    EXPECT_LT(rows->rowHeight(submissionWith(Json::object()), 500), rows->rowHeight(short_, 500));
}

TEST(SubmissionRowDelegateTest, EachChipIsPaintedWhereItIsLaidOut)
{
    QWidget view;
    auto* rows = new SubmissionRowDelegate(&view);
    const Json record = longSubmission();
    const QRect rect(0, 0, 500, rows->rowHeight(record, 500));
    QImage image(rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setLayoutDirection(Qt::RightToLeft);
        RecordRowState state;
        state.rightToLeft = true;
        rows->paintRow(&painter, rect, record, state, &view);
    }
    // Each chip holds its fill and the ink of its text, down to its last line.
    for (const SubmissionRowDelegate::Chip& chip : rows->layout(record, rect, true).chips) {
        SCOPED_TRACE(chip.text.toStdString());
        const QRect lastLine = chip.box.adjusted(8, chip.box.height() - 4 - 12, -8, -4);
        QSet<QRgb> colours;
        for (int y = lastLine.top(); y <= lastLine.bottom(); ++y)
            for (int x = lastLine.left(); x <= lastLine.right(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 3);
    }
}

TEST(SubmissionRowDelegateTest, TheCustomerNameReadsInItsOwnOrderOnAPersianLine)
{
    // Names that start or are made of what a right-to-left line would reorder:
    // a leading sign, an @handle, a phone number's digit groups.
    for (const QString& name : {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("@maryam.style"), QStringLiteral("+98 935 000 1122")}) {
        SCOPED_TRACE(name.toStdString());
        Json record = submissionWith(Json::object());
        record["customer_name"] = name.toStdString();
        const QString line = SubmissionRowDelegate::customerText(record);
        ASSERT_TRUE(line.isRightToLeft());
        // Read from left to right, the name is as it was typed.
        EXPECT_TRUE(test::visualOrder(line).contains(name)) << test::visualOrder(line).toStdString();
    }
    Json nameless = submissionWith(Json::object());
    nameless["customer_name"] = "  ";
    EXPECT_TRUE(SubmissionRowDelegate::customerText(nameless).isEmpty());
}

TEST(SubmissionRowDelegateTest, AccessibleTextSaysEveryAnswer)
{
    QWidget view;
    auto* rows = new SubmissionRowDelegate(&view);
    const QString said = rows->accessibleText(longSubmission());
    EXPECT_TRUE(said.startsWith(QStringLiteral("ثبت‌نام باشگاه")));
    for (const QString& text : SubmissionRowDelegate::answerTexts(longSubmission()))
        EXPECT_TRUE(said.contains(text)) << text.toStdString();
}

} // namespace
