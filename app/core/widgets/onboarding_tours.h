#pragma once

#include "core/widgets/onboarding_step.h"

#include <QList>

namespace orvanta {

// The section of the channels hub a page opens on. The hub itself comes
// with the channels area; the tours need only the focus.
enum class ChannelsFocus { telegram, bale, wordpress, instagram };

// The elements of the channels hub that its tours spotlight.
struct ChannelsOnboardingKeys
{
    OnboardingKey connection; // the Telegram bot's connection status
    OnboardingKey connect;    // the bot connect button
    OnboardingKey payment;    // the bot's payment and checkout settings
    OnboardingKey apiKey;     // the web store's API key section
    OnboardingKey syncLogs;   // the web store's sync log
};

// The elements of the Instagram home that its tour spotlights.
struct InstagramHomeOnboardingKeys
{
    OnboardingKey status;     // the account status card
    OnboardingKey work;       // today's work card
    OnboardingKey automation; // the automation summary card
};

// The Telegram tour for the telegram focus, the web-store tour for the
// wordpress focus, and nothing for the others.
QList<OnboardingStep> buildChannelsOnboardingSteps(ChannelsFocus focus, const ChannelsOnboardingKeys& keys);

// The Instagram home tour; the automation step only with includeAutomation
// (hosts pass true for owners and admins).
QList<OnboardingStep> buildInstagramHomeOnboardingSteps(bool includeAutomation, const InstagramHomeOnboardingKeys& keys);

} // namespace orvanta
