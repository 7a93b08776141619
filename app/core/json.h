#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// Backend records keep the key order of the body: some rules read "the first"
// entry of an object.
using Json = nlohmann::ordered_json;

namespace orvanta::json {

// Beyond 2^53 a double no longer holds every whole number; no id, price, count
// or quantity of a shop comes near it, so a number past it is nonsense.
inline constexpr double kMaxMagnitude = 9007199254740992.0;

// The value under key, or null when the object has no such key or is no object.
const Json& field(const Json& object, const char* key);

// The one way a double becomes an integer: cut toward zero, none for NaN,
// infinities and magnitudes past kMaxMagnitude.
std::optional<qint64> truncated(double value);

// A whole number within ±kMaxMagnitude: an integer, a real without a
// fraction, or decimal text with an optional "-" (Persian and Arabic digits
// read as ASCII). Anything else (a fraction, 1e300, 2^63, "NaN", "9"
// followed by a NUL) is none.
std::optional<qint64> integer(const Json& value);

// A whole number as records carry counts and ids: a real number is cut
// toward zero (12.9 gives 12), text must be whole as integer() reads it;
// none past kMaxMagnitude.
std::optional<qint64> wholePart(const Json& value);

// An id: a whole number above zero; zero and negatives are none too.
std::optional<qint64> readId(const Json& value);

// A count (a total, a page number): a whole number of zero or more.
std::optional<qint64> count(const Json& value);

// Text form of a field for display: strings as they are, numbers and booleans
// written out, null or missing as the empty text. A number is written in
// plain decimal notation, never with an exponent; one past kMaxMagnitude is
// no readable number and gives the empty text.
QString text(const Json& value);
QString text(const Json& object, const char* key);

// A number written for a person or a field: plain decimal notation, the
// shortest that reads back as the same double, never an exponent; whole
// numbers without a fraction. Empty for NaN, infinities and magnitudes past
// kMaxMagnitude.
QString decimalText(double value);

// A number that may come as a number or as numeric text (decimal notation:
// an optional "-", digits, an optional fraction; Persian and Arabic digits
// read as ASCII); none for anything else ("1e3" as text, "+5", "NaN"), and
// for magnitudes past kMaxMagnitude.
std::optional<double> number(const Json& value);

// A number as number() reads it, brought into [low, high] when it lies
// outside, also when it lies past kMaxMagnitude (1e300 gives high); none
// for what is no number at all.
std::optional<double> clamped(const Json& value, double low, double high);

// The same for a whole number: a fraction is cut toward zero.
std::optional<qint64> clampedInteger(const Json& value, qint64 low, qint64 high);

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

// Parses without throwing; nullopt for text that is not JSON.
std::optional<Json> parse(const QByteArray& utf8);

} // namespace orvanta::json
