#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace orvanta {

// Key-value preferences: strings, integers and booleans by key. Never holds
// secrets (see SecretStore).
class Prefs
{
public:
    virtual ~Prefs() = default;

    // The app's store, registered by the root for code that has no screen
    // (the sound switch, tour flags). Without a registration, an in-memory one.
    static Prefs& current();
    static void setCurrent(Prefs* prefs);

    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<qint64> integer(const QString& key) const = 0;
    virtual std::optional<bool> boolean(const QString& key) const = 0;

    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setInteger(const QString& key, qint64 value) = 0;
    virtual void setBoolean(const QString& key, bool value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
};

// INI file in the user's configuration folder.
class SettingsPrefs final : public Prefs
{
public:
    SettingsPrefs();
    explicit SettingsPrefs(const QString& iniPath);
    ~SettingsPrefs() override;

    std::optional<QString> string(const QString& key) const override;
    std::optional<qint64> integer(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    void setInteger(const QString& key, qint64 value) override;
    void setBoolean(const QString& key, bool value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;

private:
    std::unique_ptr<QSettings> m_settings;
};

// In-memory twin for tests. A value stored under the wrong type reads as
// absent, as the real store does.
class MemoryPrefs final : public Prefs
{
public:
    std::optional<QString> string(const QString& key) const override;
    std::optional<qint64> integer(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    void setInteger(const QString& key, qint64 value) override;
    void setBoolean(const QString& key, bool value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;

    const QHash<QString, QVariant>& values() const { return m_values; }

    // Every read and write throws std::runtime_error while set (broken store).
    bool failing = false;

private:
    void check() const;
    QHash<QString, QVariant> m_values;
};

} // namespace orvanta
