#pragma once

// The sample orders beside the hand-written ones, shared by the order routes.

#include "seed_routes.h"

#include <string>

namespace orvanta::devserver {

// Adds the generated orders of the sample stores after their hand-written
// ones, once (locks the mutex).
void seedGeneratedOrders(DevServer& server);
// Whether the order came through a chat, where the customer can be messaged.
bool isChatChannel(const std::string& channel);
// Whether the order still waits for its payment (pending, or confirmed and
// not paid): the one a card payment's receipt can be approved or rejected for.
bool awaitsPayment(const Json& order);

} // namespace orvanta::devserver
