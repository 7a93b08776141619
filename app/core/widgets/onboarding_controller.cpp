/*
 * Walks through a tour's steps, running the page's hook before each one and then telling listeners
 * to redraw. start and next both go through prepareStep, while the end of the tour and skip go
 * through complete.
 */
#include "core/widgets/onboarding_controller.h"

#include <QCoroTimer>

#include <chrono>

namespace orvanta {

OnboardingController::OnboardingController(QObject* parent)
    : QObject(parent)
{
}

OnboardingController::~OnboardingController() = default;

std::optional<OnboardingStep> OnboardingController::currentStep() const
{
    if (!m_active || m_index < 0 || m_index >= m_steps.size())
        return std::nullopt;
    return m_steps.at(m_index);
}

OwnedTask<> OnboardingController::start(QList<OnboardingStep> steps, BeforeStep beforeStep, OnFinish onFinish)
{
    if (steps.isEmpty() || m_active)
        co_return;
    m_steps = std::move(steps);
    m_index = 0;
    // Set before the first wait, so that a second start() meanwhile is ignored.
    m_active = true;
    m_beforeStep = std::move(beforeStep);
    m_onFinish = std::move(onFinish);
    co_await prepareStep();
}

OwnedTask<> OnboardingController::next()
{
    const std::optional<OnboardingStep> step = currentStep();
    if (!step)
        co_return;
    // With 4 steps, next() moves on from indexes 0 to 2 and ends the tour at 3.
    if (!step->isLast && m_index < totalSteps() - 1) {
        ++m_index;
        co_await prepareStep();
        co_return;
    }
    co_await complete();
}

OwnedTask<> OnboardingController::complete()
{
    if (!m_active)
        co_return;
    // Cleared before the signal, so listeners find no current step and can remove the overlay.
    m_active = false;
    emit changed();
    // Taken out of the member first, so onFinish may start another tour without its callbacks
    // being wiped.
    OnFinish onFinish = std::move(m_onFinish);
    m_onFinish = nullptr;
    m_beforeStep = nullptr;
    m_steps.clear();
    if (onFinish)
        co_await onFinish();
}

OwnedTask<> OnboardingController::prepareStep()
{
    if (const std::optional<OnboardingStep> step = currentStep()) {
        // A copy: the tour may end (and drop the callback) while it runs.
        const BeforeStep beforeStep = m_beforeStep;
        if (beforeStep)
            co_await beforeStep(*step);
    }
    // Let the layout settle (scrolling, resizes) before the target is measured.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    emit changed();
}

} // namespace orvanta
