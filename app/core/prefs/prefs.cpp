/*
 * Implements one preference interface twice, over an INI file through QSettings and over a hash in
 * memory, and holds the process-wide pointer that decides which store current() returns. Typed
 * reads answer nullopt when the key is absent, and number and boolean reads also when the value
 * does not fit, so callers choose their own defaults. Each write to the file store is synced at
 * once. Each operation of the memory store passes check() first, which lets a test make the store
 * fail.
 */
#include "core/prefs/prefs.h"

#include <QSettings>

#include <stdexcept>

namespace orvanta {

namespace {
Prefs*& registered()
{
    // A function-local static is initialised on first use, so registration does not depend on the
    // start-up order of other files' globals.
    static Prefs* prefs = nullptr;
    return prefs;
}
} // namespace

Prefs& Prefs::current()
{
    if (Prefs* prefs = registered())
        return *prefs;
    // The fallback lives until the process ends and keeps what was written to it; nothing is
    // copied over when a store is registered later.
    static MemoryPrefs fallback;
    return fallback;
}

void Prefs::setCurrent(Prefs* prefs)
{
    // Only the pointer is kept. The owner must keep the store alive while it is registered, or
    // pass null first, which brings the fallback back.
    registered() = prefs;
}

SettingsPrefs::SettingsPrefs()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Orvanta"), QStringLiteral("orvanta")))
{
}

SettingsPrefs::SettingsPrefs(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsPrefs::~SettingsPrefs() = default;

// The INI backend keeps text only; values are converted on read.
std::optional<QString> SettingsPrefs::string(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> SettingsPrefs::integer(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    bool ok = false;
    // An invalid variant also clears ok, so a missing key and text such as "abc" both read as
    // nullopt, while "12" reads as 12.
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<bool> SettingsPrefs::boolean(const QString& key) const
{
    const QString v = m_settings->value(key).toString();
    // The match is exact: "True" or "1" is neither word and reads as absent.
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void SettingsPrefs::setString(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPrefs::setInteger(const QString& key, qint64 value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPrefs::setBoolean(const QString& key, bool value)
{
    m_settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    m_settings->sync();
}

void SettingsPrefs::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

bool SettingsPrefs::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void MemoryPrefs::check() const
{
    if (failing)
        throw std::runtime_error("preference store unavailable");
}

std::optional<QString> MemoryPrefs::string(const QString& key) const
{
    check();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<qint64> MemoryPrefs::integer(const QString& key) const
{
    check();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return it->toLongLong();
}

std::optional<bool> MemoryPrefs::boolean(const QString& key) const
{
    check();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

void MemoryPrefs::setString(const QString& key, const QString& value)
{
    check();
    m_values.insert(key, value);
}

void MemoryPrefs::setInteger(const QString& key, qint64 value)
{
    check();
    // The type id must be LongLong, the one integer() tests for; a plain int variant would read as
    // absent.
    m_values.insert(key, QVariant::fromValue<qlonglong>(value));
}

void MemoryPrefs::setBoolean(const QString& key, bool value)
{
    check();
    m_values.insert(key, value);
}

void MemoryPrefs::remove(const QString& key)
{
    check();
    m_values.remove(key);
}

bool MemoryPrefs::contains(const QString& key) const
{
    check();
    return m_values.contains(key);
}

} // namespace orvanta
