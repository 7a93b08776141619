#pragma once

#include "core/async/owned_task.h"
#include "core/widgets/onboarding_step.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace orvanta {

// The state of a page's tour: its steps, the step shown and whether it runs.
// Emits changed() when a step is ready to be drawn and when the tour ends;
// the host redraws its overlay then (AppOnboardingOverlay::attach does it).
class OnboardingController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingController)

public:
    // Runs before a step is shown, e.g. to scroll its target into view (a
    // member coroutine of the page, ending with it).
    using BeforeStep = std::function<OwnedTask<>(const OnboardingStep&)>;
    // Runs after the tour ended on screen, e.g. to store the completion flag.
    using OnFinish = std::function<QCoro::Task<>()>;

    explicit OnboardingController(QObject* parent = nullptr);
    ~OnboardingController() override;

    // Ignored with no steps or while a tour runs; completes once the first
    // step is on screen.
    OwnedTask<> start(QList<OnboardingStep> steps, BeforeStep beforeStep = {}, OnFinish onFinish = {});
    // The following step, or the end of the tour after the last one or a step marked last.
    OwnedTask<> next();
    OwnedTask<> skip() { return complete(); }
    // Ends the tour (listeners first), then runs and awaits onFinish.
    OwnedTask<> complete();

    bool isActive() const { return m_active; }
    int index() const { return m_index; }
    const QList<OnboardingStep>& steps() const { return m_steps; }
    int totalSteps() const { return int(m_steps.size()); }
    std::optional<OnboardingStep> currentStep() const;

signals:
    void changed();

private:
    OwnedTask<> prepareStep();

    QList<OnboardingStep> m_steps;
    int m_index = 0;
    bool m_active = false;
    BeforeStep m_beforeStep;
    OnFinish m_onFinish;
};

} // namespace orvanta
