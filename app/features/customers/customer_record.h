#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// Reading customer records as the backend may write them: any key may be
// missing, numbers may come as text.
namespace orvanta::customers::customer_record {

// The sales channels every list and filter offers, in this order.
const QStringList& channelCodes();

// The customer's channel codes: the non-empty texts of "channels" when it is
// a non-empty list, else "channel" when it is not empty, else none.
QStringList channels(const Json& customer);

// The name as text, or "بدون نام".
QString displayName(const Json& customer);

// A number, or numeric text read as one; 0 for anything else.
double number(const Json& value);
// A count: truncated to a whole number, 0 when missing.
qint64 count(const Json& value);

// The trimmed non-empty texts of a list under the key of a map.
QStringList textList(const Json& map, const char* key);

// The "tel:" address of a phone: its digits, after a leading "+"; empty
// when it has no digit to call.
QString telUri(const QString& phone);

// A typed amount in whole Toman: Persian and Arabic digits accepted; none for
// anything but digits, or for zero.
std::optional<qint64> wholeToman(const QString& typed);

// A typed decimal number with Persian or Arabic digits accepted; none when it
// does not parse.
std::optional<double> decimal(const QString& typed);
// A typed whole number with Persian or Arabic digits accepted.
std::optional<qint64> whole(const QString& typed);

} // namespace orvanta::customers::customer_record
