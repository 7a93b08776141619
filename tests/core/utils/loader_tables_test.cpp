#include "core/utils/loader_tables.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#endif

namespace {

int one()
{
    return 1;
}
int two()
{
    return 2;
}
// Function addresses the loader wrote into read-only-after-load data.
int (*const relocated[])() = {&one, &two};

} // namespace

#if defined(__linux__)

namespace {

// Pages of [start, end) mapped in this process now.
int residentPages(std::uintptr_t start, std::uintptr_t end)
{
    const int pagemap = open("/proc/self/pagemap", O_RDONLY);
    if (pagemap < 0)
        return -1;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    int resident = 0;
    for (std::uintptr_t at = start & ~(page - 1); at < end; at += page) {
        std::uint64_t entry = 0;
        if (pread(pagemap, &entry, sizeof entry, static_cast<off_t>(at / page * sizeof entry)) == sizeof entry)
            resident += (entry >> 63) & 1;
    }
    close(pagemap);
    return resident;
}

// This test program's relocation table, as the loader sees it.
std::pair<std::uintptr_t, std::uintptr_t> relocationTable()
{
    std::pair<std::uintptr_t, std::uintptr_t> found{};
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) -> int {
            // The first object is the program itself.
            auto* out = static_cast<std::pair<std::uintptr_t, std::uintptr_t>*>(data);
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                if (object->dlpi_phdr[i].p_type != PT_DYNAMIC)
                    continue;
                std::uintptr_t table = 0;
                std::uintptr_t size = 0;
                for (auto* e = reinterpret_cast<const ElfW(Dyn)*>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
                     e->d_tag != DT_NULL; ++e) {
                    if (e->d_tag == DT_RELA)
                        table = e->d_un.d_ptr;
                    if (e->d_tag == DT_RELASZ)
                        size = e->d_un.d_val;
                }
                if (table < object->dlpi_addr)
                    table += object->dlpi_addr;
                *out = {table, table + size};
            }
            return 1;
        },
        &found);
    return found;
}

} // namespace

TEST(LoaderTablesTest, LetsGoOfTheRelocationTableAndNothingTheLoaderWrote)
{
    const auto [start, end] = relocationTable();
    ASSERT_GT(end - start, 3 * 4096u) << "a test program this size has relocations spanning pages";
    // What the loader reads stays resident until let go.
    volatile char touch = 0;
    for (std::uintptr_t at = start; at < end; at += 4096)
        touch = touch + *reinterpret_cast<const volatile char*>(at);

    const std::size_t released = orvanta::releaseLoaderTables();
    EXPECT_GE(released, end - start - 2 * 4096);
    EXPECT_LE(released, end - start);
    EXPECT_LE(residentPages(start, end), 2) << "only the pages the table shares with other sections stay";

    // The relocated pointers and the table itself still read as they did.
    EXPECT_EQ(relocated[0](), 1);
    EXPECT_EQ(relocated[1](), 2);
    std::uint64_t first = 0;
    std::memcpy(&first, reinterpret_cast<const void*>(start), sizeof first);
    EXPECT_NE(first, 0u);
    // Again: the same pages, let go again.
    EXPECT_EQ(orvanta::releaseLoaderTables(), released);
}

#else

TEST(LoaderTablesTest, NothingToLetGoElsewhere)
{
    EXPECT_EQ(orvanta::releaseLoaderTables(), 0u);
    EXPECT_EQ(relocated[1](), 2);
}

#endif
