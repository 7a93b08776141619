// A stand-in app module for the host and engine tests: shows what the engine
// handed it, and makes no view when asked to fail.
#include "engine/engine.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT QWidget* orvanta_app_main(orvanta::engine::Engine* engine)
{
    const QStringList& arguments = engine->entrypointArguments();
    if (arguments.contains(QStringLiteral("--probe-no-view")))
        return nullptr;
    auto* root = new QLabel(QStringLiteral("probe"));
    root->setObjectName(QStringLiteral("probe-root"));
    root->setProperty("arguments", arguments);
    root->setProperty("initialRoute", engine->initialRoute());
    root->setProperty("plugins", engine->registeredPlugins());
    root->setProperty("engine", QVariant::fromValue(reinterpret_cast<quintptr>(engine)));
    return root;
}
