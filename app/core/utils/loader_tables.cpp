#include "core/utils/loader_tables.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace orvanta {

#if defined(__linux__)

namespace {

struct Range
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

struct Search
{
    std::uintptr_t moduleStart = 0; // where the module's first segment is mapped
    Range table;
    Range readOnlySegments[8];
    int readOnlyCount = 0;
    bool found = false;
};

int inspect(dl_phdr_info* object, std::size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    std::uintptr_t first = UINTPTR_MAX;
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && object->dlpi_addr + segment.p_vaddr < first)
            first = object->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(object->dlpi_addr + segment.p_vaddr);
    }
    if (first != search->moduleStart)
        return 0;
    search->found = true;
    for (int i = 0; i < object->dlpi_phnum && search->readOnlyCount < 8; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) == 0) {
            const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
            search->readOnlySegments[search->readOnlyCount++] = {start, start + segment.p_memsz};
        }
    }
    std::uintptr_t table = 0;
    std::uintptr_t size = 0;
    for (const ElfW(Dyn)* entry = dynamic; entry && entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_RELA || entry->d_tag == DT_REL)
            table = entry->d_un.d_ptr;
        else if (entry->d_tag == DT_RELASZ || entry->d_tag == DT_RELSZ)
            size = entry->d_un.d_val;
    }
    // glibc rewrites some of a loaded module's dynamic entries to addresses;
    // the file holds offsets from the load address.
    if (table != 0 && table < object->dlpi_addr)
        table += object->dlpi_addr;
    if (table != 0 && size != 0)
        search->table = {table, table + size};
    return 1;
}

} // namespace

std::size_t releaseLoaderTables()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&releaseLoaderTables), &info) == 0 || !info.dli_fbase)
        return 0;
    Search search;
    search.moduleStart = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    dl_iterate_phdr(&inspect, &search);
    if (!search.found || search.table.end <= search.table.start)
        return 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (search.table.start + page - 1) & ~(page - 1);
    const std::uintptr_t end = search.table.end & ~(page - 1);
    if (end <= start)
        return 0;
    // A page of a writable segment may hold data written since the load:
    // letting it go would bring back the file's bytes.
    bool readOnly = false;
    for (int i = 0; i < search.readOnlyCount; ++i)
        readOnly = readOnly || (search.readOnlySegments[i].start <= start && end <= search.readOnlySegments[i].end);
    if (!readOnly)
        return 0;
    if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) != 0)
        return 0;
    return end - start;
}

#else

std::size_t releaseLoaderTables()
{
    return 0;
}

#endif

} // namespace orvanta
