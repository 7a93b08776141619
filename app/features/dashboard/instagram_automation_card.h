#pragma once

#include "core/json.h"

#include <QFrame>

#include <functional>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::dashboard {

// Which Instagram automations are on, one row each, with the backend's
// warnings below. A row opens the settings page of its automation (when
// that page exists); onChanged runs after that page closes.
class InstagramAutomationStatusCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramAutomationStatusCard)

public:
    InstagramAutomationStatusCard(SessionState& session, const Json& status, std::function<void()> onChanged,
                                  QWidget* parent = nullptr);

private:
    SessionState& m_session;
    std::function<void()> m_onChanged;
};

} // namespace orvanta::dashboard
