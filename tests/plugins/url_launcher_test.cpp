/*
 * Checks which URLs the launcher plugin passes to the system, how it answers malformed calls, and
 * how often an open reaches the system. The fixture puts a recording handler on each scheme the
 * tests use and registers the plugin on an Engine; calls then go over the channel, and the tests
 * compare the answer with the URLs recorded. The last test goes through openExternalUrl instead,
 * with a handler function of its own that decides whether the open succeeds.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include "core/utils/open_external_url.h"
#include "engine/system_url.h"
#include "plugins/support/method_arguments.h"
#include "support/coro.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

namespace orvanta::plugins {
namespace {

// Takes the place of the system's handlers, so no browser or dialer opens.
class Opened final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Called by name through the meta-object, so it must remain a slot named "open" that takes one
    // QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

class UrlLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The schemes that must be refused get the handler too: if one slipped through, it would
        // be recorded here instead of reaching a real program.
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
        auto registrar = engine.registrarForPlugin(QStringLiteral("url_launcher"));
        UrlLauncherRegisterWithRegistrar(&registrar);
    }

    void TearDown() override
    {
        // Handlers are process-wide and point at the opened member, so each one set in SetUp has
        // to be removed before the fixture goes away. Both loops use the same list to stay in
        // step.
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QVariant launch(const QVariant& arguments)
    {
        return test::run(engine.invokeMethod(QString::fromLatin1(kUrlLauncherChannel), QStringLiteral("launch"), arguments));
    }

    // Gives the error code of a failed call, or an empty string when it succeeds.
    QString failure(const QString& method, const QVariant& arguments)
    {
        try {
            test::run(engine.invokeMethod(QString::fromLatin1(kUrlLauncherChannel), method, arguments));
        } catch (const engine::PlatformException& e) {
            return e.code();
        }
        return {};
    }

    static constexpr const char* kSchemes[] = {"http", "https", "tel", "tg", "mailto", "file", "javascript", "ftp"};
    Opened opened;
    engine::Engine engine;
};

TEST_F(UrlLauncherTest, OpensOnlyTheAllowedSchemes)
{
    struct Case
    {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://orvanta.ir/help", true},
        {"HTTP://orvanta.ir", true},
        {"tel:+989120000000", true},
        {"tg://resolve?domain=orvanta", true},
        {"mailto:support@orvanta.ir", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://orvanta.ir/x", false},
        {"orvanta.ir/no-scheme", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The recorder is shared by all rows; without clearing it, the count below would include
        // earlier rows.
        opened.urls.clear();
        // A refused scheme is a normal answer of false and not an error, unlike the malformed
        // calls further down.
        EXPECT_EQ(launch(QVariantMap{{QStringLiteral("url"), QString::fromLatin1(c.url)}}).toBool(), c.opens);
        EXPECT_EQ(opened.urls.size(), c.opens ? 1 : 0);
    }
}

TEST_F(UrlLauncherTest, BothModesOpenTheSameWay)
{
    for (const char* mode : {"externalApplication", "platformDefault"}) {
        EXPECT_TRUE(launch(QVariantMap{{QStringLiteral("url"), QStringLiteral("https://a.ir")},
                                       {QStringLiteral("mode"), QString::fromLatin1(mode)}})
                        .toBool());
    }
    // One URL for each of the two modes, so neither opens twice or not at all.
    EXPECT_EQ(opened.urls.size(), 2);
}

TEST_F(UrlLauncherTest, RejectsMalformedCalls)
{
    EXPECT_EQ(failure(QStringLiteral("launch"), {}), QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("launch"), QVariantMap{{QStringLiteral("url"), 12}}),
              QString::fromLatin1(kInvalidArguments));
    // The address alone is not enough: arguments must be a map with a "url" entry. An unknown
    // mode, next, is refused even though its URL is good.
    EXPECT_EQ(failure(QStringLiteral("launch"), QStringLiteral("https://a.ir")), QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("launch"), QVariantMap{{QStringLiteral("url"), QStringLiteral("https://a.ir")},
                                                            {QStringLiteral("mode"), QStringLiteral("inAppWebView")}}),
              QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failure(QStringLiteral("canLaunch"), {}), QString::fromLatin1(kUnimplemented));
    // Covers all the calls above: none may open its URL and then report an error.
    EXPECT_TRUE(opened.urls.isEmpty());
}

// Without a browser the launcher's two modes and the app's last fallback all
// reach the one system handler: an open asks it once (one "no browser" line in
// the log, not three); the next open asks again.
TEST_F(UrlLauncherTest, AnOpenAsksTheSystemOnce)
{
    QList<QUrl> asked;
    // Answers false, as a system with no browser would, so each fallback has a reason to try
    // again; the list shows whether one did.
    engine::setSystemUrlHandlerForTesting([&](const QUrl& url) {
        asked.append(url);
        return false;
    });
    const QUrl help(QStringLiteral("https://help.orvanta.ir"));
    EXPECT_FALSE(test::run(openExternalUrl(help)));
    EXPECT_EQ(asked, QList<QUrl>{help});
    // The earlier failure must not be remembered: a second open adds a second entry.
    EXPECT_FALSE(test::run(openExternalUrl(help)));
    EXPECT_EQ(asked, (QList<QUrl>{help, help}));

    // A handler that opens it is asked once too.
    asked.clear();
    engine::setSystemUrlHandlerForTesting([&](const QUrl& url) {
        asked.append(url);
        return true;
    });
    EXPECT_TRUE(test::run(openExternalUrl(help)));
    EXPECT_EQ(asked.size(), 1);
    // The handler holds a reference to the local list and would stay set for later tests, so it is
    // cleared before the list goes out of scope.
    engine::setSystemUrlHandlerForTesting({});
}

} // namespace
} // namespace orvanta::plugins

#include "url_launcher_test.moc"
