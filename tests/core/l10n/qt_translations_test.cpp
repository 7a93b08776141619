/*
 * Turns Qt's own Persian translations on and off and watches one dialog text change, skipping
 * where the translation file is missing.
 */
#include "core/l10n/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

using namespace orvanta;

// Qt's dialogs speak the app's language when the system has Qt's Persian texts.
TEST(QtTranslationsTest, PersianComesAndGoesWithTheLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fa.qm")))
        GTEST_SKIP() << "Qt's Persian translations are not installed";
    // Asks anew on every call, since a stored string would not follow the translators.
    const auto open = [] { return QCoreApplication::translate("QFileDialog", "Open"); };
    EXPECT_EQ(open(), u"Open");
    applyQtTranslations(true);
    EXPECT_NE(open(), u"Open");
    applyQtTranslations(true); // twice changes nothing
    const QString persian = open();
    applyQtTranslations(false);
    EXPECT_EQ(open(), u"Open");
    applyQtTranslations(true);
    EXPECT_EQ(open(), persian);
    // Translators belong to the whole application, so leave none to later tests.
    applyQtTranslations(false);
}
