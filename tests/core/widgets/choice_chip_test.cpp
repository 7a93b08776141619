#include "core/widgets/choice_chip.h"

#include "core/theme/app_theme.h"
#include "core/widgets/page_scroll_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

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
        EXPECT_TRUE(test::drainEvents()) << when;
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
