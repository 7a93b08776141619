/*
 * Checks that the language sheet marks the current language, puts that language first in its
 * heading, and closes once a language is clicked. The sheet works on a LocaleController backed by
 * in-memory prefs, so a test sees both the new locale and what was saved. A click ends the task
 * returned by open().
 */
#include "core/widgets/language_sheet.h"

#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "core/widgets/bottom_sheet.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace orvanta;

namespace {

class LanguageSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        locale.registerAsCurrent();
        page.resize(800, 600);
        page.show();
    }

    QCoro::Task<> open()
    {
        // The coroutine runs up to its first wait inside this call, so the sheet already exists on
        // the next line. The returned task must be kept, as its readiness tells that the sheet has
        // closed.
        auto task = showLanguageSheet(&page, locale);
        sheet = page.findChild<LanguageSheet*>();
        return task;
    }

    QString heading() const { return sheet->findChild<QLabel*>(QStringLiteral("languageHeading"))->text(); }

    MemoryPrefs prefs;
    LocaleController locale{prefs};
    QWidget page;
    LanguageSheet* sheet = nullptr;
};

} // namespace

TEST_F(LanguageSheetTest, ChoosingEnglishSetsItAndCloses)
{
    auto task = open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(heading(), QStringLiteral("زبان / Language"));
    EXPECT_TRUE(sheet->persianButton()->isChecked());
    EXPECT_EQ(sheet->persianButton()->text(), QStringLiteral("فارسی"));
    EXPECT_EQ(sheet->englishButton()->text(), QStringLiteral("English"));

    QTest::mouseClick(sheet->englishButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(locale.isFa());
    EXPECT_EQ(prefs.string(QStringLiteral("app_locale")), QStringLiteral("en"));
}

TEST_F(LanguageSheetTest, ChoosingTheCurrentLanguageSavesNothing)
{
    locale.setLocale(QStringLiteral("en"));
    // Setting the locale saved the key, so it is removed again. If the key is back after the
    // click, the sheet has saved a choice that changed nothing.
    prefs.remove(QStringLiteral("app_locale"));
    auto task = open();
    EXPECT_EQ(heading(), QStringLiteral("Language / زبان"));
    EXPECT_TRUE(sheet->englishButton()->isChecked());
    QTest::mouseClick(sheet->englishButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(prefs.contains(QStringLiteral("app_locale")));
}
