// Records the app's functions in the order they first run, for the linker's
// symbol ordering file (scripts/code-order). Built only with
// ORVANTA_RECORD_CODE_ORDER, whose app libraries carry one coverage guard per
// function (this file none): each guard calls in once, and the call's return
// address lies inside the function it guards.
//
// At exit the addresses, less the program's load address, go one per line to
// the file named by ORVANTA_CODE_ORDER_OUT.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::vector<std::uintptr_t>& firstRuns()
{
    static auto* runs = new std::vector<std::uintptr_t>();
    return *runs;
}

void writeOut()
{
    const char* path = std::getenv("ORVANTA_CODE_ORDER_OUT");
    if (!path)
        return;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&writeOut), &info))
        return;
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    FILE* out = std::fopen(path, "w");
    if (!out)
        return;
    std::lock_guard guard(lock());
    for (const std::uintptr_t pc : firstRuns())
        std::fprintf(out, "%zx\n", static_cast<std::size_t>(pc - base));
    std::fclose(out);
}

} // namespace

extern "C" void __sanitizer_cov_trace_pc_guard_init(std::uint32_t* start,
                                                                                               std::uint32_t* stop)
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(&writeOut);
    }
    for (std::uint32_t* guard = start; guard < stop; ++guard)
        *guard = 1;
}

extern "C" void __sanitizer_cov_trace_pc_guard(std::uint32_t* guard)
{
    if (!*guard)
        return;
    *guard = 0;
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    std::lock_guard hold(lock());
    firstRuns().push_back(pc);
}
