#include "core/widgets/choice_chip.h"

#include "core/theme/app_theme.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/plain_tool_tip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

using namespace orvanta;

// A row of chips wider than its scroll area scrolls; no chip is squeezed below
// its text, however it was last restyled (chosen, tinted, both, after showing).
TEST(ChoiceChipTest, ChipsInANarrowRowKeepTheirWidth)
{
    const QStringList labels{QStringLiteral("همه وضعیت‌ها"), QStringLiteral("باز"), QStringLiteral("در حال بررسی"),
                             QStringLiteral("در انتظار مشتری"), QStringLiteral("بسته")};
    PageScrollArea area;
    // The app's sheet shapes the chips, as in the app.
    area.setStyleSheet(AppTheme::forDark(false).styleSheet());
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    QList<QPushButton*> chips;
    for (const QString& label : labels) {
        chips << ui::choiceChip(label, chips.isEmpty(), row);
        layout->addWidget(chips.last());
    }
    ui::setChipTint(chips.at(2), QColor(0, 0, 255, 50));
    area.setWidgetResizable(true);
    area.setWidget(row);
    area.resize(240, 60);
    area.show();

    auto check = [&](const char* when) {
        QApplication::processEvents();
        for (QPushButton* chip : chips)
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << when << " " << chip->text().toStdString();
        EXPECT_GT(area.horizontalScrollBar()->maximum(), 0) << when;
    };
    check("shown");
    ui::setChipSelected(chips.at(0), false);
    ui::setChipSelected(chips.at(3), true);
    ui::setChipTint(chips.at(3), QColor(255, 128, 0, 50));
    ui::setChipTint(chips.at(2), QColor());
    check("restyled");
}

namespace {

// What a tooltip shows: Qt renders it as markup when it looks like markup.
QString shownTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

} // namespace

// A chip names what the user searched or picked; its full text, when cut,
// is a tooltip that shows it as it is, never as markup.
TEST(ChoiceChipTest, ACutChipsTooltipIsItsTextAsItIs)
{
    QWidget parent;
    const QString typed = QStringLiteral("<b>bold</b> <img src=\"http://x/y.png\"> ") + QString(80, u'ب');
    QObject owner;
    QWidget* chip = ui::removableChip(typed, &owner, [] {}, &parent);
    auto* label = chip->findChild<QLabel*>(QStringLiteral("chipText"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->text(), typed) << "the text was expected to be cut";
    EXPECT_EQ(shownTip(label->toolTip()), typed);
    EXPECT_NE(shownTip(typed), typed) << "Qt was expected to take the raw text for markup";

    // Tooltips of plain words stay as they are.
    EXPECT_EQ(ui::plainToolTip(QStringLiteral("کارت به کارت")), QStringLiteral("کارت به کارت"));
    for (const QString& text : {QStringLiteral("<i>x</i>"), QStringLiteral("<p>a</p>\nb & c"), QStringLiteral("a\n<i>x</i> & y")})
        EXPECT_EQ(shownTip(ui::plainToolTip(text)), text);
}
