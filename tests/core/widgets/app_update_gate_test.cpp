/*
 * Runs AppUpdateGate against a scripted backend and checks when it reads the /downloads manifest,
 * which dialog it shows and what each way out of that dialog leaves behind. A test scripts the
 * manifest, builds the gate on a hidden window, starts a check by showing the window, by calling
 * check() or by a change of application state, and then acts on the dialog as a user would. The
 * outcome is read from the addresses the opener collected, the dismissed version in prefs and the
 * number of manifest requests. The manifest has to be scripted before the check that should read
 * it. A check lasts as long as its dialog is open, so tests wait for isChecking() to fall before
 * they look at the result.
 */
#include "core/widgets/app_update_gate.h"
#include "core/async/launch.h"

#include "core/widgets/app_update_dialog.h"
#include "core/update/app_update_service.h"
#include "support/backend.h"
#include "support/coro.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

using devserver::Reply;
using test::waitUntil;

// Without a url the "download_url" key is left out altogether, while an empty string is still
// written, so both forms of a missing link can be served.
Json manifest(const char* version, bool force, std::optional<std::string> url)
{
    Json entry{{"available", true}, {"version", version}, {"force_update", force}};
    if (url)
        entry["download_url"] = *url;
    return Json{{"client", Json{{"windows", entry}}}};
}

class AppUpdateGateTest : public test::BackendTest
{
protected:
    // done() is used because a forced dialog ignores Escape and close(), and the tests of forced
    // updates end with theirs still open.
    void TearDown() override
    {
        // A dialog left open would keep its check waiting forever.
        if (gate && gate->dialog())
            gate->dialog()->done(QDialog::Rejected);
        root.reset();
        test::BackendTest::TearDown();
    }

    // The gate on a root window that is not shown yet.
    AppUpdateGate& attachGate()
    {
        root = std::make_unique<QWidget>();
        root->resize(800, 600);
        // The manifests below are measured against this version: 1.5.0 is offered, 1.4.9 is not.
        // Version and build appear joined in the dialog, as "1.4.9+149".
        AppUpdateGateOptions options{.installedVersion = QStringLiteral("1.4.9"),
                                     .installedBuild = QStringLiteral("149"),
                                     .opener = [this](QUrl url) -> QCoro::Task<bool> {
                                         // Stands in for the system's browser: it only notes the
                                         // address and reports success, so a test can tell exactly
                                         // what would have been opened.
                                         opened.append(url);
                                         co_return true;
                                     }};
        gate = new AppUpdateGate(root.get(), prefs, std::move(options));
        return *gate;
    }

    // Scripts the primary server only. Calling it again changes the answer for the checks that
    // follow.
    void serve(const Json& body) { primary->script("GET", "/downloads", Reply::json(body)); }
    size_t manifestReads() const { return sentToEither("/downloads").size(); }

    // When no dialog appears within five seconds this returns null instead of failing, so callers
    // assert the pointer before they use it.
    AppUpdateDialog* waitForDialog()
    {
        waitUntil([this] { return gate->dialog() != nullptr; }, std::chrono::seconds(5));
        return gate->dialog();
    }

    std::unique_ptr<QWidget> root;
    // Not owned by the fixture. It is valid only while the root it was built on exists.
    AppUpdateGate* gate = nullptr;
    QList<QUrl> opened;
};

TEST_F(AppUpdateGateTest, ChecksAfterTheFirstFrameAndOffersAnOptionalUpdate)
{
    serve(manifest("1.5.0", false, "https://dl.example.com/setup.exe"));
    attachGate();
    // Lets queued work run first, so that a check merely posted by the constructor would show in
    // the two expectations below.
    ASSERT_TRUE(test::drainEvents());
    // A check sets its mark at once and the server records it before answering.
    EXPECT_FALSE(gate->isChecking()) << "no check before the window is shown";
    EXPECT_EQ(manifestReads(), 0u) << "no check before the window is shown";

    // Showing the window is the only trigger here; the test never calls check() itself.
    root->show();
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("نسخه جدید آماده است"));
    // Each version sits in a left-to-right isolate so that "+149" stays at its end.
    EXPECT_EQ(dialog->bodyLabel()->text(),
              QStringLiteral("نسخه فعلی شما \u20661.4.9+149\u2069 است.\nنسخه جدید: \u20661.5.0\u2069\n\n"
                             "پیشنهاد می\u200Cکنیم اپ را به\u200Cروز کنید."));
    EXPECT_EQ(dialog->bodyLabel()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(dialog->laterButton());
    EXPECT_EQ(dialog->laterButton()->text(), QStringLiteral("بعداً"));
    EXPECT_EQ(dialog->downloadButton()->text(), QStringLiteral("دانلود نسخه جدید"));
    EXPECT_EQ(dialog->downloadButton()->property("variant").toString(), QStringLiteral("filled"));
    // The check is still running because it waits for the user's choice, not just for the
    // manifest.
    EXPECT_TRUE(gate->isChecking());

    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !gate->isChecking(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://dl.example.com/setup.exe"))});
    EXPECT_EQ(gate->dialog(), nullptr);
    // Downloading is not putting off: the next check offers it again.
    EXPECT_FALSE(prefs.contains(AppUpdateService::kDismissedVersionKey));
}

TEST_F(AppUpdateGateTest, LaterPutsTheVersionOffUntilAnotherOneIsNamed)
{
    serve(manifest("1.5.0", false, "https://dl.example.com/setup.exe"));
    attachGate();
    // Launched rather than run to its end: the check finishes only when the dialog closes, and the
    // click that closes it comes later in this test.
    launch(gate, gate->check());
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->laterButton()->property("variant").toString(), QStringLiteral("text"));
    QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !gate->isChecking(); }));
    // The version itself is stored, not a mere flag, which is what lets 1.5.1 be offered further
    // down while 1.5.0 stays quiet.
    EXPECT_EQ(prefs.string(AppUpdateService::kDismissedVersionKey), QStringLiteral("1.5.0"));
    EXPECT_TRUE(opened.isEmpty());

    // The next check reads the manifest but stays quiet.
    test::run(gate->check());
    // One read for each of the two checks: a version that was put off is held back after the
    // manifest arrives, not by skipping the request.
    EXPECT_EQ(manifestReads(), 2u);
    EXPECT_EQ(gate->dialog(), nullptr);

    serve(manifest("1.5.1", false, std::nullopt));
    launch(gate, gate->check());
    dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->info().latestVersion, QStringLiteral("1.5.1"));
}

TEST_F(AppUpdateGateTest, ClosingWithoutAChoiceRecordsNothing)
{
    serve(manifest("1.5.0", false, std::nullopt));
    attachGate();
    launch(gate, gate->check());
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return !gate->isChecking(); }));
    EXPECT_FALSE(prefs.contains(AppUpdateService::kDismissedVersionKey));

    // Offered again; without a download address the button only closes.
    launch(gate, gate->check());
    dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !gate->isChecking(); }));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppUpdateGateTest, OnlyWebLinksAreOpened)
{
    // The version is still offered with such a link, and the press ends the check, but the opener
    // must not be called.
    serve(manifest("1.5.0", false, "file:///C:/Windows/System32/calc.exe"));
    attachGate();
    launch(gate, gate->check());
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !gate->isChecking(); }));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppUpdateGateTest, ForcedUpdateCannotBeClosedOrPutOff)
{
    // Put off earlier as an optional update: a forced one is shown all the same.
    prefs.setString(AppUpdateService::kDismissedVersionKey, QStringLiteral("2.0.0"));
    serve(manifest("2.0.0", true, "https://dl.example.com/setup.exe"));
    attachGate();
    launch(gate, gate->check());
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("به\u200Cروزرسانی لازم است"));
    EXPECT_TRUE(dialog->bodyLabel()->text().endsWith(QStringLiteral("برای ادامه کار باید اپ را به\u200Cروز کنید.")));
    EXPECT_EQ(dialog->laterButton(), nullptr);

    // Escape and close() are the usual ways to dismiss a dialog; neither may end a forced one.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return opened.size() == 1; }));
    // Gives a close that was only queued the chance to happen before the dialog is expected to be
    // still there.
    ASSERT_TRUE(test::drainEvents());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(gate->dialog(), dialog);
    EXPECT_TRUE(gate->isChecking());
    EXPECT_TRUE(dialog->downloadButton()->isEnabled()) << "the user may press it again";
}

TEST_F(AppUpdateGateTest, ForcedUpdateWithoutLinkFallsBackToTheAppsDownloadAddress)
{
    const QString dead = QStringLiteral("http://127.0.0.1:%1/api").arg(devserver::DevServer::deadPort());
    // The first address refuses connections, so the manifest can only come from the fallback
    // server.
    AppConfig::overrideForTesting({dead, base(*fallback)});
    fallback->script("GET", "/downloads", Reply::json(manifest("2.0.0", true, "")));
    attachGate();
    launch(gate, gate->check());
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return opened.size() == 1; }));
    // The base that served the manifest is now the active one.
    EXPECT_EQ(opened.front(), QUrl(base(*fallback) + QStringLiteral("/downloads/windows")));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AppUpdateGateTest, OneCheckAtATime)
{
    // The served version equals the installed one, so no dialog opens and the check ends with the
    // answer.
    serve(manifest("1.4.9", false, std::nullopt));
    auto answer = primary->hold("GET", "/downloads");
    attachGate();
    // The check is left unfinished on purpose: the held answer keeps it waiting while the other
    // triggers are tried.
    auto first = gate->check();
    ASSERT_TRUE(waitUntil([&] { return answer->arrived() == 1; }));
    // While the first waits for its answer, a second check and a resume return at once.
    EXPECT_TRUE(gate->check().isReady());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    answer->release();
    ASSERT_TRUE(waitUntil([this] { return !gate->isChecking(); }));
    EXPECT_EQ(manifestReads(), 1u);
}

TEST_F(AppUpdateGateTest, NoSecondDialogWhileOneIsOpen)
{
    ScopedTimings fast([] {
        AppTimings t = AppTimings::current();
        t.updateCheck = std::chrono::milliseconds(40);
        return t;
    }());
    serve(manifest("1.5.0", false, std::nullopt));
    attachGate();
    launch(gate, gate->check());
    AppUpdateDialog* dialog = waitForDialog();
    ASSERT_TRUE(dialog);

    // A check, a resume and ticks while the dialog is open neither ask nor show again.
    EXPECT_TRUE(gate->check().isReady());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Ticks are timed: a few of them fire within this wait.
    EXPECT_FALSE(waitUntil([this] { return manifestReads() > 1; }, std::chrono::milliseconds(200)));
    EXPECT_EQ(manifestReads(), 1u);
    EXPECT_EQ(root->findChildren<AppUpdateDialog*>().size(), 1);
}

TEST_F(AppUpdateGateTest, ChecksAgainOnTheIntervalAndOnResume)
{
    serve(manifest("1.4.9", false, std::nullopt)); // nothing newer: no dialog
    {
        // The short interval is in force only while the gate is built. The reads awaited after
        // this block therefore depend on the gate having taken its interval at construction.
        ScopedTimings fast([] {
            AppTimings t = AppTimings::current();
            t.updateCheck = std::chrono::milliseconds(50);
            return t;
        }());
        attachGate();
    }
    // The window is never shown and the application state does not change here, so the repeated
    // reads come from the interval.
    ASSERT_TRUE(waitUntil([this] { return manifestReads() >= 3; }, std::chrono::seconds(5)));
    root.reset();
    // The gate belonged to the window just destroyed, so the old pointer must not be followed
    // again before attachGate() sets a new one.
    gate = nullptr;

    clearSent();
    attachGate(); // default interval: only a resume triggers a check now
    // This activation has no inactive state before it, so it must not count as a resume either.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // A resume starts its check at once.
    EXPECT_FALSE(gate->isChecking()) << "going inactive is no resume";
    EXPECT_EQ(manifestReads(), 0u) << "going inactive is no resume";
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Also waits for the check to end, so that none is in flight when the fixture is taken down.
    ASSERT_TRUE(waitUntil([this] { return manifestReads() == 1 && !gate->isChecking(); }));
}

} // namespace
} // namespace orvanta
