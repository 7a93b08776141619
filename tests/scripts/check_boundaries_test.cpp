/*
 * Runs the check-boundaries script as a child process on small trees written to temporary folders,
 * and compares its exit code and its lines with what each case expects. With --text the script
 * judges the include and using lines as written; otherwise it reads the dependency records of a
 * build directory. For the second way PlantedBuild writes sources, runs the real compiler over
 * them and then calls the script, in the order plant(), build(), check(). The tests expect exit
 * code 0 when nothing is wrong, 1 for a crossing or an outdated record and 2 when there are no
 * records to read. The last test turns the script on the app itself.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The path is fixed at compile time from a macro that the build must define, so the tests can run
// from any working directory.
const QString script = QStringLiteral(ORVANTA_SOURCE_DIR "/scripts/check-boundaries");

// Opening a file does not create its folders, so these come first. A file that exists is replaced,
// which is why cases that share a tree need names of their own.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    out.write(text);
}

// Returns the exit code and everything the program printed. Standard error is merged into the
// output, so a message is found whichever stream it went to. A program that takes longer than a
// minute is recorded as a failure, without ending the test.
std::pair<int, QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// One include to plant in one file, and whether the script must report it.
struct Case
{
    const char* name;
    const char* file;
    const char* include;
    bool crosses;
};

// The forbidden includes stand beside allowed ones that look much alike, so a rule that is too
// wide fails as surely as one that is too narrow. The core may use the engine, for example, but a
// feature may not.
TEST(CheckBoundariesTest, TheTextCheckFailsOnAnIncludeThatCrossesALayer)
{
    const Case cases[] = {
        {"core label", "core/api/a.cpp", "<QLabel>", true},
        {"core module header", "core/api/a.h", "<QtWidgets/QPushButton>", true},
        {"core chart", "core/api/a.h", "<QtCharts/QChart>", true},
        {"core printer", "core/api/a.h", "<QPrinter>", true},
        {"core application", "config/a.cpp", "<QApplication>", true},
        {"core to widget layer", "core/session/a.cpp", "\"core/widgets/navigator.h\"", true},
        {"core to a feature", "core/orders/a.cpp", "\"features/orders/orders_page.h\"", true},
        {"widget layer to a feature", "core/widgets/a.cpp", "\"features/shell/shell_page.h\"", true},
        {"feature to another", "features/shell/a.cpp", "\"features/orders/orders_page.h\"", true},
        {"feature to another, relative", "features/shell/a.cpp", "\"../orders/orders_page.h\"", true},
        {"feature to another, from the root", "features/shell/a.cpp", "\"app/features/orders/orders_page.h\"", true},
        {"feature to the root", "features/orders/a.cpp", "\"root/app_routes.h\"", true},
        {"feature to the engine", "features/orders/a.cpp", "\"engine/engine.h\"", true},
        {"core image", "core/media/a.cpp", "<QImage>", false},
        {"core to core", "core/api/a.cpp", "\"core/json.h\"", false},
        {"core to the engine", "core/utils/a.cpp", "\"engine/engine.h\"", false},
        {"widget layer label", "core/widgets/a.cpp", "<QLabel>", false},
        {"feature to its own folder", "features/onboarding/quick_setup/a.cpp", "\"features/onboarding/onboarding_step.h\"", false},
        {"feature to its own folder, relative", "features/onboarding/quick_setup/a.cpp", "\"../onboarding_step.h\"", false},
        {"feature to the widget layer", "features/orders/a.cpp", "\"core/widgets/routes.h\"", false},
        {"root to a feature", "root/a.cpp", "\"features/shell/shell_page.h\"", false},
    };
    // Every case in one tree under a name of its own, checked in one run.
    QTemporaryDir tree;
    // Puts the case's index into the file name: case 0 becomes "core/api/a0.cpp" and case 1
    // "core/api/a1.h". Without it, cases with the same file would overwrite each other. The folder
    // stays as it is, since the layer and the relative includes depend on it.
    const auto fileOf = [&cases](int i) { return QString::fromLatin1(cases[i].file).replace(QLatin1String("/a."), QStringLiteral("/a%1.").arg(i)); };
    for (int i = 0; i < int(std::size(cases)); ++i)
        write(tree.filePath(fileOf(i)), "#pragma once\n#include " + QByteArray(cases[i].include) + "\n");
    // The included headers are not in the tree: the text check only needs the include lines.
    const auto [code, output] = run(QStringLiteral("bash"), {script, QStringLiteral("--text"), tree.path()});
    // One crossing is enough for exit code 1, so the code says nothing about a single case. The
    // loop below looks at each by its own line.
    EXPECT_EQ(code, 1) << output.toStdString();
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A report starts with the path relative to the tree and a colon. Only the start is
        // compared, so a path named later in another file's line does not count.
        const bool reported = std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(fileOf(i) + QLatin1Char(':')); });
        EXPECT_EQ(reported, cases[i].crosses) << output.toStdString();
    }
}

// A using-directive at the start of a line is at namespace scope (namespace
// bodies are not indented) and leaks into the unity batch; one inside a
// function stays there.
TEST(CheckBoundariesTest, TheTextCheckFailsOnAUsingDirectiveAtNamespaceScope)
{
    // The text is a whole file here, as the place of the directive within it decides the outcome.
    struct Directive
    {
        const char* file;
        const char* text;
        bool reported;
    };
    // The last three must pass: a directive indented inside a function, a type alias with a
    // namespace alias, which are no directives, and a directive in a file that is not C++.
    const Directive cases[] = {
        {"features/orders/a.cpp", "namespace orvanta::orders {\nusing namespace order_form;\n}\n", true},
        {"features/catalog/b.cpp", "namespace {\nusing namespace std::chrono_literals;\n}\n", true},
        {"core/widgets/c.h", "#pragma once\nusing namespace orvanta;\n", true},
        {"features/orders/d.cpp", "void f()\n{\n    using namespace std::chrono_literals;\n}\n", false},
        {"features/orders/e.cpp", "using Alias = int;\nnamespace of = orvanta::orders;\n", false},
        {"features/orders/f.txt", "using namespace orvanta;\n", false},
    };
    QTemporaryDir tree;
    for (const Directive& c : cases)
        write(tree.filePath(QString::fromLatin1(c.file)), c.text);
    const auto [code, output] = run(QStringLiteral("bash"), {script, QStringLiteral("--text"), tree.path()});
    EXPECT_EQ(code, 1) << output.toStdString();
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const Directive& c : cases) {
        SCOPED_TRACE(c.file);
        // The whole path with its colon has to match, as above.
        const bool reported = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith(QString::fromLatin1(c.file) + QLatin1Char(':'));
        });
        EXPECT_EQ(reported, c.reported) << output.toStdString();
    }
}

// How the planted build records what each compile read: the make-style *.d
// files of other generators, or ninja's own log read through `ninja -t deps`
// (what CI's build gives).
enum class Generator { MakeStyle, Ninja };

// A tree of the app's layers with the headers planted files reach, compiled
// as the build compiles it: one dependency record per planted source, under
// the object name CMake gives it, so the check reads what the compiler read.
class PlantedBuild
{
public:
    // Writes all headers that the cases include, since here a real compiler must find them. They
    // are empty but for the guard: only their paths matter to the check.
    explicit PlantedBuild(Generator generator)
        : m_generator(generator)
    {
        const QByteArray empty = "#pragma once\n";
        for (const char* header : {"app/core/json.h", "app/core/widgets/navigator.h", "app/core/utils/platform_plugins.h",
                                   "app/features/orders/orders_page.h", "app/features/shell/shell_page.h",
                                   "app/features/onboarding/onboarding_step.h", "app/root/app_routes.h", "engine/engine.h"})
            write(m_tree.filePath(QString::fromLatin1(header)), empty);
        // Core headers that hand on what their includer may not reach.
        write(m_tree.filePath(QStringLiteral("app/core/media/printing.h")), "#pragma once\n#include <QtPrintSupport/QPrinter>\n");
        // A source that includes this names nothing but a core header, and still reads the engine.
        // Only a check of what the compiler read can see that.
        write(m_tree.filePath(QStringLiteral("app/core/utils/engine_bridge.h")), "#pragma once\n#include \"engine/engine.h\"\n");
        // A Qt installed away from /usr, as an SDK or a self-built one is.
        write(m_otherQt.filePath(QStringLiteral("QtWidgets/QToolButton")), "#pragma once\n#include \"qtoolbutton.h\"\n");
        // The header that the class-named one above leads to, as in a real Qt. Its folder stands
        // before the real Qt in the include path, so <QToolButton> is found here.
        write(m_otherQt.filePath(QStringLiteral("QtWidgets/qtoolbutton.h")), empty);
    }

    // Plants `file` (relative to app/) including `include`; its compile starts
    // now (make-style) or with build() (ninja).
    void plant(const QString& file, const QString& include)
    {
        // The source is named by its absolute path, so it does not matter in which folder the
        // compiler or ninja runs.
        const QString source = m_tree.filePath(QStringLiteral("app/") + file);
        write(source, ("#include " + include + "\n").toUtf8());
        const QString object = objectOf(file);
        const QStringList flags = compileFlags();
        if (m_generator == Generator::Ninja) {
            // For "core/api/a0.cpp" the edge begins "build
            // app/CMakeFiles/orvanta_core.dir/core/api/a0.cpp.o:". It is only collected here;
            // nothing is compiled until build() has written them all to one file.
            m_edges << QStringLiteral("build %1: CXX_COMPILER__planted %2\n").arg(object, source);
            return;
        }
        const QString depFile = buildDir() + QLatin1Char('/') + object + QStringLiteral(".d");
        // The compiler does not create the folder for its output. Ninja does that by itself, so
        // the other branch has no such step.
        QDir().mkpath(QFileInfo(depFile).absolutePath());
        // A QProcess cannot be copied or moved, so the vector holds it through a pointer.
        auto compile = std::make_unique<QProcess>();
        compile->setProcessChannelMode(QProcess::MergedChannels);
        // -E stops after preprocessing, which is enough to find every header and much quicker than
        // a full compile. -MD asks for the record, -MF says where it goes and -MT which object it
        // names. That name is relative to the build directory, as in a real build.
        compile->start(QStringLiteral(ORVANTA_CXX_COMPILER),
                       QStringList{QStringLiteral("-E"), QStringLiteral("-o"), objectPath(file), QStringLiteral("-MD"),
                                   QStringLiteral("-MF"), depFile, QStringLiteral("-MT"), object}
                           + flags + QStringList{source});
        // The process goes on while further sources are planted. It must be kept, because
        // destroying a running QProcess kills it.
        m_compiles.push_back(std::move(compile));
    }

    // Runs the compiles; with ninja, of every planted object but those left out.
    bool build(const QStringList& leftOut = {})
    {
        if (m_generator == Generator::Ninja) {
            // The same compiler call as in plant(), as a ninja rule. With "deps = gcc" ninja takes
            // each dependency file into its own log and deletes it, so the script has to ask ninja
            // for the records.
            QByteArray ninja = "rule CXX_COMPILER__planted\n  command = " + QByteArray(ORVANTA_CXX_COMPILER) + " "
                               + compileFlags().join(QLatin1Char(' ')).toUtf8()
                               + " -E -o $out -MD -MF $out.d -MT $out $in\n  depfile = $out.d\n  deps = gcc\n";
            for (const QString& edge : std::as_const(m_edges))
                ninja += edge.toUtf8();
            // All edges go into the file, also those of objects left out, so that ninja knows
            // these objects but has no record of them.
            write(buildDir() + QStringLiteral("/build.ninja"), ninja);
            QStringList targets;
            for (const QString& edge : std::as_const(m_edges)) {
                // The second word of the edge is the object with a colon after it, which
                // chopped(1) removes. This relies on object names without spaces.
                const QString object = edge.section(QLatin1Char(' '), 1, 1).chopped(1);
                if (!leftOut.contains(object))
                    targets << object;
            }
            // Only the listed targets are built, which is how the left-out objects stay without a
            // record.
            const auto [code, output] = run(QStringLiteral("ninja"), QStringList{QStringLiteral("-C"), buildDir()} + targets);
            EXPECT_EQ(code, 0) << output.toStdString();
            return code == 0;
        }
        bool compiled = true;
        // Every compile is waited for even after one has failed, so that each failure is reported
        // with its own output and none is still running when the records are read.
        for (const auto& compile : m_compiles) {
            const bool ok = compile->waitForFinished(60000) && compile->exitCode() == 0;
            EXPECT_TRUE(ok) << compile->readAll().toStdString();
            compiled = compiled && ok;
        }
        return compiled;
    }

    // Checks the planted tree instead of the app's own sources, against the records in its build
    // folder. build() has to have run before.
    std::pair<int, QString> check() const
    {
        return run(QStringLiteral("bash"), {script, QStringLiteral("--source"), m_tree.path(), buildDir()});
    }

    // The absolute path of an object, for tests that change its file time.
    QString objectPath(const QString& file) const { return buildDir() + QLatin1Char('/') + objectOf(file); }
    QString treePath(const QString& path) const { return m_tree.filePath(path); }

    // The object's name relative to the build directory, which is also how the script names it in
    // its messages. "features/orders/a.cpp" gives
    // "app/CMakeFiles/orvanta_feature_orders.dir/features/orders/a.cpp.o".
    static QString objectOf(const QString& file)
    {
        return QStringLiteral("app/CMakeFiles/%1.dir/%2.o").arg(targetOf(file), file);
    }

private:
    QStringList compileFlags() const
    {
        // The first -I resolves "core/json.h", the second "engine/engine.h" and
        // "app/features/...". The planted Qt folder comes before the real one, because the first
        // match wins. -fPIC is there since Qt's headers can refuse to compile without it.
        return QStringList{QStringLiteral("-std=c++20"), QStringLiteral("-fPIC"), QStringLiteral("-I") + m_tree.filePath(QStringLiteral("app")),
                           QStringLiteral("-I") + m_tree.path(), QStringLiteral("-isystem"), m_otherQt.filePath(QStringLiteral("QtWidgets"))}
               + qtIncludes();
    }

    // Qt's headers as the build passes them: the modules by name (<QtCharts/QChart>) and their classes (<QLabel>).
    static QStringList qtIncludes()
    {
        // Asks the Qt library in use for its headers, so no path is fixed here.
        const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
        QStringList flags{QStringLiteral("-isystem"), headers};
        for (const char* module : {"QtCore", "QtGui", "QtWidgets"})
            flags << QStringLiteral("-isystem") << headers + QLatin1Char('/') + QLatin1String(module);
        return flags;
    }

    // The first match decides, so narrower folders come before wider ones. A file in a
    // chart_module folder would otherwise count as "orvanta_feature_dashboard", and one in
    // core/widgets as "orvanta_core".
    static QString targetOf(const QString& file)
    {
        if (file.contains(QLatin1String("/chart_module/")))
            return QStringLiteral("dashboard_charts");
        if (file.startsWith(QLatin1String("core/widgets/")))
            return QStringLiteral("orvanta_ui");
        if (file.startsWith(QLatin1String("core/")) || file.startsWith(QLatin1String("config/")))
            return QStringLiteral("orvanta_core");
        // The second part of the path is the feature: "features/onboarding/quick_setup/a.cpp"
        // gives "orvanta_feature_onboarding", however deep the file lies.
        if (file.startsWith(QLatin1String("features/")))
            return QStringLiteral("orvanta_feature_") + file.section(QLatin1Char('/'), 1, 1);
        // What is left belongs to the app itself, such as the files under root/.
        return QStringLiteral("orvanta_app");
    }

    // Inside the planted tree, so it is removed together with it.
    QString buildDir() const { return m_tree.filePath(QStringLiteral("build")); }

    // Fixed for the whole build, since it decides in which of the two containers below a source
    // ends up.
    Generator m_generator;
    // Holds the sources and the build folder, and is deleted with the object.
    QTemporaryDir m_tree;
    QTemporaryDir m_otherQt;
    // Filled with ninja only, one line for each planted source.
    QStringList m_edges;
    // Filled with make-style records only. Members are destroyed in reverse order, so the
    // processes end before the folders they write to are removed.
    std::vector<std::unique_ptr<QProcess>> m_compiles;
};

// One source to compile and the words the check must print for it.
struct Planted
{
    const char* name;
    const char* file;
    const char* include;
    const char* crossing; // what the check says, or nullptr when nothing crosses
};

// Beyond the includes that the text check knows, these cases reach a forbidden header through an
// allowed one, or through a relative path that the compiler resolves.
TEST(CheckBoundariesTest, TheBuildCheckFailsOnEachCrossingTheCompilerRead)
{
    const Planted cases[] = {
        {"core label", "core/api/a.cpp", "<QLabel>", "the core reaches a Qt widget module"},
        {"core chart", "core/api/a.cpp", "<QtCharts/QChart>", "the core reaches a Qt widget module"},
        {"core svg widget", "core/media/a.cpp", "<QtSvgWidgets/QSvgWidget>", "the core reaches a Qt widget module"},
        {"core printer", "config/a.cpp", "<QtPrintSupport/QPrinter>", "the core reaches a Qt widget module"},
        {"core printer through a core header", "core/orders/a.cpp", "\"core/media/printing.h\"",
         "the core reaches a Qt widget module"},
        {"core widget of a Qt away from /usr", "core/api/a.cpp", "<QToolButton>", "the core reaches a Qt widget module"},
        {"core to the widget layer", "core/session/a.cpp", "\"core/widgets/navigator.h\"", "the core reaches the widget layer"},
        {"core to a feature, relative", "core/orders/a.cpp", "\"../../features/orders/orders_page.h\"", "the core reaches a feature"},
        {"core to the root", "core/session/a.cpp", "\"root/app_routes.h\"", "the core reaches the root"},
        {"widget layer to a feature", "core/widgets/a.cpp", "\"features/shell/shell_page.h\"",
         "the widget layer reaches the feature 'shell'"},
        {"widget layer to the root", "core/widgets/a.cpp", "\"../../root/app_routes.h\"", "the widget layer reaches the root"},
        {"widget layer to the engine", "core/widgets/a.cpp", "\"engine/engine.h\"", "the widget layer reaches the engine"},
        {"feature to another, relative", "features/shell/a.cpp", "\"../orders/orders_page.h\"",
         "the feature 'shell' reaches the feature 'orders'"},
        {"feature to another, from the root", "features/shell/a.cpp", "\"app/features/orders/orders_page.h\"",
         "the feature 'shell' reaches the feature 'orders'"},
        {"feature to another", "features/shell/a.cpp", "\"features/orders/orders_page.h\"",
         "the feature 'shell' reaches the feature 'orders'"},
        {"feature to the root", "features/orders/a.cpp", "\"root/app_routes.h\"", "the feature 'orders' reaches the root"},
        {"feature to the engine", "features/catalog/a.cpp", "\"engine/engine.h\"", "the feature 'catalog' reaches the engine"},
        {"feature to the engine through a core header", "features/catalog/a.cpp", "\"core/utils/engine_bridge.h\"",
         "the feature 'catalog' reaches the engine"},
        {"feature's own module to another feature", "features/dashboard/chart_module/a.cpp", "\"features/orders/orders_page.h\"",
         "the feature 'dashboard' reaches the feature 'orders'"},
        {"core image", "core/media/a.cpp", "<QImage>", nullptr},
        {"core to core", "core/api/a.cpp", "\"core/json.h\"", nullptr},
        {"core to the engine", "core/utils/a.cpp", "\"engine/engine.h\"", nullptr},
        {"widget layer label", "core/widgets/a.cpp", "<QLabel>", nullptr},
        {"feature to its own folder, relative", "features/onboarding/quick_setup/a.cpp", "\"../onboarding_step.h\"", nullptr},
        {"feature to the widget layer", "features/orders/a.cpp", "\"core/widgets/navigator.h\"", nullptr},
        {"feature to the plugins", "features/catalog/a.cpp", "\"core/utils/platform_plugins.h\"", nullptr},
        {"feature chart", "features/dashboard/a.cpp", "<QtCharts/QChart>", nullptr},
        {"feature's own module chart", "features/dashboard/chart_module/a.cpp", "<QtCharts/QChart>", nullptr},
        {"root to a feature", "root/a.cpp", "\"features/shell/shell_page.h\"", nullptr},
    };
    // Every case a source of its own, compiled side by side into one build, checked in one run.
    const auto fileOf = [&cases](int i) { return QString::fromLatin1(cases[i].file).replace(QLatin1String("a.cpp"), QStringLiteral("a%1.cpp").arg(i)); };
    // Both kinds of record must lead to the same result for every case, so the whole table runs
    // once for each.
    for (const Generator generator : {Generator::MakeStyle, Generator::Ninja}) {
        SCOPED_TRACE(generator == Generator::Ninja ? "ninja -t deps" : "make-style dependency files");
        PlantedBuild build(generator);
        for (int i = 0; i < int(std::size(cases)); ++i)
            build.plant(fileOf(i), QString::fromLatin1(cases[i].include));
        // An object that failed to build would have no record, and the check would then complain
        // about that instead of the crossing.
        ASSERT_TRUE(build.build());
        const auto [code, output] = build.check();
        EXPECT_EQ(code, 1) << output.toStdString();
        const QStringList lines = output.split(QLatin1Char('\n'));
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const Planted& c = cases[i];
            SCOPED_TRACE(c.name);
            const QString file = QStringLiteral("app/") + fileOf(i);
            // Takes the first line that starts with the source's path. The paths are relative to
            // the tree and so begin with "app/".
            const auto said = std::find_if(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(file + QLatin1Char(':')); });
            // An allowed include must not produce any line for its file, although the run as a
            // whole fails because of the others.
            if (!c.crossing) {
                EXPECT_EQ(said, lines.end()) << output.toStdString();
                continue;
            }
            ASSERT_NE(said, lines.end()) << output.toStdString();
            // The text names both sides, so a crossing put down to the wrong layer or feature
            // fails here.
            EXPECT_TRUE(said->contains(QString::fromLatin1(c.crossing))) << said->toStdString();
        }
    }
}

// A record that no longer says what the object read hides whatever it now
// crosses: the check fails on it rather than passing it over.
TEST(CheckBoundariesTest, TheBuildCheckFailsOnAStaleOrMissingDependencyRecord)
{
    // Three sources for three states of a record: valid, older than its object, and absent. The
    // last two include something forbidden, which the check cannot tell from such records.
    PlantedBuild build(Generator::Ninja);
    const QString clean = QStringLiteral("core/api/clean.cpp");
    const QString touched = QStringLiteral("core/api/touched.cpp");
    const QString unbuilt = QStringLiteral("features/orders/unbuilt.cpp");
    build.plant(clean, QStringLiteral("\"core/json.h\""));
    build.plant(touched, QStringLiteral("\"core/widgets/navigator.h\""));
    build.plant(unbuilt, QStringLiteral("\"root/app_routes.h\""));
    // Leaves out one object: its edge is in build.ninja, but ninja has not compiled it.
    ASSERT_TRUE(build.build({PlantedBuild::objectOf(unbuilt)}));
    // The object is newer than its record: ninja calls the record stale.
    QFile object(build.objectPath(touched));
    // setFileTime() needs an open file. ReadWrite leaves the contents alone, where WriteOnly would
    // empty the object.
    ASSERT_TRUE(object.open(QIODevice::ReadWrite));
    // An hour ahead is later than anything the build wrote, even on a file system that keeps only
    // coarse times.
    ASSERT_TRUE(object.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    object.close();

    const auto [code, output] = build.check();
    // No valid record shows a crossing here, so the exit code comes from the two unusable records
    // alone.
    EXPECT_EQ(code, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(PlantedBuild::objectOf(touched) + QStringLiteral(": its dependency record is stale"))) << output.toStdString();
    EXPECT_TRUE(output.contains(PlantedBuild::objectOf(unbuilt) + QStringLiteral(": it has no dependency record"))) << output.toStdString();
    // The complaints must stay with the objects concerned; a valid record beside them is not
    // named.
    EXPECT_FALSE(output.contains(PlantedBuild::objectOf(clean))) << output.toStdString();
    // What the stale record says is not taken for what the object read.
    EXPECT_FALSE(output.contains(QStringLiteral("the core reaches the widget layer"))) << output.toStdString();
}

// A source, or a header its record lists, changed after its object was
// built: the record no longer says what the object reads (ninja still calls
// it valid), whichever kind of record it is.
TEST(CheckBoundariesTest, TheBuildCheckFailsOnAnObjectOlderThanWhatItRead)
{
    // All three includes are allowed, so only file times can make the check fail. The first source
    // is left alone, the second is edited itself, and the third reads "engine/engine.h" through a
    // core header.
    const QString clean = QStringLiteral("core/api/clean.cpp");
    const QString edited = QStringLiteral("core/api/edited.cpp");
    const QString throughHeader = QStringLiteral("core/utils/bridged.cpp");
    for (const Generator generator : {Generator::MakeStyle, Generator::Ninja}) {
        SCOPED_TRACE(generator == Generator::Ninja ? "ninja -t deps" : "make-style dependency files");
        PlantedBuild build(generator);
        build.plant(clean, QStringLiteral("\"core/json.h\""));
        build.plant(edited, QStringLiteral("\"core/json.h\""));
        build.plant(throughHeader, QStringLiteral("\"core/utils/engine_bridge.h\""));
        ASSERT_TRUE(build.build());
        // Taken before anything is touched: exit code 0 here shows that the failure further down
        // comes from the changed times.
        const auto [before, cleanOutput] = build.check();
        ASSERT_EQ(before, 0) << cleanOutput.toStdString();
        // Edited after the build: the source itself, and a header included by a header.
        for (const QString& path : {build.treePath(QStringLiteral("app/") + edited), build.treePath(QStringLiteral("engine/engine.h"))}) {
            // The contents stay the same and only the time moves an hour ahead, past that of every
            // object. The file closes at the end of each round, before the check reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
        }
        const auto [code, output] = build.check();
        EXPECT_EQ(code, 1) << output.toStdString();
        // Both objects must be named, although the second one's source was not changed: a header
        // two includes away is part of what it read.
        for (const QString& stale : {edited, throughHeader})
            EXPECT_TRUE(output.contains(PlantedBuild::objectOf(stale) + QStringLiteral(": its dependency record is stale"))) << output.toStdString();
        // This object read only its source and "core/json.h", which are still older than it.
        EXPECT_FALSE(output.contains(PlantedBuild::objectOf(clean))) << output.toStdString();
    }
}

// An empty folder holds no records at all. Exit code 2 keeps this apart from a crossing, and above
// all from 0: a build that cannot be checked must not pass.
TEST(CheckBoundariesTest, TheBuildCheckRefusesABuildWithoutDependencies)
{
    QTemporaryDir empty;
    const auto [code, output] = run(QStringLiteral("bash"), {script, empty.path()});
    EXPECT_EQ(code, 2) << output.toStdString();
}

// The rules tried on planted trees above, applied to the real sources. Neither call passes
// --source or a tree of its own.
TEST(CheckBoundariesTest, TheAppItselfIsClean)
{
    const auto [textCode, textOutput] = run(QStringLiteral("bash"), {script, QStringLiteral("--text")});
    // Needs no build, so it also covers files that this build does not compile.
    EXPECT_EQ(textCode, 0) << textOutput.toStdString();
    // This build's own dependency files: the tests link every layer of the app.
    const auto [code, output] = run(QStringLiteral("bash"), {script, QStringLiteral(ORVANTA_BINARY_DIR)});
    // The records have to be up to date: a source edited after the last build makes its record
    // stale, and the check then fails even without a crossing.
    EXPECT_EQ(code, 0) << output.toStdString();
}

} // namespace
