// Walks of a shop owner through quick setup in the whole app, on the local
// backend: sign in, make a store, let the wizard lead through every step it
// offers, and find it quiet on the next start.
#include "root/orvanta_app.h"

#include "core/deeplink/deep_link_coordinator.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/login_page.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"
#include "features/shell/shell_page.h"
#include "features/shell/shell_sheets.h"
#include "core/widgets/workspace_mode_cards.h"
#include "support/backend.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orvanta::shell;
using namespace orvanta::onboarding;
using namespace orvanta::auth;

using namespace orvanta;
using S = QuickSetupStep;

namespace {

// Nothing in the walks waits for a failover: every request stays on the primary.
AppTimings walkTimings()
{
    AppTimings t = AppTimings::current();
    t.apiHedge = std::chrono::seconds(20);
    t.apiAttemptLimit = std::chrono::seconds(30);
    t.loginStepTransition = std::chrono::milliseconds(0);
    return t;
}

class QuickSetupWalkTest : public test::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // As the app's entry point does: quick-setup progress lives in these preferences.
        Prefs::setCurrent(&prefs);
        DeepLinkCoordinator::instance()->resetForTesting();
    }

    void TearDown() override
    {
        app.reset();
        Prefs::setCurrent(nullptr);
        DeepLinkCoordinator::instance()->resetForTesting();
        BackendTest::TearDown();
    }

    // The app as the demo shows it, on a desktop-sized window.
    void startApp()
    {
        app = std::make_unique<OrvantaApp>(prefs, secrets);
        app->resize(1280, 800);
        app->show();
        snacks.clear();
        QObject::connect(app->context().snackBars(), &SnackBarHost::shown, app.get(),
                         [this](const QString& text) { snacks.append(text); });
        ASSERT_TRUE(test::waitUntil([&] { return !app->isBooting(); }));
    }

    ShellPage* shell() const { return qobject_cast<ShellPage*>(app->home()); }
    QWidget* top() const { return app->navigator().currentPage(); }
    QuickSetupPage* wizard() const { return qobject_cast<QuickSetupPage*>(top()); }

    // The visible widget of that type and object name inside `in`, else null.
    template<typename T>
    static T* shown(QWidget* in, const QString& name = {})
    {
        if (!in)
            return nullptr;
        for (T* widget : in->findChildren<T*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    template<typename T>
    T* waitShown(const QString& name = {})
    {
        T* found = nullptr;
        test::waitUntil([&] { return (found = shown<T>(app.get(), name)) != nullptr; });
        return found;
    }

    // The visible button inside `in` that reads exactly `text`.
    static QAbstractButton* buttonNamed(QWidget* in, const QString& text)
    {
        if (!in)
            return nullptr;
        for (QAbstractButton* b : in->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->text() == text)
                return b;
        }
        return nullptr;
    }

    static bool showsLabel(QWidget* in, const QString& text)
    {
        return in && shownLabel(in, text) != nullptr;
    }

    static QLabel* shownLabel(QWidget* in, const QString& text)
    {
        for (QLabel* label : in->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                return label;
        }
        return nullptr;
    }

    // Typed key by key as a keyboard would (QTest's own typing is ASCII only).
    static void type(QWidget* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Taps the button of the wizard's current step that reads `text`.
    void press(const QString& text)
    {
        QuickSetupPage* page = wizard();
        ASSERT_NE(page, nullptr) << "no wizard for " << text.toStdString();
        QAbstractButton* b = buttonNamed(page->stepView(), text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        click(b);
    }

    // The wizard shows that step, settled: loaded, nothing being saved.
    ::testing::AssertionResult onStep(S step)
    {
        const bool settled = test::waitUntil([&] {
            QuickSetupPage* page = wizard();
            return page && page->step() == step && !page->isLoading() && !page->isBusy() && page->stepView()
                && page->stepView()->isVisible() && page->stepView()->property("step").toInt() == int(step);
        });
        if (settled)
            return ::testing::AssertionSuccess();
        QuickSetupPage* page = wizard();
        return ::testing::AssertionFailure() << "wanted step " << int(step) << ", the wizard is "
                                             << (page ? "on step " + std::to_string(int(page->step())) : "not open");
    }

    // "گام n از total" over the step, as the header reads it.
    static QString counter(int n, int total)
    {
        return QStringLiteral("گام ") + AppFormatters::integer(n) + QStringLiteral(" از ") + AppFormatters::integer(total);
    }

    QString stepCounter() const
    {
        auto* label = wizard() ? wizard()->stepView()->findChild<QLabel*>(QStringLiteral("stepCounter")) : nullptr;
        return label ? label->text() : QString();
    }

    QString stepTitle() const
    {
        auto* label = wizard() ? wizard()->stepView()->findChild<QLabel*>(QStringLiteral("stepTitle")) : nullptr;
        return label ? label->text() : QString();
    }

    // The finish step's checklist: title → done.
    QMap<QString, bool> checklist() const
    {
        QMap<QString, bool> rows;
        for (QWidget* row : wizard()->stepView()->findChildren<QWidget*>(QStringLiteral("statusRow")))
            rows.insert(row->accessibleName(), row->property("done").toBool());
        return rows;
    }

    // The sign-in page as the user fills it: number, terms, code.
    void signInThroughThePage(const QString& phone)
    {
        auto* login = qobject_cast<LoginPage*>(app->home());
        ASSERT_NE(login, nullptr) << "the app did not open on the sign-in page";
        ASSERT_TRUE(test::waitUntil([&] { return login->isConfigLoaded(); }));
        EXPECT_TRUE(showsLabel(login, QStringLiteral("ورود با موبایل")));

        QTest::keyClicks(shown<QLineEdit>(login, QStringLiteral("loginPhoneField")), phone);
        // The sample backend asks for the terms to be accepted.
        auto* terms = shown<QCheckBox>(login, QStringLiteral("loginTermsCheck"));
        ASSERT_NE(terms, nullptr);
        click(terms);
        click(shown<QAbstractButton>(login, QStringLiteral("loginSendButton")));

        ASSERT_TRUE(test::waitUntil([&] {
            return login->step() == LoginPage::Step::code && !login->isBusy() && !login->isTransitioning();
        }));
        EXPECT_TRUE(showsLabel(login, QStringLiteral("کد تأیید")));
        QTest::keyClicks(shown<QLineEdit>(login, QStringLiteral("loginCodeField")), QStringLiteral("12345"));
        click(shown<QAbstractButton>(login, QStringLiteral("loginVerifyButton")));
        ASSERT_TRUE(test::waitUntil([&] { return shell() != nullptr; })) << "no shell after the code";
    }

    // The shell's own look at quick setup after its first frame has ended:
    // the status was read (the API-key list is its last read) and nothing is open.
    ::testing::AssertionResult shellCheckedQuickSetup(size_t keyReadsBefore)
    {
        const bool done = test::waitUntil([&] {
            return shell() && sentToEither("/stores/current/api-keys").size() > keyReadsBefore
                && !shell()->isQuickSetupOpen();
        });
        return done ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the shell never read the setup status";
    }

    // Store button → "فروشگاه جدید" → the form: a name and a kind of store → "ایجاد".
    void createStoreFromTheShell(const QString& name, WorkspaceMode mode)
    {
        ShellPage* home = shell();
        ASSERT_NE(home, nullptr);
        auto* storeButton = shown<QAbstractButton>(home, QStringLiteral("shellStoreButton"));
        ASSERT_NE(storeButton, nullptr);
        EXPECT_EQ(storeButton->accessibleName(), QStringLiteral("تعویض فروشگاه"));
        click(storeButton);

        auto* sheet = waitShown<StoreSwitchSheet>();
        ASSERT_NE(sheet, nullptr) << "no store list";
        EXPECT_EQ(sheet->heading()->text(), QStringLiteral("انتخاب فروشگاه"));
        QAbstractButton* newStore = buttonNamed(sheet, QStringLiteral("فروشگاه جدید"));
        ASSERT_NE(newStore, nullptr);
        click(newStore);

        auto* form = waitShown<CreateStoreForm>();
        ASSERT_NE(form, nullptr) << "no store form";
        type(form->nameField(), name);
        click(shown<WorkspaceModeCard>(form, mode == WorkspaceMode::full ? QStringLiteral("workspaceModeCardFull")
                                                                         : QStringLiteral("workspaceModeCardInstagram")));
        EXPECT_EQ(form->modeCards()->selected(), mode);
        click(buttonNamed(form, QStringLiteral("ایجاد")));
    }

    // The saved progress of that store, as the wizard's service reads it.
    QuickSetupPrefs savedProgress(qint64 storeId)
    {
        return test::run(QuickSetupService::loadPrefs(storeId, std::nullopt));
    }

    // Starts the app again on the same preferences and secrets (the token is
    // kept): the shell opens on the last store without a wizard.
    void restartAndExpectNoWizard(const QString& storeName)
    {
        app.reset();
        const size_t keyReads = sentToEither("/stores/current/api-keys").size();
        startApp();
        ASSERT_NE(shell(), nullptr) << "the second start did not restore the session";
        EXPECT_EQ(shell()->appBar()->title(), storeName);
        // A wizard would have been pushed before the check let go of the shell.
        ASSERT_TRUE(shellCheckedQuickSetup(keyReads));
        EXPECT_EQ(app->navigator().depth(), 1);
        EXPECT_EQ(wizard(), nullptr);
    }

    qint64 currentStoreId() const { return app->session()->api().storeId().value_or(0); }

    ScopedTimings walk{walkTimings()};
    std::unique_ptr<OrvantaApp> app;
    QStringList snacks;
};

TEST_F(QuickSetupWalkTest, OwnerMakesAFullStoreAndTheWizardLeadsToTheDashboard)
{
    // A fresh start without a token: the sign-in page.
    startApp();
    signInThroughThePage(QStringLiteral("09120000001"));
    // The owner's first store is ready to sell: the shell opens on it, no wizard.
    EXPECT_EQ(shell()->appBar()->title(), QStringLiteral("گالری نقش"));
    ASSERT_TRUE(shellCheckedQuickSetup(0));
    EXPECT_EQ(wizard(), nullptr);

    // A new store with every feature, through the shell's form.
    createStoreFromTheShell(QStringLiteral("لوازم\u200cالتحریر مهر"), WorkspaceMode::full);

    // The wizard opens by itself on its welcome step: six steps in full mode.
    ASSERT_TRUE(onStep(S::welcome));
    const qint64 storeId = currentStoreId();
    ASSERT_GT(storeId, 4);
    EXPECT_EQ(stepTitle(), QStringLiteral("فروشگاه را آماده کنید"));
    EXPECT_EQ(stepCounter(), counter(1, 6));
    EXPECT_EQ(shown<CreateStoreForm>(app.get()), nullptr);
    const auto created = sentToEither("/stores");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].json(), (Json{{"name", "لوازم\u200cالتحریر مهر"}, {"workspace_mode", "full"}}));

    // The owner already has a name: the start leads straight to the first product.
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    ASSERT_TRUE(onStep(S::product));
    EXPECT_EQ(stepTitle(), QStringLiteral("اولین محصول"));
    EXPECT_EQ(stepCounter(), counter(3, 6));

    // Three sample products in one tap, for the new store.
    press(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"));
    ASSERT_TRUE(onStep(S::chooseChannel));
    EXPECT_TRUE(snacks.contains(QStringLiteral("۳ محصول نمونه با موفقیت افزوده شدند."))) << snacks.join(u'|').toStdString();
    const auto seeded = sentToEither("/products/seed-demo");
    ASSERT_EQ(seeded.size(), 1u);
    EXPECT_EQ(seeded[0].header("x-store-id"), std::to_string(storeId));

    // The channel choice: every channel whose connect page is in the app.
    EXPECT_EQ(stepTitle(), QStringLiteral("کانال اصلی فروش"));
    EXPECT_EQ(stepCounter(), counter(4, 6));
    QStringList choices;
    for (QWidget* card : wizard()->stepView()->findChildren<QWidget*>(QStringLiteral("choiceCard")))
        choices << card->property("choice").toString();
    EXPECT_EQ(choices, (QStringList{QStringLiteral("telegram"), QStringLiteral("bale"), QStringLiteral("instagram"), QStringLiteral("wordpress")}));
    press(QStringLiteral("فعلاً کانال وصل نمی\u200Cکنم"));

    // The finish step says what is done and what is left.
    ASSERT_TRUE(onStep(S::finish));
    EXPECT_EQ(stepCounter(), counter(6, 6));
    EXPECT_EQ(stepTitle(), QStringLiteral("چند کار تا اولین فروش مانده"));
    const QMap<QString, bool> rows = checklist();
    EXPECT_EQ(rows, (QMap<QString, bool>{{QStringLiteral("نام شما"), true},
                                        {QStringLiteral("فروشگاه"), true},
                                        {QStringLiteral("محصول"), true},
                                        {QStringLiteral("کانال فروش"), false}}));

    // Into the dashboard: the wizard closes onto the shell of the new store.
    press(QStringLiteral("ورود به داشبورد"));
    ASSERT_TRUE(test::waitUntil([&] { return app->navigator().depth() == 1 && shell() && !shell()->isQuickSetupOpen(); }));
    EXPECT_EQ(top(), shell());
    EXPECT_EQ(shell()->appBar()->title(), QStringLiteral("لوازم\u200cالتحریر مهر"));
    EXPECT_EQ(shell()->workspaceMode(), WorkspaceMode::full);
    EXPECT_EQ(shell()->currentTab(), 0);

    // The store's progress: seen, the channel skipped, the product not.
    QuickSetupPrefs expected;
    expected.wizardSeen = true;
    expected.skippedChannel = true;
    EXPECT_EQ(savedProgress(storeId).toJson(), expected.toJson());
    const QuickSetupStatus status = test::run(QuickSetupStatus::load(*app->session()));
    EXPECT_TRUE(status.hasProduct);
    EXPECT_FALSE(status.shouldAutoLaunch());

    // The next start of the app opens the same store, quietly.
    restartAndExpectNoWizard(QStringLiteral("لوازم\u200cالتحریر مهر"));
    EXPECT_EQ(currentStoreId(), storeId);
    EXPECT_EQ(sentToEither("/products/seed-demo").size(), 1u);
}

TEST_F(QuickSetupWalkTest, OwnerMakesAnInstagramStoreAndTheWizardGoesStraightToInstagram)
{
    startApp();
    signInThroughThePage(QStringLiteral("09120000001"));
    ASSERT_TRUE(shellCheckedQuickSetup(0));

    // The form offers Instagram DMs first; the owner keeps that card, tapped.
    createStoreFromTheShell(QStringLiteral("گلدوزی نیلا"), WorkspaceMode::instagramDm);

    // Five steps in this mode: no channel choice.
    ASSERT_TRUE(onStep(S::welcome));
    const qint64 storeId = currentStoreId();
    EXPECT_EQ(stepCounter(), counter(1, 5));
    const auto created = sentToEither("/stores");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].json(), (Json{{"name", "گلدوزی نیلا"}, {"workspace_mode", "instagram_dm"}}));

    press(QStringLiteral("شروع راه\u200Cاندازی"));
    ASSERT_TRUE(onStep(S::product));
    EXPECT_EQ(stepCounter(), counter(3, 5));
    press(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"));

    // Straight on to Instagram, which is not connected.
    ASSERT_TRUE(onStep(S::connect));
    EXPECT_EQ(stepCounter(), counter(4, 5));
    EXPECT_EQ(stepTitle(), QStringLiteral("اتصال اینستاگرام"));
    EXPECT_TRUE(showsLabel(wizard()->stepView(), QStringLiteral("وضعیت: قطع اتصال")));
    // The channel is the mode's own: there is nothing else to pick; connecting
    // or skipping is offered.
    EXPECT_EQ(buttonNamed(wizard()->stepView(), QStringLiteral("تغییر کانال")), nullptr);
    EXPECT_NE(buttonNamed(wizard()->stepView(), QStringLiteral("اتصال اینستاگرام")), nullptr);
    EXPECT_EQ(sentToEither("/products/seed-demo").size(), 1u);
    press(QStringLiteral("رد کردن این مرحله"));

    ASSERT_TRUE(onStep(S::finish));
    EXPECT_EQ(stepCounter(), counter(5, 5));
    EXPECT_EQ(checklist(), (QMap<QString, bool>{{QStringLiteral("نام شما"), true},
                                               {QStringLiteral("فروشگاه"), true},
                                               {QStringLiteral("محصول"), true},
                                               {QStringLiteral("اتصال اینستاگرام"), false}}));

    // Home: the wizard closes onto the Instagram shell of the new store.
    press(QStringLiteral("ورود به خانه"));
    ASSERT_TRUE(test::waitUntil([&] { return app->navigator().depth() == 1 && shell() && !shell()->isQuickSetupOpen(); }));
    EXPECT_EQ(shell()->appBar()->title(), QStringLiteral("گلدوزی نیلا"));
    EXPECT_EQ(shell()->workspaceMode(), WorkspaceMode::instagramDm);

    QuickSetupPrefs expected;
    expected.wizardSeen = true;
    expected.skippedChannel = true;
    EXPECT_EQ(savedProgress(storeId).toJson(), expected.toJson());

    restartAndExpectNoWizard(QStringLiteral("گلدوزی نیلا"));
    EXPECT_EQ(shell()->workspaceMode(), WorkspaceMode::instagramDm);
}

TEST_F(QuickSetupWalkTest, NewNumberIsLedFromItsNameToItsFirstStore)
{
    // A number the backend has never seen: a new account without a name or a store.
    startApp();
    signInThroughThePage(QStringLiteral("09129990001"));

    // The shell has nothing to show, so the wizard opens by itself, and cannot be left yet.
    ASSERT_TRUE(onStep(S::welcome));
    EXPECT_EQ(stepCounter(), counter(1, 8));
    EXPECT_FALSE(wizard()->laterButton()->isVisible());
    EXPECT_EQ(buttonNamed(wizard()->stepView(), QStringLiteral("فعلاً رد کن")), nullptr);
    press(QStringLiteral("شروع راه\u200Cاندازی"));

    // The name.
    ASSERT_TRUE(onStep(S::profile));
    EXPECT_EQ(stepTitle(), QStringLiteral("نام شما"));
    QLineEdit* name = shown<QLineEdit>(wizard(), QStringLiteral("nameField"));
    ASSERT_NE(name, nullptr);
    type(name, QStringLiteral("نیلا صالحی"));
    press(QStringLiteral("ادامه"));

    // The kind of store, as two cards.
    ASSERT_TRUE(onStep(S::chooseWorkspace));
    EXPECT_EQ(stepCounter(), counter(3, 8));
    const auto profile = sentToEither("/auth/profile");
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile[0].json().value("name", Json()), Json("نیلا صالحی"));
    auto* instagram = shown<WorkspaceModeCard>(wizard()->stepView(), QStringLiteral("workspaceModeCardInstagram"));
    ASSERT_NE(instagram, nullptr);
    EXPECT_EQ(instagram->titleLabel()->text(), QStringLiteral("حالت فقط اینستاگرام"));
    click(instagram);

    // The store itself; the invite code stays empty.
    ASSERT_TRUE(onStep(S::store));
    EXPECT_EQ(stepTitle(), QStringLiteral("ساخت فروشگاه"));
    QLineEdit* storeName = shown<QLineEdit>(wizard(), QStringLiteral("storeNameField"));
    ASSERT_NE(storeName, nullptr);
    type(storeName, QStringLiteral("گلدوزی نیلا"));
    press(QStringLiteral("ایجاد فروشگاه"));

    // Once the store exists the header counts that store's steps: five in
    // Instagram mode, the product third.
    ASSERT_TRUE(onStep(S::product));
    const qint64 storeId = currentStoreId();
    ASSERT_GT(storeId, 4);
    const auto created = sentToEither("/stores");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].json(), (Json{{"name", "گلدوزی نیلا"}, {"workspace_mode", "instagram_dm"}}));
    EXPECT_EQ(stepCounter(), counter(3, 5));
    press(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"));

    ASSERT_TRUE(onStep(S::connect));
    press(QStringLiteral("رد کردن این مرحله"));
    ASSERT_TRUE(onStep(S::finish));
    EXPECT_EQ(checklist(), (QMap<QString, bool>{{QStringLiteral("نام شما"), true},
                                               {QStringLiteral("فروشگاه"), true},
                                               {QStringLiteral("محصول"), true},
                                               {QStringLiteral("اتصال اینستاگرام"), false}}));
    press(QStringLiteral("ورود به خانه"));

    // The shell now shows the new store under the owner's name.
    ASSERT_TRUE(test::waitUntil([&] { return app->navigator().depth() == 1 && shell() && !shell()->isQuickSetupOpen(); }));
    EXPECT_EQ(shell()->appBar()->title(), QStringLiteral("گلدوزی نیلا"));
    EXPECT_EQ(shell()->workspaceMode(), WorkspaceMode::instagramDm);
    EXPECT_EQ(json::text(app->session()->user(), "name"), QStringLiteral("نیلا صالحی"));

    // The mode picked before the store existed stays with the store's progress.
    QuickSetupPrefs expected;
    expected.wizardSeen = true;
    expected.skippedChannel = true;
    expected.workspaceMode = WorkspaceMode::instagramDm;
    EXPECT_EQ(savedProgress(storeId).toJson(), expected.toJson());

    restartAndExpectNoWizard(QStringLiteral("گلدوزی نیلا"));
}

} // namespace
