/*
 * Checks how the theme controller moves its mode between memory, the preferences and the platform.
 * A controller starts in system mode, takes a saved mode only when load() is called, and saves on
 * setMode(); both calls emit changed even if the mode stays the same. The platform's dark
 * preference is static and shared by all controllers, but it affects only those in system mode.
 */
#include "core/prefs/prefs.h"
#include "core/theme/theme_controller.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace orvanta;
using ThemeMode = ThemeController::ThemeMode;

namespace {

const QString key = QStringLiteral("theme_mode");

} // namespace

TEST(ThemeControllerTest, LoadReadsTheSavedModeAndAlwaysNotifies)
{
    struct Case
    {
        // nullopt means the key was never written, which is distinct from a saved empty string;
        // both must end in system mode.
        std::optional<QString> saved;
        ThemeMode mode;
    };
    const Case cases[] = {
        {u"light"_qs, ThemeMode::light}, {u"dark"_qs, ThemeMode::dark},   {u"system"_qs, ThemeMode::system},
        {u"Dark"_qs, ThemeMode::system}, {u"sepia"_qs, ThemeMode::system}, {u""_qs, ThemeMode::system},
        {std::nullopt, ThemeMode::system},
    };
    for (const Case& c : cases) {
        MemoryPrefs prefs;
        if (c.saved)
            prefs.setString(key, *c.saved);
        ThemeController controller(prefs);
        // Construction alone must not read the preference: with "dark" saved, the mode is still
        // system until load() runs.
        EXPECT_EQ(controller.mode(), ThemeMode::system);
        QSignalSpy changed(&controller, &ThemeController::changed);
        controller.load();
        EXPECT_EQ(controller.mode(), c.mode) << c.saved.value_or(u"<none>"_qs).toStdString();
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(ThemeControllerTest, SetModeNotifiesAndSavesEvenWhenUnchanged)
{
    MemoryPrefs prefs;
    ThemeController controller(prefs);
    QSignalSpy changed(&controller, &ThemeController::changed);

    controller.setMode(ThemeMode::system);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(prefs.string(key), u"system"_qs);

    controller.setMode(ThemeMode::dark);
    EXPECT_EQ(prefs.string(key), u"dark"_qs);
    // Removing the key makes the repeated save visible. If setMode() skipped an unchanged mode,
    // the key would stay missing and the count would stop at 2.
    prefs.remove(key);
    controller.setMode(ThemeMode::dark);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(prefs.string(key), u"dark"_qs);

    controller.setMode(ThemeMode::light);
    EXPECT_EQ(prefs.string(key), u"light"_qs);
}

TEST(ThemeControllerTest, SystemModeFollowsThePlatform)
{
    MemoryPrefs prefs;
    ThemeController followsSystem(prefs);
    ThemeController alwaysLight(prefs);
    alwaysLight.setMode(ThemeMode::light);
    // Sets a known starting value before the spies attach, so a value left by another test can't
    // add to the counts.
    ThemeController::setSystemPrefersDark(false);

    QSignalSpy systemChanged(&followsSystem, &ThemeController::changed);
    QSignalSpy lightChanged(&alwaysLight, &ThemeController::changed);
    EXPECT_FALSE(followsSystem.isDark());

    ThemeController::setSystemPrefersDark(true);
    EXPECT_TRUE(followsSystem.isDark());
    EXPECT_TRUE(followsSystem.theme().dark);
    EXPECT_FALSE(alwaysLight.isDark());
    EXPECT_EQ(systemChanged.count(), 1);
    EXPECT_EQ(lightChanged.count(), 0);

    // The same preference again is no change.
    ThemeController::setSystemPrefersDark(true);
    EXPECT_EQ(systemChanged.count(), 1);

    followsSystem.setMode(ThemeMode::light);
    EXPECT_FALSE(followsSystem.isDark());
    followsSystem.setMode(ThemeMode::dark);
    EXPECT_TRUE(followsSystem.isDark());
    // The preference outlives both controllers, so it is put back to false for later tests.
    ThemeController::setSystemPrefersDark(false);
}
