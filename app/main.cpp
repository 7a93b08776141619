// Entry point the engine calls after loading the module.
#include "core/deeplink/deep_link_coordinator.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/utils/loader_tables.h"
#include "core/widgets/app_assets.h"
#include "engine/engine.h"
#include "root/orvanta_app.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace {
constexpr std::chrono::milliseconds kStartAtTheLatest(2000);
}

extern "C" Q_DECL_EXPORT QWidget* orvanta_app_main(orvanta::engine::Engine* engine)
{
    using namespace orvanta;
    // The host's arguments are not read: links arrive through the engine.
    if (engine)
        DeepLinkCoordinator::instance()->init(*engine);
    // The first frame (the loading screen) draws regular text only.
    AppAssets::loadRegularFonts();

    auto prefs = std::make_unique<SettingsPrefs>();
    auto secrets = std::make_unique<KeychainSecretStore>();
    Prefs::setCurrent(prefs.get());
    // What can wait starts after the first frame: the other font weights
    // first, before any page that draws them is built; the module and the
    // libraries it needs are loaded by then, so their relocation tables are
    // read for good.
    const OrvantaApp::StartGate afterFirstFrame = [engine](std::function<void()> start) {
        auto started = std::make_shared<bool>(false);
        auto run = [start = std::move(start), started] {
            if (std::exchange(*started, true))
                return;
            AppAssets::loadFonts();
            releaseLoaderTables();
            start();
        };
        if (engine)
            engine->runAfterFirstFrame(run);
        // A window the system keeps off screen (started minimised) draws no
        // frame; the session restore and its alerts must not wait for the user.
        QTimer::singleShot(engine ? kStartAtTheLatest : std::chrono::milliseconds(0), run);
    };
    auto* root = new OrvantaApp(*prefs, *secrets, afterFirstFrame);
    // The stores outlive the root by a hair: they go when it is destroyed.
    QObject::connect(root, &QObject::destroyed, [p = prefs.release(), s = secrets.release()] {
        if (&Prefs::current() == p)
            Prefs::setCurrent(nullptr);
        delete p;
        delete s;
    });
    return root;
}
