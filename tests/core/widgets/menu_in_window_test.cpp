#include "core/widgets/menu_in_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace orvanta;

// A menu opened from a button stays inside the button's window: under it when
// there is room, else over it, and never past the window's sides.
TEST(MenuInWindowTest, TheMenuStaysInsideTheWindow)
{
    struct Case
    {
        const char* name;
        QPoint button;
        Qt::LayoutDirection direction;
        QPoint expected; // in the window
    };
    const QSize menu(200, 60);
    // A 520 x 400 window with a 40 x 40 button.
    const Case cases[] = {
        {"top, right to left: under, its right edge on the button's", {400, 20}, Qt::RightToLeft, {240, 60}},
        {"top, left to right: under, its left edge on the button's", {100, 20}, Qt::LeftToRight, {100, 60}},
        {"bottom left, right to left: over, moved in from the left", {10, 350}, Qt::RightToLeft, {0, 290}},
        {"bottom right, left to right: over, moved in from the right", {470, 350}, Qt::LeftToRight, {320, 290}},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(520, 400);
        window.setLayoutDirection(c.direction);
        auto* button = new QToolButton(&window);
        button->setGeometry(QRect(c.button, QSize(40, 40)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint at = window.mapFromGlobal(ui::menuPositionInWindow(button, menu));
        EXPECT_EQ(at, c.expected) << c.name;
    }
}

// A window too short for the menu on either side puts it on the roomier one,
// from the window's top at the least.
TEST(MenuInWindowTest, AShortWindowUsesTheRoomierSide)
{
    QWidget window;
    window.resize(300, 120);
    window.setLayoutDirection(Qt::LeftToRight);
    auto* button = new QToolButton(&window);
    button->setGeometry(QRect(QPoint(10, 70), QSize(40, 40)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.mapFromGlobal(ui::menuPositionInWindow(button, QSize(100, 90))), QPoint(10, 0));

    QMenu popup;
    popup.addAction(QStringLiteral("ارسال پاسخ و بستن تیکت"));
    ui::popupInWindow(&popup, button);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_EQ(popup.pos(), ui::menuPositionInWindow(button, popup.sizeHint()));
}
