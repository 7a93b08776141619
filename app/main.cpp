// Entry point the engine calls after loading the module.
#include "core/deeplink/deep_link_coordinator.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/widgets/app_assets.h"
#include "engine/engine.h"
#include "root/orvanta_app.h"

#include <memory>

extern "C" Q_DECL_EXPORT QWidget* orvanta_app_main(orvanta::engine::Engine* engine)
{
    using namespace orvanta;
    // The host's arguments are not read: links arrive through the engine.
    if (engine)
        DeepLinkCoordinator::instance()->init(*engine);
    AppAssets::loadFonts();

    auto prefs = std::make_unique<SettingsPrefs>();
    auto secrets = std::make_unique<KeychainSecretStore>();
    Prefs::setCurrent(prefs.get());
    auto* root = new OrvantaApp(*prefs, *secrets);
    // The stores outlive the root by a hair: they go when it is destroyed.
    QObject::connect(root, &QObject::destroyed, [p = prefs.release(), s = secrets.release()] {
        if (&Prefs::current() == p)
            Prefs::setCurrent(nullptr);
        delete p;
        delete s;
    });
    return root;
}
