#pragma once

namespace orvanta::sms {

// The SMS wallet (with its sending settings and own gateway) and the SMS campaigns.
void registerSmsRoutes();

} // namespace orvanta::sms
