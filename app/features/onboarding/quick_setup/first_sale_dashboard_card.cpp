/*
 * Shows a checklist for getting the first order, with buttons for the steps that apply. It draws
 * on two sources: the first-sale record handed in by the owner, and the setup status with the
 * Instagram checkout state, which the card loads itself on construction. Either one changing leads
 * to rebuild(), which decides through isShown() whether the card is visible and then makes its
 * content anew. After a page opened from the card closes, the loaded part is read again.
 */
#include "features/onboarding/quick_setup/first_sale_dashboard_card.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/onboarding/quick_setup/quick_setup_links.h"
#include "features/onboarding/quick_setup/quick_setup_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include "config/app_config.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::onboarding {

namespace {

// Deployment value: where an account's public pages live (bots: AppConfig).
const char instagramWebHost[] = "https://instagram.com";

// Only a JSON true counts; a missing field, null, a number or the text "true" all read as false.
bool isTrue(const Json& object, const char* key)
{
    return json::field(object, key) == Json(true);
}

QWidget* line(const QString& text, bool done)
{
    return quick_setup::checkLine(text, done, QStringLiteral("firstSaleLine"));
}

QString selfServePath()
{
    return QStringLiteral("/channels/instagram/self-serve");
}

// Whether the Instagram checkout is on; unknown counts as off.
QCoro::Task<std::optional<bool>> checkoutOf(SessionState& session)
{
    std::optional<Json> answer;
    // An ApiException leaves the answer empty, which is returned as unknown. A failed checkout
    // read therefore does not stop the card from showing its status.
    try {
        answer = co_await session.api().get(selfServePath());
    } catch (const ApiException&) {
    }
    if (!answer)
        co_return std::nullopt;
    const Json& data = json::field(*answer, "data");
    // An answer whose data is not an object reads as off, not as unknown.
    co_return isTrue(data.is_object() ? data : Json::object(), "enabled");
}

// Keeps both results together so that the card applies them in one step and never draws a new
// status with an old checkout state.
struct CardState
{
    QuickSetupStatus status;
    std::optional<bool> checkout;
};

// The store's status and, where the Instagram checkout applies, whether it
// is on; none without a status.
QCoro::Task<std::optional<CardState>> cardStateOf(SessionState& session, bool hasUsername)
{
    std::optional<QuickSetupStatus> status = co_await QuickSetupStatus::loadOrNone(session);
    if (!status)
        co_return std::nullopt;
    std::optional<bool> checkout;
    // The second request is sent only where the checkout matters, after the status has told so;
    // otherwise the value stays unknown.
    if (status->isInstagramDm() || status->instagramActive || hasUsername)
        checkout = co_await checkoutOf(session);
    co_return CardState{std::move(*status), checkout};
}

} // namespace

FirstSaleDashboardCard::FirstSaleDashboardCard(SessionState& session, Json firstSale, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_firstSale(std::move(firstSale))
    , m_state(new PageState(this))
{
    quick_setup::makeCard(this, QStringLiteral("firstSaleDashboardCard"));
    launch(this, load(), {.context = QStringLiteral("first-sale card: load")});
}

FirstSaleDashboardCard::~FirstSaleDashboardCard() = default;

QString FirstSaleDashboardCard::botLink(const QString& botUsername)
{
    // Percent-encoding keeps the name within one path segment: "a/b" becomes "a%2Fb". The encoded
    // bytes are plain ASCII, so fromLatin1() loses nothing.
    return AppConfig::telegramLinkHost() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(botUsername));
}

QString FirstSaleDashboardCard::instagramProfileLink(const QString& username)
{
    return QString::fromLatin1(instagramWebHost) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

// Redraws from the new record with the status already held and sends no request. Before a status
// has loaded, the card stays hidden whatever the record says.
void FirstSaleDashboardCard::setFirstSale(Json firstSale)
{
    m_firstSale = std::move(firstSale);
    rebuild();
}

bool FirstSaleDashboardCard::isShown() const
{
    // Needs all three: a loaded status, a store that is activated, and a record that asks for the
    // card.
    return m_status && m_status->isActivated() && isTrue(m_firstSale, "show");
}

bool FirstSaleDashboardCard::checkoutApplies() const
{
    if (!m_status)
        return false;
    return m_status->isInstagramDm() || m_status->instagramActive
        || !json::text(m_firstSale, "instagram_username").isEmpty();
}

OwnedTask<> FirstSaleDashboardCard::load()
{
    const bool hasUsername = m_firstSale.is_object() && m_firstSale.contains("instagram_username")
        && !m_firstSale["instagram_username"].is_null();
    // Without a status the card stays as it is (hidden until one loads).
    co_await m_state->load(
        LoadMode::quiet, [this, hasUsername] { return cardStateOf(m_session, hasUsername); },
        [](const std::optional<CardState>& state) {
            // Turning a missing status into an exception makes this a failed load, so the step
            // below does not run and the earlier status stays in place.
            if (!state)
                answer::throwUnreadable();
            return *state;
        },
        [this](CardState&& state) {
            m_status = std::move(state.status);
            m_checkoutEnabled = state.checkout;
            rebuild();
        });
}

OwnedTask<> FirstSaleDashboardCard::openPage(bool payment)
{
    const QuickSetupLinks pages = QuickSetupLinks::current();
    const QuickSetupLinks::PageFactory factory = payment ? pages.storePayment : pages.instagramSelfServe;
    Navigator* navigator = Navigator::of(this);
    // A page without a registered factory, or a card outside a navigator, makes this a silent
    // no-op.
    if (!factory || !navigator)
        co_return;
    // Waits until the page is closed, then reloads, since the user may have changed settings
    // there. The reload renews the status and the checkout state; the payment and share lines
    // follow m_firstSale and change through setFirstSale().
    const QVariant result = co_await navigator->push(factory(m_session));
    Q_UNUSED(result);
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
    launch(this, openExternalUrl(QUrl(instagramProfileLink(json::text(m_firstSale, "instagram_username")))),
           {.context = QStringLiteral("first-sale card: open Instagram")});
}

void FirstSaleDashboardCard::rebuild()
{
    // Deletion waits for the event loop, so the old content is hidden at once; otherwise it would
    // show beside the new content until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Cleared before the early return below, or the next rebuild would touch a widget that has
    // since been deleted.
    m_content = nullptr;
    if (!isShown()) {
        setVisible(false);
        return;
    }

    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new AppIconView(QStringLiteral("storefront"), 24, AppContext::of(this).colors().primary));
    head->addWidget(quick_setup::persianLabel(QStringLiteral("اولین فروش"), ui::TextStyle::titleMedium), 1);
    layout->addLayout(head);
    layout->addWidget(quick_setup::persianLabel(
        QStringLiteral("فروشگاه آماده است. این موارد را برای گرفتن اولین سفارش واقعی چک کنید."), ui::TextStyle::bodyMedium,
        quick_setup::Tone::muted));

    layout->addWidget(line(QStringLiteral("پرداخت فروشگاه (کارت یا زرین\u200Cپال) پر است"), isTrue(m_firstSale, "payment_ready")));
    // An unknown checkout state is shown as not done, the same as one that is off.
    if (checkoutApplies())
        layout->addWidget(line(QStringLiteral("خرید در دایرکت روشن است"), m_checkoutEnabled.value_or(false)));
    layout->addWidget(line(QStringLiteral("لینک بات یا اینستاگرام برای مشتری آماده است"), isTrue(m_firstSale, "share_ready")));
    // The card itself goes once the backend stops asking for it.
    layout->addWidget(line(QStringLiteral("هنوز سفارشی نیامده — سفارش آزمایشی نسازید"), false));
    if (QWidget* buttons = buildButtons())
        layout->addWidget(buttons);

    // The local variable hides the method of the same name, hence this->. The content is added
    // only when complete.
    this->layout()->addWidget(m_content);
    m_content->show();
    setVisible(true);
}

QWidget* FirstSaleDashboardCard::buildButtons()
{
    const QuickSetupLinks pages = QuickSetupLinks::current();
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons);
    flow->setContentsMargins(0, 4, 0, 0);
    // The reference captures serve only while this method runs. The handlers that outlive it
    // capture just the card, which is also the connection's context, so they end with it.
    const auto add = [&](const QString& text, ui::ButtonKind kind, std::function<void()> onPressed) {
        QPushButton* button = ui::button(text, kind, {}, buttons);
        connect(button, &QPushButton::clicked, this, std::move(onPressed));
        flow->addWidget(button);
    };
    if (pages.storePayment)
        add(QStringLiteral("پرداخت فروشگاه"), ui::ButtonKind::tonal,
            [this] { launch(this, openPage(true), {.context = QStringLiteral("first-sale card: payment")}); });
    // Needs both a store the checkout applies to, as for the checklist line, and a page to open.
    if (checkoutApplies() && pages.instagramSelfServe)
        add(QStringLiteral("خرید در دایرکت"), ui::ButtonKind::tonal,
            [this] { launch(this, openPage(false), {.context = QStringLiteral("first-sale card: checkout")}); });
    if (!json::text(m_firstSale, "bot_username").isEmpty())
        add(QStringLiteral("کپی لینک بات"), ui::ButtonKind::outlined, [this] { copyBotLink(); });
    if (!json::text(m_firstSale, "instagram_username").isEmpty())
        add(QStringLiteral("صفحه اینستاگرام"), ui::ButtonKind::outlined, [this] { openInstagram(); });
    // With no button to offer, the parentless container is deleted here and null returned, so
    // rebuild() adds no empty row. Otherwise the content's layout gives it a parent.
    if (flow->count() > 0)
        return buttons;
    delete buttons;
    return nullptr;
}

} // namespace orvanta::onboarding
