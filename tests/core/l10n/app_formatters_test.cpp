/*
 * Checks how amounts, counts, ids, phone numbers and dates become text for Persian and English
 * screens, which separators and direction marks keep mixed text readable, and the Jalali calendar
 * arithmetic behind the dates. The formatters are called without an object and take their language
 * from the registered LocaleController, so a test calls useLanguage() before any output that
 * depends on it. With no controller registered the output is Persian. Expected local times hold
 * for a single time zone, which a static initializer sets before the first test runs.
 */
#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include "support/printers.h"
#include "support/visual_order.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace orvanta;

namespace {

// Dates are shown in local time: every expectation below assumes Tehran
// (UTC+03:30, no daylight saving since 2022). Set before anything reads the zone.
const bool tehranZone = [] {
    // The lambda runs while globals are initialized, ahead of main(), and the bool just gives it a
    // place to run. tzset() makes the C library take up the new TZ value, which setting the
    // variable alone need not do.
    qputenv("TZ", "Asia/Tehran");
    tzset();
    return true;
}();

// Registers a controller in the chosen language for the life of the test.
class FormattersTest : public ::testing::Test
{
protected:
    // May be called again within a test to switch language. The new controller is built first, the
    // assignment then destroys the old one, and only after that is the new one registered, with
    // its language already set.
    void useLanguage(const QString& code)
    {
        m_controller = std::make_unique<LocaleController>(m_prefs);
        m_controller->setLocale(code);
        m_controller->registerAsCurrent();
    }

    // Declared before the controller because members are destroyed in reverse order: the
    // controller goes first, while the prefs it was built with still exist.
    MemoryPrefs m_prefs;
    // Null until useLanguage() is called, so a test can also run with no controller at all.
    std::unique_ptr<LocaleController> m_controller;
};

// With no time spec given, QDateTime means local time, which is Tehran time here. Hour and minute
// default to midnight.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

TEST_F(FormattersTest, MoneyRoundsHalvesAwayFromZeroAndNamesTheCurrency)
{
    struct Case
    {
        double amount;
        const char16_t* fa;
        const char* en;
    };
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would give
    // 2 and -2. An amount that rounds to zero loses its sign, as -0.4 does. A Persian negative
    // starts with a left-to-right mark (U+200E) followed by the minus sign U+2212, while English
    // uses the ASCII hyphen. 1e20 lies beyond qint64, which ends near 9.2e18, so a double cannot
    // be formatted by way of a 64-bit integer.
    const Case cases[] = {
        {1234.5, u"۱٬۲۳۵ تومان", "1,235 Toman"},
        {-2.5, u"\u200E\u2212۳ تومان", "-3 Toman"},
        {2.5, u"۳ تومان", "3 Toman"},
        {2.4999, u"۲ تومان", "2 Toman"},
        {0.0, u"۰ تومان", "0 Toman"},
        {-0.4, u"۰ تومان", "0 Toman"},
        {999.0, u"۹۹۹ تومان", "999 Toman"},
        {1000.0, u"۱٬۰۰۰ تومان", "1,000 Toman"},
        {1e20, u"۱۰۰٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۰ تومان", "100,000,000,000,000,000,000 Toman"},
    };
    for (const Case& c : cases) {
        useLanguage("fa");
        EXPECT_EQ(AppFormatters::money(c.amount), QString::fromUtf16(c.fa)) << c.amount;
        useLanguage("en");
        EXPECT_EQ(AppFormatters::money(c.amount), QString::fromUtf8(c.en)) << c.amount;
    }
    // The loop leaves English selected. This overload takes whole amounts as qint64, so large ones
    // do not lose digits in a double.
    EXPECT_EQ(AppFormatters::money(qint64(-1234567)), u"-1,234,567 Toman");
    // The smallest qint64 has no positive counterpart: negating it to get at its digits would
    // overflow, yet it must print in full.
    EXPECT_EQ(AppFormatters::money(std::numeric_limits<qint64>::min()), u"-9,223,372,036,854,775,808 Toman");
}

TEST_F(FormattersTest, IntegerKeepsAtMostThreeFractionDigits)
{
    struct Case
    {
        double value;
        const char16_t* fa;
        const char* en;
    };
    // The fraction is rounded to three digits and its trailing zeros are dropped: 1234.5678 ends
    // in .568 and 2.0 is just 2. When rounding leaves nothing behind the point, the separator goes
    // too, as in 123456.0004, and -0.0001 becomes 0 without a sign. Persian uses two different
    // characters, one between groups and one before the fraction.
    const Case cases[] = {
        {1234567.0, u"۱٬۲۳۴٬۵۶۷", "1,234,567"},
        {1234.5, u"۱٬۲۳۴٫۵", "1,234.5"},
        {1234.5678, u"۱٬۲۳۴٫۵۶۸", "1,234.568"},
        {0.1, u"۰٫۱", "0.1"},
        {2.0, u"۲", "2"},
        {-0.5, u"\u200E\u2212۰٫۵", "-0.5"},
        {-0.0001, u"۰", "0"},
        {123456.0004, u"۱۲۳٬۴۵۶", "123,456"},
    };
    for (const Case& c : cases) {
        useLanguage("fa");
        EXPECT_EQ(AppFormatters::integer(c.value), QString::fromUtf16(c.fa)) << c.value;
        useLanguage("en");
        EXPECT_EQ(AppFormatters::integer(c.value), QString::fromUtf8(c.en)) << c.value;
    }
}

// Our own grouping must agree with the locale's for whole numbers of every length.
TEST_F(FormattersTest, IntegerMatchesTheLocalesGroupingForWholeNumbers)
{
    const QLocale fa(QLocale::Persian, QLocale::Iran);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // The fixed seed brings up the same values on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 1 to 18 in turn: i = 17 gives 18 digits and i = 18 starts again at 1.
        // Eighteen digits stay below the qint64 limit of about 9.2e18, so building the value
        // cannot overflow.
        const int digits = 1 + i % 18;
        // The upper bound is exclusive, so the first digit is 1 to 9. A zero here would make the
        // number shorter than intended.
        qint64 value = qint64(random.bounded(quint64(1), quint64(10)));
        for (int d = 1; d < digits; ++d)
            value = value * 10 + random.bounded(10);
        // One value in three is negated. As 18 is a multiple of 3, these are the ones with 1, 4,
        // 7, 10, 13 or 16 digits.
        if (i % 3 == 0)
            value = -value;
        useLanguage("fa");
        // ASSERT ends the test at the first mismatch instead of reporting up to 4000 of them.
        ASSERT_EQ(AppFormatters::integer(value), fa.toString(value)) << value;
        useLanguage("en");
        ASSERT_EQ(AppFormatters::integer(value), en.toString(value)) << value;
    }
}

TEST_F(FormattersTest, DigitsConvertBothWays)
{
    // Two digit sets are turned into ASCII: the Persian one (U+06F0 to U+06F9) and the
    // Arabic-Indic one (U+0660 to U+0669). They look alike in places but are different characters,
    // and one text may mix them.
    EXPECT_EQ(AppFormatters::toEnDigits(u"۰۱۲۳۴۵۶۷۸۹"_qs), u"0123456789");
    EXPECT_EQ(AppFormatters::toEnDigits(u"٠١٢٣٤٥٦٧٨٩"_qs), u"0123456789");
    EXPECT_EQ(AppFormatters::toEnDigits(u"کد ۱۲٣: A-b, ٤!"_qs), u"کد 123: A-b, 4!");
    EXPECT_EQ(AppFormatters::toEnDigits(u"plain 42"_qs), u"plain 42");
    // A digit carrying a combining mark is one character with it: unchanged.
    EXPECT_EQ(AppFormatters::toEnDigits(u"۱\u0651۲"_qs), u"۱\u06512");
    EXPECT_EQ(AppFormatters::toEnDigits(u"٣\u0301"_qs), u"٣\u0301");
    EXPECT_EQ(AppFormatters::toEnDigits(QString()), QString());

    // The way back replaces ASCII digits only, so an Arabic-Indic three is left alone and does not
    // become the Persian three.
    EXPECT_EQ(AppFormatters::toFaDigits(u"A1-2"_qs), u"A۱-۲");
    EXPECT_EQ(AppFormatters::toFaDigits(u"0123456789"_qs), u"۰۱۲۳۴۵۶۷۸۹");
    EXPECT_EQ(AppFormatters::toFaDigits(u"٣ stays"_qs), u"٣ stays");
}

// Ids are read digit by digit, never grouped; figures joined by a middle dot
// read as a Persian zero, so Persian screens join them with a comma.
TEST_F(FormattersTest, IdsAndSeparatorsCannotBeMisread)
{
    useLanguage(QStringLiteral("fa"));
    EXPECT_EQ(AppFormatters::plainNumber(1305), QStringLiteral("۱۳۰۵"));
    // An id keeps the ASCII hyphen as its minus even in Persian, unlike money() and integer(),
    // which write a direction mark and U+2212.
    EXPECT_EQ(AppFormatters::plainNumber(-42), QStringLiteral("-۴۲"));
    EXPECT_EQ(AppFormatters::joined({QStringLiteral("۶ سفارش"), QStringLiteral("۲ تیکت")}), QStringLiteral("۶ سفارش، ۲ تیکت"));
    // Only a dot that meets a digit gives way.
    EXPECT_EQ(AppFormatters::mendSeparators(QStringLiteral("نیازمند اقدام · امروز ۱ · ۲")), QStringLiteral("نیازمند اقدام · امروز ۱، ۲"));

    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(AppFormatters::plainNumber(1305), QStringLiteral("1305"));
    EXPECT_EQ(AppFormatters::joined({QStringLiteral("6 orders"), QStringLiteral("2")}), QStringLiteral("6 orders · 2"));
    EXPECT_EQ(AppFormatters::mendSeparators(QStringLiteral("a · 1")), QStringLiteral("a · 1"));
}

// Where the screen's separator meets a figure: a middle dot beside a Persian
// digit reads as one more zero ("فعال · ۲ کانال" reads "۲۰ کانال"), so a
// Persian comma stands there; everywhere else the dot stays, so a kind and its
// options ("انتخابی · رسمی، روزمره") never read as one list.
TEST_F(FormattersTest, OnlyASeparatorBesideAPersianDigitGivesWay)
{
    struct Case
    {
        const char* what;
        QStringList parts;
        QString joined;
    };
    // Each gap is decided by itself: with three parts and one figure, the gap before the figure
    // gets the comma and the one after the following word keeps its dot. The digit may stand on
    // either side of the gap, and it still counts when an invisible isolate mark (U+2066) lies
    // between it and the gap. ASCII digits do not count, and a single part has no gap.
    const Case cases[] = {
        {"a count after a word", {QStringLiteral("فعال"), QStringLiteral("۲ کانال")}, QStringLiteral("فعال، ۲ کانال")},
        {"counts on both sides", {QStringLiteral("جدید: ۳"), QStringLiteral("به‌روز: ۱۲"), QStringLiteral("غیرفعال: ۰")},
         QStringLiteral("جدید: ۳، به‌روز: ۱۲، غیرفعال: ۰")},
        {"a date after a name", {QStringLiteral("تلگرام"), QStringLiteral("۱۴۰۳/۰۱/۰۱")}, QStringLiteral("تلگرام، ۱۴۰۳/۰۱/۰۱")},
        {"an Arabic-Indic digit", {QStringLiteral("فعال"), QStringLiteral("٢ کانال")}, QStringLiteral("فعال، ٢ کانال")},
        {"a digit behind a direction isolate", {QStringLiteral("تلگرام"), QStringLiteral("\u2066۰۹۱۲\u2069")},
         QStringLiteral("تلگرام، \u2066۰۹۱۲\u2069")},
        {"words alone", {QStringLiteral("انتخابی"), QStringLiteral("رسمی، روزمره")}, QStringLiteral("انتخابی · رسمی، روزمره")},
        {"a figure on one side only of two",
         {QStringLiteral("متغیر"), QStringLiteral("۳ وریانت"), QStringLiteral("موجود")},
         QStringLiteral("متغیر، ۳ وریانت · موجود")},
        {"ASCII digits", {QStringLiteral("مصرف: 3 / 10"), QStringLiteral("فعال")}, QStringLiteral("مصرف: 3 / 10 · فعال")},
        {"one part", {QStringLiteral("۵ سفارش")}, QStringLiteral("۵ سفارش")},
    };
    useLanguage(QStringLiteral("fa"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AppFormatters::joined(c.parts), c.joined);
        // The same mend for a text already joined.
        EXPECT_EQ(AppFormatters::mendSeparators(c.parts.join(QStringLiteral(" · "))), c.joined);
    }
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(AppFormatters::joined({QStringLiteral("Active"), QStringLiteral("2 channels")}), QStringLiteral("Active · 2 channels"));
}

// A value that reads left to right keeps its order in a right-to-left line:
// each line is laid out as a Persian paragraph and read from left to right.
// The same line without the formatter turns the value around.
TEST_F(FormattersTest, LeftToRightValuesKeepTheirOrderInAPersianLine)
{
    // before, shown and after are put together into one line, and value is looked for in it once
    // it is laid out. In the rows for isolateLeftToRightRuns() the whole sentence is in shown, so
    // before and after stay empty.
    struct Case
    {
        const char* what;
        QString value;    // as it must read
        QString before;   // the line's text before it
        QString shown;    // the value through the formatter
        QString after;
    };
    // Signs such as +, =, @ and / have no strong direction, so at the edge of a value they follow
    // the Persian line and jump to its other end. Groups of digits change places: unprotected,
    // 0935 000 1122 would read 1122 000 0935. handle() accepts a name with or without its @ and
    // shows exactly one.
    const Case cases[] = {
        {"a phone number a customer typed", QStringLiteral("+98 935 000 1122"), QStringLiteral("موبایل: "),
         AppFormatters::isolated(QStringLiteral("+98 935 000 1122")), QString()},
        {"a phone number in one piece", QStringLiteral("+989121234567"), QStringLiteral("شماره "),
         AppFormatters::isolated(QStringLiteral("+989121234567")), QStringLiteral(" ثبت شد")},
        {"a formula-like answer", QStringLiteral("=A1+2"), QStringLiteral("پاسخ: "), AppFormatters::isolated(QStringLiteral("=A1+2")), QString()},
        {"an @handle", QStringLiteral("@termeh.wear"), QStringLiteral("پیج "), AppFormatters::handle(QStringLiteral("termeh.wear")),
         QStringLiteral(" متصل است")},
        {"an @handle alone on its line", QStringLiteral("@termeh.wear"), QString(), AppFormatters::handle(QStringLiteral("@termeh.wear")), QString()},
        {"a bot named after a saved token", QStringLiteral("@notify_7654321_bot"), QStringLiteral("ذخیره شده، "),
         AppFormatters::handle(QStringLiteral("notify_7654321_bot")), QString()},
        {"a link", QStringLiteral("https://shop.example/p/12/"), QStringLiteral("لینک: "),
         AppFormatters::leftToRight(QStringLiteral("https://shop.example/p/12/")), QString()},
        {"a command in a sentence from the backend", QStringLiteral("/start"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("اولین پیامی که مشتری بعد از /start می‌بیند.")), QString()},
        {"handles in a guide", QStringLiteral("@userinfobot"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("۲) به @userinfobot یا @getmyid_bot پیام بدهید")), QString()},
        {"an e-mail in a sentence", QStringLiteral("1990.sara@shop.example"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("ایمیل 1990.sara@shop.example ثبت شد.")), QString()},
        {"a phone number in a sentence", QStringLiteral("+98 935 000 1122"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("با +98 935 000 1122 تماس بگیرید")), QString()},
        {"a phone number written from its 0 in groups", QStringLiteral("0935 000 1122"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("شماره من 0935 000 1122 است")), QString()},
        {"the same in Persian digits", QStringLiteral("۰۹۳۵ ۰۰۰ ۱۱۲۲"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("شماره من ۰۹۳۵ ۰۰۰ ۱۱۲۲ است")), QString()},
        {"a link ending a sentence", QStringLiteral("https://shop.example/a/"), QString(),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("نشانی: https://shop.example/a/.")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString line = c.before + c.shown + c.after;
        EXPECT_TRUE(test::visualOrder(line).contains(c.value)) << test::visualOrder(line).toStdString();
        // The line as it was built before: the value turns around.
        QString plain = line;
        // U+2066 to U+2069 are the isolate marks, and without them the same line is unprotected.
        // This is the control for the expectation above: if the value kept its order here too, the
        // row would prove nothing about the formatter.
        plain.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
        EXPECT_FALSE(test::visualOrder(plain).contains(c.value)) << test::visualOrder(plain).toStdString();
    }

    // A Persian answer keeps reading right to left; the empty text stays empty.
    const QString persian = QStringLiteral("تحویل فردا");
    // A right-to-left text read from the left has its last letter first, so the expected line is
    // the answer reversed, followed by its label reversed. isolated() must therefore not force
    // left-to-right order on Persian text.
    QString reversed = persian;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(test::visualOrder(QStringLiteral("پاسخ: ") + AppFormatters::isolated(persian)), reversed + QStringLiteral(" :خساپ"));
    EXPECT_EQ(AppFormatters::isolated(QString()), QString());
    EXPECT_EQ(AppFormatters::leftToRight(QString()), QString());
    // A run already isolated or embedded is left as it is.
    for (const QString& marked : {QStringLiteral("با \u202A/start\u202C باز کنید"), QStringLiteral("با \u2066/start\u2069 باز کنید")})
        EXPECT_EQ(AppFormatters::isolateLeftToRightRuns(marked), marked);
    // Words and paths that are no command stay plain.
    EXPECT_EQ(AppFormatters::isolateLeftToRightRuns(QStringLiteral("پوشه a/b و ۱۲ عدد")), QStringLiteral("پوشه a/b و ۱۲ عدد"));
    // Numbers that are no phone number stay plain: one group, or groups not started by a 0.
    for (const QString& plain : {QStringLiteral("کد ۰۹۱۲۳۴۵۶۷۸۹ ثبت شد"), QStringLiteral("۱۲ ۳۴ عدد"), QStringLiteral("سال 1403 و 1404")})
        EXPECT_EQ(AppFormatters::isolateLeftToRightRuns(plain), plain);
}

TEST_F(FormattersTest, TryParseDate)
{
    // Blank text, a lone dash and plain words are no dates. Neither is a JSON number, so 20240320
    // is not taken for a date written without dashes.
    EXPECT_FALSE(AppFormatters::tryParseDate(u""_qs));
    EXPECT_FALSE(AppFormatters::tryParseDate(u" - "_qs));
    EXPECT_FALSE(AppFormatters::tryParseDate(u"yesterday"_qs));
    EXPECT_FALSE(AppFormatters::tryParseDate(std::optional<QString>()));
    EXPECT_FALSE(AppFormatters::tryParseDate(Json()));
    EXPECT_FALSE(AppFormatters::tryParseDate(Json(20240320)));

    const auto bare = AppFormatters::tryParseDate(u"2024-03-20"_qs);
    ASSERT_TRUE(bare);
    // A date with no time means local midnight. Read as midnight UTC it would be 03:30 in Tehran.
    EXPECT_EQ(*bare, local(2024, 3, 20));

    const auto spaced = AppFormatters::tryParseDate(u"  2024-03-20 09:05:00 "_qs);
    ASSERT_TRUE(spaced);
    // Without an offset the time is taken as local, and spaces around the text do not matter.
    EXPECT_EQ(*spaced, local(2024, 3, 20, 9, 5));
    EXPECT_EQ(spaced->timeSpec(), Qt::LocalTime);

    const auto utc = AppFormatters::tryParseDate(Json("2024-03-20T05:35:00.123456Z"));
    ASSERT_TRUE(utc);
    // The time spec needs its own check, because QDateTime's == compares moments and would also
    // accept the same moment held in local time.
    EXPECT_EQ(utc->timeSpec(), Qt::UTC);
    // Digits beyond milliseconds are dropped: .123456 becomes 123 ms.
    EXPECT_EQ(utc->toMSecsSinceEpoch(), QDateTime(QDate(2024, 3, 20), QTime(5, 35, 0, 123), Qt::UTC).toMSecsSinceEpoch());

    const auto offset = AppFormatters::tryParseDate("2024-03-20T09:05:00+03:30");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->timeSpec(), Qt::UTC);
    // The offset is worked in and not kept: 09:05 at +03:30 is 05:35 UTC.
    EXPECT_EQ(*offset, QDateTime(QDate(2024, 3, 20), QTime(5, 35), Qt::UTC));
}

TEST_F(FormattersTest, JalaliForms)
{
    const QDateTime nowruz = local(2024, 3, 20, 9, 5);
    EXPECT_EQ(AppFormatters::jalaliDate(nowruz), u"۱۴۰۳/۰۱/۰۱");
    EXPECT_EQ(AppFormatters::jalaliDateTime(nowruz), u"۱۴۰۳/۰۱/۰۱، ۰۹:۰۵");
    EXPECT_EQ(AppFormatters::jalaliLong(nowruz), u"چهار شنبه، ۱ فروردین ۱۴۰۳");
    // 1403 is a leap year, so its last month has a 30th day, the day before Nowruz 1404.
    EXPECT_EQ(AppFormatters::jalaliLong(local(2025, 3, 20)), u"پنج شنبه، ۳۰ اسفند ۱۴۰۳");
    EXPECT_EQ(AppFormatters::jalaliDate(std::nullopt), u"-");
    EXPECT_EQ(AppFormatters::jalaliDateTime(std::nullopt), u"-");
    EXPECT_EQ(AppFormatters::jalaliLong(std::nullopt), u"-");

    // Converted after moving to local time: 21:00 UTC is already the next day in Tehran.
    EXPECT_EQ(AppFormatters::jalaliDate(QDateTime(QDate(2024, 3, 19), QTime(21, 0), Qt::UTC)), u"۱۴۰۳/۰۱/۰۱");
    // An hour earlier it is 23:30 in Tehran, still the old year. 1402 is no leap year, so that day
    // is the 29th of the last month.
    EXPECT_EQ(AppFormatters::jalaliDate(QDateTime(QDate(2024, 3, 19), QTime(20, 0), Qt::UTC)), u"۱۴۰۲/۱۲/۲۹");

    // Tehran last moved its clocks forward on 2021-03-21 at 20:30 UTC
    // (+03:30 to +04:30): one UTC day, two offsets.
    EXPECT_EQ(AppFormatters::jalaliDateTime(QDateTime(QDate(2021, 3, 21), QTime(20, 0), Qt::UTC)), u"۱۴۰۰/۰۱/۰۱، ۲۳:۳۰");
    // Fifteen minutes after the change, 20:45 UTC plus 04:30 is 01:15. With the offset from
    // earlier the same UTC day it would read 00:15, so an offset found for one moment must not
    // serve for the whole day.
    EXPECT_EQ(AppFormatters::jalaliDateTime(QDateTime(QDate(2021, 3, 21), QTime(20, 45), Qt::UTC)), u"۱۴۰۰/۰۱/۰۲، ۰۱:۱۵");
    EXPECT_EQ(AppFormatters::jalaliDateTime(QDateTime(QDate(2021, 3, 22), QTime(12, 0), Qt::UTC)), u"۱۴۰۰/۰۱/۰۲، ۱۶:۳۰");

    // Jalali output keeps Persian digits in English too.
    useLanguage("en");
    EXPECT_EQ(AppFormatters::jalaliDateTime(nowruz), u"۱۴۰۳/۰۱/۰۱، ۰۹:۰۵");
}

// UTC moments take the same local day and time as Qt's own conversion, across
// years with and without daylight saving.
TEST_F(FormattersTest, MomentsAgreeWithQtLocalTime)
{
    QRandomGenerator random(11);
    const qint64 start = QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // The random range is 5,256,000 minutes, which fits an int, but multiplied by 60'000 it does
    // not; hence the qint64 before the multiplication.
    for (int i = 0; i < 3000; ++i) {
        // Minutes spread over ten years, many of them on the same days.
        const qint64 msecs = start + qint64(random.bounded(10 * 365 * 24 * 60)) * 60'000;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        // The first call leaves the move to local time to the formatter, the second gets a value
        // Qt has already moved. Both stand for the same moment, so the texts must match.
        ASSERT_EQ(AppFormatters::jalaliDateTime(utc), AppFormatters::jalaliDateTime(utc.toLocalTime()))
            << utc.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(FormattersTest, FromIsoInBothLanguages)
{
    // jalaliFromIso() gives the same text in both languages, and its second argument adds the
    // time. Text that is no date comes back unchanged, even when it is only spaces, while empty,
    // absent and null input becomes a dash.
    for (const char* code : {"fa", "en"}) {
        useLanguage(code);
        EXPECT_EQ(AppFormatters::jalaliFromIso("2024-03-20T05:35:00Z"), u"۱۴۰۳/۰۱/۰۱") << code;
        EXPECT_EQ(AppFormatters::jalaliFromIso("2024-03-20T05:35:00Z", true), u"۱۴۰۳/۰۱/۰۱، ۰۹:۰۵") << code;
        EXPECT_EQ(AppFormatters::jalaliFromIso(u"not a date"_qs), u"not a date");
        EXPECT_EQ(AppFormatters::jalaliFromIso(u"   "_qs), u"   ");
        EXPECT_EQ(AppFormatters::jalaliFromIso(u""_qs), u"-");
        EXPECT_EQ(AppFormatters::jalaliFromIso(std::nullopt), u"-");
        EXPECT_EQ(AppFormatters::jalaliFromIso(Json()), u"-");
    }

    // dateFromIso() does follow the language: the Jalali date with Persian digits here, the
    // Gregorian date with ASCII digits in English below.
    useLanguage("fa");
    EXPECT_EQ(AppFormatters::dateFromIso("2024-03-20T05:35:00Z"), u"۱۴۰۳/۰۱/۰۱");
    EXPECT_EQ(AppFormatters::dateFromIso(Json("2024-03-20T05:35:00Z"), true), u"۱۴۰۳/۰۱/۰۱، ۰۹:۰۵");
    EXPECT_EQ(AppFormatters::dateFromIso(u"soon"_qs), u"soon");

    useLanguage("en");
    EXPECT_EQ(AppFormatters::dateFromIso("2024-03-20T05:35:00Z"), u"2024-03-20");
    // The English date is local too: 21:00 UTC on the 19th is 00:30 on the 20th in Tehran.
    EXPECT_EQ(AppFormatters::dateFromIso("2024-03-19T21:00:00Z", true), u"2024-03-20 00:30");
    EXPECT_EQ(AppFormatters::dateFromIso(u"soon"_qs), u"soon");
    EXPECT_EQ(AppFormatters::dateFromIso(u""_qs), u"-");
    EXPECT_EQ(AppFormatters::dateFromIso(std::nullopt, true), u"-");
}

TEST_F(FormattersTest, PhoneDisplay)
{
    struct Case
    {
        std::optional<QString> input;
        const char16_t* fa;
        const char16_t* en;
    };
    // Spaces, dashes and the plus are dropped first. The eleven-digit number starting with 09 is
    // then grouped 4-3-4, while the others stay in one piece: +98 912 345 6789 becomes
    // 989123456789. The marks U+2066 and U+2069 keep the groups in order within a Persian line;
    // the dash for a missing number goes without them.
    const Case cases[] = {
        {u"09123456789"_qs, u"\u2066۰۹۱۲ ۳۴۵ ۶۷۸۹\u2069", u"\u20660912 345 6789\u2069"},
        {u"0912-345 6789"_qs, u"\u2066۰۹۱۲ ۳۴۵ ۶۷۸۹\u2069", u"\u20660912 345 6789\u2069"},
        {u"+98 912 345 6789"_qs, u"\u2066۹۸۹۱۲۳۴۵۶۷۸۹\u2069", u"\u2066989123456789\u2069"},
        {u"021 8888"_qs, u"\u2066۰۲۱۸۸۸۸\u2069", u"\u20660218888\u2069"},
        // Typed only in Persian digits: shown as typed.
        {u"۰۹۱۲۳۴۵۶۷۸۹"_qs, u"\u2066۰۹۱۲۳۴۵۶۷۸۹\u2069", u"\u2066۰۹۱۲۳۴۵۶۷۸۹\u2069"},
        {u""_qs, u"-", u"-"},
        {std::nullopt, u"-", u"-"},
    };
    for (const Case& c : cases) {
        useLanguage("fa");
        EXPECT_EQ(AppFormatters::phoneDisplay(c.input), QString::fromUtf16(c.fa)) << c.input.value_or(u"<none>"_qs).toStdString();
        useLanguage("en");
        EXPECT_EQ(AppFormatters::phoneDisplay(c.input), QString::fromUtf16(c.en)) << c.input.value_or(u"<none>"_qs).toStdString();
    }
    EXPECT_EQ(AppFormatters::phoneDisplay(Json()), u"-");
    EXPECT_EQ(AppFormatters::phoneDisplay(Json("09123456789")), u"\u20660912 345 6789\u2069");
}

TEST_F(FormattersTest, PersianWithoutAController)
{
    // Holds whatever ran before, as long as a controller gives up its registration when its
    // fixture destroys it.
    ASSERT_EQ(LocaleController::current(), nullptr);
    EXPECT_EQ(AppFormatters::money(qint64(1500)), u"۱٬۵۰۰ تومان");

    useLanguage("en");
    EXPECT_EQ(AppFormatters::money(qint64(1500)), u"1,500 Toman");
    // The language is read on every call: no reset needed.
    m_controller->setLocale("fa");
    EXPECT_EQ(AppFormatters::money(qint64(1500)), u"۱٬۵۰۰ تومان");
    // English is chosen first on purpose: the Persian text after reset() can then come only from
    // the default, not from a language left over from the controller.
    m_controller->setLocale("en");
    m_controller.reset();
    EXPECT_EQ(AppFormatters::money(qint64(1500)), u"۱٬۵۰۰ تومان");
    EXPECT_EQ(AppFormatters::integer(1234567.0), u"۱٬۲۳۴٬۵۶۷");
}

TEST(JalaliDateTest, CalendarArithmetic)
{
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(JalaliDate::fromDate(QDate(2024, 3, 20)), (JalaliDate{1403, 1, 1}));
    EXPECT_EQ(JalaliDate::fromDate(QDate(2024, 3, 19)), (JalaliDate{1402, 12, 29}));
    EXPECT_EQ((JalaliDate{1403, 12, 30}).toDate(), QDate(2025, 3, 20));
    // 1402 ends on the 29th, so its 30th is refused rather than carried into 1403. An invalid
    // QDate likewise gives an invalid JalaliDate.
    EXPECT_FALSE((JalaliDate{1402, 12, 30}).isValid());
    EXPECT_FALSE(JalaliDate::fromDate(QDate()).isValid());

    EXPECT_TRUE(JalaliDate::isLeap(1403));
    EXPECT_FALSE(JalaliDate::isLeap(1402));
    // The first six months have 31 days, the next five 30, and the last one 30 in a leap year or
    // 29 otherwise.
    EXPECT_EQ(JalaliDate::monthLength(1403, 1), 31);
    EXPECT_EQ(JalaliDate::monthLength(1403, 6), 31);
    EXPECT_EQ(JalaliDate::monthLength(1403, 7), 30);
    EXPECT_EQ(JalaliDate::monthLength(1403, 12), 30);
    EXPECT_EQ(JalaliDate::monthLength(1402, 12), 29);

    // 2024-03-23 was a Saturday, 2024-03-20 a Wednesday, 2024-03-22 a Friday.
    EXPECT_EQ(JalaliDate::fromDate(QDate(2024, 3, 23)).weekdayFromSaturday(), 0);
    EXPECT_EQ(JalaliDate::fromDate(QDate(2024, 3, 20)).weekdayFromSaturday(), 4);
    EXPECT_EQ(JalaliDate::fromDate(QDate(2024, 3, 22)).weekdayFromSaturday(), 6);

    // ASSERT rather than EXPECT, because front(), back() and at(4) below would read outside a list
    // that is too short.
    ASSERT_EQ(AppFormatters::jalaliMonthNames().size(), 12);
    EXPECT_EQ(AppFormatters::jalaliMonthNames().front(), u"فروردین");
    EXPECT_EQ(AppFormatters::jalaliMonthNames().back(), u"اسفند");
    ASSERT_EQ(AppFormatters::jalaliWeekdayNames().size(), 7);
    EXPECT_EQ(AppFormatters::jalaliWeekdayNames().front(), u"شنبه");
    // The names are in the order weekdayFromSaturday() counts, so its 4 for a Wednesday is the
    // index of that day's name.
    EXPECT_EQ(AppFormatters::jalaliWeekdayNames().at(4), u"چهار شنبه");
    EXPECT_EQ(AppFormatters::jalaliWeekdayNames().back(), u"جمعه");
}
