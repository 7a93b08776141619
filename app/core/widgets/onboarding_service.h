#pragma once

#include <QCoroTask>
#include <QString>

namespace orvanta {

enum class OnboardingTour { channels, channelsWordpress, instagramHome };

// Whether a user has finished (or skipped) a tour: one flag per tour and
// user in the preferences (Prefs::current()).
class OnboardingService final
{
public:
    // "channels_onboarding_v1_42" and the like.
    static QString prefKey(OnboardingTour tour, qint64 userId);

    // A missing flag counts as not completed.
    static QCoro::Task<bool> isCompleted(OnboardingTour tour, qint64 userId);
    static QCoro::Task<> markCompleted(OnboardingTour tour, qint64 userId);

    OnboardingService() = delete;
};

} // namespace orvanta
