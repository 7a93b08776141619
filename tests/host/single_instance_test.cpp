/*
 * Tests how a later start of the program hands its link over a local socket to the one already
 * running. One object listens under a server name and emits linkReceived; another calls
 * forwardToRunning with the same name, and a false result means that nobody was there and it may
 * listen itself. Further tests cover line breaks, the length limit and a leftover socket file.
 */
#include "host/single_instance.h"

#include "engine/engine.h"
#include "support/coro.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvanta::host {
namespace {

QString uniqueName()
{
    // A random name keeps a test apart from other runs and from a real running program. Twelve of
    // the 32 hex digits are kept, as socket paths on Unix have a tight length limit.
    return QStringLiteral("orvanta-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstance, SecondStartForwardsItsLinkToTheRunningOne)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::linkReceived);

    SingleInstance second(name);
    EXPECT_TRUE(second.forwardToRunning(QStringLiteral("orvanta://orders/12?note=سلام")));
    // Both ends live in this thread, so the signal may arrive only once waiting lets events be
    // processed.
    ASSERT_TRUE(test::waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("orvanta://orders/12?note=سلام"));

    // A start without a link still reaches the running program, to bring it forward.
    EXPECT_TRUE(SingleInstance(name).forwardToRunning(QString()));
    ASSERT_TRUE(test::waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received.last().first().toString(), QString());
}

TEST(SingleInstance, FirstStartFindsNobodyAndListensItself)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    EXPECT_FALSE(first.forwardToRunning(QStringLiteral("/orders"), std::chrono::milliseconds(200)));
    EXPECT_TRUE(first.listen());

    SingleInstance rival(name);
    // A name with a live listener is not taken over, and the failed attempt must leave that
    // listener working.
    EXPECT_FALSE(rival.listen());
    EXPECT_TRUE(first.isListening());
}

TEST(SingleInstance, ALineBreakCannotSplitOneLinkIntoTwo)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::linkReceived);
    // A line break ends a message, so one inside a link would begin a second. It is removed on the
    // way, and the two halves arrive joined as one link.
    EXPECT_TRUE(SingleInstance(name).forwardToRunning(QStringLiteral("orvanta://a\n/b")));
    ASSERT_TRUE(test::waitUntil([&] { return received.count() == 1; }));
    // The connection has been read to its end once its socket is gone.
    ASSERT_TRUE(test::waitUntil([&] { return running.findChildren<QLocalSocket*>().isEmpty(); }));
    // Counted again after the connection has ended, since a second link could have come later than
    // the first.
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("orvanta://a/b"));
}

// One limit per message, wherever its line breaks stand.
TEST(SingleInstance, AMessageOverTheLimitIsDroppedWhateverItHolds)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::linkReceived);

    // The text before the padding is 14 bytes long, so the link is exactly kMaxRouteLength bytes.
    // The closing line break does not count towards the limit.
    const QByteArray atLimit = "/orders/1?pad=" + QByteArray(engine::kMaxRouteLength - 14, 'x');
    struct Case
    {
        const char* name;
        QByteArray message;
        std::optional<QByteArray> link;
    };
    // In the third row /orders/3 is short enough by itself but is dropped along with the overlong
    // text before it. In the last row the link is complete before the limit, so it is delivered
    // and the rest is ignored.
    const Case cases[] = {
        {"a link at the limit", atLimit + "\n", atLimit},
        {"one byte longer", atLimit + "x\n", std::nullopt},
        {"a line break far past the limit", "/orders/2?pad=" + QByteArray(120 * 1024, 'y') + "\n/orders/3\n",
         std::nullopt},
        {"no line break at all", QByteArray(200 * 1024, 'z'), std::nullopt},
        {"a short link before much more", "/orders/4\n" + QByteArray(200 * 1024, 'w'), QByteArray("/orders/4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        // A plain socket sends the bytes as they are, without the clean-up that forwardToRunning
        // does.
        QLocalSocket sender;
        sender.connectToServer(name);
        ASSERT_TRUE(sender.waitForConnected(1000));
        sender.write(c.message);
        // The running program hangs up once it has decided.
        ASSERT_TRUE(test::waitUntil([&] { return sender.state() == QLocalSocket::UnconnectedState; }));
        ASSERT_TRUE(test::waitUntilQuiet());
        if (c.link) {
            ASSERT_EQ(received.count(), 1);
            EXPECT_EQ(received.first().first().toString().toUtf8(), *c.link);
        } else {
            EXPECT_EQ(received.count(), 0);
        }
    }
}

#ifndef Q_OS_WIN
TEST(SingleInstance, TakesOverASocketLeftByACrashedProgram)
{
    const QString name = uniqueName();
    QLocalServer crashed;
    ASSERT_TRUE(crashed.listen(name));
    // Read while the server is still listening, because the path is needed after it has closed.
    const QString socketPath = crashed.fullServerName();
    // Closing removes the socket file; put a stale one back in its place.
    crashed.close();
    QFile stale(socketPath);
    // An ordinary file at this path is enough to block a new socket there. Nothing answers behind
    // it, unlike the live rival above, so listen may replace it.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance next(name);
    EXPECT_TRUE(next.listen());
}
#endif

TEST(SingleInstance, DefaultNameIsStableAndOurs)
{
    // Separate starts find each other only if they work out the same name.
    EXPECT_EQ(SingleInstance::defaultServerName(), SingleInstance::defaultServerName());
    // The name may be a full path, so only its last part is compared.
    EXPECT_TRUE(QFileInfo(SingleInstance::defaultServerName()).fileName().startsWith(QStringLiteral("orvanta-")));
}

} // namespace
} // namespace orvanta::host
