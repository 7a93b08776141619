/*
 * Exercises the path from a module file to frames on screen: loadAppModule finds the entry point,
 * EngineViewController runs it on a new engine inside a view, and callbacks fire once frames are
 * done. The tests load a probe library whose path comes from the build, and its root widget
 * carries the arguments and route as properties. Frames finish on later turns of the event loop,
 * so tests poll for them with test::waitUntil.
 */
#include "engine/engine_view_controller.h"

#include "host_test_paths.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta::engine {
namespace {

// Keeps the folder defaults and swaps in the probe library; the arguments are raw bytes, which
// callers encode as UTF-8.
EngineProject probe(QList<QByteArray> arguments = {})
{
    EngineProject project = EngineProject::forFolder(QStringLiteral("data"));
    project.modulePath = QStringLiteral(ORVANTA_PROBE_MODULE);
    project.entrypointArguments = std::move(arguments);
    return project;
}

TEST(LoadAppModule, ExplainsEachFailureAndNamesThePath)
{
    QTemporaryDir folder;
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("data/app.so"));
    const QString garbage = QDir(folder.path()).filePath(QStringLiteral("garbage.so"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists, so loading gets past the not-found case and fails on the content instead.
    file.write("not a library");
    file.close();

    struct Case
    {
        QString path;
        QByteArray entry;
        QString says;
    };
    const Case cases[] = {
        {missing, {}, QStringLiteral("not found")},
        {garbage, {}, QStringLiteral("could not be loaded")},
        {QStringLiteral(ORVANTA_PROBE_MODULE), "no_such_entry", QStringLiteral("no entry point \"no_such_entry\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Fresh for each case, so neither a loaded library nor an earlier message can carry over
        // into the next check.
        QLibrary library;
        QString error;
        EXPECT_EQ(loadAppModule(library, c.path, c.entry, error), nullptr);
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.path))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
    }

    QLibrary library;
    QString error;
    // An empty entry name is accepted and still yields an entry point, so the two empty names
    // above fail on the file alone.
    EXPECT_NE(loadAppModule(library, QStringLiteral(ORVANTA_PROBE_MODULE), {}, error), nullptr);
    EXPECT_TRUE(error.isEmpty());
}

TEST(EngineViewController, RunsTheAppOnANewEngineInsideAViewOfTheGivenSize)
{
    QStringList seenBySetup;
    // The setup callback runs inside the constructor, before the probe builds its root; a route
    // set any later would miss the root's property.
    EngineViewController controller(640, 480, probe({"a", QStringLiteral("سلام").toUtf8()}), [&](Engine& engine) {
        engine.setInitialRoute(QStringLiteral("/orders"));
        seenBySetup = engine.entrypointArguments();
    });
    ASSERT_NE(controller.engine(), nullptr);
    ASSERT_NE(controller.view(), nullptr);
    EXPECT_TRUE(controller.errorString().isEmpty());
    EXPECT_EQ(controller.view()->size(), QSize(640, 480));

    // The Persian word shows that the bytes are decoded as UTF-8; plain ASCII would pass under
    // other encodings too.
    const QStringList arguments{QStringLiteral("a"), QStringLiteral("سلام")};
    EXPECT_EQ(seenBySetup, arguments);
    QWidget* root = controller.view()->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parentWidget(), controller.view());
    EXPECT_EQ(root->property("arguments").toStringList(), arguments);
    EXPECT_EQ(root->property("initialRoute").toString(), QStringLiteral("/orders")); // setup ran first
    EXPECT_EQ(Engine::current(), controller.engine());
}

TEST(EngineViewController, MissingModuleLeavesNeitherEngineNorView)
{
    QTemporaryDir folder;
    EngineProject project = probe();
    project.modulePath = QDir(folder.path()).filePath(QStringLiteral("data/app.so"));
    // Capture spans only the constructor, because the failure is printed there as well as kept in
    // errorString().
    testing::internal::CaptureStderr();
    EngineViewController controller(100, 100, project);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(controller.engine(), nullptr);
    EXPECT_EQ(controller.view(), nullptr);
    EXPECT_TRUE(controller.errorString().contains(project.modulePath));
    EXPECT_NE(printed.find(project.modulePath.toStdString()), std::string::npos);
}

TEST(EngineView, HiddenViewRendersAFrameWhenForcedThenRunsWhatWaited)
{
    EngineViewController controller(320, 200, probe());
    EngineView* view = controller.view();
    ASSERT_NE(view, nullptr);
    int ran = 0;
    controller.runAfterNextFrame([&] { ++ran; });
    controller.forceRedraw();
    EXPECT_EQ(ran, 0); // only after the frame is done
    ASSERT_TRUE(test::waitUntil([&] { return ran == 1; }));
    EXPECT_EQ(view->framesRendered(), 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->root()->geometry(), QRect(0, 0, 320, 200)); // laid out before it was drawn

    // A second frame is needed to show the callback was dropped; had it stayed registered, ran
    // would reach 2.
    controller.forceRedraw();
    ASSERT_TRUE(test::waitUntil([&] { return view->framesRendered() == 2; }));
    EXPECT_EQ(ran, 1); // a callback runs once
}

TEST(EngineView, OnScreenPaintOfAnOpaqueRootCountsAsAFrame)
{
    EngineViewController controller(200, 100, probe());
    EngineView* view = controller.view();
    // A filled root hides the view beneath it, so Qt may skip painting the view itself; the frame
    // has to be counted all the same.
    view->root()->setAutoFillBackground(true);
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return view->framesRendered() >= 1; }));
    const int before = view->framesRendered();
    bool ran = false;
    controller.runAfterNextFrame([&] { ran = true; });
    controller.forceRedraw();
    ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    EXPECT_GT(view->framesRendered(), before);
}

TEST(EngineViewController, WorkAfterTheFirstFrameWaitsForAFrameOnScreen)
{
    EngineViewController controller(200, 100, probe());
    Engine* engine = controller.engine();
    EngineView* view = controller.view();
    QStringList order;
    engine->runAfterFirstFrame([&] { order.append(QStringLiteral("early work")); });

    // A frame drawn while hidden is not on screen.
    controller.forceRedraw();
    ASSERT_TRUE(test::waitUntil([&] { return view->framesRendered() == 1; }));
    // The hidden frame raised framesRendered() to 1 without counting as shown, so the queued work
    // still waits.
    EXPECT_FALSE(engine->hasShownFirstFrame());
    EXPECT_TRUE(order.isEmpty());

    // What else waits for the frame (the host reporting it) comes first.
    QObject::connect(view, &EngineView::frameRendered, view, [&] {
        if (view->isVisible())
            order.append(QStringLiteral("frame"));
    });
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return order.contains(QStringLiteral("early work")); }));
    EXPECT_TRUE(engine->hasShownFirstFrame());
    // The handler is connected after the work was queued yet logs first, so the order comes from
    // the engine and not from registration.
    EXPECT_EQ(order.first(), QStringLiteral("frame"));

    // Once shown, work runs on the next turn, never in the caller.
    engine->runAfterFirstFrame([&] { order.append(QStringLiteral("late work")); });
    EXPECT_FALSE(order.contains(QStringLiteral("late work")));
    ASSERT_TRUE(test::waitUntil([&] { return order.contains(QStringLiteral("late work")); }));

    // Later frames run nothing again.
    const int frames = view->framesRendered();
    // update() only schedules a paint, hence the wait for the count to rise before checking that
    // nothing ran twice.
    view->update();
    ASSERT_TRUE(test::waitUntil([&] { return view->framesRendered() > frames; }));
    EXPECT_EQ(order.count(QStringLiteral("early work")), 1);
    EXPECT_EQ(order.count(QStringLiteral("late work")), 1);
}

} // namespace
} // namespace orvanta::engine
