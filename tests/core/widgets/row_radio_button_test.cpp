#include "core/widgets/row_radio_button.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace orvanta;

// A click on the empty end of a wide row chooses it, in either direction; a
// plain radio button answers only on its indicator and text.
TEST(RowRadioButtonTest, AClickAnywhereOnTheRowChoosesIt)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        for (const bool row : {true, false}) {
            SCOPED_TRACE(std::string(direction == Qt::RightToLeft ? "rtl" : "ltr") + (row ? " row" : " plain"));
            QWidget screen;
            screen.setLayoutDirection(direction);
            const QString text = QStringLiteral("روشن");
            QRadioButton* button = row ? new ui::RowRadioButton(text, &screen) : new QRadioButton(text, &screen);
            button->setGeometry(0, 0, 400, 48);
            screen.resize(400, 48);
            screen.show();
            // The end away from the indicator and the text.
            const QPoint farEnd(direction == Qt::RightToLeft ? 4 : 396, 24);
            QTest::mouseClick(button, Qt::LeftButton, {}, farEnd);
            EXPECT_EQ(button->isChecked(), row);
        }
    }
}
