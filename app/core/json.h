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
// fraction, or decimal text with an optional "-". Anything else (a fraction,
// 1e300, 2^63, "NaN", "9" followed by a NUL) is none.
std::optional<qint64> integer(const Json& value);

// An id: a whole number above zero; zero and negatives are none too.
std::optional<qint64> readId(const Json& value);

// A count (a total, a page number): a whole number of zero or more.
std::optional<qint64> count(const Json& value);

// Text form of a field for display: strings as they are, numbers and booleans
// written out, null or missing as the empty text.
QString text(const Json& value);
QString text(const Json& object, const char* key);

// A number that may come as a number or as numeric text; none for anything
// else, and for NaN, infinities and magnitudes past kMaxMagnitude.
std::optional<double> number(const Json& value);

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

// Parses without throwing; nullopt for text that is not JSON.
std::optional<Json> parse(const QByteArray& utf8);

} // namespace orvanta::json
