/*
 * Checks the payment link sheet: its texts, its three buttons and what happens when the opening
 * ends late. Opening goes through the launcher plugin first and then through the operating
 * system's opener, and the outcome is told in a snack bar. Both ways are faked, so no browser
 * starts and the tests can count the attempts. Copying leaves the sheet open, while refreshing
 * closes it before the callback runs.
 */
#include "core/widgets/open_url_sheet.h"

#include "core/utils/open_external_url.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/snack_bar_host.h"
#include "engine/engine.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace orvanta;

namespace {

const QUrl paymentUrl(QStringLiteral("https://pay.example.ir/gateway/start?token=a1b2c3&amount=150000"));

class OpenUrlSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.resize(420, 800);
        page.show();
        snackBars = SnackBarHost::of(&page);
        // Notes the link and returns osAnswer, which stays false here, so a launcher that fails
        // leaves no way open.
        setOsUrlOpenerForTesting([this](const QUrl& url) {
            osOpened << url;
            return osAnswer;
        });
    }

    // The opener holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { setOsUrlOpenerForTesting({}); }

    // Opens the sheet; the launcher answers every call with `launcherAnswer`,
    // or fails like a missing plugin when it has none.
    QCoro::Task<> open(std::function<void()> refresh = {})
    {
        // The sheet is built before the first wait of the coroutine, so both lookups below find it
        // at once.
        auto task = showOpenUrlSheet(&page, QStringLiteral("پرداخت"), QStringLiteral("<b>پیامک</b>"), paymentUrl,
                                     std::move(refresh));
        sheet = page.findChild<BottomSheet*>();
        content = page.findChild<OpenUrlSheet*>();
        return task;
    }

    // No answer makes the launcher throw; true or false is returned as its result. The answer is
    // copied into the handler, because the parameter is gone by the time the handler is called.
    void fakeLauncher(std::optional<bool> answer)
    {
        engine.setMethodHandler(QStringLiteral("orvanta/url_launcher"),
                                [this, answer](QString method, QVariant) -> QCoro::Task<QVariant> {
                                    launcherCalls << method;
                                    if (!answer)
                                        throw engine::PlatformException(QStringLiteral("launch_failed"), QStringLiteral("no"));
                                    co_return QVariant(*answer);
                                });
    }

    engine::Engine engine;
    QWidget page;
    SnackBarHost* snackBars = nullptr;
    // Both pointers are guarded, since a closed sheet is deleted while the test still holds them.
    // The late answer test relies on content turning null.
    QPointer<BottomSheet> sheet;
    QPointer<OpenUrlSheet> content;
    QStringList launcherCalls;
    QList<QUrl> osOpened;
    bool osAnswer = false;
};

} // namespace

TEST_F(OpenUrlSheetTest, ShowsTheTextsAndTheLinkAsPlainSelectableText)
{
    auto task = open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(sheet->options().dragHandle);
    EXPECT_EQ(content->openButton()->text(), QStringLiteral("باز کردن درگاه پرداخت"));
    EXPECT_EQ(content->copyButton()->text(), QStringLiteral("کپی لینک پرداخت"));
    EXPECT_EQ(content->refreshButton()->text(), QStringLiteral("پرداخت کردم — تازه\u200Cسازی"));
    auto* message = content->findChild<QLabel*>(QStringLiteral("openUrlMessage"));
    ASSERT_NE(message, nullptr);
    // The message was passed in with bold tags. As plain text they are shown as typed and not read
    // as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    auto* link = content->findChild<QPlainTextEdit*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->toPlainText(), paymentUrl.toString());
    EXPECT_TRUE(link->isReadOnly());
    EXPECT_TRUE(link->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Full-width buttons inside 24 px side margins.
    EXPECT_EQ(content->openButton()->width(), content->width() - 48);
    sheet->finish();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST_F(OpenUrlSheetTest, CopyPutsTheLinkOnTheClipboardAndSaysSo)
{
    auto task = open();
    // Emptied first, so the text found afterwards can only come from the click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(content->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), paymentUrl.toString());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("لینک پرداخت کپی شد"));
    EXPECT_TRUE(sheet->isVisible());
    // Copying does not end the sheet, so the test closes it itself and then waits for the task.
    EXPECT_FALSE(task.isReady());
    sheet->finish();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST_F(OpenUrlSheetTest, FailedOpeningSaysToCopyAndCopyStillWorks)
{
    fakeLauncher(std::nullopt);
    auto task = open();
    QTest::mouseClick(content->openButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snackBars->lastShown().isEmpty(); }));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("باز کردن خودکار ممکن نشد — لینک را کپی کنید."));
    // The launcher is tried twice before the system opener gets the same link once. The message
    // comes after all three attempts have failed.
    EXPECT_EQ(launcherCalls.size(), 2);
    EXPECT_EQ(osOpened, QList<QUrl>{paymentUrl});
    EXPECT_TRUE(sheet->isVisible());

    QTest::mouseClick(content->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), paymentUrl.toString());
    sheet->finish();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST_F(OpenUrlSheetTest, SuccessfulOpeningSaysTheGatewayOpened)
{
    fakeLauncher(true);
    auto task = open();
    QTest::mouseClick(content->openButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snackBars->lastShown().isEmpty(); }));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("درگاه پرداخت باز شد."));
    // A launcher that succeeds ends the attempts, so the system opener is not asked.
    EXPECT_TRUE(osOpened.isEmpty());
    sheet->finish();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST_F(OpenUrlSheetTest, RefreshClosesTheSheetBeforeTheCallbackRuns)
{
    bool closedFirst = false;
    int refreshes = 0;
    auto task = open([&] {
        ++refreshes;
        // Read inside the callback, so it records the state of the sheet at that very moment. The
        // guarded pointer is tested first in case the sheet is already gone.
        closedFirst = sheet && sheet->isFinished() && !sheet->isVisible();
    });
    QTest::mouseClick(content->refreshButton(), Qt::LeftButton);
    // Checked without waiting: the callback runs within the click itself.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(closedFirst);
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST_F(OpenUrlSheetTest, ALateAnswerAfterEverythingClosedIsDropped)
{
    bool answered = false;
    // Answers true after 100 ms, which leaves time to close everything while the opening is still
    // under way.
    engine.setMethodHandler(QStringLiteral("orvanta/url_launcher"), [&answered](QString, QVariant) -> QCoro::Task<QVariant> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(100);
        co_await timer;
        answered = true;
        co_return QVariant(true);
    });
    auto* caller = new QWidget(&page);
    auto task = showOpenUrlSheet(caller, QStringLiteral("t"), QStringLiteral("m"), paymentUrl, {});
    content = page.findChild<OpenUrlSheet*>();
    sheet = page.findChild<BottomSheet*>();
    QTest::mouseClick(content->openButton(), Qt::LeftButton);
    // The caller goes first, then the sheet, and the deferred deletion is forced so that content
    // is really gone before the answer arrives.
    delete caller;
    sheet->finish();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(content.isNull());
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    // The handler sets answered before it returns, so the code waiting for it may not have run
    // yet. Draining the events gives it the chance to show a wrong message.
    ASSERT_TRUE(test::drainEvents());
    // The page and its snack bar host are still alive, so a message would be seen here if the late
    // answer were not dropped.
    EXPECT_TRUE(snackBars->lastShown().isEmpty());
}
