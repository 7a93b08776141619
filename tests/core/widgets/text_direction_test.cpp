#include "core/widgets/text_direction.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace orvanta;

TEST(TextDirectionTest, TheFirstStrongCharacterDecides)
{
    struct Case
    {
        const char16_t* text;
        std::optional<Qt::LayoutDirection> direction;
    };
    const Case cases[] = {
        {u"سلام", Qt::RightToLeft},
        {u"Hello سلام", Qt::LeftToRight},
        {u"۱۲۳ سفارش", Qt::RightToLeft}, // digits are weak
        {u"  (42) order", Qt::LeftToRight},
        {u"۱۲۳٬۴۵۶", std::nullopt},
        {u"", std::nullopt},
        {u"شماره ABC", Qt::RightToLeft},
        // An emoji before the words is no letter of either side.
        {u"🛒 سبد خرید", Qt::RightToLeft},
        {u"📷 Instagram", Qt::LeftToRight},
        {u"🛒", std::nullopt},
        // A command or handle set apart in its own isolate does not turn the
        // sentence around it; an isolate left open hides the rest.
        {u"\u2066/start\u2069 را بزنید", Qt::RightToLeft},
        {u"\u2068@termeh.wear\u2069 سلام", Qt::RightToLeft},
        {u"\u2066@termeh\u2069", std::nullopt},
        {u"\u2066@termeh سلام", std::nullopt},
        {u"\u2069 Hello", Qt::LeftToRight},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(typedDirection(text), c.direction);
    }
}

// A plain text field lays out by what is typed, whatever the screen's
// direction: the start of Persian text on the right, of Latin text on the
// left; an empty field follows its screen.
TEST(TextDirectionTest, APlainTextFieldFollowsWhatIsTyped)
{
    struct Case
    {
        Qt::LayoutDirection screen;
        const char16_t* typed;
        bool startsOnTheRight;
    };
    const Case cases[] = {
        {Qt::LeftToRight, u"سلام دنیا", true},  {Qt::RightToLeft, u"سلام دنیا", true},
        {Qt::RightToLeft, u"Hello world", false}, {Qt::LeftToRight, u"Hello world", false},
        {Qt::RightToLeft, u"", true},             {Qt::LeftToRight, u"", false},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString() + (c.screen == Qt::RightToLeft ? " on rtl" : " on ltr"));
        QWidget screen;
        screen.setLayoutDirection(c.screen);
        auto* field = new QPlainTextEdit;
        (new QVBoxLayout(&screen))->addWidget(field);
        followTypedDirection(field);
        screen.resize(400, 200);
        screen.show();
        field->setPlainText(typed);
        field->moveCursor(QTextCursor::Start);
        const int middle = field->viewport()->width() / 2;
        EXPECT_EQ(field->cursorRect().x() > middle, c.startsOnTheRight);
    }
}

TEST(TextDirectionTest, AnEmptyFieldTurnsWithItsScreen)
{
    QWidget screen;
    auto* field = new QPlainTextEdit;
    (new QVBoxLayout(&screen))->addWidget(field);
    followTypedDirection(field);
    screen.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(field->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    screen.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(field->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    // Typed text keeps its own direction through a change of the screen's.
    field->setPlainText(QStringLiteral("سلام"));
    screen.setLayoutDirection(Qt::RightToLeft);
    screen.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(field->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
}

// Qt puts an empty field's hint at the application's side: a Persian field
// on an English screen (a page that is Persian in both languages) shows its
// hint at the right, and only while nothing is typed.
TEST(TextDirectionTest, AnEmptyFieldShowsItsHintAtItsOwnSide)
{
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    for (const Qt::LayoutDirection side : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(side == Qt::RightToLeft ? "rtl field" : "ltr field");
        QWidget screen;
        screen.setLayoutDirection(side);
        auto* field = new QPlainTextEdit;
        (new QVBoxLayout(&screen))->addWidget(field);
        field->setPlaceholderText(QStringLiteral("پیام به پشتیبانی…"));
        followTypedDirection(field);
        screen.resize(400, 120);
        screen.show();
        const auto inkColumns = [field] {
            const QImage image = field->grab().toImage();
            const QRgb background = image.pixel(image.width() / 2, image.height() - 4);
            int first = -1, last = -1;
            for (int y = 4; y < image.height() / 2; ++y)
                for (int x = 4; x < image.width() - 4; ++x)
                    if (qGray(image.pixel(x, y)) < qGray(background) - 40) {
                        first = first < 0 ? x : qMin(first, x);
                        last = qMax(last, x);
                    }
            return std::pair{first, last};
        };
        const auto [first, last] = inkColumns();
        ASSERT_GE(first, 0);
        if (side == Qt::RightToLeft)
            EXPECT_GT(first, field->width() / 2);
        else
            EXPECT_LT(last, field->width() / 2);
        // Typing hides it; emptied, it is back.
        field->setPlainText(QStringLiteral("سلام"));
        const QLabel* hint = field->findChild<QLabel*>(QStringLiteral("placeholderHint"));
        if (hint)
            EXPECT_TRUE(hint->isHidden());
        field->clear();
        EXPECT_GE(inkColumns().first, 0);
    }
}

TEST(TextDirectionTest, ALineEditLosesItsAbsoluteAlignment)
{
    QLineEdit field;
    field.setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    followTypedDirection(&field);
    EXPECT_FALSE(field.alignment() & Qt::AlignAbsolute);
    EXPECT_TRUE(field.alignment() & Qt::AlignVCenter);
}
