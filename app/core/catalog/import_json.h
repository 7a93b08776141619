#pragma once

#include "core/json.h"

#include <QString>

#include <initializer_list>
#include <optional>

// Reading the records of outside marketplaces, which type nothing reliably:
// every reader takes any value and gives less, never fails.
namespace orvanta::import_json {

// The first of the keys whose value is present and not null; null when none.
const Json& firstOf(const Json& object, std::initializer_list<const char*> keys);

// A value as text: a string as it is, a number or a boolean written out, null
// as the empty text, a list or an object in its JSON form (empty when nested
// too deep to be anything but noise).
QString text(const Json& value);

// A number, or text that reads as one; none otherwise and for NaN and
// infinities.
std::optional<double> number(const Json& value);

// To the nearest whole number, halves away from zero; none past ±2^53.
std::optional<qint64> rounded(double value);
std::optional<qint64> rounded(std::optional<double> value);

// "1250000 تومان" as the hit lists show an amount.
QString tomanLabel(double amount);

} // namespace orvanta::import_json
