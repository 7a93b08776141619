// What the client holds after a working day. The walk (memory_walk, a
// program of its own) signs in against the local backend held here through
// the sign-in page, then visits every registered route with the sample data
// ten times over: each list scrolled through a few pages and its first record
// opened, every sheet and dialog route opened and closed. Its resident set
// and heap in use are read after the sign-in, after the first pass and after
// the tenth, beside a bare Qt window that registers the same fonts and draws
// a line with them (memory_floor: the floor every Qt app here pays).
//
// Budgets: after the sign-in at most 1.5x the floor's resident set; after ten
// passes at most 50 MB; from the first pass to the tenth under 2 MB more.
//
// With --account the floor and the walk also print their resident sets by
// what is mapped, and how much of the program's code is resident.
//
// usage: memory_walk_bench [--passes N] [--account]
#include "dev_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace orvanta;

constexpr double kSignedInBudget = 1.5; // times the floor's resident set
constexpr double kTenPassesBudgetMb = 50.0;
constexpr double kGrowthBudgetMb = 2.0;

using Figures = std::map<std::string, std::pair<long, long>>; // point: resident, heap (kB)

std::optional<Figures> runChild(const std::string& program, std::vector<std::string> args, bool echo)
{
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        return std::nullopt;
    }
    Figures figures;
    FILE* out = fdopen(channel[0], "r");
    char line[1024];
    while (out && std::fgets(line, sizeof line, out)) {
        char point[64];
        long rss = 0;
        long heap = 0;
        if (std::sscanf(line, "figure %63s %ld %ld", point, &rss, &heap) == 3)
            figures[point] = {rss, heap};
        else if (echo)
            std::fputs(line, stdout);
    }
    if (out)
        std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return figures;
}

double mb(long kb)
{
    return double(kb) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Both children draw offscreen, as the other benchmarks do.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int passes = 10;
    bool account = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--account") == 0)
            account = true;
    }

    devserver::DevServer primary;
    const auto fallback = devserver::DevServer::fallbackFor(primary);
    if (primary.start() <= 0 || fallback->start() <= 0) {
        std::fprintf(stderr, "cannot start the local backend\n");
        return 1;
    }
    // The floor's least of three: a run that was paged out reads low, one
    // that raced the machine reads no higher than the others.
    std::optional<std::pair<long, long>> floor;
    for (int run = 0; run < 3; ++run) {
        const std::optional<Figures> figures = runChild(ORVANTA_MEMORY_FLOOR, {ORVANTA_FONTS_FOLDER}, false);
        if (!figures || !figures->count("floor")) {
            std::fprintf(stderr, "the floor's process failed\n");
            return 1;
        }
        const auto f = figures->at("floor");
        if (!floor || f.first < floor->first)
            floor = f;
    }
    if (account) {
        // Where the floor's own resident set goes, to read the walk's beside.
        if (!runChild(ORVANTA_MEMORY_FLOOR, {ORVANTA_FONTS_FOLDER, "--account"}, true)) {
            std::fprintf(stderr, "the floor's process failed\n");
            return 1;
        }
    }
    std::vector<std::string> walkArgs{primary.baseUrl(), fallback->baseUrl(), std::to_string(passes)};
    if (account)
        walkArgs.emplace_back("--account");
    const std::optional<Figures> walk = runChild(ORVANTA_MEMORY_WALK, walkArgs, true);
    if (!walk || !walk->count("signed-in") || !walk->count("first-pass") || !walk->count("last-pass")) {
        std::fprintf(stderr, "the walk's process failed\n");
        return 1;
    }
    const auto [signedIn, signedInHeap] = walk->at("signed-in");
    const auto [first, firstHeap] = walk->at("first-pass");
    const auto [last, lastHeap] = walk->at("last-pass");
    std::printf("memory_walk_bench: %d passes over every route\n", passes);
    std::printf("  %-26s %8s %8s\n", "", "resident", "heap");
    std::printf("  %-26s %6.1f MB %6.1f MB\n", "bare window, same fonts", mb(floor->first), mb(floor->second));
    std::printf("  %-26s %6.1f MB %6.1f MB  (%.2fx the floor)\n", "signed in", mb(signedIn), mb(signedInHeap),
                double(signedIn) / double(floor->first));
    std::printf("  %-26s %6.1f MB %6.1f MB\n", "after the first pass", mb(first), mb(firstHeap));
    std::printf("  %-26s %6.1f MB %6.1f MB  (%+.1f MB since the first)\n", "after the last pass", mb(last), mb(lastHeap),
                mb(last - first));

    bool within = true;
    const auto check = [&](const char* what, bool ok, const std::string& figure) {
        std::printf("budget %-40s %s%s\n", what, figure.c_str(), ok ? "" : "  OVER");
        within = within && ok;
    };
    char text[128];
    std::snprintf(text, sizeof text, "%.2fx (at most %.1fx)", double(signedIn) / double(floor->first), kSignedInBudget);
    check("signed in / floor", double(signedIn) <= kSignedInBudget * double(floor->first), text);
    std::snprintf(text, sizeof text, "%.1f MB (at most %.0f MB)", mb(last), kTenPassesBudgetMb);
    check("after the last pass", mb(last) <= kTenPassesBudgetMb, text);
    std::snprintf(text, sizeof text, "%+.1f MB (under %.0f MB)", mb(last - first), kGrowthBudgetMb);
    check("growth, first pass to last", mb(last - first) < kGrowthBudgetMb, text);
    return within ? 0 : 2;
}
