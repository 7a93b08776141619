/*
 * Drives an engine-backed window with a probe module, from creation through the first frame to
 * forwarded links and closing. The tests build a project with probeProject, pass a window to
 * createMainWindow, and then look at the view, its root widget or a signal spy. The probe
 * publishes what it was given as properties of its root widget, which is how the tests see what
 * reached the app.
 */
#include "host/engine_host_window.h"
#include "host/native_plugins.h"
#include "host/startup.h"

#include "host_test_paths.h"
#include "support/coro.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvanta::host {
namespace {

// Setting modulePath after forFolder makes the probe the module to load, whatever path the folder
// name led to.
engine::EngineProject probeProject(QList<QByteArray> arguments = {})
{
    engine::EngineProject project = engine::EngineProject::forFolder(QStringLiteral("data"));
    project.modulePath = QStringLiteral(ORVANTA_PROBE_MODULE);
    project.entrypointArguments = std::move(arguments);
    return project;
}

class EngineHostWindowTest : public ::testing::Test
{
protected:
    // By default Qt quits when the last visible window closes, which would hide whether
    // setQuitOnClose had any effect. It is off during a test and put back afterwards.
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }
};

TEST_F(EngineHostWindowTest, ShowsTheWindowOnlyAfterTheFirstFrame)
{
    EngineHostWindow window(probeProject());
    ASSERT_TRUE(createMainWindow(window));
    QWidget* top = window.window();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->windowTitle(), QStringLiteral("orvanta"));
    EXPECT_FALSE(top->isVisible());

    engine::EngineView* view = window.controller()->view();
    QList<bool> visibleAtFrame;
    // Visibility is sampled inside the signal, so the list keeps the state at the moment of a
    // frame. Looking later could not tell whether the frame or the show came first.
    QObject::connect(view, &engine::EngineView::frameRendered, view, [&] { visibleAtFrame.append(top->isVisible()); });
    ASSERT_TRUE(test::waitUntil([&] { return top->isVisible(); }));
    ASSERT_FALSE(visibleAtFrame.isEmpty());
    EXPECT_FALSE(visibleAtFrame.first()); // drawn before it was shown
    EXPECT_EQ(view->parentWidget(), top);
    EXPECT_EQ(view->geometry(), window.clientArea());
    // Once visible, frames keep coming from on-screen paints.
    ASSERT_TRUE(test::waitUntil([&] { return visibleAtFrame.contains(true); }));
}

TEST_F(EngineHostWindowTest, EngineIsPreparedBeforeTheAppRuns)
{
    const QList<QByteArray> arguments{"a", QStringLiteral("سلام").toUtf8(), "orvanta://orders/12"};
    EngineHostWindow window(probeProject(arguments));
    ASSERT_TRUE(createMainWindow(window));
    QWidget* root = window.controller()->view()->root();
    ASSERT_NE(root, nullptr);
    // No event loop has run since createMainWindow returned, so these properties must have been
    // filled in during creation.
    EXPECT_EQ(root->property("arguments").toStringList(),
              (QStringList{QStringLiteral("a"), QStringLiteral("سلام"), QStringLiteral("orvanta://orders/12")}));
    // The route is found in the same argument list: the first two entries are neither links nor
    // routes, so the third is taken.
    EXPECT_EQ(root->property("initialRoute").toString(), QStringLiteral("orvanta://orders/12"));
    EXPECT_EQ(root->property("plugins").toStringList(), nativePluginNames());
    // The address is compared as a number, which shows that the app was given this very engine and
    // not another one.
    EXPECT_EQ(root->property("engine").value<quintptr>(), reinterpret_cast<quintptr>(window.engine()));
}

TEST_F(EngineHostWindowTest, MissingModuleFailsCreationAndNamesThePath)
{
    QTemporaryDir empty;
    engine::EngineProject project = probeProject();
    // The temporary folder is new and has no data folder in it, so this path cannot exist.
    project.modulePath = QDir(empty.path()).filePath(QStringLiteral("data/app.so"));
    EngineHostWindow window(project);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(createMainWindow(window));
    const std::string printed = testing::internal::GetCapturedStderr();
    // The message shows the path with the platform's separators, so the expected text is converted
    // in the same way.
    EXPECT_NE(printed.find(QDir::toNativeSeparators(project.modulePath).toStdString()), std::string::npos) << printed;
    EXPECT_EQ(window.engine(), nullptr);
    ASSERT_NE(window.window(), nullptr);
    ASSERT_TRUE(test::drainEvents());
    // Events were drained first, so a show that had been queued during the failed creation would
    // be noticed here.
    EXPECT_FALSE(window.window()->isVisible());
}

TEST_F(EngineHostWindowTest, ModuleWithoutAViewFailsCreation)
{
    // With this argument the module is found but supplies no view, a different failure from a
    // missing file. The text searched for in the error output tells the two apart.
    EngineHostWindow window(probeProject({"--probe-no-view"}));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(createMainWindow(window));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("returned no view"), std::string::npos);
}

TEST_F(EngineHostWindowTest, ClosingQuitsWithZeroAndReleasesTheEngine)
{
    EngineHostWindow window(probeProject());
    ASSERT_TRUE(createMainWindow(window));
    window.setQuitOnClose(true);
    // A QPointer does not own its object and turns null when the object is destroyed, so it can be
    // asked after the window has let go.
    const QPointer<engine::Engine> engine = window.engine();
    const QPointer<QWidget> top = window.window();
    ASSERT_TRUE(test::waitUntil([&] { return top->isVisible(); }));
    // The close is queued because it has to happen inside exec: a request to quit made before the
    // loop starts is lost.
    QTimer::singleShot(0, top, [top] { top->close(); });
    // If the close does not end the loop, this does so after five seconds, and 42 fails the
    // comparison with 0 instead of leaving the test hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(42); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(window.controller(), nullptr);
    EXPECT_TRUE(engine.isNull());
}

TEST_F(EngineHostWindowTest, ForwardedLinkReachesTheAppWithoutShowingTooEarly)
{
    EngineHostWindow window(probeProject());
    ASSERT_TRUE(createMainWindow(window));
    QSignalSpy pushed(window.engine(), &engine::Engine::routePushed);
    window.openLink(QStringLiteral("orvanta://orders/7"));
    window.openLink(QString()); // a plain second start only raises the window
    // No events are processed between openLink and this check, so the route has to be pushed
    // within the call itself. The empty link adds none.
    ASSERT_EQ(pushed.count(), 1);
    EXPECT_EQ(pushed.first().first().toString(), QStringLiteral("orvanta://orders/7"));
}

TEST_F(EngineHostWindowTest, ForwardedLinksPassTheLaunchFilter)
{
    EngineHostWindow window(probeProject());
    ASSERT_TRUE(createMainWindow(window));
    QSignalSpy pushed(window.engine(), &engine::Engine::routePushed);
    // None of these starts with a slash or has exactly the orvanta scheme: orvantax merely begins
    // with the same letters, and orders/25 lacks the slash.
    for (const char* refused : {"file:///orders/25", "https://app.orvanta.ir/#/orders/25", "javascript:alert(1)",
                                "orvantax://orders/25", "orders/25", "mailto:a@b.ir?order_id=25"})
        window.openLink(QString::fromLatin1(refused));
    EXPECT_EQ(pushed.count(), 0);

    for (const char* taken : {"orvanta://billing", "ORVANTA:briefing?id=7", "/orders/25", "  /orders/26 "})
        window.openLink(QString::fromLatin1(taken));
    ASSERT_EQ(pushed.count(), 4);
    // Blanks around a link are trimmed before it is judged and pushed, so the fourth entry arrives
    // without them.
    EXPECT_EQ(pushed.at(3).first().toString(), QStringLiteral("/orders/26"));
}

TEST_F(EngineHostWindowTest, ApplicationFontChangeReachesTheAppsWidgets)
{
    EngineHostWindow window(probeProject());
    ASSERT_TRUE(createMainWindow(window));
    QWidget* root = window.controller()->view()->root();
    struct Counter final : QObject
    {
        int fontChanges = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 or 0. Returning false lets the event go on to the widget, so
            // counting changes nothing.
            fontChanges += event->type() == QEvent::FontChange;
            return false;
        }
    } counter;
    root->installEventFilter(&counter);
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(window.window(), &change);
    // sendEvent delivers at once, so no waiting is needed. The root may get more than one font
    // change, hence a lower bound and not an exact count.
    EXPECT_GE(counter.fontChanges, 1);
    // The counter is destroyed before the window, so it is taken off the root while both still
    // exist.
    root->removeEventFilter(&counter);
}

} // namespace
} // namespace orvanta::host
