#pragma once

#include "core/widgets/snack_bar_host.h"
#include "engine/engine.h"
#include "support/page_fixture.h"

#include <QVariantMap>

#include <functional>
#include <memory>

namespace orvanta::test {

// A page test signed in as the seeded owner of store 1, with the printing
// plugin's channel answered by the test.
class DocumentsTest : public PageTest
{
protected:
    struct PrintCall
    {
        QString method;
        QByteArray bytes;
        QString name;
    };

    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        engine = std::make_unique<engine::Engine>();
        engine->setMethodHandler(QStringLiteral("orvanta/printing"), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap map = arguments.toMap();
            printCalls.append({method, map.value(QStringLiteral("bytes")).toByteArray(), map.value(QStringLiteral("name")).toString()});
            co_return printAnswer ? printAnswer(method) : QVariant(true);
        });
    }

    void TearDown() override
    {
        engine.reset();
        PageTest::TearDown();
    }

    // Nothing of the client is on its way.
    bool clientIdle() const { return requestsInFlight() == 0; }

    QString lastSnack() const { return snackBars->lastShown(); }
    // The next snack bar shows at once instead of waiting its turn.
    void dismissSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // The request bodies the primary backend got on a path.
    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        std::vector<devserver::RecordedRequest> out;
        for (auto& r : sentToEither(path)) {
            if (r.method == method)
                out.push_back(r);
        }
        return out;
    }

    std::unique_ptr<engine::Engine> engine;
    QList<PrintCall> printCalls;
    // What the channel answers a method with (true when unset); may throw PlatformException.
    std::function<QVariant(const QString& method)> printAnswer;
};

} // namespace orvanta::test
