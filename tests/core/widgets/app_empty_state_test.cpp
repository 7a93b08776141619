/*
 * Builds empty states from a message, an icon name and up to two actions, then checks which
 * buttons exist and what they run. An action pairs a label with a callback; if either is missing,
 * no button is made and its accessor returns null.
 */
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_icon_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

using orvanta::AppEmptyState;

TEST(AppEmptyStateTest, AButtonNeedsBothItsLabelAndItsAction)
{
    struct Case
    {
        AppEmptyState::Action first, second;
        bool hasFirst, hasSecond;
    };
    const auto noop = [] {};
    // The rows leave out one half at a time, then try the actions apart from each other. In the
    // fourth row the first action is empty and the second complete, which gives the second button
    // alone.
    const Case cases[] = {
        {{QStringLiteral("افزودن"), {}}, {}, false, false},
        {{QString(), noop}, {}, false, false},
        {{QStringLiteral("افزودن"), noop}, {}, true, false},
        {{}, {QStringLiteral("راهنما"), noop}, false, true},
        {{QStringLiteral("افزودن"), noop}, {QStringLiteral("راهنما"), {}}, true, false},
    };
    for (const Case& c : cases) {
        AppEmptyState state(QStringLiteral("چیزی نیست"), QStringLiteral("inbox"), c.first, c.second);
        EXPECT_EQ(state.actionButton() != nullptr, c.hasFirst);
        EXPECT_EQ(state.secondActionButton() != nullptr, c.hasSecond);
        // Counting the child buttons also catches one that was created but is not returned by an
        // accessor.
        EXPECT_EQ(state.findChildren<QPushButton*>().size(), int(c.hasFirst) + int(c.hasSecond));
    }
}

TEST(AppEmptyStateTest, ShowsIconMessageAndRunsTheActions)
{
    int first = 0;
    int second = 0;
    AppEmptyState state(QStringLiteral("<b>none</b>"), QStringLiteral("inbox"),
                        {QStringLiteral("Add"), [&] { ++first; }}, {QStringLiteral("Help"), [&] { ++second; }});
    state.show();
    EXPECT_EQ(state.icon()->iconName(), QStringLiteral("inbox"));
    EXPECT_EQ(state.icon()->size(), QSize(48, 48));
    // With plain text the tags in the message are shown as typed and not read as bold.
    EXPECT_EQ(state.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(state.actionButton()->property("variant").toString(), QStringLiteral("filled"));
    EXPECT_EQ(state.secondActionButton()->property("variant").toString(), QStringLiteral("outlined"));
    QTest::mouseClick(state.actionButton(), Qt::LeftButton);
    QTest::mouseClick(state.secondActionButton(), Qt::LeftButton);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}
