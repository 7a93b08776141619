#pragma once

namespace orvanta {

// The user's switch for the new-order sound, shared by every page that
// alerts (cached for the life of the process), backed by the preference
// "orders_new_order_sound" (true when missing).
class OrderAlertPrefs final
{
public:
    static constexpr auto prefKey = "orders_new_order_sound";

    // Failures of the preference store reach the caller.
    static bool isSoundEnabled();
    static void setSoundEnabled(bool enabled);
    // Plays the system alert sound when the switch is on; a failure to play is ignored.
    static void playNewOrderSound();

    // What plays the sound (the widget layer installs the system alert sound;
    // tests count sounds instead of hearing them).
    static void setSoundPlayer(void (*player)());
    static bool hasSoundPlayer();
    // Tests start from an empty cache.
    static void resetCacheForTesting();

    OrderAlertPrefs() = delete;
};

} // namespace orvanta
