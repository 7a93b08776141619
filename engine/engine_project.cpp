/*
 * Builds the relative paths of a project folder and later turns them absolute against the
 * executable's folder.
 */
#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>

namespace orvanta::engine {

namespace {
#ifdef Q_OS_WIN
constexpr auto kModuleFile = "app.dll";
#else
constexpr auto kModuleFile = "app.so";
#endif

QString join(const QString& folder, const QString& name)
{
    return folder + QDir::separator() + name;
}
} // namespace

EngineProject EngineProject::forFolder(const QString& folder)
{
    EngineProject project;
    project.assetsPath = join(folder, QStringLiteral("assets"));
    project.icuDataPath = join(folder, QStringLiteral("icudtl.dat"));
    project.modulePath = join(folder, QString::fromLatin1(kModuleFile));
    return project;
}

// With the program in C:/app, "data\app.dll" on Windows becomes "C:/app/data/app.dll"; cleanPath
// also folds ".." parts. The application object must exist first, as applicationDirPath needs it.
QString EngineProject::resolve(const QString& path)
{
    // The working directory is wherever the user (or a link handler) started us.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QDir::fromNativeSeparators(path)));
}

} // namespace orvanta::engine
