#include "core/utils/loader_tables.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace orvanta {

#if defined(__linux__)

namespace {

int release(dl_phdr_info* object, std::size_t, void* data)
{
    auto* released = static_cast<std::size_t*>(data);
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        if (object->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
    }
    std::uintptr_t table = 0;
    std::uintptr_t size = 0;
    for (const ElfW(Dyn)* entry = dynamic; entry && entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_RELA || entry->d_tag == DT_REL)
            table = entry->d_un.d_ptr;
        else if (entry->d_tag == DT_RELASZ || entry->d_tag == DT_RELSZ)
            size = entry->d_un.d_val;
    }
    if (table == 0 || size == 0)
        return 0;
    // glibc rewrites some of a loaded module's dynamic entries to addresses;
    // the file holds offsets from the load address.
    if (table < object->dlpi_addr)
        table += object->dlpi_addr;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (table + page - 1) & ~(page - 1);
    const std::uintptr_t end = (table + size) & ~(page - 1);
    if (end <= start)
        return 0;
    // A page of a writable segment may hold data written since the load:
    // letting it go would bring back the file's bytes.
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        const std::uintptr_t from = object->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) == 0 && from <= start
            && end <= from + segment.p_memsz) {
            if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
                *released += end - start;
            break;
        }
    }
    return 0;
}

} // namespace

std::size_t releaseLoaderTables()
{
    std::size_t released = 0;
    dl_iterate_phdr(&release, &released);
    return released;
}

#else

std::size_t releaseLoaderTables()
{
    return 0;
}

#endif

} // namespace orvanta
