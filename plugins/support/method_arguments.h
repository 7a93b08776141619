#pragma once

#include "engine/engine.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace orvanta::plugins {

// Error codes the plugins report through PlatformException.
inline constexpr char kInvalidArguments[] = "invalid-arguments";
inline constexpr char kUnimplemented[] = "unimplemented";

[[noreturn]] void throwInvalidArguments(const QString& method, const QString& problem);
[[noreturn]] void throwUnimplemented(const QString& channel, const QString& method);

// The arguments of one method call, a map (or nothing). A missing required
// value or a value of the wrong type throws PlatformException(kInvalidArguments).
class MethodArguments final
{
public:
    MethodArguments(QString method, const QVariant& arguments);

    bool has(const char* key) const;
    QString requiredString(const char* key) const;
    QString optionalString(const char* key, const QString& fallback = {}) const;
    QByteArray requiredBytes(const char* key) const;
    std::optional<int> optionalInt(const char* key) const;
    bool optionalBool(const char* key, bool fallback) const;
    QVariantList optionalList(const char* key) const;
    QVariantMap optionalMap(const char* key) const;

    [[noreturn]] void invalid(const QString& problem) const;

private:
    QVariant value(const char* key) const;

    QString m_method;
    QVariantMap m_values;
};

} // namespace orvanta::plugins
