#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// Backend records keep the key order of the body: some rules read "the first"
// entry of an object.
using Json = nlohmann::ordered_json;

namespace orvanta::json {

// The value under key, or null when the object has no such key or is no object.
const Json& field(const Json& object, const char* key);

// An id as the backend may write it: integer, real (truncated) or numeric text.
std::optional<qint64> readId(const Json& value);

// Text form of a field for display: strings as they are, numbers and booleans
// written out, null or missing as the empty text.
QString text(const Json& value);
QString text(const Json& object, const char* key);

// A number that may come as a number or as numeric text.
std::optional<double> number(const Json& value);

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

// Parses without throwing; nullopt for text that is not JSON.
std::optional<Json> parse(const QByteArray& utf8);

} // namespace orvanta::json
