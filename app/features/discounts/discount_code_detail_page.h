#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/app_page.h"

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::discounts {

// One stored discount code: its state, kind and channel, usage figures,
// conditions and latest uses; opens the form and copies the invitation.
class DiscountCodeDetailPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountCodeDetailPage)

public:
    DiscountCodeDetailPage(SessionState& session, qint64 id, QWidget* parent = nullptr);
    ~DiscountCodeDetailPage() override;

    OwnedTask<> edit();
    void copyInvite();

    const std::optional<Json>& code() const { return m_code; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* copyButton() const { return m_copy; }
    QWidget* body() const { return m_body; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    SessionState& m_session;
    qint64 m_id;
    std::optional<Json> m_code;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_copy = nullptr;
};

} // namespace orvanta::discounts
