#include "core/widgets/page_scroll_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvanta;

namespace {

// A save button at the top and a field far below it, in a short area.
template <typename Area>
struct TallPage
{
    TallPage()
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        save = new QPushButton(QStringLiteral("ذخیره"));
        column->addWidget(save);
        column->addSpacing(2000);
        field = new QLineEdit;
        column->addWidget(field);
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
        QApplication::setActiveWindow(&area);
        save->setFocus();
    }

    Area area;
    QPushButton* save = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

// A busy save must not throw the user to the bottom of the page; Tab still
// scrolls to the field it moves to.
TEST(PageScrollAreaTest, OnlyKeyboardFocusMovesScrollTheView)
{
    TallPage<PageScrollArea> page;
    ASSERT_EQ(page.area.focusWidget(), page.save);
    page.save->setEnabled(false);
    EXPECT_EQ(page.area.verticalScrollBar()->value(), 0);

    page.save->setEnabled(true);
    page.save->setFocus();
    page.area.verticalScrollBar()->setValue(0);
    QTest::keyClick(page.save, Qt::Key_Tab);
    EXPECT_EQ(page.area.focusWidget(), page.field);
    EXPECT_GT(page.area.verticalScrollBar()->value(), 0);
}

// What the area guards against: a plain one jumps.
TEST(PageScrollAreaTest, APlainScrollAreaJumpsToTheNextField)
{
    TallPage<QScrollArea> page;
    ASSERT_EQ(page.area.focusWidget(), page.save);
    page.save->setEnabled(false);
    EXPECT_GT(page.area.verticalScrollBar()->value(), 0);
}
