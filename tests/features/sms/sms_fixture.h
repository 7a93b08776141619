#pragma once

#include "engine/engine.h"
#include "support/page_fixture.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

// The SMS pages on the local backend, signed in as the owner of the first
// store (a low wallet on the platform's lines); store 2 has its own panel.
// Fake plugins open links and pick files.
class SmsTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        engine = std::make_unique<engine::Engine>();
        engine->setMethodHandler(QStringLiteral("orvanta/url_launcher"), [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
            opened.append(arguments.toMap().value(QStringLiteral("url")).toString());
            co_return QVariant(browserOpens);
        });
        engine->setMethodHandler(QStringLiteral("orvanta/file_selector"), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            selectorCalls.append(method);
            selectorArguments = arguments.toMap();
            co_return QVariant(pickedPath);
        });
        signIn();
    }

    void TearDown() override
    {
        PageTest::TearDown();
        engine.reset();
    }

    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        return sentToEither(method, path);
    }

    template<typename Widget>
    Widget* shown(const char* name = nullptr)
    {
        Widget* found = nullptr;
        waitUntil([&] {
            for (Widget* w : root->findChildren<Widget*>(name ? QString::fromLatin1(name) : QString()))
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        });
        return found;
    }

    QString lastSnack() const { return snackBars->lastShown(); }
    // Snack bars queue: a check of the next one starts from none shown.
    void clearSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    std::unique_ptr<engine::Engine> engine;
    QStringList opened;
    bool browserOpens = true;
    QStringList selectorCalls;
    QVariantMap selectorArguments;
    QString pickedPath;
};

} // namespace orvanta::test
