// The Instagram feature texts follow the language; the Persian ones keep
// their joiners and Persian step numbers, the long ones their real lines.
#include "core/l10n/instagram_copy.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

using Text = QString (*)();

// Holds pointers to the functions rather than their texts, so that a text is made at the moment of
// the call and in the language current then. The name beside a pointer only labels a failure. A
// text left out of this table is not covered by the loop over it.
const std::pair<const char*, Text> members[] = {
    {"homeTitle", &InstagramCopy::homeTitle},           {"settingsHub", &InstagramCopy::settingsHub},
    {"connect", &InstagramCopy::connect},               {"keywordReplies", &InstagramCopy::keywordReplies},
    {"keywordRepliesHint", &InstagramCopy::keywordRepliesHint}, {"commentToDm", &InstagramCopy::commentToDm},
    {"commentToDmHint", &InstagramCopy::commentToDmHint}, {"manualComments", &InstagramCopy::manualComments},
    {"manualCommentsHint", &InstagramCopy::manualCommentsHint}, {"checkout", &InstagramCopy::checkout},
    {"checkoutHint", &InstagramCopy::checkoutHint},     {"menuVitrine", &InstagramCopy::menuVitrine},
    {"menuVitrineHint", &InstagramCopy::menuVitrineHint}, {"smartAssistant", &InstagramCopy::smartAssistant},
    {"smartAssistantHint", &InstagramCopy::smartAssistantHint}, {"commentIntro", &InstagramCopy::commentIntro},
    {"keywordVsVitrine", &InstagramCopy::keywordVsVitrine}, {"checkoutVsVitrine", &InstagramCopy::checkoutVsVitrine},
    {"switchesInstant", &InstagramCopy::switchesInstant}, {"catalogAsVitrine", &InstagramCopy::catalogAsVitrine},
    {"saveLater", &InstagramCopy::saveLater},           {"formHowToTitle", &InstagramCopy::formHowToTitle},
    {"vitrineHowToTitle", &InstagramCopy::vitrineHowToTitle}, {"engageIntro", &InstagramCopy::engageIntro},
    {"formHowToBody", &InstagramCopy::formHowToBody},   {"vitrineHowToBody", &InstagramCopy::vitrineHowToBody},
};

// One UTF-16 unit in the range U+0600 to U+06FF is enough. Persian digits such as U+06F1 lie in
// that range and count too, while the joiner U+200C lies outside it and does not.
bool hasPersianLetters(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    }
    return false;
}

class InstagramCopyTest : public ::testing::Test
{
protected:
    // Every call builds a new controller, which begins in Persian and never loads what an earlier
    // one saved, so the outcome depends on the code alone. Registering it is what makes the static
    // text functions see it.
    void useLanguage(const QString& code)
    {
        m_controller = std::make_unique<LocaleController>(m_prefs);
        m_controller->setLocale(code);
        m_controller->registerAsCurrent();
    }

    // Declared before the controller that is built on it, so it is destroyed after it; swapping
    // the two would leave the controller with a dead store during teardown.
    MemoryPrefs m_prefs;
    std::unique_ptr<LocaleController> m_controller;
};

} // namespace

TEST_F(InstagramCopyTest, EveryMemberFollowsTheLanguage)
{
    // Checking both directions catches a text whose two languages were swapped, as well as one
    // returning the same words for both.
    for (const auto& [name, text] : members) {
        useLanguage(QStringLiteral("en"));
        const QString english = text();
        useLanguage(QStringLiteral("fa"));
        const QString persian = text();
        EXPECT_FALSE(hasPersianLetters(english)) << name << ": " << english.toStdString();
        EXPECT_TRUE(hasPersianLetters(persian)) << name;
        EXPECT_NE(english, persian) << name;
    }
    useLanguage(QStringLiteral("en"));
    // The loop only tells the languages apart; these lines pin the exact wording of a few texts.
    EXPECT_EQ(InstagramCopy::catalogAsVitrine(), QStringLiteral("Card shopping menu"));
    EXPECT_EQ(InstagramCopy::commentIntro(),
              QStringLiteral("This page is for post comments, not DMs. Set in-chat keyword replies under \u201CKeyword replies\u201D."));
    useLanguage(QStringLiteral("fa"));
    EXPECT_EQ(InstagramCopy::catalogAsVitrine(), QStringLiteral("منوی خرید کارتی"));
}

TEST_F(InstagramCopyTest, PersianTextsKeepTheirJoinersAndStepNumbers)
{
    useLanguage(QStringLiteral("fa"));
    // The escape is the zero-width non-joiner. A text with a space there, or with nothing, looks
    // much alike on screen but fails the search.
    EXPECT_TRUE(InstagramCopy::smartAssistantHint().contains(QStringLiteral("دایرکت\u200Cهای")));
    EXPECT_TRUE(InstagramCopy::switchesInstant().contains(QStringLiteral("می\u200Cشوند")));
    for (const Text text : {&InstagramCopy::formHowToBody, &InstagramCopy::vitrineHowToBody}) {
        const QString body = text();
        for (const char16_t* step : {u"۱)", u"۲)", u"۳)"})
            EXPECT_TRUE(body.contains(QString::fromUtf16(step)));
        // Catches a body that mixes the two numberings, which the search for Persian digits alone
        // would let pass.
        EXPECT_FALSE(body.contains(QStringLiteral("1)")));
    }
    useLanguage(QStringLiteral("en"));
    for (const Text text : {&InstagramCopy::formHowToBody, &InstagramCopy::vitrineHowToBody}) {
        const QString body = text();
        for (const char* step : {"1)", "2)", "3)"})
            EXPECT_TRUE(body.contains(QLatin1String(step)));
    }
}

TEST_F(InstagramCopyTest, LongTextsHaveRealLinesWithEmptyOnesBetween)
{
    for (const char* code : {"fa", "en"}) {
        useLanguage(QString::fromLatin1(code));
        // Four pieces mean three line breaks, since splitting keeps empty pieces.
        EXPECT_EQ(InstagramCopy::engageIntro().split(QLatin1Char('\n')).size(), 4) << code;
        for (const Text text : {&InstagramCopy::formHowToBody, &InstagramCopy::vitrineHowToBody}) {
            const QStringList lines = text().split(QLatin1Char('\n'));
            // Must stop the test on a mismatch, because the indexes up to 5 below would run past
            // the end of a shorter list.
            ASSERT_EQ(lines.size(), 7) << code;
            EXPECT_TRUE(lines[1].isEmpty());
            EXPECT_TRUE(lines[5].isEmpty());
            // Looks for a backslash followed by the letter n, which is what a doubly escaped line
            // break would leave in the text.
            EXPECT_FALSE(text().contains(QStringLiteral("\\n")));
        }
    }
}

} // namespace orvanta
