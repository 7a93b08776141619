#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/routes.h"
#include "features/dashboard/dashboard_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class NewOrderAlert;
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::dashboard {

// The store's home in the full workspace: the summary of a period (today, 7
// or 30 days) on two tabs, a summary and reports, with the new-order alert
// and its sound switch. The header and the tabs stay while a load runs; only
// the body shows the loading or error view. Loads may overlap (a quiet reload
// on a new order beside one the user started): the latest started wins.
class DashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardPage)

public:
    // Opens on the period given ("today", "7d" or "30d"; "7d" for anything
    // else), on the reports tab when ":reports" follows it.
    explicit DashboardPage(SessionState& session, const QString& period = {}, QWidget* parent = nullptr);
    // Shows a summary it is given, without loading or polling (previews and
    // benchmarks).
    DashboardPage(SessionState& session, Json summary, QWidget* parent = nullptr);
    ~DashboardPage() override;

    // The summary request and the wallet merge; fails with the dashboard's
    // own message when the answer is unusable.
    static QCoro::Task<Json> fetchSummary(SessionState& session, QString period);

    OwnedTask<> load(bool quiet = false);
    void setPeriod(const QString& period);
    void toggleSound();
    void openKnowledgeBase();

    const QString& period() const { return m_period; }
    const std::optional<Json>& data() const { return m_data; }
    bool soundEnabled() const { return m_soundEnabled; }
    PageState& state() const { return *m_state; }
    NewOrderAlert* newOrderAlert() const { return m_alert; }
    QTabBar* tabBar() const { return m_tabs; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* soundButton() const { return m_sound; }
    // Capabilities in force and the manager check.
    Json capabilities() const;
    bool canManage() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFrame();
    // What the shell hands back after rebuilding its tab: the period and the tab shown.
    void carrySection();
    void applyState();
    void rebuildTabs();
    // The reports tab is built when it is first shown: its charts load Qt
    // Charts, which a user who stays on the summary never needs.
    void refreshReports();
    QWidget* buildSummary();
    QWidget* buildReports();
    QLayout* periodChips(QWidget* tab);
    QLayout* workTodaySection(const Json& caps, QWidget* tab);
    QWidget* cardsBlock(const QList<dashboard::KpiFigure>& figures, QWidget* parent);
    QList<QWidget*> kpiCards(const QList<dashboard::KpiFigure>& figures, QWidget* parent);
    // A tap that opens a page of another area; none when that area has no page yet.
    std::function<void()> opener(std::optional<RouteId> route, const QString& section = {});
    OwnedTask<> open(RouteId route, QString section);
    QWidget* setupCards(QWidget* parent);
    OwnedTask<> runKnowledgeBase();
    void updateSoundButton();
    // The scroll area of the tab chosen; none before the first tabs.
    QScrollArea* currentTab() const;
    void makeTabAreas();

    SessionState& m_session;
    PageState* m_state;
    NewOrderAlert* m_alert = nullptr;
    std::optional<Json> m_data;
    QString m_period = QStringLiteral("7d");
    bool m_soundEnabled = true;
    bool m_tabsStale = false;
    bool m_reportsStale = true;
    // The store whose summary is shown; another one on show means a reload.
    std::optional<qint64> m_shownStore;
    QTabBar* m_tabs = nullptr;
    QToolButton* m_sound;
    QToolButton* m_refresh;
    QStackedWidget* m_body;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QScrollArea* m_summaryScroll = nullptr;
    QScrollArea* m_reportsScroll = nullptr;
    QPointer<QWidget> m_quickSetupCard;
    QPointer<QWidget> m_firstSaleCard;
    Json m_firstSaleShown;
};

} // namespace orvanta::dashboard
