#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::onboarding {

// The pages of other areas that quick setup and its cards open, read from the
// route registry: a step or card offers an action only while its page is
// registered, so nothing leads nowhere.
struct QuickSetupLinks
{
    using PageFactory = std::function<QWidget*(SessionState&)>;

    PageFactory productForm;        // a new product (closes with true after a later save)
    PageFactory productImport;      // quick product import (closes with true after a save)
    PageFactory telegramConnect;    // the Telegram bot's connect page, no channel record
    PageFactory baleConnect;        // the Bale bot's connect page, no channel record
    PageFactory instagramConnect;   // the Instagram connect page, no channel record
    PageFactory wordpressChannels;  // the channels hub on its web-store section
    PageFactory storePayment;       // the store's payment settings
    PageFactory instagramSelfServe; // checkout in Instagram DMs

    static QuickSetupLinks current();
};

} // namespace orvanta::onboarding
