/*
 * Draws a card with the setup's product and channel checks and keeps it in line with the loaded
 * status. load() puts its result in m_status, and each change signalled by m_state runs rebuild(),
 * which drops the old content and either hides the card or builds it anew. Clicks go through
 * act(), which launches openSetup() or dismiss(). Both hold m_actions, do their work, load again
 * and then tell the host through m_onChanged.
 */
#include "features/onboarding/quick_setup/quick_setup_dashboard_card.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_page.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/onboarding/quick_setup/quick_setup_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::onboarding {

namespace {

using quick_setup::CheckStyle;
using quick_setup::persianLabel;

} // namespace

QuickSetupDashboardCard::QuickSetupDashboardCard(SessionState& session, std::function<void()> onChanged, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_onChanged(std::move(onChanged))
    , m_state(new PageState(this))
    , m_actions(new PageActions(this))
{
    quick_setup::makeCard(this, QStringLiteral("quickSetupDashboardCard"));
    // Connected before the first load below, so that load's changes already reach rebuild().
    connect(m_state, &PageState::changed, this, [this] { rebuild(); });
    // Another store has a setup of its own; the card hides itself while it has nothing to show.
    followStore(this, m_session.api(), [this] { launch(this, load(), {.context = QStringLiteral("quick-setup card: load")}); }, true);
    launch(this, load(), {.context = QStringLiteral("quick-setup card: load")});
}

QuickSetupDashboardCard::~QuickSetupDashboardCard() = default;

bool QuickSetupDashboardCard::isLoading() const
{
    // A failed reload leaves the earlier m_status in place, so a value alone is not enough: the
    // error check keeps the old one off the screen.
    return !m_status || m_state->isFetching() || m_state->hasError();
}

bool QuickSetupDashboardCard::isShown() const
{
    // isLoading() must come first: it is true while m_status is empty, which keeps the dereference
    // valid.
    return !isLoading() && m_status->shouldShowDashboardCard();
}

OwnedTask<> QuickSetupDashboardCard::load()
{
    // The latest load wins, e.g. after a store switch during a load. Nothing to
    // remind of when the status cannot be read: the card stays hidden.
    co_await m_state->load(
        LoadMode::quiet, [this] { return QuickSetupStatus::loadOrNone(m_session); },
        [](const std::optional<QuickSetupStatus>& status) {
            // An empty result becomes an exception, so the load ends as an error and m_status is
            // not overwritten.
            if (!status)
                answer::throwUnreadable();
            return *status;
        },
        [this](QuickSetupStatus&& status) { m_status = std::move(status); });
}

// Runs a member coroutine as a task launched on this card; what only names the action in the
// launch context.
void QuickSetupDashboardCard::act(Action action, const char* what)
{
    launch(this, (this->*action)(), {.context = QStringLiteral("quick-setup card: ") + QString::fromLatin1(what)});
}

OwnedTask<> QuickSetupDashboardCard::openSetup()
{
    // One action at a time.
    const BusyScope busy = m_actions->hold();
    // A click while another action holds the scope ends here without effect. Otherwise the scope
    // lasts until the coroutine ends, reload and callback included.
    if (!busy)
        co_return;
    OwnedTask<> setup = QuickSetupPage::open(this, m_session, true, {});
    co_await std::move(setup);
    // The wizard may have changed the setup, so the status is read again before the host hears of
    // it.
    co_await load();
    if (m_onChanged)
        m_onChanged();
}

OwnedTask<> QuickSetupDashboardCard::dismiss()
{
    const BusyScope busy = m_actions->hold();
    if (!busy)
        co_return;
    // If this throws, the reload and the callback are skipped and the card stays as it was.
    co_await QuickSetupService::markDismissed(m_session);
    co_await load();
    if (m_onChanged)
        m_onChanged();
}

QLayout* QuickSetupDashboardCard::buildHead()
{
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new AppIconView(QStringLiteral("rocket_launch"), 24, AppContext::of(this).colors().primary));
    head->addWidget(persianLabel(QStringLiteral("راه\u200Cاندازی فروشگاه"), ui::TextStyle::titleMedium), 1);
    // Set again on each build, so rebuild() has to clear the old pointer before it calls
    // buildHead().
    m_dismiss = ui::iconButton(QStringLiteral("close"), QStringLiteral("دیگر نشان نده"));
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    m_dismiss->setIconSize(QSize(20, 20));
    connect(m_dismiss, &QToolButton::clicked, this, [this] { act(&QuickSetupDashboardCard::dismiss, "dismiss"); });
    head->addWidget(m_dismiss);
    return head;
}

void QuickSetupDashboardCard::rebuild()
{
    if (m_content) {
        // Possibly inside a click on one of its buttons.
        m_content->hide();
        m_content->deleteLater();
    }
    // The old widgets may still await deletion, so the pointers the accessors return are cleared
    // first; they stay null while the card is hidden.
    m_content = nullptr;
    m_continue = nullptr;
    m_dismiss = nullptr;
    if (!isShown()) {
        setVisible(false);
        return;
    }

    const bool dm = m_status->isInstagramDm();
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(buildHead());
    layout->addWidget(persianLabel(dm ? QStringLiteral("برای شروع فروش در اینستاگرام، حساب خود را وصل کنید.")
                                      : QStringLiteral("برای شروع فروش، محصول و حداقل یک کانال لازم است."),
                                   ui::TextStyle::bodyMedium, quick_setup::Tone::muted));
    const QString line = QStringLiteral("checkLine");
    layout->addWidget(quick_setup::checkLine(QStringLiteral("افزودن محصول"), m_status->hasProduct, line, CheckStyle::marked));
    // A DM store is checked on Instagram alone, others on any ready channel. With hasProduct true
    // and instagramActive false, a DM store's lines get true and then false.
    if (dm)
        layout->addWidget(
            quick_setup::checkLine(QStringLiteral("اتصال اینستاگرام"), m_status->instagramActive, line, CheckStyle::marked));
    else
        layout->addWidget(
            quick_setup::checkLine(QStringLiteral("اتصال کانال فروش"), m_status->anyChannelReady(), line, CheckStyle::marked));

    m_continue = ui::button(QStringLiteral("ادامه راه\u200Cاندازی"), ui::ButtonKind::tonal);
    connect(m_continue, &QPushButton::clicked, this, [this] { act(&QuickSetupDashboardCard::openSetup, "open the wizard"); });
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_continue);
    actions->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(actions);

    // The local layout hides QWidget::layout(), hence this->: the card's own layout takes the new
    // content.
    this->layout()->addWidget(m_content);
    m_content->show();
    setVisible(true);
}

} // namespace orvanta::onboarding
