#pragma once

#include "core/widgets/onboarding_tours.h"
#include "core/widgets/routes.h"
#include "features/channels/channels_hub_data.h"

#include <functional>
#include <optional>

class QWidget;

namespace orvanta::channels {

// What the hub does after a page it pushed was closed.
enum class OnReturn { nothing, reload, reloadWhenTrue };

// How the bot and Instagram bodies leave the hub.
struct HubBodyActions
{
    using Opener = std::function<void()>;
    // The opener of another area's page, or none while nobody registered it:
    // its tile stays hidden. channel is handed to the connect pages.
    std::function<std::optional<Opener>(RouteId id, bool bale, const Json& channel, OnReturn onReturn)> route;
    Opener openPosts;
};

// The bodies of the telegram, bale and instagram focuses: the heading, the
// intro, the health banner, the status block and the entry tiles. They only
// read the hub's data; building them again is how they follow it.
QWidget* buildTelegramBody(const ChannelsHubData& data, const ChannelsOnboardingKeys& keys, const HubBodyActions& actions);
QWidget* buildBaleBody(const ChannelsHubData& data, const HubBodyActions& actions);
QWidget* buildInstagramBody(const ChannelsHubData& data, const HubBodyActions& actions);

} // namespace orvanta::channels
