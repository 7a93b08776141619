/*
 * Runs guided tours on a test page and checks the step lists, the stored completion flags, the
 * controller and the overlay's geometry. Steps take their targets from keys attached to widgets;
 * the controller walks the list, while the overlay draws a card and a cut-out for the current step
 * and turns clicks into moves of the controller. Finishing and skipping both run the completion
 * callback, which stores a flag per tour and user. The last test renders a Persian label to an
 * image and looks at its pixels.
 */
#include "core/widgets/app_onboarding_overlay.h"
#include "core/widgets/onboarding_controller.h"
#include "core/widgets/onboarding_service.h"
#include "core/widgets/onboarding_tours.h"
#include "core/widgets/persian_label.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace orvanta;

namespace {

QStringList idsOf(const QList<OnboardingStep>& steps)
{
    QStringList ids;
    for (const OnboardingStep& step : steps)
        ids << step.id;
    return ids;
}

// A page with three elements to spotlight, stacked from the top.
class TourHost : public QWidget
{
public:
    TourHost()
    {
        auto* layout = new QVBoxLayout(this);
        // Without margins or spacing the blocks sit at 0 to 120, 120 to 240 and 240 to 360, which
        // the geometry tests rely on for exact numbers.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        status = addBlock(layout, 120);
        work = addBlock(layout, 120);
        automation = addBlock(layout, 120);
        layout->addStretch(1);
        keys.status.attach(status);
        keys.work.attach(work);
        keys.automation.attach(automation);
    }

    // Static so that a test can also add a block to a layout outside the host. The block gets its
    // parent, and with it its owner, from the widget the layout belongs to.
    static QWidget* addBlock(QVBoxLayout* layout, int height)
    {
        auto* block = new QWidget;
        block->setFixedHeight(height);
        layout->addWidget(block);
        return block;
    }

    QWidget* status;
    QWidget* work;
    QWidget* automation;
    InstagramHomeOnboardingKeys keys;
};

// Shows a TourHost with a controller and overlay attached but no tour running. Tests begin one
// with startTour() or controller->start() and move on with pressNext().
class OnboardingTourTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The expected rectangles assume this size: 45 % of 800 is the 360 px target limit, and a
        // 360 px card in 400 px leaves 20 on each side.
        resizeRoot(400, 800);
        host = show(new TourHost);
        controller = new OnboardingController(host);
        AppOnboardingOverlay::attach(*controller, host);
    }

    // Returns once the first step is up, not when the tour ends. userId is captured by value
    // because the callback runs later, after this function has returned.
    void startTour(bool includeAutomation, qint64 userId = 1)
    {
        const QList<OnboardingStep> steps = buildInstagramHomeOnboardingSteps(includeAutomation, host->keys);
        test::run(controller->start(
            steps, {}, [userId]() -> QCoro::Task<> { co_await OnboardingService::markCompleted(OnboardingTour::instagramHome, userId); }));
    }

    // Looked up on every call and not cached: it is null before the first step and again after the
    // tour has ended.
    AppOnboardingOverlay* overlay() const { return AppOnboardingOverlay::of(host); }

    // Waits for the next step to be drawn.
    void pressNext()
    {
        // The index must be read before the click, or there is nothing to compare with. Ending
        // counts as progress too, since the press on the last card stops the tour. A failed ASSERT
        // leaves only this helper, not the calling test.
        const int before = controller->index();
        QTest::mouseClick(overlay()->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !controller->isActive() || controller->index() != before; }));
        ASSERT_TRUE(test::drainEvents());
    }

    TourHost* host = nullptr;
    OnboardingController* controller = nullptr;
};

// --- step lists and flags

TEST_F(OnboardingTourTest, StepListsOfTheHosts)
{
    const ChannelsOnboardingKeys keys;
    const QList<OnboardingStep> telegram = buildChannelsOnboardingSteps(ChannelsFocus::telegram, keys);
    EXPECT_EQ(idsOf(telegram), (QStringList{"welcome", "connection", "connect", "payment"}));
    EXPECT_FALSE(telegram.first().target);
    EXPECT_TRUE(telegram.at(1).target == keys.connection);
    EXPECT_TRUE(telegram.at(3).target == keys.payment);
    EXPECT_EQ(idsOf(buildChannelsOnboardingSteps(ChannelsFocus::wordpress, keys)),
              (QStringList{"welcome_wp", "api_key", "sync_logs"}));
    EXPECT_TRUE(buildChannelsOnboardingSteps(ChannelsFocus::bale, keys).isEmpty());
    EXPECT_TRUE(buildChannelsOnboardingSteps(ChannelsFocus::instagram, keys).isEmpty());
    // The channels tours have no step marked last: their final card reads "next".
    for (const OnboardingStep& step : telegram)
        EXPECT_FALSE(step.isLast);

    const InstagramHomeOnboardingKeys home;
    EXPECT_EQ(idsOf(buildInstagramHomeOnboardingSteps(false, home)), (QStringList{"welcome", "status", "work", "finish"}));
    const QList<OnboardingStep> full = buildInstagramHomeOnboardingSteps(true, home);
    EXPECT_EQ(idsOf(full), (QStringList{"welcome", "status", "work", "automation", "finish"}));
    EXPECT_TRUE(full.last().isLast);
    EXPECT_FALSE(full.last().target);
}

TEST_F(OnboardingTourTest, CompletionFlagsArePerTourAndUser)
{
    // The flag is stored under these exact names, so another pattern would make finished tours
    // look unseen again.
    EXPECT_EQ(OnboardingService::prefKey(OnboardingTour::channels, 42), QStringLiteral("channels_onboarding_v1_42"));
    EXPECT_EQ(OnboardingService::prefKey(OnboardingTour::channelsWordpress, 42),
              QStringLiteral("channels_wordpress_onboarding_v1_42"));
    EXPECT_EQ(OnboardingService::prefKey(OnboardingTour::instagramHome, 42),
              QStringLiteral("instagram_home_onboarding_v1_42"));

    EXPECT_FALSE(test::run(OnboardingService::isCompleted(OnboardingTour::channels, 42)));
    test::run(OnboardingService::markCompleted(OnboardingTour::channels, 42));
    EXPECT_TRUE(test::run(OnboardingService::isCompleted(OnboardingTour::channels, 42)));
    EXPECT_FALSE(test::run(OnboardingService::isCompleted(OnboardingTour::channels, 43)));
    EXPECT_FALSE(test::run(OnboardingService::isCompleted(OnboardingTour::channelsWordpress, 42)));
    EXPECT_EQ(prefs.boolean(QStringLiteral("channels_onboarding_v1_42")), true);
}

// --- the controller

TEST_F(OnboardingTourTest, EmptyListStartsNothing)
{
    int changes = 0;
    QObject::connect(controller, &OnboardingController::changed, host, [&] { ++changes; });
    test::run(controller->start({}));
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(OnboardingTourTest, RunsEveryStepThenMarksTheUserDone)
{
    QStringList prepared;
    const QList<OnboardingStep> steps = buildInstagramHomeOnboardingSteps(false, host->keys);
    test::run(controller->start(
        steps,
        [&prepared](const OnboardingStep& step) -> OwnedTask<> {
            prepared << step.id;
            co_return;
        },
        []() -> QCoro::Task<> { co_await OnboardingService::markCompleted(OnboardingTour::instagramHome, 1); }));
    ASSERT_TRUE(controller->isActive());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->counterLabel()->text(), QStringLiteral("۱ از ۴"));
    EXPECT_EQ(overlay()->nextButton()->text(), QStringLiteral("بعدی"));
    EXPECT_EQ(overlay()->skipButton()->text(), QStringLiteral("رد کردن"));

    pressNext();
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("status"));
    EXPECT_EQ(overlay()->counterLabel()->text(), QStringLiteral("۲ از ۴"));
    pressNext();
    pressNext();
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("finish"));
    EXPECT_EQ(overlay()->nextButton()->text(), QStringLiteral("شروع کار"));
    // Reaching the last card is not enough: the flag is written only by the press that follows.
    EXPECT_FALSE(test::run(OnboardingService::isCompleted(OnboardingTour::instagramHome, 1)));

    pressNext();
    EXPECT_FALSE(controller->isActive());
    EXPECT_FALSE(controller->currentStep());
    EXPECT_EQ(controller->totalSteps(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return overlay() == nullptr; }));
    EXPECT_EQ(prepared, (QStringList{"welcome", "status", "work", "finish"}));
    EXPECT_TRUE(test::run(OnboardingService::isCompleted(OnboardingTour::instagramHome, 1)));
    EXPECT_FALSE(test::run(OnboardingService::isCompleted(OnboardingTour::instagramHome, 2)));
}

TEST_F(OnboardingTourTest, CountsFiveStepsWithTheAutomationStep)
{
    startTour(true);
    EXPECT_EQ(controller->totalSteps(), 5);
    EXPECT_EQ(overlay()->counterLabel()->text(), QStringLiteral("۱ از ۵"));
}

TEST_F(OnboardingTourTest, SkipMarksTheTourDoneLikeFinishing)
{
    startTour(true, 7);
    pressNext();
    QTest::mouseClick(overlay()->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !controller->isActive(); }));
    EXPECT_TRUE(test::run(OnboardingService::isCompleted(OnboardingTour::instagramHome, 7)));
}

TEST_F(OnboardingTourTest, AStepMarkedLastEndsTheTourEvenWithStepsAfterIt)
{
    int finished = 0;
    // Step a has no target and is marked last; b gives neither value and takes the defaults. The
    // mark has to win over the list's length.
    QList<OnboardingStep> steps{{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("…"), std::nullopt, true},
                                {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("…")}};
    test::run(controller->start(steps, {}, [&finished]() -> QCoro::Task<> {
        ++finished;
        co_return;
    }));
    test::run(controller->next());
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(finished, 1);
    // Ended tours ignore further presses.
    test::run(controller->next());
    test::run(controller->skip());
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingTourTest, ChannelsTourEndsOnItsLastNext)
{
    // Only one target has a widget and no completion callback is given; the tour must run to its
    // end all the same.
    ChannelsOnboardingKeys keys;
    keys.connection.attach(host->status);
    test::run(controller->start(buildChannelsOnboardingSteps(ChannelsFocus::telegram, keys)));
    for (int i = 0; i < 3; ++i)
        pressNext();
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("payment"));
    EXPECT_EQ(overlay()->nextButton()->text(), QStringLiteral("بعدی"));
    pressNext();
    EXPECT_FALSE(controller->isActive());
}

TEST_F(OnboardingTourTest, SecondStartWhileRunningChangesNothing)
{
    startTour(false);
    pressNext();
    const ChannelsOnboardingKeys keys;
    // The WordPress tour has three steps and would start at index 0, so index 1 of 4 steps at
    // status proves that the running tour was kept.
    test::run(controller->start(buildChannelsOnboardingSteps(ChannelsFocus::wordpress, keys)));
    EXPECT_EQ(controller->index(), 1);
    EXPECT_EQ(controller->totalSteps(), 4);
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("status"));
}

// --- the overlay

TEST_F(OnboardingTourTest, SpotlightsTheTargetAndPutsTheCardBelowIt)
{
    startTour(false);
    pressNext();
    const std::optional<QRectF> rect = overlay()->spotlightRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->toRect(), QRect(0, 0, 400, 120));
    const QRect card = overlay()->card()->geometry();
    // The status block ends at 120 and the gap is 16, so the card starts at 136. Its width is
    // capped at 360, and (400 - 360) / 2 gives the left edge.
    EXPECT_EQ(card.top(), 120 + 16);
    EXPECT_EQ(card.width(), 360);
    EXPECT_EQ(card.left(), 20);

    // A click on the dimming (here inside the hole) goes on; the element below gets nothing.
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_TRUE(test::waitUntil([&] { return controller->index() == 2; }));
}

TEST_F(OnboardingTourTest, MissingOrTooTallTargetGivesACentredCard)
{
    // Hidden: not on screen, so nothing to cut out.
    host->work->hide();
    // Taller than 45 % of the 800 px host.
    host->status->setFixedHeight(400);
    ASSERT_TRUE(test::drainEvents());
    startTour(false);
    pressNext();
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("status"));
    // 400 is over the limit of 0.45 * 800 = 360, so the step keeps its place in the tour but gets
    // no hole.
    EXPECT_FALSE(overlay()->spotlightRect());
    const QRect card = overlay()->card()->geometry();
    EXPECT_NEAR(card.center().y(), 400, 2);
    EXPECT_NEAR(card.center().x(), 200, 2);

    pressNext();
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("work"));
    EXPECT_FALSE(overlay()->spotlightRect());
}

// The result is the part of the box inside the area, or nothing if the box lies outside or is too
// tall. A box from 780 to 880 is cut at 800 and leaves 20; one from -100 to 400 leaves 400, over
// the limit of 360, and gives nothing. Exactly 360 still passes.
TEST_F(OnboardingTourTest, TargetRectRules)
{
    const QSizeF area(400, 800);
    struct Case
    {
        const char* name;
        QRectF box;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        {"inside", QRectF(10, 100, 200, 50), QRectF(10, 100, 200, 50)},
        {"exactly 45 %", QRectF(0, 0, 400, 360), QRectF(0, 0, 400, 360)},
        {"taller than 45 %", QRectF(0, 0, 400, 361), std::nullopt},
        {"scrolled out below", QRectF(0, 900, 400, 50), std::nullopt},
        {"scrolled out above", QRectF(0, -200, 400, 100), std::nullopt},
        {"partly out: the inside part", QRectF(0, 780, 400, 100), QRectF(0, 780, 400, 20)},
        {"partly out, the inside too tall", QRectF(0, -100, 400, 500), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppOnboardingOverlay::targetRect(area, c.box), c.expected);
    }
}

// cardRect() takes the area, the hole if there is one, and the height the content asks for. The
// card goes below the hole when there is room, else above it, and to the centre when neither side
// offers 140.
TEST_F(OnboardingTourTest, CardPlacementRules)
{
    const QSizeF area(400, 800);
    // Near the bottom with room above: above it.
    QRectF card = AppOnboardingOverlay::cardRect(area, QRectF(0, 700, 400, 60), 200);
    EXPECT_DOUBLE_EQ(card.bottom(), 700 - 16);
    EXPECT_DOUBLE_EQ(card.height(), 200);
    // Near the top: below it.
    card = AppOnboardingOverlay::cardRect(area, QRectF(0, 40, 400, 60), 200);
    EXPECT_DOUBLE_EQ(card.top(), 100 + 16);
    // Less than 140 on both sides: centred in the safe area.
    card = AppOnboardingOverlay::cardRect(QSizeF(400, 500), QRectF(0, 150, 400, 200), 100);
    // The hole runs from 150 to 350 of 500. Each side has 150, and the 16 gap alone brings that to
    // 134, under the 140 needed; 250 is half the height.
    EXPECT_DOUBLE_EQ(card.center().y(), 250);
    // Below is preferred but has no room, above has: above.
    card = AppOnboardingOverlay::cardRect(area, QRectF(0, 300, 400, 370), 100);
    EXPECT_DOUBLE_EQ(card.bottom(), 300 - 16);
    // The card never takes more than 55 % of the safe height, nor more than its band.
    EXPECT_DOUBLE_EQ(AppOnboardingOverlay::maxCardHeight(800), 0.55 * (800 - 32));
    // 0.55 * (200 - 32) would be 92.4; the limit does not drop below 140.
    EXPECT_DOUBLE_EQ(AppOnboardingOverlay::maxCardHeight(200), 140);
    card = AppOnboardingOverlay::cardRect(area, QRectF(0, 0, 400, 100), 2000);
    EXPECT_DOUBLE_EQ(card.height(), 0.55 * (800 - 32));
    // Width: at most 360, else the width less 16 on each side.
    EXPECT_DOUBLE_EQ(AppOnboardingOverlay::cardRect(QSizeF(300, 800), std::nullopt, 100).width(), 268);
    EXPECT_DOUBLE_EQ(AppOnboardingOverlay::cardRect(QSizeF(300, 800), std::nullopt, 100).left(), 16);
}

TEST_F(OnboardingTourTest, ClosingTheHostLeavesTheTourUnfinished)
{
    startTour(false, 5);
    pressNext();
    // Replaces the page in the middle of the tour, at its second step. This is neither finishing
    // nor skipping, so the completion callback must not run.
    navigator->setRoot(new QWidget);
    host = nullptr;
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(test::run(OnboardingService::isCompleted(OnboardingTour::instagramHome, 5)));
}

} // namespace

TEST_F(OnboardingTourTest, TheSpotlightFollowsItsTargetAndScrollsToIt)
{
    startTour(false);
    pressNext();
    ASSERT_TRUE(overlay()->spotlightRect());
    EXPECT_EQ(overlay()->spotlightRect()->top(), 0);
    // More loads above the target while its step shows: the hole moves with it.
    static_cast<QVBoxLayout*>(host->layout())->insertSpacing(0, 200);
    // The overlay notices the move without any call to the controller, but not necessarily at
    // once, so the test polls. The check for a value comes first because reading top() needs a
    // rectangle.
    EXPECT_TRUE(test::waitUntil([&] { return overlay()->spotlightRect() && overlay()->spotlightRect()->top() == 200; }));
    EXPECT_GE(overlay()->card()->geometry().top(), 200 + 120);

    // The next target lies below the fold of a scroll area: it is scrolled to.
    auto* scroll = new QScrollArea(host);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addSpacing(1500);
    QWidget* far = TourHost::addBlock(column, 100);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    static_cast<QVBoxLayout*>(host->layout())->insertWidget(0, scroll, 1);
    // The steps were built by startTour() before this, so a step must look up its key's widget
    // when it is shown and not keep the one it had at first.
    host->keys.work.attach(far);
    ASSERT_TRUE(test::drainEvents());
    pressNext();
    EXPECT_EQ(controller->currentStep()->id, QStringLiteral("work"));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    const std::optional<QRectF> rect = overlay()->spotlightRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->height(), 100);
}

TEST_F(OnboardingTourTest, EveryCardShowsItsWholeTextWithoutScrolling)
{
    // The card is measured as tall as its text and buttons: text that fits
    // is never scrolled behind a scroll bar.
    startTour(true);
    ASSERT_TRUE(test::drainEvents());
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        auto* scroll = overlay()->card()->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        // A hidden bar alone would not prove that nothing is cut off, so the viewport is also
        // compared with the height the content needs at that width.
        EXPECT_GE(scroll->viewport()->height(), scroll->widget()->heightForWidth(scroll->viewport()->width()));
        // Four presses show all five cards; a fifth would end the tour and leave no overlay to
        // look at.
        if (step < 4)
            pressNext();
    }
}

// The first line of a wrapped Persian text starts at the label's right edge
// at every width: laid out a space too far left, it lost the end of its last
// word at the left edge.
TEST(PersianLabelTest, AWrappedLineStartsAtTheRightEdge)
{
    QLabel* label = onboarding::persianLabel(
        QStringLiteral("روش\u200Cهای پرداخت، کد تخفیف، آدرس و کارت\u200Cبه\u200Cکارت را از اینجا تنظیم کنید."),
        ui::TextStyle::bodyMedium);
    const std::unique_ptr<QLabel> owned(label);
    // At 10000 px nothing wraps, so this is the height of a single line and limits the scan to the
    // first one.
    const int oneLine = label->heightForWidth(10000);
    for (int width = 200; width <= 380; width += 2) {
        label->resize(width, label->heightForWidth(width));
        QImage image(label->size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels; without the fill the scan could take leftovers for
        // text.
        image.fill(Qt::white);
        label->render(&image);
        int rightmost = -1;
        for (int y = 0; y < std::min(oneLine, image.height()); ++y) {
            // Each row is searched from the right and only as far as the best column so far, since
            // columns further left cannot change the result.
            for (int x = image.width() - 1; x > rightmost; --x) {
                if (qGray(image.pixel(x, y)) < 200) {
                    rightmost = x;
                    break;
                }
            }
        }
        // At width 200 the last column is 199, so a start at 197 or further right passes: at most
        // two blank columns.
        EXPECT_GE(rightmost, width - 3) << "width " << width;
    }
}
