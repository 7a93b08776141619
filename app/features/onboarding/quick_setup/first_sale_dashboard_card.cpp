#include "features/onboarding/quick_setup/first_sale_dashboard_card.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/plain_text_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "features/onboarding/quick_setup/quick_setup_links.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Deployment values: where a bot's and an account's public pages live.
const char telegramPublicHost[] = "https://t.me";
const char instagramWebHost[] = "https://instagram.com";

QWidget* line(const QString& text, bool done)
{
    const AppColors& colors = AppContext::of(nullptr).colors();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("firstSaleLine"));
    row->setProperty("done", done);
    row->setAccessibleName(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    layout->addWidget(done ? new AppIconView(QStringLiteral("check_circle"), 20, colors.primary, AppAssets::IconStyle::Filled)
                           : new AppIconView(QStringLiteral("radio_button_unchecked"), 20, colors.outline));
    layout->addWidget(plainTextLabel(text, "bodyMedium"), 1);
    return row;
}

bool isTrue(const Json& object, const char* key)
{
    return json::field(object, key) == Json(true);
}

QPushButton* actionButton(const QString& text, const char* variant)
{
    auto* button = new QPushButton(text);
    button->setProperty("variant", QString::fromLatin1(variant));
    return button;
}

} // namespace

FirstSaleDashboardCard::FirstSaleDashboardCard(SessionState& session, Json firstSale, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_firstSale(std::move(firstSale))
{
    setObjectName(QStringLiteral("firstSaleDashboardCard"));
    // Persian texts in either language.
    setLayoutDirection(Qt::RightToLeft);
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    setVisible(false);
    load();
}

FirstSaleDashboardCard::~FirstSaleDashboardCard() = default;

QString FirstSaleDashboardCard::botLink(const QString& botUsername)
{
    return QString::fromLatin1(telegramPublicHost) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(botUsername));
}

QString FirstSaleDashboardCard::instagramProfileLink(const QString& username)
{
    return QString::fromLatin1(instagramWebHost) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

void FirstSaleDashboardCard::setFirstSale(Json firstSale)
{
    m_firstSale = std::move(firstSale);
    rebuild();
}

bool FirstSaleDashboardCard::isShown() const
{
    return m_status && m_status->isActivated() && isTrue(m_firstSale, "show");
}

bool FirstSaleDashboardCard::checkoutApplies() const
{
    if (!m_status)
        return false;
    return m_status->isInstagramDm() || m_status->instagramActive
        || !json::text(m_firstSale, "instagram_username").isEmpty();
}

QCoro::Task<> FirstSaleDashboardCard::load()
{
    const QPointer<FirstSaleDashboardCard> self(this);
    const quint64 generation = ++m_generation;
    std::optional<QuickSetupStatus> status;
    try {
        QuickSetupStatus loaded = co_await QuickSetupStatus::load(m_session);
        status = std::move(loaded);
    } catch (...) {
        // Without a status the card stays as it is (hidden until one loads).
    }
    if (!self || generation != m_generation || !status)
        co_return;

    std::optional<bool> checkout;
    const bool hasUsername = m_firstSale.is_object() && m_firstSale.contains("instagram_username")
        && !m_firstSale["instagram_username"].is_null();
    if (status->isInstagramDm() || status->instagramActive || hasUsername) {
        const QString path = QStringLiteral("/channels/instagram/self-serve");
        try {
            const Json answer = co_await m_session.api().get(path);
            const Json data = answer.is_object() && answer.contains("data") && answer["data"].is_object()
                ? answer["data"]
                : Json::object();
            checkout = isTrue(data, "enabled");
        } catch (const ApiException&) {
            // Unknown counts as off.
        }
        if (!self || generation != m_generation)
            co_return;
    }
    m_status = std::move(status);
    m_checkoutEnabled = checkout;
    rebuild();
}

QCoro::Task<> FirstSaleDashboardCard::openPage(bool payment)
{
    const QuickSetupLinks pages = QuickSetupLinks::current();
    const QuickSetupLinks::PageFactory factory = payment ? pages.storePayment : pages.instagramSelfServe;
    Navigator* navigator = Navigator::of(this);
    if (!factory || !navigator)
        co_return;
    const QPointer<FirstSaleDashboardCard> self(this);
    QWidget* page = factory(m_session);
    const QVariant result = co_await navigator->push(page);
    Q_UNUSED(result);
    if (self)
        co_await load();
}

void FirstSaleDashboardCard::copyBotLink()
{
    QGuiApplication::clipboard()->setText(botLink(json::text(m_firstSale, "bot_username")));
    if (SnackBarHost* host = AppContext::of(this).snackBars())
        host->show(QStringLiteral("لینک بات کپی شد"));
}

void FirstSaleDashboardCard::openInstagram()
{
    // The card has no message of its own when the page does not open.
    openExternalUrl(QUrl(instagramProfileLink(json::text(m_firstSale, "instagram_username"))));
}

void FirstSaleDashboardCard::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    if (!isShown()) {
        setVisible(false);
        return;
    }

    const bool applies = checkoutApplies();
    const QString botUsername = json::text(m_firstSale, "bot_username");
    const QString instagramUsername = json::text(m_firstSale, "instagram_username");
    const QuickSetupLinks pages = QuickSetupLinks::current();

    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new AppIconView(QStringLiteral("storefront"), 24, AppContext::of(this).colors().primary));
    head->addWidget(plainTextLabel(QStringLiteral("اولین فروش"), "titleMedium"), 1);
    layout->addLayout(head);
    QLabel* hint = plainTextLabel(QStringLiteral("فروشگاه آماده است. این موارد را برای گرفتن اولین سفارش واقعی چک کنید."),
                                  "bodyMedium");
    hint->setProperty("muted", true);
    layout->addWidget(hint);

    layout->addWidget(line(QStringLiteral("پرداخت فروشگاه (کارت یا زرین\u200Cپال) پر است"), isTrue(m_firstSale, "payment_ready")));
    if (applies)
        layout->addWidget(line(QStringLiteral("خرید در دایرکت روشن است"), m_checkoutEnabled.value_or(false)));
    layout->addWidget(line(QStringLiteral("لینک بات یا اینستاگرام برای مشتری آماده است"), isTrue(m_firstSale, "share_ready")));
    // The card itself goes once the backend stops asking for it.
    layout->addWidget(line(QStringLiteral("هنوز سفارشی نیامده — سفارش آزمایشی نسازید"), false));

    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons);
    flow->setContentsMargins(0, 4, 0, 0);
    if (pages.storePayment) {
        QPushButton* payment = actionButton(QStringLiteral("پرداخت فروشگاه"), "tonal");
        connect(payment, &QPushButton::clicked, this, [this] { openPage(true); });
        flow->addWidget(payment);
    }
    if (applies && pages.instagramSelfServe) {
        QPushButton* checkout = actionButton(QStringLiteral("خرید در دایرکت"), "tonal");
        connect(checkout, &QPushButton::clicked, this, [this] { openPage(false); });
        flow->addWidget(checkout);
    }
    if (!botUsername.isEmpty()) {
        QPushButton* copy = actionButton(QStringLiteral("کپی لینک بات"), "outlined");
        connect(copy, &QPushButton::clicked, this, [this] { copyBotLink(); });
        flow->addWidget(copy);
    }
    if (!instagramUsername.isEmpty()) {
        QPushButton* profile = actionButton(QStringLiteral("صفحه اینستاگرام"), "outlined");
        connect(profile, &QPushButton::clicked, this, [this] { openInstagram(); });
        flow->addWidget(profile);
    }
    if (flow->count() > 0)
        layout->addWidget(buttons);
    else
        delete buttons;

    this->layout()->addWidget(m_content);
    m_content->show();
    setVisible(true);
}

} // namespace orvanta
