#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>

// Tests of the core run without the widget module: a GUI application (for
// images, fonts and palettes) is all they get.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Tests never touch the user's real configuration or downloads.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("OrvantaTests"));
    QGuiApplication::setApplicationName(QStringLiteral("orvanta-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
