/*
 * Keeps secrets either in a hash in memory or in the operating system's store through QtKeychain,
 * with the hash as a fallback. Once m_unavailable is set, nothing here clears it, so reads and
 * writes then go to the fallback alone and isPersistent() turns false.
 */
#include "core/prefs/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

#include <stdexcept>

namespace orvanta {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    if (failing)
        throw std::runtime_error("secret store unavailable");
    co_return peek(key);
}

QCoro::Task<> MemorySecretStore::write(QString key, QString value)
{
    if (failing)
        throw std::runtime_error("secret store unavailable");
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key)
{
    if (failing)
        throw std::runtime_error("secret store unavailable");
    m_values.remove(key);
    co_return;
}

std::optional<QString> MemorySecretStore::peek(const QString& key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

namespace {

bool isBackendMissing(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented
        || e == QKeychain::OtherError || e == QKeychain::AccessDenied;
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (m_unavailable)
        co_return co_await m_fallback.read(key);
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives in the coroutine frame, which destroys it; auto-delete would delete it a
    // second time.
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::NoError)
        co_return job.textData();
    // A working store that lacks the key is an ordinary empty answer, so the fallback is not
    // asked.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    // Errors outside this group use the fallback for this read only; the next read tries the
    // system store again.
    if (isBackendMissing(job.error()))
        m_unavailable = true;
    co_return co_await m_fallback.read(key);
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value)
{
    if (!m_unavailable) {
        QKeychain::WritePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(key);
        job.setTextData(value);
        job.start();
        co_await qCoro(&job, &QKeychain::Job::finished);
        if (job.error() == QKeychain::NoError)
            co_return;
        // Any failed write switches over, whatever its error, so that later reads look in the
        // fallback, where this value now goes.
        m_unavailable = true;
    }
    co_await m_fallback.write(key, value);
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    // The memory copy goes first, whichever store is in use.
    co_await m_fallback.remove(key);
    if (m_unavailable)
        co_return;
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

} // namespace orvanta
