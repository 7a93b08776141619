#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"

#include <QFrame>

#include <optional>

class QPushButton;

namespace orvanta {
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::onboarding {

// Takes over from the quick-setup card once the store can sell: a short
// checklist towards the first real order, with buttons to the pages that
// settle each item. firstSale is the home summary's "first_sale" object
// ("show", "payment_ready", "share_ready", "instagram_username",
// "bot_username"). Texts are Persian in either language.
class FirstSaleDashboardCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstSaleDashboardCard)

public:
    FirstSaleDashboardCard(SessionState& session, Json firstSale, QWidget* parent = nullptr);
    ~FirstSaleDashboardCard() override;

    // The host's new summary: lines and buttons follow it at once.
    void setFirstSale(Json firstSale);
    const Json& firstSale() const { return m_firstSale; }

    const std::optional<QuickSetupStatus>& status() const { return m_status; }
    std::optional<bool> checkoutEnabled() const { return m_checkoutEnabled; }
    bool isShown() const;
    // Whether the checkout-in-DMs line and button apply.
    bool checkoutApplies() const;

    // The addresses the share buttons use.
    static QString botLink(const QString& botUsername);
    static QString instagramProfileLink(const QString& username);

    OwnedTask<> load();

private:
    OwnedTask<> openPage(bool payment);
    void copyBotLink();
    void openInstagram();
    void rebuild();
    QWidget* buildButtons();

    SessionState& m_session;
    Json m_firstSale;
    std::optional<QuickSetupStatus> m_status;
    std::optional<bool> m_checkoutEnabled;
    // The latest load wins.
    PageState* m_state;
    QWidget* m_content = nullptr;
};

} // namespace orvanta::onboarding
