/*
 * Checks how the app's language is chosen, stored and announced, and how the lookup of texts
 * follows it. A controller starts in Persian, may take a saved code through load, and changes
 * through setLocale, which signals first and writes to the preferences afterwards. Registering a
 * controller makes it the process-wide current one that AppLocalizations::current reads. Since
 * that registration is shared between tests, the tests that register let their controllers die
 * before they end.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <stdexcept>

using namespace orvanta;

namespace {

const QString key = QStringLiteral("app_locale");

} // namespace

TEST(LocaleControllerTest, StartsPersianAndRightToLeft)
{
    MemoryPrefs prefs;
    LocaleController controller(prefs);
    EXPECT_TRUE(controller.isFa());
    EXPECT_EQ(controller.languageCode(), u"fa");
    EXPECT_EQ(controller.textDirection(), Qt::RightToLeft);
    EXPECT_EQ(controller.locale().language(), QLocale::Persian);
}

TEST(LocaleControllerTest, LoadAcceptsOnlyExactlyEnAndAlwaysNotifies)
{
    struct Case
    {
        // nullopt stands for a key that was never written, which is a different case from a saved
        // empty string.
        std::optional<QString> saved;
        bool fa;
    };
    const Case cases[] = {
        {u"en"_qs, false}, {u"EN"_qs, true}, {u"de"_qs, true}, {u"fa"_qs, true},
        {u""_qs, true},    {u"en_US"_qs, true}, {std::nullopt, true},
    };
    for (const Case& c : cases) {
        MemoryPrefs prefs;
        if (c.saved)
            prefs.setString(key, *c.saved);
        // The preference is written before the controller exists, and only load turns it into a
        // language.
        LocaleController controller(prefs);
        QSignalSpy changed(&controller, &LocaleController::changed);
        controller.load();
        EXPECT_EQ(controller.isFa(), c.fa) << c.saved.value_or(u"<none>"_qs).toStdString();
        // One signal comes even when the result is the Persian it started with, so a listener may
        // wait for it after any load.
        EXPECT_EQ(changed.count(), 1);
        // Loading writes nothing back.
        EXPECT_EQ(prefs.string(key), c.saved);
    }

    MemoryPrefs other;
    other.setString(key, u"en"_qs);
    MemoryPrefs own;
    LocaleController controller(own);
    // The argument takes the place of the controller's own store for this read; its own store is
    // empty and would have given Persian.
    controller.load(other);
    EXPECT_FALSE(controller.isFa());
    EXPECT_EQ(controller.textDirection(), Qt::LeftToRight);
}

TEST(LocaleControllerTest, SetLocaleNotifiesThenSavesOnlyOnChange)
{
    MemoryPrefs prefs;
    LocaleController controller(prefs);
    QSignalSpy changed(&controller, &LocaleController::changed);
    // Begins with a value that is neither nullopt nor a language code, so a slot that never ran
    // cannot pass for one that found the key missing.
    std::optional<QString> savedWhenNotified = u"unset"_qs;
    QObject::connect(&controller, &LocaleController::changed, [&] { savedWhenNotified = prefs.string(key); });

    // The same language: nothing at all, not even a save.
    controller.setLocale(u"fa"_qs);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(prefs.contains(key));

    controller.setLocale(u"en"_qs);
    EXPECT_EQ(changed.count(), 1);
    // The slot ran while the key was still absent, which proves that the signal comes before the
    // save.
    EXPECT_EQ(savedWhenNotified, std::nullopt);
    EXPECT_EQ(prefs.string(key), u"en"_qs);
    EXPECT_FALSE(controller.isFa());

    // With the key gone, a needless save of the unchanged language would show up as the key coming
    // back.
    prefs.remove(key);
    controller.setLocale(u"en"_qs);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(prefs.contains(key));

    // Any other code is Persian.
    controller.setLocale(u"de"_qs);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(controller.isFa());
    // What is stored is the language in effect, not the code passed in: "de" is saved as "fa".
    EXPECT_EQ(prefs.string(key), u"fa"_qs);
}

TEST(LocaleControllerTest, RegistrationEndsWithTheRegisteredController)
{
    MemoryPrefs prefs;
    // A controller left registered by an earlier test would make the checks below meaningless, so
    // stop here.
    ASSERT_EQ(LocaleController::current(), nullptr);
    auto first = std::make_unique<LocaleController>(prefs);
    first->registerAsCurrent();
    {
        LocaleController unregistered(prefs);
    }
    // Destroying a controller that was never registered must not clear another one's registration.
    EXPECT_EQ(LocaleController::current(), first.get());

    auto second = std::make_unique<LocaleController>(prefs);
    second->registerAsCurrent();
    // The first controller was already replaced, so its end must leave the second one current.
    first.reset();
    EXPECT_EQ(LocaleController::current(), second.get());
    second.reset();
    EXPECT_EQ(LocaleController::current(), nullptr);
}

TEST(AppLocalizationsTest, LookupAndCurrent)
{
    EXPECT_TRUE(AppLocalizations::lookup(u"fa"_qs).isFa());
    EXPECT_FALSE(AppLocalizations::lookup(u"en"_qs).isFa());
    EXPECT_EQ(AppLocalizations::lookup(u"en"_qs).languageCode(), u"en");
    // Unlike setLocale, which turns an unknown code into Persian, lookup rejects it, and case
    // matters.
    EXPECT_THROW(AppLocalizations::lookup(u"de"_qs), std::invalid_argument);
    EXPECT_THROW(AppLocalizations::lookup(u"EN"_qs), std::invalid_argument);

    // Without a registered controller the texts are Persian, and they are again once the block
    // below has destroyed its own.
    EXPECT_TRUE(AppLocalizations::current().isFa());
    MemoryPrefs prefs;
    {
        LocaleController controller(prefs);
        controller.registerAsCurrent();
        controller.setLocale(u"en"_qs);
        EXPECT_FALSE(AppLocalizations::current().isFa());
        EXPECT_EQ(AppLocalizations::current().pick(u"سلام"_qs, u"Hello"_qs), u"Hello");
        EXPECT_EQ(AppLocalizations::current().textDirection(), Qt::LeftToRight);
        controller.setLocale(u"fa"_qs);
        EXPECT_EQ(AppLocalizations::current().pick(u"سلام"_qs, u"Hello"_qs), u"سلام");
    }
    EXPECT_TRUE(AppLocalizations::current().isFa());
}
