// Entry point the engine calls after loading the module.
#include "engine/engine.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT QWidget* orvanta_app_main(orvanta::engine::Engine* engine)
{
    Q_UNUSED(engine);
    // Until the root screen is in place the app shows its loading text.
    auto* root = new QLabel(QStringLiteral("در حال بارگذاری…"));
    root->setAlignment(Qt::AlignCenter);
    root->setLayoutDirection(Qt::RightToLeft);
    return root;
}
