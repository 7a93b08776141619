#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/onboarding_step.h"
#include "core/widgets/onboarding_tours.h"
#include "core/widgets/routes.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace orvanta {
class OnboardingController;
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::dashboard {

// The home of a store that sells in Instagram DMs: whether the account is
// connected, today's work, the setup cards, channel health, the automation
// summary and the Instagram tools, with its own tour. Three reads one after
// the other; the answers of the latest load started are the ones shown.
// Shown again (back from a page opened elsewhere), it reads them again
// quietly and redraws only what changed meanwhile.
class InstagramWorkspaceHomePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramWorkspaceHomePage)

public:
    InstagramWorkspaceHomePage(SessionState& session, std::function<void()> onOpenInbox, QWidget* parent = nullptr);
    ~InstagramWorkspaceHomePage() override;

    OwnedTask<> load();
    OwnedTask<> maybeStartTour(bool force = false);

    bool isLoading() const;
    std::optional<QString> error() const;
    bool isConnected() const { return m_connected; }
    const std::optional<QString>& username() const { return m_username; }
    const std::optional<Json>& channelRecord() const { return m_channel; }
    const std::optional<Json>& workToday() const { return m_workToday; }
    const std::optional<Json>& automationStatus() const { return m_automation; }
    OnboardingController& tour() const { return *m_tour; }
    const InstagramHomeOnboardingKeys& tourKeys() const { return m_keys; }
    QToolButton* helpButton() const { return m_help; }
    QToolButton* refreshButton() const { return m_refresh; }
    bool canManage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded
    {
        bool connected = false;
        std::optional<QString> username;
        std::optional<Json> channel;
        std::optional<Json> workToday;
        std::optional<Json> firstSale;
        std::optional<Json> health;
        std::optional<Json> automation;
    };
    // The three reads, one after the other; fails with the channels' refusal.
    static QCoro::Task<Loaded> fetch(SessionState& session);
    void take(Loaded&& loaded);
    bool shows(const Loaded& loaded) const;
    OwnedTask<> recheck();
    void rebuild();
    QWidget* buildContent();
    QWidget* statusCard(QWidget* parent);
    QWidget* workSection(QWidget* parent);
    QWidget* toolsCard(QWidget* parent);
    std::function<void()> opener(RouteId route, const QString& section = {}, bool withRecord = false);
    OwnedTask<> open(RouteId route, QString section, bool withRecord);
    OwnedTask<> beforeStep(const OnboardingStep& step);

    SessionState& m_session;
    std::function<void()> m_onOpenInbox;
    OnboardingController* m_tour;
    InstagramHomeOnboardingKeys m_keys;
    // Only the latest load started writes what it read.
    PageState* m_state;
    // The quiet read when the page is shown again.
    PageState* m_recheck;
    bool m_connected = false;
    std::optional<QString> m_username;
    std::optional<Json> m_channel;
    std::optional<Json> m_workToday;
    std::optional<Json> m_firstSale;
    std::optional<Json> m_health;
    std::optional<Json> m_automation;
    QToolButton* m_help;
    QToolButton* m_refresh;
    QStackedWidget* m_body;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_quickSetupCard;
};

} // namespace orvanta::dashboard
