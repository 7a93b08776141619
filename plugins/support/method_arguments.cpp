/*
 * Reads the arguments of a plugin method call out of a QVariant map, with type checks. The
 * constructor stores the map, and the typed getters look values up through has() and value(). What
 * does not fit goes to invalid(), which adds the method name and throws a PlatformException, so a
 * getter that returns has a usable value. Missing and null values are treated alike: optional
 * getters give a fallback or an empty result, required ones throw.
 */
#include "plugins/support/method_arguments.h"

#include <limits>

namespace orvanta::plugins {

namespace {
QString name(const char* key)
{
    return QString::fromLatin1(key);
}
} // namespace

void throwInvalidArguments(const QString& method, const QString& problem)
{
    // Both texts are filled in by one arg() call, so a "%1" in the caller's value is not replaced
    // in turn.
    throw engine::PlatformException(QString::fromLatin1(kInvalidArguments), QStringLiteral("%1: %2").arg(method, problem));
}

void throwUnimplemented(const QString& channel, const QString& method)
{
    throw engine::PlatformException(QString::fromLatin1(kUnimplemented),
                                    QStringLiteral("%1 has no method %2").arg(channel, method));
}

MethodArguments::MethodArguments(QString method, const QVariant& arguments)
    : m_method(std::move(method))
{
    // No arguments count as an empty map, so a method without required values can be called with
    // nothing.
    if (!arguments.isValid() || arguments.isNull())
        return;
    if (arguments.typeId() != QMetaType::QVariantMap)
        invalid(QStringLiteral("the arguments must be a map"));
    m_values = arguments.toMap();
}

bool MethodArguments::has(const char* key) const
{
    const QVariant found = value(key);
    return found.isValid() && !found.isNull();
}

QVariant MethodArguments::value(const char* key) const
{
    // A missing key gives an invalid QVariant, which the getters tell apart through has() or the
    // type test.
    return m_values.value(name(key));
}

QString MethodArguments::requiredString(const char* key) const
{
    const QString text = optionalString(key);
    // An empty text counts as missing.
    if (text.isEmpty())
        invalid(QStringLiteral("\"%1\" is required").arg(name(key)));
    return text;
}

QString MethodArguments::optionalString(const char* key, const QString& fallback) const
{
    if (!has(key))
        return fallback;
    const QVariant found = value(key);
    if (found.typeId() != QMetaType::QString)
        invalid(QStringLiteral("\"%1\" must be a text").arg(name(key)));
    return found.toString();
}

QByteArray MethodArguments::requiredBytes(const char* key) const
{
    const QVariant found = value(key);
    // has() is not needed: a missing value has no byte array type and fails the same test.
    if (found.typeId() != QMetaType::QByteArray || found.toByteArray().isEmpty())
        invalid(QStringLiteral("\"%1\" must be non-empty bytes").arg(name(key)));
    return found.toByteArray();
}

std::optional<int> MethodArguments::optionalInt(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    const QVariant found = value(key);
    bool ok = false;
    const qlonglong number = found.toLongLong(&ok);
    // toLongLong() would also convert the text "3" or the number 3.7, so the stored type decides.
    // A LongLong of 3000000000 is refused as well, being above the int limit of 2147483647.
    const bool integral = found.typeId() == QMetaType::Int || found.typeId() == QMetaType::LongLong
                          || found.typeId() == QMetaType::UInt || found.typeId() == QMetaType::ULongLong;
    if (!integral || !ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        invalid(QStringLiteral("\"%1\" must be a whole number").arg(name(key)));
    return int(number);
}

bool MethodArguments::optionalBool(const char* key, bool fallback) const
{
    if (!has(key))
        return fallback;
    const QVariant found = value(key);
    if (found.typeId() != QMetaType::Bool)
        invalid(QStringLiteral("\"%1\" must be true or false").arg(name(key)));
    return found.toBool();
}

QVariantList MethodArguments::optionalList(const char* key) const
{
    if (!has(key))
        return {};
    const QVariant found = value(key);
    // A string list is a type of its own in QVariant; toList() wraps its entries, so callers
    // handle one kind of list.
    if (found.typeId() == QMetaType::QStringList)
        return found.toList();
    if (found.typeId() != QMetaType::QVariantList)
        invalid(QStringLiteral("\"%1\" must be a list").arg(name(key)));
    return found.toList();
}

QVariantMap MethodArguments::optionalMap(const char* key) const
{
    if (!has(key))
        return {};
    const QVariant found = value(key);
    if (found.typeId() != QMetaType::QVariantMap)
        invalid(QStringLiteral("\"%1\" must be a map").arg(name(key)));
    return found.toMap();
}

void MethodArguments::invalid(const QString& problem) const
{
    // This does not return, and the getters rely on that: they go on to convert the value without
    // an else branch.
    throwInvalidArguments(m_method, problem);
}

} // namespace orvanta::plugins
