/*
 * Compiles one small program twice with the configured compiler and runs the unwind script over
 * each binary, then over the folder that holds both. The plain build must be reported and the
 * trapping build must pass. The folder run comes last because it needs the binaries the loop has
 * left there.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString unwindScript = QStringLiteral(ORVANTA_SOURCE_DIR "/scripts/check-unwind");

// A function that cannot return, optimised, has no bytes; with a section of
// its own it lands where the next function starts.
constexpr char program[] = R"(
[[noreturn]] void neverReturns() { __builtin_unreachable(); }
__attribute__((noinline)) int mayThrow(int x) { if (x) throw x; return 0; }
int main(int argc, char**) { try { return mayThrow(argc); } catch (int) { return 0; } }
)";

// Both output channels are merged so a failed expectation can print whatever the tool said. A
// timeout records a test failure but still returns a pair, so callers go on to their own checks.
std::pair<int, QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

TEST(CheckUnwindTest, AnEmptyFunctionWhereAnotherStartsFailsUnlessItTraps)
{
    QTemporaryDir tree;
    const QString source = tree.filePath(QStringLiteral("program.cpp"));
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(program);
    out.close();

    // The -mllvm flag hands the next flag to LLVM, so the compiler has to be clang.
    const struct
    {
        QString name;
        QStringList flags;
        int code;
    } cases[] = {
        {QStringLiteral("plain"), {}, 1},
        {QStringLiteral("trapping"), {QStringLiteral("-mllvm"), QStringLiteral("-trap-unreachable")}, 0},
    };
    for (const auto& c : cases) {
        const QString binary = tree.filePath(c.name);
        const auto [built, log] = runTool(QStringLiteral(ORVANTA_CXX_COMPILER),
                                      QStringList{QStringLiteral("-O2"), QStringLiteral("-ffunction-sections")} + c.flags
                                          + QStringList{source, QStringLiteral("-o"), binary});
        ASSERT_EQ(built, 0) << log.toStdString();
        const auto [code, output] = runTool(QStringLiteral("bash"), {unwindScript, binary});
        EXPECT_EQ(code, c.code) << c.name.toStdString() << ": " << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("neverReturns() at 0x")), c.code == 1) << output.toStdString();
    }

    // A folder is searched for its programs.
    const auto [code, output] = runTool(QStringLiteral("bash"), {unwindScript, tree.path()});
    // One failing binary is enough to fail the folder, although the trapping one beside it passes.
    EXPECT_EQ(code, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(tree.filePath(QStringLiteral("plain")))) << output.toStdString();
    // The path is searched with " has" after it, so a bare mention of the passing binary would be
    // allowed.
    EXPECT_FALSE(output.contains(tree.filePath(QStringLiteral("trapping")) + QStringLiteral(" has"))) << output.toStdString();
}

} // namespace
