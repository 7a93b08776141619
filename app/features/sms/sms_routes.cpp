#include "features/sms/sms_routes.h"

#include "core/widgets/routes.h"
#include "features/sms/sms_marketing_page.h"
#include "features/sms/store_sms_wallet_page.h"

namespace orvanta::sms {

void registerSmsRoutes()
{
    // Pushed, never embedded; a page that shows the wallet inside its body builds it itself.
    Routes::addPage(RouteId::smsWallet, [](const RouteArgs& a) -> QWidget* { return new StoreSmsWalletPage(*a.session, false); });
    Routes::addPage(RouteId::smsMarketing, [](const RouteArgs& a) -> QWidget* { return new SmsMarketingPage(*a.session); });
}

} // namespace orvanta::sms
