/*
 * Keeps the language as a single flag, reads and saves it through Prefs, and publishes one
 * controller through an atomic pointer that the registered controller clears when it is destroyed.
 */
#include "core/l10n/locale_controller.h"

#include "core/prefs/prefs.h"

#include <atomic>

namespace orvanta {

namespace {

// Atomic so that a formatter running off the UI thread reads a whole pointer.
std::atomic<LocaleController*> g_current{nullptr};

const QString& faCode()
{
    static const QString code = QStringLiteral("fa");
    return code;
}

const QString& enCode()
{
    static const QString code = QStringLiteral("en");
    return code;
}

} // namespace

LocaleController::LocaleController(Prefs& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{
}

LocaleController::~LocaleController()
{
    LocaleController* self = this;
    // Clears the pointer only while it still names this object; a controller registered later
    // stays current.
    g_current.compare_exchange_strong(self, nullptr);
}

LocaleController* LocaleController::current()
{
    return g_current.load(std::memory_order_acquire);
}

void LocaleController::registerAsCurrent()
{
    g_current.store(this, std::memory_order_release);
}

QLocale LocaleController::locale() const
{
    return m_fa ? QLocale(QLocale::Persian, QLocale::Iran) : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString LocaleController::languageCode() const
{
    return m_fa ? faCode() : enCode();
}

void LocaleController::load()
{
    load(m_prefs);
}

void LocaleController::load(Prefs& prefs)
{
    m_fa = prefs.string(QString::fromLatin1(prefKey)) != enCode();
    emit changed();
}

void LocaleController::setLocale(const QString& code)
{
    const bool fa = code != enCode();
    if (fa == m_fa)
        return;
    m_fa = fa;
    emit changed();
    // Saved after changed(), so a directly connected slot reading the preference still finds the
    // old code. Switching from English with an unknown code such as "de" selects Persian and
    // stores "fa".
    m_prefs.setString(QString::fromLatin1(prefKey), languageCode());
}

} // namespace orvanta
