#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta::discounts {

using QueryList = QList<std::pair<QString, QString>>;

// The five statuses in the order of the filter sheet.
const QStringList& statuses();
// The list's wording; the detail page says two of them its own way.
QString listStatusLabel(const Json& status);
QString detailStatusLabel(const Json& status);
QString typeLabel(const Json& type);
QString channelLabel(const Json& channel);

// GET "/discount-codes": "q" when searched, "status" when filtered.
QueryList listQuery(const QString& search, const std::optional<QString>& status);
// The row's subtitle: title, amount, usage and status, empty parts dropped.
QString summary(const Json& code);
QString rowTitle(const Json& code);
// The list's "مصرف: 3 / 10" or "… / ∞", in plain ASCII digits.
QString usage(const Json& record);
// The detail's "۳ / ۱۰" or "… / ∞", in the screen's digits.
QString usageFigures(const Json& record);
// The four figures of the report card, in order.
QList<std::pair<QString, QString>> reportFigures(const Json& report);

// The invitation a customer receives.
QString invitationText(const QString& code, const QString& channel);

// A typed number: digits of any script, grouping commas and spaces dropped;
// an integer without a decimal point, else a decimal; none when unreadable.
std::optional<Json> parseNumber(const QString& text);
std::optional<qint64> parseInt(const QString& text);
// A stored number as the form shows it; empty for absent or null.
QString optionalNumberText(const Json& value);
// Ids above 0 of a list, in order; anything else is dropped.
QList<qint64> idList(const Json& value);
std::optional<qint64> idOfOption(const Json& option);

// What the form holds.
struct FormValues
{
    QString title;
    QString code;
    QString type = QStringLiteral("percent");
    QString value;
    QString maxDiscount;
    QString maxUses;
    QString perUser;
    QString minAmount;
    QString channel = QStringLiteral("all");
    bool firstOrderOnly = false;
    bool stackable = true;
    bool autoSuggest = false;
    QString successMessage;
    QString conditionsHint;
    QString internalNote;
    QList<qint64> productIds;
    QList<qint64> categoryIds;
    QList<qint64> customerIds;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> expiresAt;
    bool isActive = true;
};
// The values of a stored code or of a template's defaults.
FormValues formValues(const Json& record);
// The 21 keys the form sends, in order.
Json formBody(const FormValues& values);
// Why the form may not be saved, or none; `codeMissing` is told under the field.
struct FormCheck
{
    bool codeMissing = false;
    QString message;
    bool ok() const { return !codeMissing && message.isEmpty(); }
};
FormCheck checkForm(const FormValues& values);
// A date-time as sent: ISO-8601 with its UTC offset.
QString isoWithOffset(const QDateTime& value);
// The preview asks for one channel: "all" is asked as "telegram".
QString previewChannel(const QString& channel);

} // namespace orvanta::discounts
