// The quick-setup wizard's steps, its two home cards and a tour step.
#include "snapshot_registry.h"

#include "core/session/session_state.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/navigator.h"
#include "dev_server.h"
#include "core/widgets/app_onboarding_overlay.h"
#include "core/widgets/onboarding_controller.h"
#include "core/widgets/onboarding_tours.h"
#include "features/onboarding/quick_setup/first_sale_dashboard_card.h"
#include "features/onboarding/quick_setup/quick_setup_dashboard_card.h"
#include "core/widgets/routes.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvanta::onboarding;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;
using snapshot::Environment;

namespace {

// Brings the setup wizard, its home cards and a tour to chosen points by preparing what lies
// behind them and then using the real widgets. What the store holds comes from scripted server
// answers, and how far the owner got comes from marks set through QuickSetupService. Both have to
// be in place before the page is built, so a screen signs in, scripts, marks, and only then places
// the wizard and presses its buttons. Tasks in between are run to their end, so that each step
// finds the result of the one before.
template<typename Task>
void drive(Task task)
{
    // The tasks advance through the event loop, so blocking here would keep them from ever
    // finishing. Each pass handles events for at most 10 ms before the task is checked again. The
    // result is not read: this suits steps called for their effect.
    while (!task.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A number the sample data does not know signs up: no name, no store.
void signInNewUser(Environment& env)
{
    // The code is requested before it is checked, and it is taken from the server's own options,
    // so a changed login code needs no change here.
    const QString phone = QStringLiteral("09125550101");
    drive(env.session.sendOtp(phone));
    drive(env.session.verifyOtp(phone, QString::fromStdString(env.server.options().loginCode)));
}

// Only the total carries the product count; the list itself stays empty. With 4 products the
// answer is an empty data array and a total of 4, so no product rows have to be made up. Call it
// before the page is placed, so that its first load already meets these answers.
void scriptStore(Environment& env, int products, Json channels = Json::array(), Json keys = Json::array())
{
    env.server.script("GET", "/products", Reply::json(Json{{"data", Json::array()}, {"total", products}}));
    env.server.script("GET", "/channels", Reply::json(Json{{"data", channels}}));
    env.server.script("GET", "/stores/current/api-keys", Reply::json(Json{{"data", keys}}));
}

// The pages other areas register; here blank, so every action of the wizard shows.
void registerPages()
{
    // Call this before the wizard is built. quickSetupProductAlone leaves it out on purpose, to
    // show the product step without these routes.
    for (const RouteId id : {RouteId::productForm, RouteId::productImport, RouteId::telegramConnect, RouteId::baleConnect,
                             RouteId::instagramConnect, RouteId::channelsHub, RouteId::storePayment, RouteId::selfServeCheckout})
        Routes::addPage(id, [](const RouteArgs&) -> QWidget* { return new QWidget; });
}

// Returns once loading has ended, so the caller can press a button at once. Screens that pass
// false start at the welcome step and press their way on; those that pass true land on the step
// that the stored progress leads to.
QuickSetupPage* placeWizard(Environment& env, bool resume)
{
    auto* page = new QuickSetupPage(env.session, resume);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
}

void press(Environment& env, QuickSetupPage* page, const QString& text)
{
    for (QPushButton* button : page->stepView()->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            button->click();
            // The click may replace the step's widgets, so the loop must not go on to the other
            // buttons it collected.
            break;
        }
    }
    // A condition that is never true makes this a plain pause with events running. Without it the
    // next wait could end at once, because the page may not yet be loading or busy right after the
    // click.
    env.waitUntil([] { return false; }, 100);
    env.waitUntil([page] { return !page->isLoading() && !page->isBusy(); });
}

void seen(Environment& env)
{
    // The mark is stored through the session, so sign in first.
    drive(QuickSetupService::markWizardSeen(env.session));
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(quickSetupWelcome, "quick-setup-welcome", [](Environment& env) -> QWidget* {
    signInNewUser(env);
    placeWizard(env, false);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupProfile, "quick-setup-profile", [](Environment& env) -> QWidget* {
    signInNewUser(env);
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupWorkspace, "quick-setup-workspace", [](Environment& env) -> QWidget* {
    signInNewUser(env);
    // With the name already known, the start button leads past the profile step to the workspace
    // choice.
    drive(env.session.updateProfile(QStringLiteral("نگار رضایی")));
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    return nullptr;
})

// With a failed attempt, as the owner sees it: what was typed stays, with the error.
ORVANTA_SNAPSHOT_SCREEN(quickSetupStore, "quick-setup-store", [](Environment& env) -> QWidget* {
    signInNewUser(env);
    drive(env.session.updateProfile(QStringLiteral("نگار رضایی")));
    // The name and the workspace mode are both settled, so the same button now leads to the store
    // form.
    drive(QuickSetupService::setWorkspaceMode(env.session, WorkspaceMode::full));
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    // The rejection is scripted before the create button is pressed, because that press sends the
    // request. The error is tied to the name field.
    env.server.script("POST", "/stores", Reply::validation("name", "این نام قبلاً ثبت شده است."), 1);
    page->storeNameField()->setText(QStringLiteral("گلدان سبز"));
    page->inviteCodeField()->setText(QStringLiteral("NEGAR24"));
    press(env, page, QStringLiteral("ایجاد فروشگاه"));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupProduct, "quick-setup-product", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    // A total of 0 leaves the product step open; quickSetupProductDone takes the same path with 4.
    scriptStore(env, 0);
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    return nullptr;
})

// As it ships until the catalog's pages are registered: demo products and the skip only.
ORVANTA_SNAPSHOT_SCREEN(quickSetupProductAlone, "quick-setup-product-alone", [](Environment& env) -> QWidget* {
    env.signIn();
    scriptStore(env, 0);
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupProductDone, "quick-setup-product-done", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    scriptStore(env, 4);
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupChannel, "quick-setup-channel", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    scriptStore(env, 4);
    seen(env);
    // The channel is chosen, skipped and then cleared, in this order, so the wizard resumes with
    // the skip recorded but no channel selected. quickSetupConnect keeps its choice and so resumes
    // at the connect step.
    drive(QuickSetupService::setSelectedChannel(env.session, QuickSetupChannel::bale));
    drive(QuickSetupService::markChannelSkipped(env.session));
    drive(QuickSetupService::setSelectedChannel(env.session, std::nullopt));
    placeWizard(env, true);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupConnect, "quick-setup-connect", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    scriptStore(env, 4);
    seen(env);
    drive(QuickSetupService::setSelectedChannel(env.session, QuickSetupChannel::telegram));
    placeWizard(env, true);
    return nullptr;
})

// Instagram-DM store whose account is connected, reached from the product step.
ORVANTA_SNAPSHOT_SCREEN(quickSetupConnectDm, "quick-setup-connect-dm", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    env.selectStore(2);
    scriptStore(env, 2, Json::array({Json{{"type", "instagram"}, {"is_active", true}}}));
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    // The first press led to the product step, which 2 products already satisfy; this one goes on
    // to the connect step.
    press(env, page, QStringLiteral("ادامه"));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupFinish, "quick-setup-finish", [](Environment& env) -> QWidget* {
    env.signIn();
    // Products and an active channel leave nothing to do, so resuming lands on the finish.
    scriptStore(env, 4, Json::array({Json{{"type", "telegram"}, {"is_active", true}}}));
    seen(env);
    placeWizard(env, true);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quickSetupFinishOpen, "quick-setup-finish-open", [](Environment& env) -> QWidget* {
    env.signIn();
    scriptStore(env, 0);
    seen(env);
    // There is neither a product nor a channel here. Marking both as skipped lets the wizard
    // resume at the finish with those tasks still open.
    drive(QuickSetupService::markProductSkipped(env.session));
    drive(QuickSetupService::markChannelSkipped(env.session));
    placeWizard(env, true);
    return nullptr;
})

namespace {

// Adding the card to the layout gives it a parent, so the caller need not keep or delete it. The
// null result lets a screen return this call directly.
QWidget* placeCard(Environment& env, QWidget* card)
{
    auto* home = new QWidget;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    // The stretch takes the spare height, so the card keeps its own height at the top.
    layout->addStretch(1);
    auto* homeLayout = new QVBoxLayout(home);
    homeLayout->setContentsMargins(16, 16, 16, 16);
    homeLayout->addWidget(new AppContentFrame(column, 1280));
    env.navigator.setRoot(home);
    return nullptr;
}

} // namespace

// The home card of a store that is not ready yet, after the wizard was seen.
ORVANTA_SNAPSHOT_SCREEN(quickSetupCard, "quick-setup-card", [](Environment& env) -> QWidget* {
    env.signIn();
    seen(env);
    // One half of the setup is done and the other open: an active channel, but 0 products.
    scriptStore(env, 0, Json::array({Json{{"type", "bale"}, {"is_active", true}}}));
    return placeCard(env, new QuickSetupDashboardCard(env.session));
})

// The first-sale card of a store that can sell, every page it opens registered.
ORVANTA_SNAPSHOT_SCREEN(firstSaleCard, "first-sale-card", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    scriptStore(env, 4, Json::array({Json{{"type", "telegram"}, {"is_active", true}}}));
    return placeCard(env, new FirstSaleDashboardCard(env.session,
                                                     Json{{"show", true},
                                                          {"payment_ready", true},
                                                          {"share_ready", false},
                                                          {"bot_username", "golestan_bot"},
                                                          {"instagram_username", "golestan.shop"}}));
})

// The Instagram home tour on its second step, over a stand-in of the page.
ORVANTA_SNAPSHOT_SCREEN(onboardingTour, "onboarding-tour", [](Environment& env) -> QWidget* {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    // The keys must outlive this lambda, as the tour stays open after it returns, so they are on
    // the heap until the page is destroyed.
    InstagramHomeOnboardingKeys* keys = new InstagramHomeOnboardingKeys;
    // Builds one titled card of fixed height and attaches its key, which gives the tour a target.
    // The three cards take 110 + 150 + 180 = 440 in height, plus two gaps of 16.
    const auto block = [&](const QString& title, const OnboardingKey& key, int height) {
        auto* card = new QFrame;
        card->setProperty("card", true);
        card->setFixedHeight(height);
        auto* inner = new QVBoxLayout(card);
        auto* label = new QLabel(title);
        label->setProperty("textStyle", QStringLiteral("titleMedium"));
        inner->addWidget(label, 0, Qt::AlignTop);
        layout->addWidget(card);
        key.attach(card);
    };
    block(QStringLiteral("اتصال اینستاگرام"), keys->status, 110);
    block(QStringLiteral("کار امروز"), keys->work, 150);
    block(QStringLiteral("خلاصه اتوماسیون"), keys->automation, 180);
    layout->addStretch(1);
    env.navigator.setRoot(page);
    // Lets the layout settle first, so that the cards have their real positions when the overlay
    // looks for them.
    env.waitUntil([] { return false; }, 100);

    auto* controller = new OnboardingController(page);
    // The overlay is attached before the tour starts, so it is there for the first step; next()
    // then moves on to the second.
    AppOnboardingOverlay::attach(*controller, page);
    drive(controller->start(buildInstagramHomeOnboardingSteps(true, *keys)));
    drive(controller->next());
    QObject::connect(page, &QObject::destroyed, [keys] { delete keys; });
    return nullptr;
})

// Demo products on their way: the seeding button busy, the other actions held.
ORVANTA_SNAPSHOT_SCREEN(quickSetupProductBusy, "quick-setup-product-busy", [](Environment& env) -> QWidget* {
    registerPages();
    env.signIn();
    scriptStore(env, 0);
    QuickSetupPage* page = placeWizard(env, false);
    press(env, page, QStringLiteral("شروع راه\u200Cاندازی"));
    Reply slow = Reply::json(Json{{"data", Json::array()}}, 201);
    // The answer is held back for 8 seconds so that the picture is taken while the request is
    // still open.
    slow.delay = std::chrono::seconds(8);
    env.server.script("POST", "/products/seed-demo", slow, 1);
    for (QPushButton* button : page->stepView()->findChildren<QPushButton*>()) {
        // Clicked directly, not through press(), which would wait until the page is no longer busy
        // and so lose the very state to be shown.
        if (button->text() == QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"))
            button->click();
    }
    return nullptr;
})
