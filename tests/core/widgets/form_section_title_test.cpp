/*
 * Checks the height FormSectionTitle needs with and without a subtitle, and that the subtitle
 * shows typed markup literally and wraps. Heights are measured through heightAt and compared with
 * each other or with the title label's own hint, because they depend on the font.
 */
#include "core/widgets/form_section_title.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QTextDocument>

using orvanta::FormSectionTitle;

namespace {

// Uses the layout's height for this width when it has one, as with wrapping text; otherwise the
// size hint, which ignores the width.
int heightAt(QWidget& widget, int width)
{
    widget.resize(width, 10);
    widget.layout()->activate();
    return widget.layout()->hasHeightForWidth() ? widget.layout()->totalHeightForWidth(width) : widget.sizeHint().height();
}

} // namespace

TEST(FormSectionTitleTest, TheSubtitleTakesItsLineOnlyWhenGiven)
{
    FormSectionTitle alone(QStringLiteral("۱) کلیدواژه"));
    // A null string still counts as a given subtitle; only leaving the argument out makes no
    // label.
    FormSectionTitle empty(QStringLiteral("۱) کلیدواژه"), QString());
    FormSectionTitle explained(QStringLiteral("۱) کلیدواژه"), QStringLiteral("اگر مشتری این کلمه را نوشت…"));

    EXPECT_EQ(alone.subtitleLabel(), nullptr);
    EXPECT_EQ(alone.findChildren<QLabel*>().size(), 1);
    const QMargins margins = alone.layout()->contentsMargins();
    EXPECT_EQ(margins.top(), 16);
    EXPECT_EQ(margins.bottom(), 8);
    EXPECT_EQ(heightAt(alone, 400), 16 + alone.titleLabel()->sizeHint().height() + 8);

    // An empty subtitle still adds its gap and a line.
    ASSERT_NE(empty.subtitleLabel(), nullptr);
    EXPECT_GT(heightAt(empty, 400), heightAt(alone, 400) + 2);
    ASSERT_NE(explained.subtitleLabel(), nullptr);
    EXPECT_EQ(explained.subtitleLabel()->accessibleName(), QStringLiteral("اگر مشتری این کلمه را نوشت…"));
}

TEST(FormSectionTitleTest, TheSubtitleShowsMarkupAsTypedAndWraps)
{
    const QString typed = QStringLiteral("<b>پررنگ</b> & <i>کج</i>");
    FormSectionTitle title(QStringLiteral("۲) پاسخ"), typed);
    QTextDocument shown;
    // Read back as HTML: unescaped tags would vanish from the plain text. Zero-width spaces are
    // dropped before comparing, so the label may contain them.
    shown.setHtml(title.subtitleLabel()->text());
    EXPECT_EQ(shown.toPlainText().remove(QChar(0x200B)), typed);

    // Twelve words of 40 letters, so the narrow width needs more lines than the wide one.
    FormSectionTitle wordy(QStringLiteral("۲) پاسخ"), QString(40, QChar(u'ک')).append(QStringLiteral(" ")).repeated(12));
    EXPECT_TRUE(wordy.subtitleLabel()->wordWrap());
    EXPECT_GT(heightAt(wordy, 200), heightAt(wordy, 1200));
}
