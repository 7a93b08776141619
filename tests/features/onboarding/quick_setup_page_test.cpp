/*
 * Drives the quick setup wizard as a user would, against scripted development servers, and checks
 * the step shown, the requests sent, the preferences saved and the result the page closes with.
 * The fixture scripts the three status reads, pushes the wizard on the navigator and then works
 * through the texts, object names and properties of the current step view. Reads are scripted
 * before the action that triggers them, because the wizard reloads its status when it opens and
 * again after a change such as seeding or a return from another page. Saved state is read back
 * through the service, so it shows what was stored and not what the page remembers. Helpers wait
 * for the page to be idle or gone before the next check.
 */
#include "core/async/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/workspace_mode_cards.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <chrono>

using namespace orvanta::onboarding;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;
using S = QuickSetupStep;

namespace {

// Suspends until the wizard that open pushed has closed, then sets the flag, so a test can tell
// "still open" from "closed" without blocking. The pointers are used after the suspension, so what
// they point to has to outlive the task.
QCoro::Task<> openAndFlag(QWidget* from, SessionState* session, bool* closed)
{
    co_await QuickSetupPage::open(from, *session, false);
    *closed = true;
}

// Shared set-up and page access for the wizard tests. The helpers work on the page pushed last,
// and most of them look inside its current step view, which is replaced as the wizard moves;
// widgets are therefore looked up anew and not kept between steps.
class QuickSetupPageTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the servers and the navigator used by the next two calls belong to
        // it. The blank page lies under the wizard, so closing the wizard leaves a navigator of
        // depth 1.
        PageTest::SetUp();
        show(new QWidget);
        scriptReads(0);
    }

    void TearDown() override
    {
        PageTest::TearDown();
    }

    // Answers the three reads the wizard derives its status from: products, channels and API keys.
    // Called again in the middle of a test it changes what the next reload sees; scriptReads(0) at
    // the start and scriptReads(1) before a pop look like a product saved in between.
    void scriptReads(int products, Json channels = Json::array(), Json keys = Json::array())
    {
        // The count travels in "total" while the list stays empty, so a shop with 3 products needs
        // no product objects here.
        primary->script("GET", "/products", Reply::json(Json{{"data", Json::array()}, {"total", products}}));
        primary->script("GET", "/channels", Reply::json(Json{{"data", channels}}));
        primary->script("GET", "/stores/current/api-keys", Reply::json(Json{{"data", keys}}));
    }

    // Every page another area would open, as a blank page the test closes.
    void registerDestinations()
    {
        // Returns a page factory for one name. Building the page raises that name's counter, which
        // lets a test assert that a button opened its destination exactly once. The names are
        // string literals, so keeping the bare pointer in the lambda is fine.
        const auto blank = [this](const char* name) {
            return [this, name](SessionState&) -> QWidget* {
                ++opened[name];
                return new QLabel(QString::fromLatin1(name));
            };
        };
        // Adapts a factory that takes a session to the route table's signature, which passes the
        // session as a pointer inside RouteArgs.
        const auto add = [](RouteId id, auto factory) {
            Routes::addPage(id, [factory](const RouteArgs& a) { return factory(*a.session); });
        };
        add(RouteId::productForm, blank("productForm"));
        add(RouteId::productImport, blank("productImport"));
        add(RouteId::telegramConnect, blank("telegram"));
        add(RouteId::baleConnect, blank("bale"));
        add(RouteId::instagramConnect, blank("instagram"));
        // The web store choice has no connect route of its own in this list; the channels hub
        // stands in for it and is counted as "wordpress".
        add(RouteId::channelsHub, blank("wordpress"));
    }

    // Pushes a new wizard and returns once its first load has ended, with a step or with the error
    // view. With resume false it starts at welcome, with true at the first step still open. Uses
    // EXPECT because a gtest ASSERT cannot return from a function that yields a value.
    QuickSetupPage* open(bool resume)
    {
        page = new QuickSetupPage(*session, resume, [this] { ++sessionChanges; });
        // Keeps the task that ends when the page is popped; its value is the page's result. A
        // later call replaces it, so a test that needs the result takes it before opening again.
        closing.emplace(navigator->push(page));
        EXPECT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        return page;
    }

    // A page that is gone counts as idle, since a press may close the wizard. A failed ASSERT
    // leaves this helper but not the test that called it.
    void waitIdle() { ASSERT_TRUE(test::waitUntil([&] { return !page || (!page->isLoading() && !page->isBusy()); })); }

    // After a pushed page closes the wizard resumes from the event loop.
    void waitStep(S step)
    {
        // Checks the step together with loading and busy, so a step that is reached while a reload
        // still runs is not accepted too early. On a timeout the message gives the step's number,
        // or -1 if the page is gone.
        ASSERT_TRUE(test::waitUntil([&] { return page && page->step() == step && !page->isLoading() && !page->isBusy(); }))
            << "stuck on step " << (page ? int(page->step()) : -1);
    }

    // True once the page object is destroyed, not merely popped. Qt's processEvents does not run
    // deferred deletes, so they are sent by hand on each poll; without that the pointer could stay
    // set until the timeout.
    bool waitClosed()
    {
        return test::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        });
    }

    // Snack bars queue; the next one is then shown at once.
    void clearSnacks()
    {
        // The queue is emptied first, so hiding the current bar has no waiting one to bring up.
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    QPushButton* button(const QString& text) const
    {
        if (!page || !page->stepView())
            return nullptr;
        for (QPushButton* b : page->stepView()->findChildren<QPushButton*>()) {
            if (b->text() == text && b->isVisibleTo(page))
                return b;
        }
        return nullptr;
    }

    // Clicks and then waits until the wizard is idle or closed. A click on a disabled button would
    // be dropped silently, hence the check before it. Tests that open another page or inspect a
    // request in flight click directly, because they need the state before the wizard is idle
    // again.
    void press(const QString& text)
    {
        QPushButton* b = button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        ASSERT_TRUE(b->isEnabled()) << text.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        waitIdle();
    }

    // Cards share one object name and differ in their "choice" property. Needs an open step,
    // because the step view is used without a check; a choice that is not offered gives nullptr.
    QWidget* card(const QString& choice) const
    {
        for (QWidget* w : page->stepView()->findChildren<QWidget*>(QStringLiteral("choiceCard"))) {
            if (w->property("choice").toString() == choice)
                return w;
        }
        return nullptr;
    }

    void tapCard(const QString& choice)
    {
        QWidget* c = card(choice);
        ASSERT_NE(c, nullptr) << choice.toStdString();
        QTest::mouseClick(c, Qt::LeftButton);
        waitIdle();
    }

    WorkspaceModeCards* modeCards() const { return page->stepView()->findChild<WorkspaceModeCards*>(); }

    void tapMode(WorkspaceMode mode)
    {
        ASSERT_NE(modeCards(), nullptr);
        QTest::mouseClick(modeCards()->card(mode), Qt::LeftButton);
        waitIdle();
    }

    // Keeps the order in which the cards are found, so comparing with a list checks the order of
    // the channels as well as their presence.
    QStringList cardChoices() const
    {
        QStringList choices;
        for (QWidget* w : page->stepView()->findChildren<QWidget*>(QStringLiteral("choiceCard")))
            choices << w->property("choice").toString();
        return choices;
    }

    // A missing label gives a null string, which compares equal to an empty one. Only U+200E is
    // removed; the non-joiners in Persian words stay and have to appear in the expected text.
    QString labelText(const char* objectName) const
    {
        auto* label = page->stepView()->findChild<QLabel*>(QString::fromLatin1(objectName));
        // Without the bidi marks added for display.
        return label ? label->text().remove(QChar(0x200E)) : QString();
    }

    // The bar may have no back button at all, so that is tested before its visibility.
    bool backShown() const { return page->appBar()->backButton() && page->appBar()->backButton()->isVisibleTo(page); }
    bool laterShown() const { return page->laterButton()->isVisibleTo(page); }

    // Loads the preferences afresh through the service, so the checks cover what was stored and
    // not the page's own copy.
    QuickSetupPrefs savedPrefs() { return test::run(QuickSetupService::loadPrefsForSession(*session)); }

    std::optional<long long> currentStoreId() const { return session->api().storeId(); }

    // Counts in the server's own data, under its mutex because the server works on the same data.
    // A product without "store_id" yields a null value, which equals no number and adds 0.
    int productsOf(long long storeId)
    {
        std::lock_guard lock(primary->mutex());
        int count = 0;
        for (const Json& p : primary->data()["products"])
            count += p.value("store_id", Json()) == storeId;
        return count;
    }

    // This account has neither a name nor a store, so the wizard leads it through the profile,
    // workspace and store steps.
    void signInWithoutStore() { signIn(QStringLiteral("09120000077")); }

    // Becomes null when the page is destroyed, which is how waitIdle and waitClosed notice that
    // the wizard is gone.
    QPointer<QuickSetupPage> page;
    // Holds the result of the last page opened with open(): true after "later" or the finish
    // button, an empty QVariant after back. Taking the result moves the task out, so it can be run
    // once.
    std::optional<QCoro::Task<QVariant>> closing;
    // Raised by the callback handed to the page; in the full run it is 1 after the name is saved
    // and 2 after the store is created.
    int sessionChanges = 0;
    std::map<std::string, int> opened;
};

// Walks the longest path: eight steps before a store exists, six once there is one, as the
// workspace and store steps drop out of the count.
TEST_F(QuickSetupPageTest, NewUserIsLedThroughEveryStepInFullMode)
{
    // Has to precede the channel step, because a channel without a registered route is not offered
    // as a card.
    registerDestinations();
    signInWithoutStore();
    open(false);
    EXPECT_EQ(page->step(), S::welcome);
    // A new user cannot leave: no back arrow, no "later", no "skip for now", no Escape.
    EXPECT_FALSE(backShown());
    EXPECT_FALSE(laterShown());
    EXPECT_EQ(button(QStringLiteral("فعلاً رد کن")), nullptr);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(navigator->currentPage(), page.data());
    EXPECT_EQ(labelText("stepCounter"), QStringLiteral("گام ۱ از ۸"));

    press(QStringLiteral("شروع راه\u200Cاندازی"));
    ASSERT_EQ(page->step(), S::profile);
    // Trimmed, this name is one letter long and is refused on the page; the next attempt trims to
    // two letters and is accepted.
    page->nameField()->setText(QStringLiteral(" س "));
    press(QStringLiteral("ادامه"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("نام را کامل وارد کنید"));
    // Waits before checking that nothing was sent, so that a request still on its way would be
    // noticed.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/auth/profile").empty());

    page->nameField()->setText(QStringLiteral("  سا  "));
    press(QStringLiteral("ادامه"));
    ASSERT_EQ(sentToEither("/auth/profile").size(), 1u);
    // Compares the whole body, which shows both that the spaces were trimmed and that no other
    // field goes along.
    EXPECT_EQ(sentToEither("/auth/profile")[0].json(), (Json{{"name", "سا"}}));
    EXPECT_EQ(sessionChanges, 1);
    ASSERT_EQ(page->step(), S::chooseWorkspace);
    EXPECT_EQ(labelText("stepCounter"), QStringLiteral("گام ۳ از ۸"));
    ASSERT_NE(modeCards(), nullptr);
    // Nothing chosen yet.
    EXPECT_FALSE(modeCards()->card(WorkspaceMode::instagramDm)->isSelected());
    EXPECT_FALSE(modeCards()->card(WorkspaceMode::full)->isSelected());

    tapMode(WorkspaceMode::full);
    ASSERT_EQ(page->step(), S::store);
    ASSERT_TRUE(waitForIdle());
    // Choosing the mode sends nothing yet: there is no store to hold it. It travels later as
    // "workspace_mode" in the request that creates the store.
    EXPECT_TRUE(sentToEither("/stores").empty());
    page->storeNameField()->setText(QStringLiteral("گالری آینه"));
    page->inviteCodeField()->setText(QStringLiteral("  AB۱۲  "));
    press(QStringLiteral("ایجاد فروشگاه"));
    ASSERT_EQ(sentToEither("/stores").size(), 1u);
    const Json body = sentToEither("/stores")[0].json();
    EXPECT_EQ(body["name"], "گالری آینه");
    EXPECT_EQ(body["workspace_mode"], "full");
    // The code was typed with spaces around it and Persian digits; it is sent trimmed and with
    // Latin digits.
    EXPECT_EQ(body["referral_code"], "AB12");
    EXPECT_EQ(sessionChanges, 2);
    ASSERT_EQ(page->step(), S::product);
    ASSERT_TRUE(currentStoreId());
    const long long storeId = *currentStoreId();
    // With a store the user may leave, and the header counts the store's steps.
    EXPECT_TRUE(backShown());
    EXPECT_TRUE(laterShown());
    EXPECT_EQ(labelText("stepCounter"), QStringLiteral("گام ۳ از ۶"));
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("اولین محصول"));

    // Scripted before the press, because the reads stay scripted whatever the seeding does:
    // without it the reload would still report 0 products and the wizard would not move on.
    scriptReads(3);
    clearSnacks();
    press(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"));
    // The seeding request itself is not scripted, so the server carries it out and its own data
    // can be counted below. The header has to name the store just created.
    const auto seeds = sentToEither("/products/seed-demo");
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0].json(), Json::object());
    EXPECT_EQ(seeds[0].header("x-store-id"), std::to_string(storeId));
    EXPECT_EQ(productsOf(storeId), 3);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("۳ محصول نمونه با موفقیت افزوده شدند."));
    ASSERT_EQ(page->step(), S::chooseChannel);
    EXPECT_EQ(cardChoices(), (QStringList{"telegram", "bale", "instagram", "wordpress"}));

    tapCard(QStringLiteral("telegram"));
    ASSERT_EQ(page->step(), S::connect);
    EXPECT_EQ(savedPrefs().selectedChannel->name(), QStringLiteral("telegram"));
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("اتصال تلگرام"));
    EXPECT_EQ(labelText("stepText"), QStringLiteral("حالا تلگرام را وصل کنید. توکن بات از @BotFather."));
    EXPECT_NE(button(QStringLiteral("تغییر کانال")), nullptr);

    // Coming back from the connect page without connecting still lands on finish.
    QTest::mouseClick(button(QStringLiteral("اتصال تلگرام")), Qt::LeftButton);
    // The pushed page arrives after the click returns, so popping at once could remove the wizard
    // instead of the connect page.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->currentPage() != page.data(); }));
    EXPECT_EQ(opened["telegram"], 1);
    navigator->pop();
    waitStep(S::finish);
    EXPECT_TRUE(savedPrefs().wizardSeen);
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("چند کار تا اولین فروش مانده"));
    EXPECT_FALSE(laterShown());
    // Folds each row's name and state into one string, such as "name:done", so a single comparison
    // covers order, names and states. The channel stays open here because the connect page was
    // closed without connecting.
    QStringList rows;
    for (QWidget* row : page->stepView()->findChildren<QWidget*>(QStringLiteral("statusRow")))
        rows << row->accessibleName() + (row->property("done").toBool() ? QStringLiteral(":done") : QStringLiteral(":open"));
    EXPECT_EQ(rows, (QStringList{"نام شما:done", "فروشگاه:done", "محصول:done", "کانال فروش:open"}));
    EXPECT_NE(button(QStringLiteral("ادامه راه\u200Cاندازی")), nullptr);

    press(QStringLiteral("ورود به داشبورد"));
    ASSERT_TRUE(waitClosed());
    const QVariant result = test::run(std::move(*closing));
    EXPECT_EQ(result, QVariant(true));
}

// This mode fixes the channel in advance, so the channel step drops out: seven steps instead of
// eight before the store exists, five instead of six after.
TEST_F(QuickSetupPageTest, InstagramModeSkipsTheChannelChoice)
{
    registerDestinations();
    signInWithoutStore();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    page->nameField()->setText(QStringLiteral("مریم"));
    press(QStringLiteral("ادامه"));
    tapMode(WorkspaceMode::instagramDm);
    ASSERT_EQ(page->step(), S::store);
    // Saved locally only: the store does not exist yet.
    EXPECT_EQ(savedPrefs().workspaceMode, WorkspaceMode::instagramDm);
    // The channel follows from the mode; no card was tapped for it.
    EXPECT_EQ(page->selectedChannel()->name(), QStringLiteral("instagram"));
    EXPECT_EQ(labelText("stepCounter"), QStringLiteral("گام ۴ از ۷"));

    page->storeNameField()->setText(QStringLiteral("ترمه"));
    press(QStringLiteral("ایجاد فروشگاه"));
    const Json body = sentToEither("/stores").at(0).json();
    EXPECT_EQ(body["workspace_mode"], "instagram_dm");
    // An empty invitation field sends no code.
    EXPECT_FALSE(body.contains("referral_code"));
    ASSERT_EQ(page->step(), S::product);
    EXPECT_EQ(labelText("stepCounter"), QStringLiteral("گام ۳ از ۵"));
    EXPECT_EQ(labelText("stepText"),
              QStringLiteral("یک محصول برای اتصال به دایرکت و خرید خودکار کافی است. می\u200Cتوانید بعداً هم اضافه کنید."));

    press(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)"));
    // The skip is stored as well as acted on, so a later resume does not ask for the product
    // again.
    EXPECT_TRUE(savedPrefs().skippedProduct);
    ASSERT_EQ(page->step(), S::connect);
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("اتصال اینستاگرام"));
    // With the channel given by the mode there is no other to change to.
    EXPECT_EQ(button(QStringLiteral("تغییر کانال")), nullptr);
    EXPECT_NE(button(QStringLiteral("اتصال اینستاگرام")), nullptr);

    press(QStringLiteral("رد کردن این مرحله"));
    ASSERT_EQ(page->step(), S::finish);
    EXPECT_TRUE(savedPrefs().skippedChannel);
    // The last button leads "home" in this mode, where full mode names the dashboard.
    EXPECT_NE(button(QStringLiteral("ورود به خانه")), nullptr);
}

// Name and store exist already, so welcome leads straight to the product. No routes are registered
// here, which is why the buttons that would open a product page are missing.
TEST_F(QuickSetupPageTest, OwnerWithAStoreStartsAtWelcomeAndGoesToTheProduct)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    open(false);
    // Opened by the shell: always the welcome step, even after the wizard was seen.
    EXPECT_EQ(page->step(), S::welcome);
    EXPECT_TRUE(backShown());
    EXPECT_FALSE(laterShown());
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("سارا احمدی"));
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    EXPECT_EQ(page->step(), S::product);
    // The header counts the profile step all the same.
    EXPECT_EQ(labelText("stepCounter"), QStringLiteral("گام ۳ از ۶"));
    // Nothing else to open here: only demo products and the skip.
    EXPECT_EQ(button(QStringLiteral("ورود دستی محصول")), nullptr);
    EXPECT_EQ(button(QStringLiteral("کپی سریع از دیجی\u200Cکالا یا ترب")), nullptr);
    EXPECT_NE(button(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)")), nullptr);
}

// The owner has products and a chosen channel but no connection, so resuming passes over the
// finished steps and lands on connect.
TEST_F(QuickSetupPageTest, ResumeOpensWhereTheOwnerLeftOff)
{
    registerDestinations();
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    test::run(QuickSetupService::setSelectedChannel(*session, QuickSetupChannel::wordpress));
    scriptReads(2);
    open(true);
    ASSERT_EQ(page->step(), S::connect);
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("اتصال وردپرس"));
    // Continue is offered for a connected channel; here there is none yet.
    EXPECT_EQ(button(QStringLiteral("ادامه")), nullptr);

    // For the web store an API key counts as connected.
    scriptReads(2, Json::array(), Json::array({Json{{"id", 3}, {"name", "site"}}}));
    // The reads now include an API key, but the page sees it only when it reloads after the
    // connect page closes.
    QTest::mouseClick(button(QStringLiteral("اتصال وردپرس")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->currentPage() != page.data(); }));
    navigator->pop();
    waitStep(S::finish);
    // With name, store, products and connection in place nothing is missing, so the title says the
    // shop is ready and the button to continue the setup is gone.
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("فروشگاه آماده است"));
    EXPECT_EQ(button(QStringLiteral("ادامه راه\u200Cاندازی")), nullptr);
    press(QStringLiteral("ورود به داشبورد"));
    EXPECT_TRUE(waitClosed());
}

TEST_F(QuickSetupPageTest, ConnectedChannelOffersContinue)
{
    registerDestinations();
    signIn();
    selectStore(2);
    test::run(QuickSetupService::markWizardSeen(*session));
    // One active channel and no product: resuming stops at the product, and the connect step later
    // finds its channel already connected.
    scriptReads(0, Json::array({Json{{"type", "instagram"}, {"is_active", true}}}));
    open(true);
    ASSERT_EQ(page->step(), S::product);
    press(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)"));
    ASSERT_EQ(page->step(), S::connect);
    // A connected channel turns the connect button into one for managing the connection, and
    // continue takes the place of the skip.
    EXPECT_NE(button(QStringLiteral("مدیریت اتصال")), nullptr);
    EXPECT_EQ(button(QStringLiteral("رد کردن این مرحله")), nullptr);
    press(QStringLiteral("ادامه"));
    ASSERT_EQ(page->step(), S::finish);
    // A product is still missing; continuing uses the status as loaded, which
    // still asks for the product (the skip was saved after it loaded).
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("چند کار تا اولین فروش مانده"));
    press(QStringLiteral("ادامه راه\u200Cاندازی"));
    EXPECT_EQ(page->step(), S::product);
}

// The skipped product and the active channel leave no step to resume, yet the finish step still
// offers to continue, as there is no product. With nowhere to go, that button closes the wizard.
TEST_F(QuickSetupPageTest, FinishContinueClosesWhenNothingIsLeftToResume)
{
    signIn();
    test::run(QuickSetupService::markWizardSeen(*session));
    test::run(QuickSetupService::markProductSkipped(*session));
    scriptReads(0, Json::array({Json{{"type", "telegram"}, {"is_active", true}}}));
    open(true);
    ASSERT_EQ(page->step(), S::finish);
    press(QStringLiteral("ادامه راه\u200Cاندازی"));
    EXPECT_TRUE(waitClosed());
}

// Two ways to leave that store different things: "later" marks the wizard as seen without
// dismissing it, while the skip on the welcome step dismisses it.
TEST_F(QuickSetupPageTest, LeavingForLaterAndDismissing)
{
    signIn();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    ASSERT_TRUE(laterShown());
    QTest::mouseClick(page->laterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(savedPrefs().wizardSeen);
    EXPECT_FALSE(savedPrefs().dismissed);
    EXPECT_EQ(test::run(std::move(*closing)), QVariant(true));

    // Opened without resume, so it shows welcome again although the wizard was marked as seen
    // above; the skip button belongs to that step.
    open(false);
    press(QStringLiteral("فعلاً رد کن"));
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(savedPrefs().dismissed);
}

// Back also marks a loaded wizard as seen, but the page closes with an empty result, unlike
// "later", which closes with true.
TEST_F(QuickSetupPageTest, BackClosesAndMarksTheWizardSeen)
{
    signIn();
    open(false);
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(savedPrefs().wizardSeen);
    EXPECT_EQ(test::run(std::move(*closing)), QVariant());
}

TEST_F(QuickSetupPageTest, FailedSavesStayOnTheStepWithWhatWasTyped)
{
    signInWithoutStore();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    // The final 1 limits the refusal to one request. The second press below therefore reaches the
    // server's normal handling and succeeds with the same text.
    primary->script("PATCH", "/auth/profile", Reply::validation("name", "این نام مجاز نیست."), 1);
    page->nameField()->setText(QStringLiteral("نام آزمایشی"));
    clearSnacks();
    press(QStringLiteral("ادامه"));
    EXPECT_EQ(page->step(), S::profile);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("نام آزمایشی"));
    EXPECT_TRUE(page->nameField()->isEnabled());
    EXPECT_FALSE(page->stepError().isEmpty());
    // One message appears in the page's state, in the label on the step and in the snack bar; the
    // queue was cleared above so the last bar belongs to this save.
    EXPECT_EQ(labelText("stepError"), page->stepError());
    EXPECT_EQ(snackBars->lastShown(), page->stepError());
    // A refused save leaves the session as it was, so the callback must not have run.
    EXPECT_EQ(sessionChanges, 0);

    press(QStringLiteral("ادامه"));
    EXPECT_EQ(page->step(), S::chooseWorkspace);
    tapMode(WorkspaceMode::full);

    primary->script("POST", "/stores", Reply::error(500, "خطای سرور"), 1);
    page->storeNameField()->setText(QStringLiteral("فروشگاه من"));
    page->inviteCodeField()->setText(QStringLiteral("X1"));
    press(QStringLiteral("ایجاد فروشگاه"));
    EXPECT_EQ(page->step(), S::store);
    EXPECT_EQ(page->storeNameField()->text(), QStringLiteral("فروشگاه من"));
    EXPECT_EQ(page->inviteCodeField()->text(), QStringLiteral("X1"));
    EXPECT_FALSE(page->stepError().isEmpty());
    // The failed creation must leave no store selected, or the wizard would count the user as an
    // owner.
    EXPECT_FALSE(currentStoreId());

    // A store created with a warning moves on and shows it.
    primary->script("POST", "/stores",
                    Reply::json(Json{{"data", Json{{"id", 2}, {"name", "x"}}}, {"warning", "کد دعوت نامعتبر بود."}}, 201), 1);
    {
        // The scripted answer names store 2 without the server creating anything, so the user is
        // entered as its owner by hand for the requests that follow. The id is read before the
        // lock is taken, which keeps the locked part to the server's data.
        const Json userId = session->user()["id"];
        std::lock_guard lock(primary->mutex());
        for (Json& store : primary->data()["stores"]) {
            if (store["id"] == 2)
                store["members"].push_back(Json{{"user_id", userId}, {"role", "owner"}});
        }
    }
    clearSnacks();
    press(QStringLiteral("ایجاد فروشگاه"));
    EXPECT_EQ(page->step(), S::product);
    // The error of the failed attempt must not survive the successful one.
    EXPECT_TRUE(page->stepError().isEmpty()) << page->stepError().toStdString();
    // Polled, because the warning may be shown a little after the step has changed.
    EXPECT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("کد دعوت نامعتبر بود."); }));
}

TEST_F(QuickSetupPageTest, FailedSeedingStaysOnTheProductStep)
{
    signIn();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    // Refused once with a message of the server's own, which has to reach the user word for word.
    primary->script("POST", "/products/seed-demo", Reply::error(422, "فروشگاه محصول نمونه دارد."), 1);
    clearSnacks();
    press(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"));
    EXPECT_EQ(page->step(), S::product);
    EXPECT_EQ(page->stepError(), QStringLiteral("فروشگاه محصول نمونه دارد."));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("فروشگاه محصول نمونه دارد."));
    // The button has to be usable again, since the owner stays on this step and may retry.
    EXPECT_TRUE(button(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"))->isEnabled());
}

// While the samples are made the seed button keeps its text, its ring in
// its icon's place; the step's other buttons show no ring.
TEST_F(QuickSetupPageTest, SeedingShowsItsRingInTheIconsPlace)
{
    signIn();
    // Gives the product step its other buttons; without them the check on the others below would
    // have nothing to look at.
    registerDestinations();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    const QString seedText = QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)");
    // Leaves the request unanswered until release(), so the busy state lasts long enough to be
    // examined.
    auto seeding = primary->hold("POST", "/products/seed-demo");
    QTest::mouseClick(button(seedText), Qt::LeftButton);
    ui::BusyButton* seed = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Looked up again on each poll in case the step is rebuilt when it turns busy. That it can
        // still be found by its text is itself part of the check: the ring must not replace the
        // label.
        seed = qobject_cast<ui::BusyButton*>(button(seedText));
        return seed && seed->isBusy();
    }));
    auto* ring = seed->findChild<ProgressRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisibleTo(seed));
    // A ring shown instead of the text would cover the middle of the button; one in the icon's
    // place leaves the centre free.
    EXPECT_FALSE(ring->geometry().contains(seed->rect().center()));
    int others = 0;
    for (ui::BusyButton* b : page->stepView()->findChildren<ui::BusyButton*>()) {
        if (b == seed)
            continue;
        ++others;
        EXPECT_FALSE(b->isBusy()) << b->text().toStdString();
    }
    // Guards against an empty loop, which would pass without having checked a button.
    EXPECT_GT(others, 0);
    // The answer is let through and the wizard settles before the test ends, so no request is left
    // hanging.
    seeding->release();
    waitIdle();
}

TEST_F(QuickSetupPageTest, BusyMeansOneSubmission)
{
    signInWithoutStore();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    // The held request gets this answer once released: a saved name and still no store.
    primary->script("PATCH", "/auth/profile",
                    Reply::json(Json{{"user", Json{{"id", 2}, {"name", "سارا"}, {"needs_profile", false}, {"stores", Json::array()}}}}), 1);
    auto saving = primary->hold("PATCH", "/auth/profile");
    page->nameField()->setText(QStringLiteral("سارا"));
    QTest::mouseClick(button(QStringLiteral("ادامه")), Qt::LeftButton);
    // Checked right after the click, without waiting: the page has to be busy before control
    // returns, or a quick second click could send again.
    ASSERT_TRUE(page->isBusy());
    EXPECT_FALSE(page->nameField()->isEnabled());
    // The spinner replaces the text; the button and the field's Enter do nothing.
    QPushButton* busy = nullptr;
    // Searched by its busy state, because the ring has taken the place of the text that button()
    // looks for.
    for (ui::BusyButton* b : page->stepView()->findChildren<ui::BusyButton*>()) {
        if (b->isBusy())
            busy = b;
    }
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isEnabled());
    // Emitted directly, since a disabled field takes no key press. This reaches the submit path
    // itself, which has to ignore it while a save is running.
    emit page->nameField()->returnPressed();
    saving->release();
    waitIdle();
    ASSERT_TRUE(waitForIdle());
    // Counted after everything has settled, so a second request sent late would show up too.
    EXPECT_EQ(sentToEither("/auth/profile").size(), 1u);
}

TEST_F(QuickSetupPageTest, StatusThatCannotLoadShowsRetry)
{
    signIn();
    // The "data" field is present but is a string, not a list, so the answer arrives without an
    // error and still cannot be read as a status.
    primary->script("GET", "/channels", Reply::json(Json{{"data", "broken"}}));
    open(false);
    EXPECT_EQ(page->errorText(), QStringLiteral("بارگذاری وضعیت راه\u200Cاندازی ممکن نشد."));
    EXPECT_EQ(page->stepView(), nullptr);
    primary->script("GET", "/channels", Reply::json(Json{{"data", Json::array()}}));
    QPushButton* retry = nullptr;
    // Searches the whole page, as the error view is not part of a step and button() would find
    // nothing.
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->isVisibleTo(page) && b->text() == QStringLiteral("تلاش مجدد"))
            retry = b;
    }
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    waitIdle();
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_EQ(page->step(), S::welcome);
}

TEST_F(QuickSetupPageTest, ChannelChoiceOffersOnlyChannelsThatCanBeOpened)
{
    signIn();
    // The single route registered here, so one card remains of the four channels.
    Routes::addPage(RouteId::baleConnect, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    test::run(QuickSetupService::setSelectedChannel(*session, QuickSetupChannel::bale));
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    press(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)"));
    // Full mode asks for the channel again; the saved one is highlighted.
    ASSERT_EQ(page->step(), S::chooseChannel);
    EXPECT_EQ(cardChoices(), (QStringList{"bale"}));
    EXPECT_TRUE(card(QStringLiteral("bale"))->property("selected").toBool());
    press(QStringLiteral("فعلاً کانال وصل نمی\u200Cکنم"));
    EXPECT_EQ(page->step(), S::finish);
    EXPECT_TRUE(savedPrefs().skippedChannel);
    // Declining clears the channel chosen earlier as well as noting the skip, so a later resume
    // does not lead back to connecting it.
    EXPECT_FALSE(savedPrefs().selectedChannel);
    EXPECT_TRUE(savedPrefs().wizardSeen);
    EXPECT_EQ(labelText("stepTitle"), QStringLiteral("هر وقت آماده بودید ادامه دهید"));
}

// A click on any text of a channel card chooses it, as a click on its icon does.
TEST_F(QuickSetupPageTest, AClickOnAChannelCardsTextChoosesIt)
{
    registerDestinations();
    signIn();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    press(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)"));
    ASSERT_EQ(page->step(), S::chooseChannel);
    // Fixes the number of texts on a card, so the loop below is known to cover three different
    // places to click.
    const QList<QLabel*> texts = card(QStringLiteral("bale"))->findChildren<QLabel*>();
    ASSERT_EQ(texts.size(), 3);
    for (int i = 0; i < int(texts.size()); ++i) {
        SCOPED_TRACE(i);
        // The card and its label are fetched anew in each round, because the wizard has left this
        // step and come back since the last one.
        QWidget* shown = card(QStringLiteral("bale"));
        ASSERT_NE(shown, nullptr);
        QLabel* text = shown->findChildren<QLabel*>().at(i);
        ASSERT_TRUE(text->isVisible());
        // Where the pointer is: the window finds what lies under it.
        QWidget* window = text->window();
        const QPoint at = text->mapTo(window, text->rect().center());
        QWidget* hit = window->childAt(at);
        // The topmost widget at that point may be the card or something inside it; either way the
        // click belongs to this card.
        ASSERT_TRUE(hit == shown || shown->isAncestorOf(hit));
        // Sent to the window, not to the label, so Qt finds the receiver by position as it does
        // for a real pointer. A click handed to the card itself would not show whether its labels
        // let clicks through.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        waitIdle();
        ASSERT_EQ(page->step(), S::connect);
        EXPECT_EQ(labelText("stepTitle"), QStringLiteral("اتصال بله"));
        // Returns to the channel step, so the next text is tried from the same starting point.
        press(QStringLiteral("تغییر کانال"));
        ASSERT_EQ(page->step(), S::chooseChannel);
    }
}

TEST_F(QuickSetupPageTest, ProductEditorThatLeavesAProductMovesOn)
{
    registerDestinations();
    signIn();
    open(false);
    press(QStringLiteral("شروع راه\u200Cاندازی"));
    QTest::mouseClick(button(QStringLiteral("ورود دستی محصول")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->currentPage() != page.data(); }));
    // Backing out with nothing saved keeps the product step.
    navigator->pop();
    // The first request came from opening the wizard, the second from the reload after the pop.
    // Waiting for it matters: directly after the pop the wizard may still look idle, and the step
    // check would pass without a reload.
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/products").size() >= 2; }));
    waitIdle();
    EXPECT_EQ(page->step(), S::product);

    QTest::mouseClick(button(QStringLiteral("کپی سریع از دیجی\u200Cکالا یا ترب")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->currentPage() != page.data(); }));
    // Set before the pop, so the reload on return finds one product and the wizard moves on,
    // unlike the first round, which returned to an empty shop.
    scriptReads(1);
    navigator->pop();
    waitStep(S::chooseChannel);
    EXPECT_EQ(opened["productForm"], 1);
    EXPECT_EQ(opened["productImport"], 1);
}

// Uses the page's static open instead of the fixture's helper, so page, closing and their wait
// helpers play no part. The task is kept in a local to live as long as the flag it writes to.
TEST_F(QuickSetupPageTest, OpenPushesOnTheRootNavigator)
{
    signIn();
    bool closed = false;
    auto driver = openAndFlag(navigator->currentPage(), session.get(), &closed);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<QuickSetupPage*>(navigator->currentPage()) != nullptr; }));
    EXPECT_FALSE(closed);
    navigator->pop();
    EXPECT_TRUE(test::waitUntil([&] { return closed; }));
}

// Every read of the status is fed what a server may answer instead of its
// object; a reply of another shape is the error view with retry, never a
// spinner for good, and never a decision: a missing "data" list is no proof
// of an empty shop, nor a product total of another type beside a "data" that
// is no list.
TEST_F(QuickSetupPageTest, AnswersOfAnotherShapeShowTheErrorWithRetry)
{
    signIn();
    // One unusable answer for one of the three reads; the name appears in the trace when a case
    // fails.
    struct Case
    {
        const char* path;
        const char* name;
        Reply reply;
    };
    const auto empty = Reply{};
    const Case cases[] = {
        {"/products", "empty body", empty},
        {"/products", "a list", Reply::json(Json::array({Json{{"id", 1}}}))},
        {"/products", "fields of another type", Reply::json(Json{{"total", "many"}, {"data", "x"}})},
        {"/products", "no data", Reply::json(Json::object())},
        {"/channels", "empty body", empty},
        {"/channels", "a list", Reply::json(Json::array())},
        {"/channels", "data of another type", Reply::json(Json{{"data", Json{{"telegram", true}}}})},
        {"/channels", "no data", Reply::json(Json::object())},
        {"/stores/current/api-keys", "empty body", empty},
        {"/stores/current/api-keys", "a list", Reply::json(Json::array({Json{{"id", 1}}}))},
        {"/stores/current/api-keys", "data of another type", Reply::json(Json{{"data", 1}})},
        {"/stores/current/api-keys", "no data", Reply::json(Json::object())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << ": " << c.name);
        // Restores good answers for the three reads, so that in each round the answer under test
        // is the one thing wrong.
        scriptReads(0);
        primary->script("GET", c.path, c.reply);
        // Both servers give the same bad answer, so the outcome does not depend on which of them
        // is asked.
        fallback->script("GET", c.path, c.reply);
        open(false);
        ASSERT_TRUE(page->state().hasError());
        EXPECT_EQ(page->errorText(), QStringLiteral("بارگذاری وضعیت راه\u200Cاندازی ممکن نشد."));
        auto* error = page->findChild<AppErrorState*>(QStringLiteral("pageError"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        // The way out stays: the bar and its back.
        EXPECT_TRUE(page->appBar()->isVisible());
        EXPECT_TRUE(backShown());

        scriptReads(0);
        // An empty list is enough for a good answer; for the products it is accepted even without
        // "total".
        primary->script("GET", c.path, Reply::json(Json{{"data", Json::array()}}));
        fallback->script("GET", c.path, Reply::json(Json{{"data", Json::array()}}));
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
        EXPECT_EQ(page->step(), S::welcome);
        ASSERT_NE(page->stepView(), nullptr);
        // Removes the wizard so the next case starts again from the blank page alone.
        navigator->pop();
        ASSERT_TRUE(waitClosed());
    }
}

// With the backend hanging, the wizard still has its bar and a back that
// works at once, by the button, Escape or Alt+Left; it notes nothing.
TEST_F(QuickSetupPageTest, AHangingLoadKeepsTheBarAndBack)
{
    // The products read hangs on both servers, so the load cannot finish through the other one.
    signIn();
    // Held until the end, so the loads finish (into pages already gone) before the servers stop.
    const auto heldHere = primary->hold("GET", "/products", 100);
    const auto heldThere = fallback->hold("GET", "/products", 100);
    enum class Way { button, escape, altLeft };
    for (const Way way : {Way::button, Way::escape, Way::altLeft}) {
        SCOPED_TRACE(int(way));
        // Built and pushed by hand, because open() waits for the load to end, which does not
        // happen here.
        page = new QuickSetupPage(*session, false);
        auto closed = navigator->push(page);
        // Runs the events already due, so the page is laid out while its request still hangs.
        ASSERT_TRUE(test::drainEvents());
        ASSERT_TRUE(page->isLoading());
        EXPECT_TRUE(page->appBar()->isVisible());
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("راه\u200Cاندازی سریع"));
        ASSERT_TRUE(backShown());
        EXPECT_TRUE(page->appBar()->backButton()->isEnabled());
        switch (way) {
        case Way::button:
            QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
            break;
        case Way::escape:
            // The key goes to the root widget, not to the page, so it also tests that the shortcut
            // finds its way to the current page.
            QTest::keySequence(root.get(), QKeySequence(Qt::Key_Escape));
            break;
        case Way::altLeft:
            // Uses the platform's standard key for back instead of spelling it out.
            QTest::keySequence(root.get(), QKeySequence(QKeySequence::Back));
            break;
        }
        ASSERT_TRUE(test::waitUntil([&] { return closed.isReady(); }));
        EXPECT_EQ(navigator->depth(), 1);
        // Leaving during the load gives the same empty result as back from a loaded step.
        EXPECT_EQ(test::run(std::move(closed)), QVariant());
        EXPECT_TRUE(waitClosed());
    }
    // A loaded wizard is marked as seen when left by back; one that never got its status is not.
    EXPECT_FALSE(savedPrefs().wizardSeen);
    heldHere->release();
    heldThere->release();
    EXPECT_TRUE(waitForIdle());
}

// A failure that is no refusal of the backend (here the preferences cannot be
// written) is reported by the one reporting path, and the step is usable again.
TEST_F(QuickSetupPageTest, AnUnexpectedFailureOfAStepIsReportedAndLeavesNothingBusy)
{
    // One case that talks to the server and one that only writes preferences, so both kinds of
    // step action are covered.
    struct Case
    {
        const char* name;
        S step;
        QString button;
    };
    const Case cases[] = {
        {"a save that sends (the new store is selected)", S::store, QStringLiteral("ایجاد فروشگاه")},
        {"a choice kept on this machine", S::product, QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)")},
    };
    int reported = 0;
    // Counts bars with the general message for unexpected failures and ignores others, so an
    // ordinary notice cannot be mistaken for the report.
    QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [&](const QString& text) { reported += text == unexpectedErrorMessage(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.step == S::store) {
            signInWithoutStore();
            // Prepares the mode, the name and the seen mark so that resuming lands directly on the
            // store step.
            test::run(QuickSetupService::setWorkspaceMode(*session, WorkspaceMode::full));
            test::run(session->updateProfile(QStringLiteral("سارا")));
            test::run(QuickSetupService::markWizardSeen(*session));
            open(true);
            page->storeNameField()->setText(QStringLiteral("فروشگاه من"));
        } else {
            signIn();
            open(false);
            press(QStringLiteral("شروع راه\u200Cاندازی"));
        }
        ASSERT_EQ(page->step(), c.step);
        clearSnacks();
        const int before = reported;
        // Switched on after the preparation, which writes preferences itself, and off again before
        // the next round does.
        prefs.failing = true;
        QPushButton* b = button(c.button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        // Compared with the count before the click, as the counter runs on over both cases.
        EXPECT_TRUE(test::waitUntil([&] { return reported == before + 1; }));
        prefs.failing = false;
        waitIdle();
        EXPECT_FALSE(page->isBusy());
        EXPECT_EQ(page->step(), c.step);
        // The error text on the step is for refusals from the backend; this failure is reported in
        // the snack bar alone.
        EXPECT_TRUE(page->stepError().isEmpty());
        ASSERT_NE(button(c.button), nullptr);
        EXPECT_TRUE(button(c.button)->isEnabled());
        if (c.step == S::store) {
            // After the failure the form has to be editable again and still hold what was typed.
            EXPECT_TRUE(page->storeNameField()->isEnabled());
            EXPECT_EQ(page->storeNameField()->text(), QStringLiteral("فروشگاه من"));
        }
        EXPECT_TRUE(page->laterButton()->isEnabled());
        navigator->pop();
        ASSERT_TRUE(waitClosed());
    }
}

} // namespace
