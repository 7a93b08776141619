#include "core/utils/loader_tables.h"

#include <gtest/gtest.h>

#include <QString>

#if defined(__linux__)
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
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

struct Table
{
    std::string module;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// The relocation table of every module loaded, as the loader sees it.
std::vector<Table> relocationTables()
{
    std::vector<Table> tables;
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) -> int {
            auto* out = static_cast<std::vector<Table>*>(data);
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
                if (table != 0 && table < object->dlpi_addr)
                    table += object->dlpi_addr;
                if (table != 0)
                    out->push_back({object->dlpi_name && *object->dlpi_name ? object->dlpi_name : "the program", table,
                                    table + size});
            }
            return 0;
        },
        &tables);
    return tables;
}

} // namespace

TEST(LoaderTablesTest, LetsGoOfEveryRelocationTableAndNothingTheLoaderWrote)
{
    std::vector<Table> large;
    for (const Table& table : relocationTables()) {
        if (table.end - table.start > 3 * 4096u)
            large.push_back(table);
    }
    // The program and the C++ and Qt libraries it links.
    ASSERT_GE(large.size(), 3u);
    // What the loader reads stays resident until let go.
    volatile char touch = 0;
    std::size_t total = 0;
    for (const Table& table : large) {
        for (std::uintptr_t at = table.start; at < table.end; at += 4096)
            touch = touch + *reinterpret_cast<const volatile char*>(at);
        total += table.end - table.start;
    }

    const std::size_t released = orvanta::releaseLoaderTables();
    EXPECT_GE(released, total - 2 * 4096 * large.size());
    for (const Table& table : large)
        EXPECT_LE(residentPages(table.start, table.end), 2) << table.module << ": only the pages a table shares stay";

    // The pointers the loader wrote, here and in Qt, still read as they did,
    // and so does a table.
    EXPECT_EQ(relocated[0](), 1);
    EXPECT_EQ(relocated[1](), 2);
    EXPECT_EQ(QString::number(42), QStringLiteral("42"));
    std::uint64_t first = 0;
    std::memcpy(&first, reinterpret_cast<const void*>(large.front().start), sizeof first);
    EXPECT_NE(first, 0u);
    // Again: nothing breaks, the same pages go again.
    EXPECT_EQ(orvanta::releaseLoaderTables(), released);
}

#else

TEST(LoaderTablesTest, NothingToLetGoElsewhere)
{
    EXPECT_EQ(orvanta::releaseLoaderTables(), 0u);
    EXPECT_EQ(relocated[1](), 2);
}

#endif
