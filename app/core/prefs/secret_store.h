#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace orvanta {

// Secrets (the bearer token, keys) live here, never in Prefs.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // Whether what is written outlives this run (false: kept in memory only).
    virtual bool isPersistent() const = 0;
};

class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // Stands for the operating system's store unless told otherwise.
    bool isPersistent() const override { return persistent; }
    bool persistent = true;

    std::optional<QString> peek(const QString& key) const;
    void set(const QString& key, const QString& value) { m_values.insert(key, value); }

    // Every operation throws std::runtime_error while set (broken store).
    bool failing = false;

private:
    QHash<QString, QString> m_values;
};

// The operating system's credential store. When it is not available (no
// keyring daemon, a headless machine) secrets are kept in memory for this run
// only, never written anywhere in the clear.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("orvanta"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // False once the store turned out to be missing; secrets then last this run only.
    bool isPersistent() const override { return !m_unavailable; }

private:
    QString m_service;
    bool m_unavailable = false;
    MemorySecretStore m_fallback;
};

} // namespace orvanta
