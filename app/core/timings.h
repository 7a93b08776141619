#pragma once

#include <chrono>

namespace orvanta {

// Every interval of the client in one place, so tests can shorten them.
struct AppTimings
{
    std::chrono::milliseconds apiHedge{3000};
    std::chrono::milliseconds apiAttemptLimit{12000};
    std::chrono::milliseconds newOrderPoll{25000};
    std::chrono::milliseconds updateCheck{1800 * 1000};
    std::chrono::milliseconds otpResendCooldown{60 * 1000};
    // The sign-in card fading and sliding between its two steps.
    std::chrono::milliseconds loginStepTransition{420};
    // The same deep link again within this is taken once.
    std::chrono::milliseconds deepLinkRepeat{1000};
    // The pause after typing in the product search before it reloads.
    std::chrono::milliseconds productSearchDebounce{350};
    // Between two polls of a queued catalog job.
    std::chrono::milliseconds catalogJobPoll{800};
    // A hosted shop builder's running sync is asked about this often.
    std::chrono::milliseconds syncPoll{2000};
    // The pause before a tour step, and the scroll that brings its target into view.
    std::chrono::milliseconds tourStepPause{280};
    // The product importer's requests to outside sites: the limit of its HTTP
    // client, and the shorter one the marketplaces' requests keep.
    std::chrono::milliseconds importRequestLimit{25000};
    std::chrono::milliseconds importMarketplaceLimit{12000};
    // The Instagram inbox's list and an open chat ask for what changed this often.
    std::chrono::milliseconds inboxListPoll{3000};
    std::chrono::milliseconds chatPoll{2000};
    // Selling on Instagram: the pause after typing in a catalog picker's
    // search; the connect page's watch for the account after the browser
    // opened (every poll, and between the checks after the app comes back);
    // the walkthrough's slide between steps.
    std::chrono::milliseconds pickerSearchDebounce{300};
    std::chrono::milliseconds instagramConnectPoll{2000};
    std::chrono::milliseconds instagramResumeRetry{900};
    std::chrono::milliseconds walkthroughSlide{320};

    static AppTimings& current();
};

// Swaps in other timings for the life of a test.
class ScopedTimings
{
public:
    explicit ScopedTimings(const AppTimings& timings)
        : m_saved(AppTimings::current())
    {
        AppTimings::current() = timings;
    }
    ~ScopedTimings() { AppTimings::current() = m_saved; }
    ScopedTimings(const ScopedTimings&) = delete;
    ScopedTimings& operator=(const ScopedTimings&) = delete;

private:
    AppTimings m_saved;
};

} // namespace orvanta
