#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace orvanta {

// A handle on an element of a page that a tour spotlights. The page makes
// its keys once and attaches each to its element, again whenever it builds
// the element anew; steps keep the key, so they always find the live one.
class OnboardingKey final
{
public:
    OnboardingKey()
        : m_slot(std::make_shared<QPointer<QWidget>>())
    {
    }

    void attach(QWidget* widget) const { *m_slot = widget; }
    QWidget* widget() const { return m_slot->data(); }

    friend bool operator==(const OnboardingKey& a, const OnboardingKey& b) { return a.m_slot == b.m_slot; }

private:
    std::shared_ptr<QPointer<QWidget>> m_slot;
};

// One card of a tour. Without a target the card is centred and nothing is
// spotlighted; a step marked last ends the tour even when more follow.
struct OnboardingStep
{
    QString id;
    QString title;
    QString body;
    std::optional<OnboardingKey> target = std::nullopt;
    bool isLast = false;
};

} // namespace orvanta
