/*
 * Checks the rules behind the sign-in page without a page or a backend: cleaning up typed numbers,
 * judging them, masking them, and reading the configuration answer. Input goes through
 * filterDigits() while it is typed and normalize() before it is sent, and isValid() expects the
 * normalised form. Tables of inputs and results pin down the limits of each rule.
 */
#include "features/auth/login_phone.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvanta::auth;

using namespace orvanta;

TEST(LoginPhoneTest, NormalisedNumbers)
{
    struct Case
    {
        const char16_t* typed;
        const char* sent;
    };
    // "00989121234567" loses its "00", and the 98 that is left gives way to a 0, which makes
    // 09121234567. Ten digits starting with 9 just get the 0 in front, while nine digits stay as
    // they are. Foreign numbers lose only their "+" or "00".
    const Case cases[] = {
        {u"09121234567", "09121234567"},
        {u"9121234567", "09121234567"},
        {u"+989121234567", "09121234567"},
        {u"00989121234567", "09121234567"},
        {u"989121234567", "09121234567"},
        {u"۰۹۱۲۱۲۳۴۵۶۷", "09121234567"},         // Persian digits
        {u"٠٩١٢١٢٣٤٥٦٧", "09121234567"},         // Arabic-Indic digits
        {u"0912 123-4567", "09121234567"},
        {u"+4915112345678", "4915112345678"},
        {u"004915112345678", "4915112345678"},
        {u"0000989121234567", "00989121234567"}, // "00" goes once only
        {u"912123456", "912123456"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        EXPECT_EQ(LoginPhone::normalize(QString::fromUtf16(c.typed)), QString::fromLatin1(c.sent));
    }
}

TEST(LoginPhoneTest, ValidNumbersOutsideAndInTestMode)
{
    struct Case
    {
        const char* normalized;
        bool valid;
        bool validInTestMode;
    };
    // Outside test mode only 11 digits starting with 09 pass. Test mode adds numbers of 8 to 15
    // digits, but not those starting with 0: a national number that is too short or too long stays
    // invalid in both modes.
    const Case cases[] = {
        {"09121234567", true, true},
        {"0912123456", false, false},
        {"091212345678", false, false},
        {"08121234567", false, false},
        {"4915112345678", false, true},
        {"12345678", false, true},        // 8 digits
        {"1234567", false, false},        // 7 digits
        {"123456789012345", false, true}, // 15 digits
        {"1234567890123456", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalized);
        EXPECT_EQ(LoginPhone::isValid(QString::fromLatin1(c.normalized), false), c.valid);
        EXPECT_EQ(LoginPhone::isValid(QString::fromLatin1(c.normalized), true), c.validInTestMode);
    }
}

TEST(LoginPhoneTest, FieldFilterAndCodeAndMask)
{
    EXPECT_EQ(LoginPhone::filterDigits(QStringLiteral("۰۹۱۲ ۱۲۳ ۴۵۶۷"), false, 11), QStringLiteral("09121234567"));
    // Without the plus 12 digits remain, 989121234567, and the limit of 11 cuts off the last one.
    // The next check allows the plus and 16 characters, so nothing is lost.
    EXPECT_EQ(LoginPhone::filterDigits(QStringLiteral("+98 912 123 4567"), false, 11), QStringLiteral("98912123456"));
    EXPECT_EQ(LoginPhone::filterDigits(QStringLiteral("+98 912 123 4567"), true, 16), QStringLiteral("+989121234567"));
    // Only a leading "+" stays.
    EXPECT_EQ(LoginPhone::filterDigits(QStringLiteral("98+912"), true, 16), QStringLiteral("98912"));
    EXPECT_EQ(LoginPhone::filterDigits(QStringLiteral("abc"), true, 16), QString());

    // Spaces and dashes inside a code are dropped and Persian digits converted, so a copied code
    // works too.
    EXPECT_EQ(LoginPhone::normalizeCode(QStringLiteral(" ۱۲-۳۴۵ ")), QStringLiteral("12345"));

    EXPECT_EQ(LoginPhone::mask(QStringLiteral("09121234567")), QStringLiteral("0912***4567"));
    EXPECT_EQ(LoginPhone::mask(QStringLiteral("4915112345678")), QStringLiteral("4915***345678"));
    // Ten digits are returned unmasked; the 11 digits above are already masked.
    EXPECT_EQ(LoginPhone::mask(QStringLiteral("0912123456")), QStringLiteral("0912123456"));
}

TEST(LoginPhoneTest, ConfigurationKeys)
{
    const OtpConfig none = OtpConfig::read(Json::object());
    EXPECT_FALSE(none.sandbox);
    EXPECT_EQ(none.sandboxCode, std::nullopt);
    EXPECT_TRUE(none.termsRequired);
    EXPECT_EQ(none.termsVersion, QStringLiteral("1"));
    EXPECT_EQ(none.termsTitle, QString());

    // The code and the version arrive as JSON numbers and are read as text: 12345 becomes "12345"
    // and 2 becomes "2".
    const OtpConfig full = OtpConfig::read(Json{{"sandbox", true},
                                                {"sandbox_code", 12345},
                                                {"legal", Json{{"title", "قوانین"}, {"content", "متن"}, {"version", 2}, {"required", false}}}});
    EXPECT_TRUE(full.sandbox);
    EXPECT_EQ(full.sandboxCode, QStringLiteral("12345"));
    EXPECT_EQ(full.termsTitle, QStringLiteral("قوانین"));
    EXPECT_EQ(full.termsContent, QStringLiteral("متن"));
    EXPECT_EQ(full.termsVersion, QStringLiteral("2"));
    EXPECT_FALSE(full.termsRequired);

    // Only the boolean true is test mode; only the boolean false waives the terms.
    const OtpConfig loose = OtpConfig::read(Json{{"sandbox", "true"}, {"sandbox_code", nullptr},
                                                 {"legal", Json{{"required", "no"}, {"title", nullptr}, {"version", ""}}}});
    EXPECT_FALSE(loose.sandbox);
    EXPECT_EQ(loose.sandboxCode, std::nullopt);
    EXPECT_TRUE(loose.termsRequired);
    // An empty version stays empty. Only a missing one gives "1", and the page relies on this
    // difference when it decides whether to send a version.
    EXPECT_EQ(loose.termsVersion, QString());

    // A missing title keeps the one given before.
    OtpConfig start;
    start.termsTitle = QStringLiteral("قبلی");
    // A null section counts as missing, so the title comes from the start values passed as the
    // second argument.
    EXPECT_EQ(OtpConfig::read(Json{{"legal", nullptr}}, start).termsTitle, QStringLiteral("قبلی"));
    // A section of the wrong type is an error, not a missing one. Callers must be ready for the
    // exception.
    EXPECT_THROW(OtpConfig::read(Json{{"legal", "text"}}), std::invalid_argument);
}
