// Runs the real program from a folder of its own.
#include "host_test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    // Stands for a run that did not end normally, such as a crash, and cannot be confused with the
    // 0 and 1 the tests expect.
    int exitCode = -1;
    QString errors;
};

class HostProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        program = folder.filePath(QFileInfo(QStringLiteral(ORVANTA_HOST_BINARY)).fileName());
        // The copy sits in a fresh folder, so a test decides what lies beside the program:
        // nothing, or a data folder it makes itself.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANTA_HOST_BINARY), program));
    }

    Outcome run(const QStringList& extraEnvironment = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In a build with AddressSanitizer, a leak report at exit would change the exit code that
        // the tests compare.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // Entries have the form NAME=value and are split at the first equals sign only, so A=b=c
        // sets A to b=c.
        for (const QString& entry : extraEnvironment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(environment);
        // Not the program's folder: the data folder is found beside the program, not here.
        process.setWorkingDirectory(QDir::tempPath());
        process.start(program, {});
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir folder;
    QString program;
};

TEST_F(HostProgramTest, WithoutDataFolderExitsWithOneAndNamesTheModule)
{
    const Outcome outcome = run();
    EXPECT_EQ(outcome.exitCode, 1);
    const QString expected = QDir::toNativeSeparators(QDir(folder.path()).filePath(QStringLiteral("data/app.so")));
    EXPECT_TRUE(outcome.errors.contains(expected)) << outcome.errors.toStdString();
}

TEST_F(HostProgramTest, ReachesItsFirstFrameWithTheModuleBesideIt)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data")));
    // The probe is renamed on copying to data/app.so, the same path that the test above expects to
    // see reported when it is absent.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANTA_PROBE_MODULE), folder.filePath(QStringLiteral("data/app.so"))));
    // The first variable asks for the timing line searched for below. The second lets the program
    // end by itself, since a windowed program would otherwise run on until the wait gives up.
    const Outcome outcome =
        run({QStringLiteral("ORVANTA_REPORT_FIRST_FRAME=1"), QStringLiteral("ORVANTA_EXIT_AFTER_FIRST_FRAME=1")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("first-frame-ms "))) << outcome.errors.toStdString();
}

} // namespace
