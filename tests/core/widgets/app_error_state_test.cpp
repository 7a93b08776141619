/*
 * Checks an error message with a retry button: the message is shown as plain text, presses run the
 * callback, and the button's label comes from the current language.
 */
#include "core/widgets/app_error_state.h"

#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

using orvanta::AppErrorState;

TEST(AppErrorStateTest, RetryCallsBackAndTheMessageIsPlainText)
{
    int retries = 0;
    AppErrorState state(QStringLiteral("<img src=x>خطا"), [&] { ++retries; });
    state.show();
    EXPECT_EQ(state.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(state.messageLabel()->text(), QStringLiteral("<img src=x>خطا"));
    EXPECT_TRUE(state.messageLabel()->property("error").toBool());
    EXPECT_EQ(state.retryButton()->text(), QStringLiteral("تلاش مجدد"));
    QTest::mouseClick(state.retryButton(), Qt::LeftButton);
    // The second press shows that the button stays usable after a retry.
    QTest::mouseClick(state.retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 2);
}

TEST(AppErrorStateTest, RetryLabelFollowsTheLanguage)
{
    // Declared before the controller built on it, so it is destroyed after it.
    orvanta::MemoryPrefs prefs;
    orvanta::LocaleController locale(prefs);
    locale.setLocale(QStringLiteral("en"));
    // English is registered before the state is built, so the label is right from the start.
    locale.registerAsCurrent();
    AppErrorState state(QStringLiteral("Failed"), [] {});
    EXPECT_EQ(state.retryButton()->text(), QStringLiteral("Try again"));
}
