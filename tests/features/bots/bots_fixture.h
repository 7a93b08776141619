#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/page_actions.h"
#include "engine/engine.h"
#include "support/page_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::test {

// The bot pages on the local backend, signed in as the owner of store 1:
// its Telegram bot connected with every section filled, its Bale bot not
// connected, Bale's menu and texts its own. Pages are pushed over a root, so
// a page that closes gives its result; links open through a fake plugin.
class BotsTest : public PageTest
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
        // Each notice is noted and put away at once, so the next one waiting shows.
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) {
            snacks << text;
            QMetaObject::invokeMethod(snackBars, [host = snackBars] { host->hideCurrent(); }, Qt::QueuedConnection);
        });
        signIn();
    }

    void TearDown() override
    {
        closeDialogs();
        root.reset();
        EXPECT_TRUE(drainEvents());
        PageTest::TearDown();
        engine.reset();
    }

    // Pushes the page over an empty root and waits for its first load.
    template<typename Page>
    Page* open(Page* page)
    {
        navigator->setRoot(new QWidget);
        closed.emplace(navigator->push(page));
        EXPECT_TRUE(settled(page));
        return page;
    }

    bool settled(AppPage* page)
    {
        return waitUntil([&] { return !page->state().isLoading() && !page->state().isFetching() && !page->actions().isBusy(); })
            && waitForIdle();
    }

    // What reached either server.
    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        std::vector<devserver::RecordedRequest> out;
        for (const auto* server : {primary.get(), fallback.get()})
            for (const auto& r : server->requestsTo(path))
                if (r.method == method)
                    out.push_back(r);
        return out;
    }
    Json lastBody(const std::string& method, const std::string& path) const
    {
        const auto requests = sent(method, path);
        return requests.empty() ? Json() : requests.back().json();
    }
    void clearRequests()
    {
        primary->clearRequests();
        fallback->clearRequests();
    }

    bool waitForSnack(const QString& text) { return waitUntil([&] { return snacks.contains(text); }); }

    // The result the page closed with.
    std::optional<QVariant> result()
    {
        if (!closed || !waitUntil([&] { return closed->isReady(); }))
            return std::nullopt;
        return run(std::move(*closed));
    }
    bool isClosed() const { return closed && closed->isReady(); }

    template<typename T>
    T* waitForOpen(const QString& name = {})
    {
        T* found = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                for (T* candidate : widget->findChildren<T*>(name))
                    if (candidate->isVisible())
                        found = candidate;
                if (auto* self = qobject_cast<T*>(widget); self && self->isVisible() && (name.isEmpty() || self->objectName() == name))
                    found = self;
            }
            return found != nullptr;
        });
        return found;
    }

    void closeDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        EXPECT_TRUE(drainEvents());
    }

    // Answers the dialog the page opens next.
    void answerDialog(bool confirm)
    {
        auto* dialog = waitForOpen<QDialog>();
        ASSERT_NE(dialog, nullptr);
        confirm ? dialog->accept() : dialog->reject();
    }

    std::unique_ptr<engine::Engine> engine;
    QStringList opened;
    bool browserOpens = true;
    QStringList snacks;
    std::optional<QCoro::Task<QVariant>> closed;
};

} // namespace orvanta::test
