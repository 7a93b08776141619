#include "features/onboarding/quick_setup/quick_setup_dashboard_card.h"

#include "core/api/api_client.h"
#include "core/extensions/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/plain_text_label.h"
#include "core/widgets/snack_bar_host.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// A done line is checked and struck through; an open one is dimmed.
QWidget* checkLine(const QString& text, bool done)
{
    const AppColors& colors = AppContext::of(nullptr).colors();
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("checkLine"));
    line->setProperty("done", done);
    line->setAccessibleName(text);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    layout->addWidget(done ? new AppIconView(QStringLiteral("check_circle"), 20, colors.primary, AppAssets::IconStyle::Filled)
                           : new AppIconView(QStringLiteral("radio_button_unchecked"), 20, colors.outline));
    QLabel* label = plainTextLabel(text, "bodyMedium");
    if (done) {
        QFont font = label->font();
        font.setStrikeOut(true);
        label->setFont(font);
    } else {
        auto* dim = new QGraphicsOpacityEffect(line);
        dim->setOpacity(0.7);
        line->setGraphicsEffect(dim);
    }
    layout->addWidget(label, 1);
    return line;
}

} // namespace

QuickSetupDashboardCard::QuickSetupDashboardCard(SessionState& session, std::function<void()> onChanged, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("quickSetupDashboardCard"));
    // Persian texts in either language.
    setLayoutDirection(Qt::RightToLeft);
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    setVisible(false);
    load();
}

QuickSetupDashboardCard::~QuickSetupDashboardCard() = default;

bool QuickSetupDashboardCard::isShown() const
{
    return !m_loading && m_status && m_status->shouldShowDashboardCard();
}

void QuickSetupDashboardCard::syncStore()
{
    if (m_session.api().storeId() != m_loadedStoreId)
        load();
}

QCoro::Task<> QuickSetupDashboardCard::load()
{
    const QPointer<QuickSetupDashboardCard> self(this);
    const quint64 generation = ++m_generation;
    m_loadedStoreId = m_session.api().storeId();
    m_loading = true;
    rebuild();
    std::optional<QuickSetupStatus> status;
    try {
        QuickSetupStatus loaded = co_await QuickSetupStatus::load(m_session);
        status = std::move(loaded);
    } catch (...) {
        // Nothing to remind of when the status cannot be read: the card stays hidden.
    }
    // The latest load wins, e.g. after a store switch during a load.
    if (!self || generation != m_generation || !status)
        co_return;
    m_status = std::move(status);
    m_loading = false;
    rebuild();
}

QCoro::Task<> QuickSetupDashboardCard::openSetup()
{
    if (m_acting)
        co_return;
    const QPointer<QuickSetupDashboardCard> self(this);
    m_acting = true;
    QCoro::Task<> setup = QuickSetupPage::open(this, m_session, true, {});
    co_await std::move(setup);
    if (!self)
        co_return;
    m_acting = false;
    co_await load();
    if (self && m_onChanged)
        m_onChanged();
}

QCoro::Task<> QuickSetupDashboardCard::dismiss()
{
    if (m_acting)
        co_return;
    const QPointer<QuickSetupDashboardCard> self(this);
    m_acting = true;
    bool saved = true;
    try {
        co_await QuickSetupService::markDismissed(m_session);
    } catch (...) {
        saved = false;
    }
    if (!self)
        co_return;
    m_acting = false;
    if (!saved) {
        if (SnackBarHost* host = AppContext::of(this).snackBars())
            host->show(QStringLiteral("ذخیره انجام نشد. دوباره تلاش کنید."));
        co_return;
    }
    co_await load();
    if (self && m_onChanged)
        m_onChanged();
}

void QuickSetupDashboardCard::rebuild()
{
    if (m_content) {
        // Possibly inside a click on one of its buttons.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_continue = nullptr;
    m_dismiss = nullptr;
    if (!isShown()) {
        setVisible(false);
        return;
    }

    const bool dm = m_status->isInstagramDm();
    const AppColors& colors = AppContext::of(this).colors();
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new AppIconView(QStringLiteral("rocket_launch"), 24, colors.primary));
    head->addWidget(plainTextLabel(QStringLiteral("راه\u200Cاندازی فروشگاه"), "titleMedium"), 1);
    m_dismiss = new QToolButton;
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(AppAssets::icon(QStringLiteral("close")));
    m_dismiss->setIconSize(QSize(20, 20));
    m_dismiss->setToolTip(QStringLiteral("دیگر نشان نده"));
    m_dismiss->setAccessibleName(m_dismiss->toolTip());
    connect(m_dismiss, &QToolButton::clicked, this, [this] { dismiss(); });
    head->addWidget(m_dismiss);
    layout->addLayout(head);

    QLabel* hint = plainTextLabel(dm ? QStringLiteral("برای شروع فروش در اینستاگرام، حساب خود را وصل کنید.")
                                  : QStringLiteral("برای شروع فروش، محصول و حداقل یک کانال لازم است."),
                                  "bodyMedium");
    hint->setProperty("muted", true);
    layout->addWidget(hint);
    layout->addWidget(checkLine(QStringLiteral("افزودن محصول"), m_status->hasProduct));
    if (dm)
        layout->addWidget(checkLine(QStringLiteral("اتصال اینستاگرام"), m_status->instagramActive));
    else
        layout->addWidget(checkLine(QStringLiteral("اتصال کانال فروش"), m_status->anyChannelReady()));

    m_continue = new QPushButton(QStringLiteral("ادامه راه\u200Cاندازی"));
    m_continue->setProperty("variant", QStringLiteral("tonal"));
    connect(m_continue, &QPushButton::clicked, this, [this] { openSetup(); });
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_continue);
    actions->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(actions);

    this->layout()->addWidget(m_content);
    m_content->show();
    setVisible(true);
}

} // namespace orvanta
