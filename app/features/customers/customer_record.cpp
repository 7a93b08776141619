/*
 * Reads loosely typed customer JSON and text typed into forms as plain Qt values. The record
 * readers put a fallback, such as 0 or an empty list, in place of a missing or odd value. The
 * parsers of typed text return nullopt instead, so a caller can tell a bad entry from a real 0.
 * Digits are turned to ASCII before the parsers or the phone reader test them.
 */
#include "features/customers/customer_record.h"

#include "core/l10n/app_formatters.h"

#include <QRegularExpression>

#include <cmath>

namespace orvanta::customers::customer_record {

const QStringList& channelCodes()
{
    static const QStringList codes = {QStringLiteral("telegram"), QStringLiteral("bale"), QStringLiteral("instagram"),
                                      QStringLiteral("wordpress"), QStringLiteral("manual")};
    return codes;
}

QStringList channels(const Json& customer)
{
    QStringList codes;
    const Json& list = json::field(customer, "channels");
    if (list.is_array()) {
        for (const Json& item : list) {
            const QString code = json::text(item).trimmed();
            if (!code.isEmpty())
                codes.append(code);
        }
    }
    if (!codes.isEmpty())
        return codes;
    const QString one = json::text(customer, "channel").trimmed();
    if (!one.isEmpty())
        codes.append(one);
    return codes;
}

QString displayName(const Json& customer)
{
    const QString name = json::text(customer, "name").trimmed();
    return name.isEmpty() ? QStringLiteral("بدون نام") : name;
}

double number(const Json& value)
{
    return json::number(value).value_or(0);
}

qint64 count(const Json& value)
{
    const std::optional<double> n = json::number(value);
    return n ? json::truncated(*n).value_or(0) : 0;
}

QStringList textList(const Json& map, const char* key)
{
    QStringList texts;
    const Json& list = json::field(map, key);
    if (!list.is_array())
        return texts;
    for (const Json& item : list) {
        const QString text = json::text(item).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

QString telUri(const QString& phone)
{
    const QString ascii = AppFormatters::toEnDigits(phone.trimmed());
    QString digits;
    // Spaces, dashes and brackets drop out here: "+1 (20) 3-4" gives "tel:+12034".
    for (const QChar c : ascii) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return {};
    const bool plus = ascii.startsWith(QLatin1Char('+'));
    return QStringLiteral("tel:") + (plus ? QStringLiteral("+") : QString()) + digits;
}

std::optional<qint64> whole(const QString& typed)
{
    // At most 15 digits stay far below the qint64 limit of about 9.2e18, so toLongLong cannot
    // overflow. A sign or a separator fails the match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString text = AppFormatters::toEnDigits(typed.trimmed());
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

std::optional<qint64> wholeToman(const QString& typed)
{
    const auto amount = whole(typed);
    if (!amount || *amount <= 0)
        return std::nullopt;
    return amount;
}

std::optional<double> decimal(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]+)?$"));
    // U+066B is the Arabic decimal separator, so "۱۲٫۵" is read as 12.5. The form needs digits on
    // both sides of the point: ".5" and "5." give none.
    const QString text = AppFormatters::toEnDigits(typed.trimmed()).replace(QChar(0x066B), QLatin1Char('.'));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

} // namespace orvanta::customers::customer_record
