#include "core/orders/order_alert_prefs.h"

#include "core/prefs/prefs.h"


#include <optional>

namespace orvanta {

namespace {

std::optional<bool>& cachedSoundEnabled()
{
    static std::optional<bool> cached;
    return cached;
}

void (*&soundPlayer())()
{
    static void (*player)() = nullptr;
    return player;
}

// The system alert sound, as the widget layer installed it; the app ships no sound file.
void playOrderAlertSoundImpl()
{
    if (auto* player = soundPlayer())
        player();
}

} // namespace

bool OrderAlertPrefs::isSoundEnabled()
{
    auto& cached = cachedSoundEnabled();
    if (!cached)
        cached = Prefs::current().boolean(QString::fromLatin1(prefKey)).value_or(true);
    return *cached;
}

void OrderAlertPrefs::setSoundEnabled(bool enabled)
{
    cachedSoundEnabled() = enabled;
    Prefs::current().setBoolean(QString::fromLatin1(prefKey), enabled);
}

void OrderAlertPrefs::playNewOrderSound()
{
    if (!isSoundEnabled())
        return;
    try {
        playOrderAlertSoundImpl();
    } catch (...) {
        // A sound that cannot be played is not worth an error.
    }
}

bool OrderAlertPrefs::hasSoundPlayer()
{
    return soundPlayer() != nullptr;
}

void OrderAlertPrefs::setSoundPlayer(void (*player)())
{
    soundPlayer() = player;
}

void OrderAlertPrefs::resetCacheForTesting()
{
    cachedSoundEnabled().reset();
}

} // namespace orvanta
