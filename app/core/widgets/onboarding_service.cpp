/*
 * Stores the finished state of each tour as a boolean preference under a key made of the tour's
 * prefix and the user's id.
 */
#include "core/widgets/onboarding_service.h"

#include "core/prefs/prefs.h"

namespace orvanta {

QString OnboardingService::prefKey(OnboardingTour tour, qint64 userId)
{
    QString prefix;
    // Changing a prefix makes finished tours count as not completed, since the old flags are no
    // longer looked up.
    switch (tour) {
    case OnboardingTour::channels:
        prefix = QStringLiteral("channels_onboarding_v1_");
        break;
    case OnboardingTour::channelsWordpress:
        prefix = QStringLiteral("channels_wordpress_onboarding_v1_");
        break;
    case OnboardingTour::instagramHome:
        prefix = QStringLiteral("instagram_home_onboarding_v1_");
        break;
    }
    return prefix + QString::number(userId);
}

QCoro::Task<bool> OnboardingService::isCompleted(OnboardingTour tour, qint64 userId)
{
    co_return Prefs::current().boolean(prefKey(tour, userId)).value_or(false);
}

QCoro::Task<> OnboardingService::markCompleted(OnboardingTour tour, qint64 userId)
{
    Prefs::current().setBoolean(prefKey(tour, userId), true);
    // Makes this a coroutine; the flag is already written when the call returns.
    co_return;
}

} // namespace orvanta
