/*
 * Tests the loyalty settings page: it reads the settings and the figures, checks what is typed and
 * writes the settings back with a PUT. A test opens the page, edits fields, switches or tiers, and
 * where it saves, compares the request with what was entered. Saving depends on a successful load
 * and on fields that hold numbers, so the tests count PUT requests apart from the reads on the
 * same path. The tier dialog changes the tiers in the page's own settings.
 */
#include "features/customers/loyalty_settings_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta::customers;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class LoyaltySettingsPageTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
    }

    void TearDown() override
    {
        // The page is closed before the wait, so its last requests end before the base class tears
        // down.
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    LoyaltySettingsPage* open()
    {
        page = show(new LoyaltySettingsPage(*session));
        settle();
        return page;
    }

    void settle()
    {
        // The settings, a save and the figures run separately, so each has to be at rest before
        // the backend is checked for idle.
        ASSERT_TRUE(test::waitUntil([&] {
            return !page->state().isFetching() && !page->state().isLoading() && !page->isSaving() && !page->isLoadingAnalytics();
        }) && waitForIdle());
    }

    QDialog* dialog(const char* name)
    {
        QDialog* found = nullptr;
        // A closed dialog may still be a child of the page, so a visible one is looked for. When
        // none shows in time, the result is null.
        test::waitUntil([&] {
            for (QDialog* d : page->findChildren<QDialog*>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    QStringList tierNames() const
    {
        QStringList names;
        for (const Json& t : page->settings().tiers)
            names << json::text(t, "name");
        return names;
    }

    // Reads and saves share one path, so the method tells them apart.
    size_t puts() const
    {
        size_t n = 0;
        for (const auto& r : sentToEither("/store/loyalty"))
            n += r.method == "PUT" ? 1 : 0;
        return n;
    }

    LoyaltySettingsPage* page = nullptr;
};

TEST_F(LoyaltySettingsPageTest, AFailedLoadSaysWhyAndNeverSaves)
{
    // Both servers are given the error, so the page can't get its settings from the other one.
    primary->script("GET", "/store/loyalty", Reply::error(500, "باشگاه در دسترس نیست"), -1);
    fallback->script("GET", "/store/loyalty", Reply::error(500, "باشگاه در دسترس نیست"), -1);
    open();
    AppErrorState* error = page->findChild<AppErrorState*>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(page));
    EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("باشگاه در دسترس نیست"));
    EXPECT_TRUE(error->retryButton()->isVisibleTo(page)) << "a failed read is tried again from here";
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // save() is called directly because the disabled button would block a click. Without loaded
    // settings it must still send nothing, or values that were never read could overwrite the
    // stored ones.
    test::run(page->save());
    EXPECT_EQ(puts(), 0u);
    EXPECT_FALSE(page->campaignsButton()->isVisibleTo(page));
}

TEST_F(LoyaltySettingsPageTest, SavesWhatWasLoadedAndReadsTheFiguresAgain)
{
    open();
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->numberField(QStringLiteral("loyalty_min_order_amount"))->text(), QStringLiteral("500000"));
    // The club is on, its sections show; tiers are off, their list hides but keeps its tiers.
    EXPECT_TRUE(page->numberField(QStringLiteral("loyalty_cashback_percent"))->isVisibleTo(page));
    EXPECT_FALSE(page->tierList()->isVisibleTo(page));
    ASSERT_TRUE(page->analytics());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("activeMembers"))->text().isEmpty(), false);
    const size_t analyticsBefore = sentToEither("/store/loyalty/analytics").size();
    const size_t getsBefore = sentToEither("/store/loyalty").size();

    page->switchOf(QStringLiteral("loyalty_enabled"))->setChecked(false);
    page->numberField(QStringLiteral("loyalty_cashback_expiry_days"))->setText(QStringLiteral("۴۵"));
    test::run(page->save());
    settle();
    ASSERT_EQ(puts(), 1u);
    // The last request on this path is the PUT, because no read of the settings follows it, as the
    // final check confirms.
    const Json body = sentToEither("/store/loyalty").back().json();
    // The whole form goes out, 19 keys, not just the two that were changed.
    EXPECT_EQ(body.size(), 19u);
    EXPECT_EQ(body["loyalty_enabled"], false);
    EXPECT_EQ(body["loyalty_min_order_amount"], 500000); // hidden, still sent
    EXPECT_EQ(body["loyalty_cashback_expiry_days"], 45);
    EXPECT_EQ(body["loyalty_tiers"].size(), 3u);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("تنظیمات باشگاه مشتریان ذخیره شد"));
    EXPECT_EQ(sentToEither("/store/loyalty/analytics").size(), analyticsBefore + 1);
    EXPECT_EQ(sentToEither("/store/loyalty").size(), getsBefore + 1); // only the PUT
}

TEST_F(LoyaltySettingsPageTest, AFieldThatIsNoNumberBlocksTheSave)
{
    open();
    page->numberField(QStringLiteral("referral_reward_friend"))->setText(QStringLiteral("سی هزار"));
    test::run(page->save());
    // Text that is no number is stopped in the page. A number out of range is not: 400 days is
    // sent below, and the backend refuses it.
    EXPECT_EQ(puts(), 0u);
    QLabel* error = page->fieldError(QStringLiteral("referral_reward_friend"));
    EXPECT_EQ(error->text(), QStringLiteral("عدد معتبر وارد کنید."));
    EXPECT_FALSE(error->isHidden());
    // The backend's own range check is what the user reads.
    page->numberField(QStringLiteral("referral_reward_friend"))->setText(QString());
    page->numberField(QStringLiteral("loyalty_cashback_expiry_days"))->setText(QStringLiteral("400"));
    snackBars->clearQueue();
    snackBars->hideCurrent();
    test::run(page->save());
    // The count is one although save() ran twice, because the first call sent nothing.
    EXPECT_EQ(puts(), 1u);
    // The field was left empty, and an empty field falls back to 30000 instead of zero.
    EXPECT_EQ(sentToEither("/store/loyalty").back().json()["referral_reward_friend"], 30000);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("مهلت انقضا باید بین ۱ تا ۳۶۵ روز باشد."));
    // The refused value stays in the field so that the user can correct it.
    EXPECT_EQ(page->numberField(QStringLiteral("loyalty_cashback_expiry_days"))->text(), QStringLiteral("400"));
}

TEST_F(LoyaltySettingsPageTest, TierDialogAddsSortsAndKeepsTheLastTier)
{
    open();
    // The clock supplies the new tier's key: a fixed 42 makes it tier_42, which can be checked
    // below.
    page->setClockForTesting([] { return qint64(42); });
    page->switchOf(QStringLiteral("loyalty_tiers_enabled"))->setChecked(true);
    EXPECT_TRUE(page->tierList()->isVisibleTo(page));

    // The call returns while the dialog is still open, so the test can fill it in.
    auto task = page->showTierDialog();
    QDialog* d = dialog("tierDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("افزودن سطح وفاداری جدید"));
    // The amount and the percent carry their units and say what they mean.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tierMinSpendSuffix"))->text(), QStringLiteral("تومان"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tierPercentSuffix"))->text(), QStringLiteral("درصد"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tierMinSpendHelper"))->text(),
              QStringLiteral("مجموع پرداختی\u200Cهای قبلی مشتری در فروشگاه"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tierPercentHelper"))->text(), QStringLiteral("درصد شارژ هدیه کیف پول پس از هر خرید"));
    d->findChild<QLineEdit*>(QStringLiteral("tierName"))->setText(QStringLiteral("VIP"));
    d->findChild<QLineEdit*>(QStringLiteral("tierMinSpend"))->setText(QStringLiteral("۵۰۰۰۰۰۰"));
    // A percent of 100.5 is refused: the dialog stays open with an error at the field, and the
    // corrected 6 is then accepted.
    d->findChild<QLineEdit*>(QStringLiteral("tierPercent"))->setText(QStringLiteral("100.5"));
    d->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("tierPercentError"))->isVisibleTo(d));
    d->findChild<QLineEdit*>(QStringLiteral("tierPercent"))->setText(QStringLiteral("۶"));
    d->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->settings().tiers.size() == 4; }));
    // Tiers are ordered by their minimum spend, not by when they were added: VIP at 5,000,000
    // falls between the silver and the gold tier.
    EXPECT_EQ(tierNames(), (QStringList{QStringLiteral("برنزی"), QStringLiteral("نقره\u200Cای"), QStringLiteral("VIP"), QStringLiteral("طلایی")}));
    EXPECT_EQ(page->settings().tiers[2]["key"], "tier_42");
    // The fourth badge and every later one is gold.
    const auto badges = page->tierList()->findChildren<QLabel*>(QStringLiteral("tierBadge"));
    ASSERT_EQ(badges.size(), 4);
    EXPECT_EQ(badges[2]->property("badgeColor"), badges[3]->property("badgeColor"));
    EXPECT_NE(badges[0]->property("badgeColor"), badges[1]->property("badgeColor"));

    // Deleting at index 0 three times takes four tiers down to one. The call after the loop is
    // refused, since one tier must remain.
    while (page->settings().tiers.size() > 1)
        page->deleteTier(0);
    page->deleteTier(0);
    EXPECT_EQ(page->settings().tiers.size(), 1u);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("حداقل یک سطح باید وجود داشته باشد."));
}

TEST_F(LoyaltySettingsPageTest, CampaignsButtonFollowsItsRoute)
{
    // The route is added before the page opens, so that it already exists when the page decides
    // whether to show the button.
    Routes::addPage(RouteId::smsMarketing, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    open();
    EXPECT_TRUE(page->campaignsButton()->isVisibleTo(page));
    // Figures missing from the answer show as zero, no referrers as the line.
    primary->script("GET", "/store/loyalty/analytics", Reply::json(Json{{"data", Json{{"cashback_expired", 12.9}}}}), 1);
    test::run(page->loadAnalytics());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("activeMembers"))->text(), AppFormatters::integer(qint64(0)) + QStringLiteral(" کاربر"));
    // The line for no referrers may appear a moment after loadAnalytics() ends, so it is waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QLabel*>(QStringLiteral("noReferrers")) != nullptr; }));
}

} // namespace
