/*
 * Installs or removes one lazily created Qt translator, remembering its state so that repeated
 * calls for the same language do nothing.
 */
#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvanta {

void applyQtTranslations(bool persian)
{
    static QTranslator* translator = nullptr;
    static bool active = false;
    if (!QCoreApplication::instance() || active == persian)
        return;
    if (!persian) {
        QCoreApplication::removeTranslator(translator);
        active = false;
        return;
    }
    if (!translator) {
        translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral("qtbase_fa"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return;
    }
    // An earlier failed load leaves the translator empty; later Persian calls then install nothing
    // and active stays false.
    if (!translator->isEmpty())
        active = QCoreApplication::installTranslator(translator);
}

} // namespace orvanta
