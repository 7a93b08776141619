#pragma once

#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>

namespace orvanta {

// A day of the Jalali (Solar Hijri) calendar; month and day count from 1.
struct JalaliDate
{
    int year = 0;
    int month = 0;
    int day = 0;

    static JalaliDate fromDate(QDate date);
    QDate toDate() const;
    bool isValid() const { return toDate().isValid(); }

    static int monthLength(int year, int month);
    static bool isLeap(int year);
    // 0 for Saturday through 6 for Friday (the Iranian week); -1 when invalid.
    int weekdayFromSaturday() const;

    friend bool operator==(const JalaliDate&, const JalaliDate&) = default;
};

// Numbers, dates and phone numbers as every screen shows them, in the
// language of LocaleController::current() (Persian when none is registered),
// read afresh on every call. Jalali dates always use Persian digits.
//
// The text parameters come in several forms so that a call with a string
// literal, a QString, std::nullopt or a record field is never ambiguous; a
// null Json or a null pointer means "nothing".
class AppFormatters final
{
public:
    // The rounded amount (halves away from zero), grouped, then " تومان" or " Toman".
    static QString money(double amount);
    static QString money(qint64 amount);
    template<std::integral T>
        requires(!std::same_as<T, bool>)
    static QString money(T amount)
    {
        return money(qint64(amount));
    }

    // "#,##0.###": grouping by three, at most three fraction digits.
    static QString integer(double value);
    static QString integer(qint64 value);
    template<std::integral T>
        requires(!std::same_as<T, bool>)
    static QString integer(T value)
    {
        return integer(qint64(value));
    }

    // Digits alone, never grouped: ids (an order's number) and figures shown
    // plain; Persian digits on Persian screens.
    static QString plainNumber(qint64 value);

    // " · " between parts; on Persian screens a middle dot beside a Persian
    // digit reads as a zero ("۶ · ۱" as "۶۰ ۱"), so a Persian comma stands
    // there instead, and only there.
    static QString joined(const QStringList& parts);
    // The same mend for a text already joined with " · ".
    static QString mendSeparators(const QString& text);

    // Persian and Arabic-Indic digits to ASCII, by user-perceived character:
    // a digit carrying a combining mark is left alone.
    static QString toEnDigits(const QString& text);
    // ASCII digits to Persian, by code unit.
    static QString toFaDigits(const QString& text);

    // ISO-8601 date or date-time; a "Z" or numeric offset gives a UTC moment,
    // no offset local time. Empty text and "-" give nothing.
    static std::optional<QDateTime> tryParseDate(const QString& text);
    static std::optional<QDateTime> tryParseDate(const char* text);
    static std::optional<QDateTime> tryParseDate(const Json& value);
    static std::optional<QDateTime> tryParseDate(const std::optional<QString>& text);
    static std::optional<QDateTime> tryParseDate(const QDateTime& value);

    // "۱۴۰۳/۰۱/۰۱" of the local calendar day; nothing gives "-".
    static QString jalaliDate(const std::optional<QDateTime>& value);
    // "۱۴۰۳/۰۱/۰۱، ۰۹:۰۵" in local time; nothing gives "-".
    static QString jalaliDateTime(const std::optional<QDateTime>& value);
    // "چهار شنبه، ۱ فروردین ۱۴۰۳"; nothing gives "-".
    static QString jalaliLong(const std::optional<QDateTime>& value);

    // Jalali of the parsed text; unparsable text is returned as it came,
    // nothing or the empty text gives "-".
    static QString jalaliFromIso(const std::optional<QString>& text, bool withTime = false);
    static QString jalaliFromIso(const QString& text, bool withTime = false);
    static QString jalaliFromIso(const char* text, bool withTime = false);
    static QString jalaliFromIso(const Json& value, bool withTime = false);

    // Jalali in Persian, "yyyy-MM-dd[ HH:mm]" Gregorian in English.
    static QString dateFromIso(const std::optional<QString>& text, bool withTime = false);
    static QString dateFromIso(const QString& text, bool withTime = false);
    static QString dateFromIso(const char* text, bool withTime = false);
    static QString dateFromIso(const Json& value, bool withTime = false);

    // The digits of a phone number ("0912 345 6789" for a mobile number)
    // inside a left-to-right isolate; nothing or empty gives "-".
    static QString phoneDisplay(const std::optional<QString>& text);
    static QString phoneDisplay(const QString& text);
    static QString phoneDisplay(const char* text);
    static QString phoneDisplay(const Json& value);

    // A value that reads left to right (an @handle, a link, a code, a bot
    // command, an e-mail, a number as it was typed) inside a left-to-right
    // isolate, so that a right-to-left line keeps its order ("@name" never
    // reads "name@"); the empty text stays empty.
    static QString leftToRight(const QString& value);
    // "@name" as one left-to-right value; a name that has its "@" keeps one.
    static QString handle(const QString& name);
    // Text someone typed (a customer's answer) inside an isolate that takes
    // the direction of its first strong letter: a Persian answer reads right
    // to left, "+98 935 000 1122" or "=A1+2" left to right, and neither turns
    // the line around it.
    static QString isolated(const QString& text);
    // A sentence from the backend or the app with the left-to-right runs in
    // it (bot commands, @handles, links, e-mails, "+" phone numbers) each in
    // its own left-to-right isolate; a run already isolated stays as it is.
    static QString isolateLeftToRightRuns(const QString& text);

    // Month 1 at index 0.
    static const QStringList& jalaliMonthNames();
    // Saturday at index 0.
    static const QStringList& jalaliWeekdayNames();

    // True when the current language is Persian.
    static bool isFa();

    AppFormatters() = delete;
};

} // namespace orvanta
