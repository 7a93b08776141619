// Entry point the engine calls after loading the module.
#include "engine/engine.h"

#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* orvanta_app_main(orvanta::engine::Engine* engine)
{
    (void)engine;
    return new QWidget;
}
