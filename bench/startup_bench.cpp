// Time from process start to the first frame on screen: `orvanta` (its loading
// screen) against a bare Qt window started the same way in the same run, both
// offscreen. Each program reports its first frame on standard error and exits;
// the time is taken here, from spawning the process to reading that line, and
// the peak memory is the child's maximum resident set size.
//
// Two stand-ins for the app module run beside them in the host, unchanged
// otherwise: one drawing nothing but the window's colour, one drawing the
// loading message. They show what no app module can go below: the host's own
// share, and that of the first text (the font configuration, the font, the
// shaping).
//
// usage: startup_bench [--runs N] [ORVANTA BARE_WINDOW]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kBudget = 1.3;
constexpr int kTimeoutMs = 30000;

struct Run
{
    double ms = 0;     // spawn to the first-frame line
    double selfMs = 0; // as the program measured it from its main()
    long peakKb = 0;
};

std::vector<std::string> childEnvironment()
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QT_QPA_PLATFORM=", 0) == 0 || text.rfind("ORVANTA_REPORT_FIRST_FRAME=", 0) == 0
            || text.rfind("ORVANTA_EXIT_AFTER_FIRST_FRAME=", 0) == 0)
            continue;
        variables.push_back(text);
    }
    variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    variables.emplace_back("ORVANTA_REPORT_FIRST_FRAME=1");
    variables.emplace_back("ORVANTA_EXIT_AFTER_FIRST_FRAME=1");
    return variables;
}

std::optional<Run> measure(const std::string& program)
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> variables = childEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
        return std::nullopt;
    }

    std::optional<Run> run;
    std::string output;
    char buffer[4096];
    pollfd watch{channel[0], POLLIN, 0};
    while (!run) {
        const int left = kTimeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - started)
                                               .count());
        if (left <= 0 || poll(&watch, 1, left) <= 0)
            break;
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, std::size_t(got));
        const std::size_t at = output.find("first-frame-ms ");
        if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
            run = Run{};
            run->ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            run->selfMs = std::atof(output.c_str() + at + std::strlen("first-frame-ms "));
        }
    }
    if (!run)
        kill(pid, SIGKILL);
    while (read(channel[0], buffer, sizeof buffer) > 0) {
    }
    close(channel[0]);

    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!run || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not report a first frame and exit cleanly:\n%s\n", program.c_str(), output.c_str());
        return std::nullopt;
    }
    run->peakKb = usage.ru_maxrss; // kilobytes on Linux
    return run;
}

// The host finds its module in data/ beside its own file, so a stand-in gets a
// copy of the host in a folder of its own.
std::optional<std::string> hostWithModule(const std::filesystem::path& folder, const std::string& host,
                                          const std::string& module)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder / "data", error);
    const fs::path program = folder / fs::path(host).filename();
    const auto options = fs::copy_options::overwrite_existing;
    if (error || !fs::copy_file(host, program, options, error) || !fs::copy_file(module, folder / "data" / "app.so", options, error)) {
        std::fprintf(stderr, "cannot set up %s: %s\n", folder.c_str(), error.message().c_str());
        return std::nullopt;
    }
    return program.string();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Summary
{
    double ms;
    double selfMs;
    double peakMb;
};

Summary summarise(const std::vector<Run>& runs)
{
    std::vector<double> ms;
    std::vector<double> self;
    long peak = 0;
    for (const Run& run : runs) {
        ms.push_back(run.ms);
        self.push_back(run.selfMs);
        peak = std::max(peak, run.peakKb);
    }
    return {median(ms), median(self), double(peak) / 1024.0};
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            programs.emplace_back(argv[i]);
    }
    const std::string host = programs.size() > 0 ? programs[0] : ORVANTA_HOST_BINARY;
    const std::string bare = programs.size() > 1 ? programs[1] : ORVANTA_BARE_WINDOW_BINARY;

    struct Contender
    {
        const char* label;
        std::string program;
        std::vector<Run> runs;
    };
    std::vector<Contender> contenders{{"bare Qt window", bare, {}}, {"orvanta", host, {}}};
    // Only for the program this build made: another one may need another module.
    const std::filesystem::path standIns = std::filesystem::temp_directory_path()
        / ("orvanta-startup-bench-" + std::to_string(getpid()));
    // Removed on every way out.
    struct RemovedAtExit
    {
        std::filesystem::path folder;
        ~RemovedAtExit()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } const removed{standIns};
    if (programs.empty()) {
        const std::optional<std::string> empty = hostWithModule(standIns / "empty", host, ORVANTA_EMPTY_MODULE);
        const std::optional<std::string> text = hostWithModule(standIns / "text", host, ORVANTA_TEXT_MODULE);
        if (!empty || !text)
            return 1;
        contenders.push_back({"host, empty", *empty, {}});
        contenders.push_back({"host, one text", *text, {}});
    }

    // One unmeasured start each: the first start pays for a cold file cache.
    for (const Contender& contender : contenders) {
        if (!measure(contender.program))
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so that a busy moment of the machine hits all alike.
        for (Contender& contender : contenders) {
            const std::optional<Run> run = measure(contender.program);
            if (!run)
                return 1;
            contender.runs.push_back(*run);
        }
    }

    const Summary baseline = summarise(contenders[0].runs);
    const Summary measured = summarise(contenders[1].runs);
    const double ratio = measured.ms / baseline.ms;
    std::printf("start to first frame, offscreen, median of %d runs\n", runs);
    for (const Contender& contender : contenders) {
        const Summary summary = summarise(contender.runs);
        std::printf("  %-16s %8.1f ms (%.1f ms after main)  peak %6.1f MB  %.2fx\n", contender.label, summary.ms,
                    summary.selfMs, summary.peakMb, summary.ms / baseline.ms);
    }
    std::printf("  ratio %.2fx (budget %.2fx): %s\n", ratio, kBudget, ratio <= kBudget ? "within budget" : "OVER BUDGET");
    std::printf("  peak memory ratio %.2fx\n", measured.peakMb / baseline.peakMb);
    return ratio <= kBudget ? 0 : 1;
}
