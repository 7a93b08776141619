#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Case
{
    const char* name;
    const char* file;
    const char* include;
    bool crosses;
};

// Runs scripts/check-boundaries over a tree of one file.
std::pair<int, QString> check(const QString& file, const QString& include)
{
    QTemporaryDir tree;
    const QString path = tree.filePath(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(("#pragma once\n#include " + include + "\n").toUtf8());
    out.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QStringLiteral(ORVANTA_SOURCE_DIR "/scripts/check-boundaries"), tree.path()});
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

TEST(CheckBoundariesTest, FailsOnAnIncludeThatCrossesALayer)
{
    const Case cases[] = {
        {"core label", "core/api/a.cpp", "<QLabel>", true},
        {"core module header", "core/api/a.h", "<QtWidgets/QPushButton>", true},
        {"core application", "config/a.cpp", "<QApplication>", true},
        {"core to widget layer", "core/session/a.cpp", "\"core/widgets/navigator.h\"", true},
        {"core to a feature", "core/orders/a.cpp", "\"features/orders/orders_page.h\"", true},
        {"widget layer to a feature", "core/widgets/a.cpp", "\"features/shell/shell_page.h\"", true},
        {"feature to another", "features/shell/a.cpp", "\"features/orders/orders_page.h\"", true},
        {"feature to the root", "features/orders/a.cpp", "\"root/app_routes.h\"", true},
        {"core image", "core/media/a.cpp", "<QImage>", false},
        {"core to core", "core/api/a.cpp", "\"core/json.h\"", false},
        {"widget layer label", "core/widgets/a.cpp", "<QLabel>", false},
        {"feature to its own folder", "features/onboarding/quick_setup/a.cpp", "\"features/onboarding/onboarding_step.h\"", false},
        {"feature to the widget layer", "features/orders/a.cpp", "\"core/widgets/routes.h\"", false},
        {"root to a feature", "root/a.cpp", "\"features/shell/shell_page.h\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, output] = check(QString::fromLatin1(c.file), QString::fromLatin1(c.include));
        EXPECT_EQ(code != 0, c.crosses) << output.toStdString();
        if (c.crosses)
            EXPECT_TRUE(output.contains(QString::fromLatin1(c.file))) << output.toStdString();
    }
}

TEST(CheckBoundariesTest, TheAppItselfIsClean)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QStringLiteral(ORVANTA_SOURCE_DIR "/scripts/check-boundaries")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

} // namespace
