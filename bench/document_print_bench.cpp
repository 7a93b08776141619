// Printing a batch of postal labels as the print sheets do: the local
// backend's PDF (a page per order) through the printing plugin's page loop
// onto a PDF-file printer, against a bare loop that renders each page with
// QPdfDocument::render and draws it on the same kind of printer. Then the
// peak memory of the plugin's path for 10 and for 100 pages, each in a child
// process of its own (its VmHWM), which must stay flat.
//
// usage: document_print_bench [benchmark flags]
#include "best_time_reporter.h"
#include "document_pdf.h"
#include "plugins/printing/printing_plugin.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using orvanta::devserver::DocumentKind;
using orvanta::devserver::DocumentPage;
using orvanta::devserver::Json;

constexpr double kTimeBudget = 1.3;
// Flat: the peak for 100 pages at most this much above the peak for 10.
constexpr double kMemoryBudget = 1.15;
// The plugin renders no finer than this; the bare loop draws the same pixels.
constexpr int kRenderDpi = 300;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A label of 100 by 150 mm per order, as the local backend renders a batch.
QByteArray labels(int pages)
{
    const Json layout = {{"theme", "iran_post"},     {"width_mm", 100},         {"height_mm", 150},
                         {"font_scale", 1.0},        {"accent_color", "#1F4E3D"}, {"show_order_id", true},
                         {"show_tracking", true},    {"show_barcode", true}};
    std::vector<DocumentPage> list;
    for (int i = 0; i < pages; ++i) {
        DocumentPage page;
        page.order = Json{{"id", 1001 + i},
                          {"tracking_code", "TRK-" + std::to_string(700000 + i)},
                          {"customer", Json{{"name", "مریم کاظمی"}, {"phone", "09121110001"}}},
                          {"shipping_address", "تهران، خیابان ولیعصر، کوچه نسترن، پلاک ۱۲"},
                          {"postal_code", "1415893311"}};
        page.storeName = "گالری نقش";
        page.partyName = "گالری نقش";
        page.partyPhone = "02188000001";
        page.partyAddress = "تهران، خیابان انقلاب، کوچه بهار، پلاک ۲۴";
        page.partyPostal = "1315693511";
        list.push_back(std::move(page));
    }
    const std::optional<std::string> pdf = orvanta::devserver::renderDocument(DocumentKind::label, layout, list);
    return pdf ? QByteArray::fromStdString(*pdf) : QByteArray();
}

const QByteArray& labelsOf(int pages)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(pages);
    if (it == cache.end())
        it = cache.emplace(pages, labels(pages)).first;
    return it->second;
}

// A printer that writes a PDF file, at the resolution a print dialog's printer has.
void setUpPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setDocName(QStringLiteral("shipping-labels.pdf"));
}

bool load(QPdfDocument& document, QBuffer& buffer)
{
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
}

// The sheets' path: the plugin loads the bytes and prints every page.
void printThroughPlugin(const QByteArray& bytes, const QString& file)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QPdfDocument document;
    if (!load(document, buffer))
        throw std::runtime_error("not a PDF");
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, file);
    orvanta::plugins::PrintingPlugin::printPages(document, printer, 0, document.pageCount() - 1);
}

void BM_PluginPath(benchmark::State& state)
{
    const int pages = int(state.range(0));
    const QByteArray& bytes = labelsOf(pages);
    const QString file = workDir().filePath(QStringLiteral("plugin.pdf"));
    for (auto _ : state)
        printThroughPlugin(bytes, file);
    state.counters["page"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_BareLoop(benchmark::State& state)
{
    const int pages = int(state.range(0));
    const QByteArray& bytes = labelsOf(pages);
    const QString file = workDir().filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QPdfDocument document;
        if (!load(document, buffer)) {
            state.SkipWithError("not a PDF");
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, file);
        QPainter painter(&printer);
        // Pages are stored without loss, as the plugin stores them.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        for (int page = 0; page < document.pageCount(); ++page) {
            if (page > 0)
                printer.newPage();
            const QSizeF points = document.pagePointSize(page);
            const QSize pixels(int(points.width() * kRenderDpi / 72.0 + 0.5), int(points.height() * kRenderDpi / 72.0 + 0.5));
            painter.drawImage(painter.viewport(), document.render(page, pixels));
        }
        painter.end();
    }
    state.counters["page"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

BENCHMARK(BM_PluginPath)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareLoop)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// ---- peak memory: a child prints N pages through the plugin's path --------

long peakKb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    }
    std::fclose(status);
    return kb;
}

int runChild(const char* input, const char* output)
{
    QFile file(QString::fromLocal8Bit(input));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        printThroughPlugin(bytes, QString::fromLocal8Bit(output));
    } catch (const std::exception&) {
        return 1;
    }
    std::printf("%ld\n", peakKb());
    return 0;
}

std::optional<long> childPeak(int pages)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    self[length] = '\0';
    const QString input = workDir().filePath(QStringLiteral("labels-%1.pdf").arg(pages));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(labelsOf(pages)) <= 0)
        return std::nullopt;
    file.close();

    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    std::string mode = "--child";
    std::string in = input.toStdString();
    std::string out = workDir().filePath(QStringLiteral("child.pdf")).toStdString();
    char* argv[] = {self, mode.data(), in.data(), out.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[64];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const long kb = std::atol(output.c_str());
    return kb > 0 ? std::optional<long>(kb) : std::nullopt;
}

// The most of a few runs: a peak is what must stay within the budget.
std::optional<long> worstPeak(int pages)
{
    std::optional<long> worst;
    for (int run = 0; run < 3; ++run) {
        const std::optional<long> kb = childPeak(pages);
        if (!kb)
            return std::nullopt;
        worst = std::max(worst.value_or(0), *kb);
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3]);
    if (labelsOf(10).isEmpty()) {
        std::fprintf(stderr, "the labels could not be rendered\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double ratio = reporter.ratio("BM_PluginPath/100", "BM_BareLoop/100");
    const double perPage = reporter.best("BM_PluginPath/100") / 100.0;
    std::printf("document_print_bench: 100 labels, %.1f ms a page through the plugin, %.2fx the bare loop (budget %.1fx)\n",
                perPage, ratio, kTimeBudget);

    const std::optional<long> ten = worstPeak(10);
    const std::optional<long> hundred = worstPeak(100);
    if (!ten || !hundred) {
        std::fprintf(stderr, "the printing child did not run\n");
        return 1;
    }
    const double growth = double(*hundred) / double(*ten);
    std::printf("peak memory: %.1f MB for 10 pages, %.1f MB for 100 (%.2fx, budget %.2fx)\n", double(*ten) / 1024.0,
                double(*hundred) / 1024.0, growth, kMemoryBudget);
    const bool ok = ratio > 0 && ratio <= kTimeBudget && growth <= kMemoryBudget;
    std::printf("budget: %s\n", ok ? "ok" : "OVER");
    return ok ? 0 : 2;
}
