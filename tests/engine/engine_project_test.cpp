/*
 * Checks how EngineProject derives its paths from a folder name, and that resolve() anchors a
 * relative path at the executable's directory while handing an absolute one back unchanged.
 */
#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta::engine {
namespace {

TEST(EngineProject, DescribesTheDataFolderWithDefaults)
{
    const EngineProject project = EngineProject::forFolder(QStringLiteral("data"));
#ifdef Q_OS_WIN
    EXPECT_EQ(project.modulePath, QStringLiteral("data\\app.dll"));
    EXPECT_EQ(project.icuDataPath, QStringLiteral("data\\icudtl.dat"));
#else
    EXPECT_EQ(project.modulePath, QStringLiteral("data/app.so"));
    EXPECT_EQ(project.icuDataPath, QStringLiteral("data/icudtl.dat"));
#endif
    EXPECT_TRUE(project.assetsPath.startsWith(QStringLiteral("data")));
    EXPECT_TRUE(project.entrypointName.isEmpty());
    EXPECT_TRUE(project.entrypointArguments.isEmpty());
    EXPECT_EQ(project.options, (std::array<qint64, 3>{0, 0, 0}));
}

TEST(EngineProject, ResolvesAgainstTheProgramsFolderNotTheWorkingDirectory)
{
    // Moving the working directory away makes a path resolved against it differ from one resolved
    // against applicationDirPath().
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString resolved = EngineProject::resolve(EngineProject::forFolder(QStringLiteral("data")).modulePath);
    // Restored before the test ends, because QTemporaryDir deletes the folder on destruction.
    QDir::setCurrent(before);

    // Taken from forFolder() because the module name depends on the platform: app.dll or app.so.
    const QString name = QFileInfo(EngineProject::forFolder(QStringLiteral("data")).modulePath).fileName();
    EXPECT_EQ(resolved, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + name));
    EXPECT_EQ(EngineProject::resolve(QStringLiteral("/opt/x/app.so")), QStringLiteral("/opt/x/app.so"));
}

} // namespace
} // namespace orvanta::engine
