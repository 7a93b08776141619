#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace orvanta::engine {

// What the engine runs: the folder beside the program that holds its assets,
// the ICU data file and the app module, plus the entry point's arguments.
struct EngineProject
{
    QString assetsPath;
    QString icuDataPath;
    QString modulePath;
    // Empty: the module's default entry point.
    QByteArray entrypointName;
    // UTF-8 texts, in the order the program received them.
    QList<QByteArray> entrypointArguments;
    // Engine options; 0 keeps the engine's default.
    std::array<qint64, 3> options{};
    // Runs once the app module is loaded, just before its entry point: work
    // the host started beside the loading is finished here.
    std::function<void()> beforeEntry;

    // Relative paths for `folder`, resolved later against the program's own folder.
    static EngineProject forFolder(const QString& folder);

    // `path` against the executable's folder (an absolute path stays as it is).
    static QString resolve(const QString& path);
};

} // namespace orvanta::engine
