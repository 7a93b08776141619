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
};

class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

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

private:
    QString m_service;
    bool m_unavailable = false;
    MemorySecretStore m_fallback;
};

} // namespace orvanta
