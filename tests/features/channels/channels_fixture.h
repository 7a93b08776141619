#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/routes.h"
#include "features/channels/widgets/nav_tile.h"
#include "support/page_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

using namespace orvanta::channels;

namespace orvanta::test {

// A signed-in owner of the seeded store (a Telegram bot connected, Bale and
// Instagram not), short timings, and the tours already seen so they stay out
// of the way unless a test wants them.
class ChannelsTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        AppTimings quick = AppTimings::current();
        quick.tourStepPause = std::chrono::milliseconds(1);
        quick.syncPoll = std::chrono::milliseconds(40);
        fast = std::make_unique<ScopedTimings>(quick);
        signIn();
        prefs.setBoolean(QStringLiteral("channels_onboarding_v1_1"), true);
        prefs.setBoolean(QStringLiteral("channels_wordpress_onboarding_v1_1"), true);
    }

    void TearDown() override
    {
        fast.reset();
        PageTest::TearDown();
    }

    // Every page the hub's tiles lead to, as a page that closes with `result`
    // at once (so an opener's reload can be seen); each opening is counted.
    void registerChannelPages(QVariant result = {})
    {
        const RouteId ids[] = {RouteId::telegramConnect, RouteId::baleConnect, RouteId::instagramConnect,
                               RouteId::telegramLock, RouteId::telegramMenu, RouteId::telegramHome,
                               RouteId::telegramSupport, RouteId::telegramKeyboard, RouteId::telegramPayment,
                               RouteId::telegramNotifications, RouteId::telegramBroadcast, RouteId::telegramTexts,
                               RouteId::baleSettings, RouteId::baleSafir, RouteId::storeInfo, RouteId::dmAutomation,
                               RouteId::commentToDm, RouteId::manualComments, RouteId::selfServeCheckout,
                               RouteId::instagramEngage, RouteId::smartAssistant};
        for (const RouteId id : ids) {
            Routes::addSheet(id, [this, id, result](RouteArgs args) -> QCoro::Task<QVariant> {
                opened.push_back({id, args.bale, args.record.value_or(Json())});
                co_return result;
            });
        }
    }

    struct Opened
    {
        RouteId id;
        bool bale;
        Json record;
    };

    // Waits until a page's load is over.
    // (Not for idle: a sync's poll may be on its way; tests wait for that
    // with waitForIdle() where none is.)
    static bool settled(AppPage* page)
    {
        return waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); });
    }

    std::vector<std::string> pathsTo(const std::string& prefix) const
    {
        std::vector<std::string> paths;
        for (const auto& r : allSentToEither()) {
            if (r.path.rfind(prefix, 0) == 0)
                paths.push_back(r.method + " " + r.path);
        }
        return paths;
    }

    std::vector<std::string> paths() const { return pathsTo("/"); }

    template<typename Widget>
    static Widget* named(const QWidget* root, const QString& name)
    {
        return root->findChild<Widget*>(name);
    }

    // The tile with this title, or nullptr.
    static NavTile* tile(const QWidget* root, const QString& title)
    {
        for (NavTile* t : root->findChildren<NavTile*>()) {
            if (t->titleLabel()->text() == title)
                return t;
        }
        return nullptr;
    }

    static QStringList tileTitles(const QWidget* root)
    {
        QStringList titles;
        for (NavTile* t : root->findChildren<NavTile*>()) {
            if (t->objectName() == QLatin1String("navTile"))
                titles << t->titleLabel()->text();
        }
        return titles;
    }

    // The dialog on screen of that name, once it opened.
    template<typename Dialog = QDialog>
    Dialog* openDialog(const QString& name)
    {
        Dialog* found = nullptr;
        waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == name && w->isVisible() && (found = qobject_cast<Dialog*>(w)))
                    return true;
            }
            return false;
        });
        return found;
    }

    // Presses the dialog's confirm button, or closes it with no.
    static void answer(QDialog* dialog, bool yes)
    {
        if (yes)
            dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
        else
            dialog->reject();
    }

    // The latest snack bar asked for: the ones waiting behind the bar on screen
    // are let through first. No event loop runs here, so it may be read inside
    // a wait's condition.
    QString lastSnack() const
    {
        for (int i = 0; i < 100 && snackBars->queuedCount() > 0; ++i) {
            snackBars->hideCurrent();
            // The next bar comes by a queued call.
            QCoreApplication::sendPostedEvents(snackBars, QEvent::MetaCall);
        }
        return snackBars->lastShown();
    }

    // No request of the client is on its way (each next request of a load is
    // sent as the previous one's answer is taken, so this holds only between loads).
    bool readsIdle() const { return requestsInFlight() == 0; }

    std::unique_ptr<ScopedTimings> fast;
    std::vector<Opened> opened;
};

} // namespace orvanta::test
