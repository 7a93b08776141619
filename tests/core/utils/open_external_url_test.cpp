/*
 * Exercises the chain that opens a link outside the app: the launcher channel in
 * externalApplication mode, then again in platformDefault mode, and last the system opener. The
 * fixture puts a recording fake at both ends, so a test scripts the answers, opens a URL and
 * checks which steps were reached and in what order. The launcher belongs to an engine the fixture
 * owns, while the system opener is a hook set before each test and cleared after it.
 */
#include "core/utils/open_external_url.h"

#include "engine/engine.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>

using orvanta::openExternalUrl;
using orvanta::openWithOs;
using orvanta::engine::Engine;
using orvanta::engine::PlatformException;

namespace {

// What the launcher answers in one mode.
enum class Answer { Opened, Refused, Throws };

// The engine is held by pointer so that a test can destroy it midway and open a link without one.
class OpenExternalUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook captures this, so TearDown has to clear it; left in place, it would point at a
        // destroyed fixture.
        orvanta::setOsUrlOpenerForTesting([this](const QUrl& url) {
            osCalls.append(url);
            return osResult;
        });
    }
    void TearDown() override { orvanta::setOsUrlOpenerForTesting({}); }

    // Registers a fake launcher on the engine that records every call.
    void installLauncher(Answer external, Answer platformDefault)
    {
        // The answers are captured by value because the handler runs after installLauncher has
        // returned. Calling installLauncher again within a test replaces the earlier answers.
        engine->setMethodHandler(launcherChannel(), [this, external, platformDefault](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            // The call is recorded before the answer is acted on, so a call that throws is still
            // listed.
            const Answer answer = record(method, arguments.toMap()) ? external : platformDefault;
            if (answer == Answer::Throws)
                throw noHandler();
            co_return QVariant(answer == Answer::Opened);
        });
    }

    // Returns whether the call asked for an external application.
    bool record(const QString& method, const QVariantMap& arguments)
    {
        const QString mode = arguments.value(QStringLiteral("mode")).toString();
        launcherCalls.append(method + QLatin1Char(' ') + mode);
        launchedUrls.append(arguments.value(QStringLiteral("url")).toString());
        // Any other mode, a missing one included, gets the platformDefault answer.
        return mode == QLatin1String("externalApplication");
    }

    static QString launcherChannel() { return QStringLiteral("orvanta/url_launcher"); }
    static PlatformException noHandler() { return PlatformException(QStringLiteral("ACTIVITY_NOT_FOUND"), QStringLiteral("no handler")); }
    // Text on purpose: QVariant converts the string "true" to a true bool, so code that only
    // called toBool would take this for an opened link.
    static QVariant notABool() { return QVariant(QStringLiteral("true")); }

    static bool open(const QString& url) { return orvanta::test::run(openExternalUrl(QUrl(url))); }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    QStringList launcherCalls;
    QStringList launchedUrls;
    QList<QUrl> osCalls;
    // Read at each call, so a test can change it after SetUp. With true as the default, a link
    // that reaches the system counts as opened.
    bool osResult = true;
};

// These two match the format record() writes, method, space, mode. Inside installLauncher the
// parameters of the same names hide them.
const QString external = QStringLiteral("launch externalApplication");
const QString platformDefault = QStringLiteral("launch platformDefault");

TEST_F(OpenExternalUrlTest, FirstModeThatOpensEndsTheChain)
{
    installLauncher(Answer::Opened, Answer::Opened);
    EXPECT_TRUE(open(QStringLiteral("https://example.com/help?a=1")));
    EXPECT_EQ(launcherCalls, QStringList{external});
    EXPECT_EQ(launchedUrls, QStringList{QStringLiteral("https://example.com/help?a=1")});
    EXPECT_TRUE(osCalls.isEmpty());
}

TEST_F(OpenExternalUrlTest, FallsBackToPlatformDefaultThenToTheSystem)
{
    installLauncher(Answer::Refused, Answer::Opened);
    EXPECT_TRUE(open(QStringLiteral("tel:+989121234567")));
    EXPECT_EQ(launcherCalls, (QStringList{external, platformDefault}));
    EXPECT_TRUE(osCalls.isEmpty());

    // osCalls needs no clearing, as it was just found empty; the size of 1 below counts this open
    // alone.
    launcherCalls.clear();
    installLauncher(Answer::Refused, Answer::Refused);
    EXPECT_TRUE(open(QStringLiteral("tg://resolve?domain=orvanta")));
    EXPECT_EQ(launcherCalls, (QStringList{external, platformDefault}));
    ASSERT_EQ(osCalls.size(), 1);
    EXPECT_EQ(osCalls.first(), QUrl(QStringLiteral("tg://resolve?domain=orvanta")));

    // Once both launcher modes refuse, the system's answer is the final one.
    osResult = false;
    EXPECT_FALSE(open(QStringLiteral("https://example.com")));
}

TEST_F(OpenExternalUrlTest, LauncherFailuresCountAsRefusals)
{
    installLauncher(Answer::Throws, Answer::Throws);
    // True although both modes throw, because the system opener still gets its turn and answers
    // true.
    EXPECT_TRUE(open(QStringLiteral("https://example.com")));
    EXPECT_EQ(launcherCalls, (QStringList{external, platformDefault}));
    EXPECT_EQ(osCalls.size(), 1);

    // A launcher that answers something other than a bool did not open anything.
    launcherCalls.clear();
    osCalls.clear();
    engine->setMethodHandler(launcherChannel(), [this](QString method, QVariant) -> QCoro::Task<QVariant> {
        launcherCalls.append(method);
        co_return notABool();
    });
    EXPECT_TRUE(open(QStringLiteral("https://example.com")));
    // Two calls: an answer of the wrong type moves on to the next mode instead of ending the
    // chain.
    EXPECT_EQ(launcherCalls.size(), 2);
    EXPECT_EQ(osCalls.size(), 1);
}

TEST_F(OpenExternalUrlTest, MissingLauncherOrEngineFallsBackToTheSystem)
{
    // The engine exists here but has no handler on the launcher channel.
    EXPECT_TRUE(open(QStringLiteral("http://example.com")));
    EXPECT_EQ(osCalls.size(), 1);

    osCalls.clear();
    engine.reset();
    // Makes sure the next open really runs without a current engine.
    ASSERT_EQ(Engine::current(), nullptr);
    EXPECT_TRUE(open(QStringLiteral("https://example.com")));
    EXPECT_EQ(osCalls.size(), 1);
}

TEST_F(OpenExternalUrlTest, RefusedSchemesReachNeitherLauncherNorSystem)
{
    // Both fakes would report success, so a false result below has to come from the scheme check.
    installLauncher(Answer::Opened, Answer::Opened);
    for (const char* url : {"mailto:someone@example.com", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/a",
                            "smb://host/share", "", "not a url at all"}) {
        EXPECT_FALSE(open(QString::fromUtf8(url))) << url;
        // openWithOs is also called directly, since it has to refuse these without openExternalUrl
        // in front of it.
        EXPECT_FALSE(orvanta::test::run(openWithOs(QUrl(QString::fromUtf8(url))))) << url;
    }
    EXPECT_TRUE(launcherCalls.isEmpty());
    EXPECT_TRUE(osCalls.isEmpty());
}

TEST_F(OpenExternalUrlTest, SchemeCheckIgnoresCase)
{
    installLauncher(Answer::Refused, Answer::Refused);
    EXPECT_TRUE(open(QStringLiteral("HTTPS://example.com/")));
    EXPECT_TRUE(open(QStringLiteral("Tel:0912")));
    EXPECT_FALSE(open(QStringLiteral("MAILTO:someone@example.com")));
    // One each for HTTPS and Tel; MAILTO adds none.
    EXPECT_EQ(osCalls.size(), 2);
}

} // namespace
