// Peak memory of the backend client for answers past its JSON cap: an endless
// 200 and a 50 MB answer, with and without an announced length. Each case runs
// in a child process of its own against a local backend held here, so the
// server's copy of the body never counts; the figure is the child's peak
// resident set (its own VmHWM: the rusage of a spawned child also counts the
// parent it was spawned from) over that of a child that fetched a tiny answer.
// An answer within the cap is shown beside them, for what decoding costs;
// the same answer's records as a list keeps them are held to a budget of
// their own: the heap they hold once decoded and packed (over that of the
// tiny answer's child), at most 3x the answer's bytes.
//
// usage: answer_memory_bench [--runs N]
#include "config/app_config.h"
#include "core/api/answer_limits.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/widgets/record_list_model.h"
#include "dev_server.h"
#include "memory_probe.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using orvanta::devserver::DevServer;
using orvanta::devserver::Json;
using orvanta::devserver::Reply;

constexpr double kBudget = 3.0; // times the cap
constexpr double kListBudget = 3.0; // times the answer's bytes
constexpr std::size_t kMiB = 1024 * 1024;

// ---- the child: one request, then its peak and outcome on standard output --

// A list answer's records end in a list's model, as a list page keeps them.
QCoro::Task<> fetch(orvanta::ApiClient& api, QString path, std::string kind, orvanta::RecordListModel* list,
                    std::string* outcome)
{
    try {
        if (kind == "file") {
            *outcome = "file of " + std::to_string((co_await api.getBytes(path)).size()) + " bytes";
        } else if (kind == "list") {
            list->setRecords(orvanta::answer::listPage(co_await api.get(path)).items);
            list->packNow();
            *outcome = std::to_string(list->rowCount()) + " records kept";
        } else {
            *outcome = (co_await api.get(path)).is_null() ? "empty" : "decoded";
        }
    } catch (const orvanta::ApiException& e) {
        *outcome = "error " + std::to_string(e.statusCode());
    }
    QCoreApplication::exit(0);
}

int runClient(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    orvanta::AppConfig::overrideForTesting({QString::fromUtf8(argv[2])});
    orvanta::MemoryPrefs prefs;
    orvanta::MemorySecretStore secrets;
    orvanta::ApiClient api(prefs, secrets);
    orvanta::RecordListModel list;
    std::string outcome = "unfinished";
    auto task = fetch(api, QString::fromUtf8(argv[3]), argv[4], &list, &outcome);
    QCoreApplication::exec();
    std::printf("%ld %ld %s\n", orvanta::bench::peakRssKb(), orvanta::bench::heapInUseKb(), outcome.c_str());
    return 0;
}

// ---- the parent: the backend and the measurements -------------------------

struct Measure
{
    long peakKb = 0;
    long heldKb = 0; // heap in use at the end
    std::string outcome;
};

std::optional<Measure> measure(const std::string& base, const std::string& path, const char* kind)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    self[length] = '\0';

    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    std::string mode = "--client";
    std::string baseArg = base;
    std::string pathArg = path;
    std::string kindArg = kind;
    char* argv[] = {self, mode.data(), baseArg.data(), pathArg.data(), kindArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    char* rest = nullptr;
    const long kb = std::strtol(output.c_str(), &rest, 10);
    if (kb <= 0 || !rest || *rest != ' ')
        return std::nullopt;
    char* outcome = nullptr;
    const long held = std::strtol(rest + 1, &outcome, 10);
    if (!outcome || *outcome != ' ')
        return std::nullopt;
    return Measure{kb, held, std::string(outcome + 1)};
}

// The most of several runs: a peak is what must stay within the budget.
std::optional<Measure> peakOf(int runs, const std::string& base, const std::string& path, const char* kind)
{
    std::optional<Measure> worst;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Measure> run = measure(base, path, kind);
        if (!run)
            return std::nullopt;
        if (!worst || run->peakKb > worst->peakKb)
            worst = run;
    }
    return worst;
}

// Order records up to about `size` bytes of JSON, as a list answer holds them.
std::string ordersOfSize(std::size_t size)
{
    Json data = Json::array();
    std::size_t written = 0;
    for (long long id = 1; written < size; ++id) {
        Json order{{"id", id},
                   {"status", "pending"},
                   {"channel", "telegram"},
                   {"total", 125000 + id},
                   {"customer", Json{{"id", id % 977}, {"name", "مریم کاظمی"}, {"phone", "09120000001"}}},
                   {"created_at", "2024-05-01T10:00:00Z"}};
        written += order.dump().size() + 1;
        data.push_back(std::move(order));
    }
    return Json{{"data", data}, {"total", data.size()}}.dump();
}

struct Case
{
    const char* name;
    const char* path;
    const char* kind;
    bool pastTheCap; // held to the budget
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--client") == 0)
        return runClient(argc, argv);
    int runs = 3;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));

    DevServer server(DevServer::Options{.seed = false});
    if (server.start() <= 0) {
        std::fprintf(stderr, "cannot start the local backend\n");
        return 1;
    }
    const double capMb = double(orvanta::AnswerLimits{}.json) / double(kMiB);
    const std::size_t fifty = 50 * kMiB;
    Reply withLength;
    withLength.body = R"({"data":")" + std::string(fifty - 11, 'x') + R"("})";
    server.script("GET", "/tiny", Reply::json(Json{{"data", "ok"}}));
    server.script("GET", "/endless", Reply::endless());
    server.script("GET", "/fifty", withLength);
    server.script("GET", "/fifty-unannounced", Reply::endless(64 * 1024, fifty));
    Reply fileEndless = Reply::endless();
    fileEndless.contentType = "application/pdf";
    server.script("GET", "/file-endless", fileEndless);
    Reply within;
    within.body = ordersOfSize(std::size_t(capMb * 0.75 * double(kMiB)));
    server.script("GET", "/within", within);
    const double withinMb = double(within.body.size()) / double(kMiB);

    const Case cases[] = {
        {"endless 200", "/endless", "json", true},
        {"50 MB with its length", "/fifty", "json", true},
        {"50 MB without a length", "/fifty-unannounced", "json", true},
        {"endless 200 to getBytes", "/file-endless", "file", true},
        {"24 MB of orders, decoded", "/within", "json", false},
    };

    const std::string base = server.baseUrl();
    const std::optional<Measure> bare = peakOf(runs, base, "/tiny", "json");
    if (!bare) {
        std::fprintf(stderr, "the client process did not run\n");
        return 1;
    }
    std::printf("answer_memory_bench: client peak over a tiny answer (%.1f MB), JSON cap %.0f MB, file cap %.0f MB\n",
                double(bare->peakKb) / 1024.0, capMb, double(orvanta::AnswerLimits{}.file) / double(kMiB));
    const double fileCapMb = double(orvanta::AnswerLimits{}.file) / double(kMiB);
    bool withinBudget = true;
    for (const Case& c : cases) {
        const std::optional<Measure> run = peakOf(runs, base, c.path, c.kind);
        if (!run) {
            std::fprintf(stderr, "%s: the client process failed\n", c.name);
            return 1;
        }
        const double cap = std::strcmp(c.kind, "file") == 0 ? fileCapMb : capMb;
        const double overMb = double(std::max(0L, run->peakKb - bare->peakKb)) / 1024.0;
        std::printf("  %-26s %7.1f MB  %5.2fx its cap  (%s)%s\n", c.name, overMb, overMb / cap, run->outcome.c_str(),
                    c.pastTheCap ? "" : "  [shown, not held to the budget]");
        if (c.pastTheCap && overMb > kBudget * cap)
            withinBudget = false;
    }
    // The records of the answer within the cap as a list keeps them.
    const std::optional<Measure> kept = peakOf(runs, base, "/within", "list");
    if (!kept) {
        std::fprintf(stderr, "the list's client process failed\n");
        return 1;
    }
    const double keptMb = double(std::max(0L, kept->heldKb - bare->heldKb)) / 1024.0;
    const double keptPeakMb = double(std::max(0L, kept->peakKb - bare->peakKb)) / 1024.0;
    const bool listWithin = keptMb <= kListBudget * withinMb;
    std::printf("  %-26s %7.1f MB  %5.2fx its %.1f MB  (%s; peak while decoding %.1f MB)\n", "its records, kept by a list",
                keptMb, keptMb / withinMb, withinMb, kept->outcome.c_str(), keptPeakMb);
    std::printf("budget: answers past the cap at most %.0fx the cap: %s\n", kBudget, withinBudget ? "ok" : "OVER");
    std::printf("budget: a list's records at most %.0fx their answer's bytes: %s\n", kListBudget, listWithin ? "ok" : "OVER");
    return withinBudget && listWithin ? 0 : 2;
}
