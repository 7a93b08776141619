#pragma once

// What a process holds, read from the kernel and the allocator: the resident
// set and the heap in use, and with smaps an account of the resident set by
// what is mapped (heap, Qt libraries, other libraries, fonts …).

#include <elf.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace orvanta::bench {

// A line "Name:  1234 kB" of /proc/self/status, in kilobytes; -1 when absent.
inline long statusKb(const char* name)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':')
            kb = std::atol(line + length + 1);
    }
    std::fclose(status);
    return kb;
}

inline long rssKb()
{
    return statusKb("VmRSS");
}

inline long peakRssKb()
{
    return statusKb("VmHWM");
}

// Bytes the allocator has handed out and not had back (every arena, and the
// chunks it mapped on their own).
inline long heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

struct MappedShare
{
    std::string what;
    long rssKb = 0;
};

// The program's own machine code: how much of it is resident against its
// size. The kernel maps a file's cached pages around each one touched (64 KB
// at a time), so code touched anywhere makes its neighbours resident too.
struct CodeShare
{
    long rssKb = 0;
    long sizeKb = 0;
};

// The resident set by what is mapped, largest first; `top` more lines name
// the largest single files.
inline std::vector<MappedShare> residentAccount(std::vector<MappedShare>* files = nullptr, CodeShare* code = nullptr)
{
    char self[4096] = {};
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = selfLength > 0 ? std::string(self, std::size_t(selfLength)) : std::string();
    bool inCode = false;
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return {};
    std::map<std::string, long> byKind;
    std::map<std::string, long> byFile;
    std::string current;
    char line[4096];
    const auto kindOf = [](const std::string& path) -> std::string {
        if (path.empty() || path == "[heap]")
            return "heap and anonymous memory (malloc, Qt's caches, images)";
        if (path[0] == '[')
            return "stacks and kernel pages";
        const std::string name = path.substr(path.rfind('/') + 1);
        const auto endsWith = [&](const char* suffix) {
            const std::size_t n = std::strlen(suffix);
            return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
        };
        if (endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc"))
            return "font files";
        if (path.find("fontconfig") != std::string::npos)
            return "fontconfig caches";
        if (name.rfind("libQt6", 0) == 0)
            return "Qt libraries";
        if (name.find(".so") != std::string::npos)
            return "other libraries";
        if (path.find("/memfd:") != std::string::npos || path.find("/dev/shm") != std::string::npos
            || path.find("(deleted)") != std::string::npos)
            return "shared memory";
        return "the program and other files";
    };
    while (std::fgets(line, sizeof line, smaps)) {
        // A mapping's first line: "start-end perms offset dev inode [path]".
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[8];
        unsigned long offset = 0;
        char dev[16];
        unsigned long inode = 0;
        int consumed = 0;
        if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &end, perms, &offset, dev, &inode, &consumed) >= 6) {
            current = line + consumed;
            while (!current.empty() && (current.back() == '\n' || current.back() == ' '))
                current.pop_back();
            inCode = code && !program.empty() && current == program && perms[2] == 'x';
            if (inCode)
                code->sizeKb += long((end - start) / 1024);
            continue;
        }
        if (std::strncmp(line, "Rss:", 4) == 0) {
            const long kb = std::atol(line + 4);
            byKind[kindOf(current)] += kb;
            if (inCode)
                code->rssKb += kb;
            if (!current.empty() && current[0] != '[')
                byFile[current.substr(current.rfind('/') + 1)] += kb;
            else
                byFile[current.empty() ? "anonymous" : current] += kb;
        }
    }
    std::fclose(smaps);
    std::vector<MappedShare> kinds;
    for (const auto& [what, kb] : byKind)
        kinds.push_back({what, kb});
    std::sort(kinds.begin(), kinds.end(), [](const MappedShare& a, const MappedShare& b) { return a.rssKb > b.rssKb; });
    if (files) {
        files->clear();
        for (const auto& [what, kb] : byFile)
            files->push_back({what, kb});
        std::sort(files->begin(), files->end(), [](const MappedShare& a, const MappedShare& b) { return a.rssKb > b.rssKb; });
    }
    return kinds;
}

// The program file's resident pages by the kind of section they hold: its
// code, the tables read only when an exception is thrown, read-only data,
// what the loader reads at start (relocations, symbols) and the data it
// writes. The last is the shared part of the mapping only: pages written
// since start are private copies, counted here all the same.
struct SectionShare
{
    std::string what;
    long rssKb = 0;
    long sizeKb = 0;
};

inline std::vector<SectionShare> programSections()
{
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    const auto readAt = [&](void* to, std::size_t size, off_t at) { return pread(file, to, size, at) == ssize_t(size); };
    Elf64_Ehdr header{};
    std::vector<Elf64_Shdr> sections;
    std::string names;
    if (readAt(&header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0
        && header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr)) {
        sections.resize(header.e_shnum);
        if (!readAt(sections.data(), sections.size() * sizeof(Elf64_Shdr), off_t(header.e_shoff)))
            sections.clear();
        if (header.e_shstrndx < sections.size()) {
            names.resize(sections[header.e_shstrndx].sh_size);
            if (!readAt(names.data(), names.size(), off_t(sections[header.e_shstrndx].sh_offset)))
                names.clear();
        }
    }
    close(file);
    if (sections.empty() || names.empty())
        return {};
    const auto kindOf = [](const std::string& name) -> std::string {
        const auto is = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
        if (is(".text") || is(".init") || is(".fini") || is(".plt"))
            return "code";
        if (is(".eh_frame") || is(".gcc_except_table"))
            return "exception tables";
        if (is(".rodata"))
            return "read-only data";
        if (is(".rela") || is(".dyn") || is(".gnu") || is(".hash") || is(".relr"))
            return "relocations and symbols";
        return "data";
    };
    // Each page of the file, by the section its first byte lies in.
    std::map<std::string, SectionShare> byKind;
    std::vector<std::pair<std::uint64_t, std::string>> starts; // file offset, kind
    for (const Elf64_Shdr& section : sections) {
        if (!(section.sh_flags & SHF_ALLOC) || section.sh_type == SHT_NOBITS || section.sh_size == 0
            || section.sh_name >= names.size())
            continue;
        const std::string kind = kindOf(names.c_str() + section.sh_name);
        starts.emplace_back(section.sh_offset, kind);
        starts.emplace_back(section.sh_offset + section.sh_size, std::string());
        byKind[kind].what = kind;
        byKind[kind].sizeKb += long(section.sh_size / 1024);
    }
    // Where one section ends and the next begins, the beginning counts.
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.empty() && !b.second.empty();
    });
    const auto kindAt = [&](std::uint64_t offset) -> std::string {
        std::string kind;
        for (const auto& [start, what] : starts) {
            if (start > offset)
                break;
            kind = what;
        }
        return kind;
    };
    char self[4096] = {};
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    FILE* maps = std::fopen("/proc/self/maps", "r");
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const long page = sysconf(_SC_PAGESIZE);
    char line[4096];
    while (maps && pagemap >= 0 && selfLength > 0 && std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[8];
        unsigned long offset = 0;
        int consumed = 0;
        if (std::sscanf(line, "%lx-%lx %7s %lx %*s %*s %n", &start, &end, perms, &offset, &consumed) < 4)
            continue;
        std::string path = line + consumed;
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        if (path != std::string(self, std::size_t(selfLength)))
            continue;
        for (unsigned long at = start; at < end; at += page) {
            std::uint64_t entry = 0;
            if (pread(pagemap, &entry, sizeof entry, off_t(at / page * sizeof entry)) != sizeof entry)
                break;
            if (!(entry >> 63))
                continue; // not present
            const std::string kind = kindAt(offset + (at - start));
            if (!kind.empty())
                byKind[kind].rssKb += page / 1024;
        }
    }
    if (pagemap >= 0)
        close(pagemap);
    if (maps)
        std::fclose(maps);
    std::vector<SectionShare> shares;
    for (const auto& [kind, share] : byKind)
        shares.push_back(share);
    std::sort(shares.begin(), shares.end(), [](const SectionShare& a, const SectionShare& b) { return a.rssKb > b.rssKb; });
    return shares;
}

// The account on standard output, `top` single files after the kinds.
inline void printResidentAccount(const char* when, std::size_t top = 16)
{
    std::vector<MappedShare> files;
    CodeShare code;
    const std::vector<MappedShare> kinds = residentAccount(&files, &code);
    std::printf("  resident set %s, by what is mapped:\n", when);
    for (const MappedShare& share : kinds)
        std::printf("    %7.1f MB  %s\n", double(share.rssKb) / 1024.0, share.what.c_str());
    if (code.sizeKb >= 1024) {
        std::printf("    the program's code: %.1f MB resident of %.1f MB\n", double(code.rssKb) / 1024.0,
                    double(code.sizeKb) / 1024.0);
        std::printf("    the program's file by section, resident of size:\n");
        for (const SectionShare& share : programSections())
            std::printf("    %7.1f MB of %4.1f  %s\n", double(share.rssKb) / 1024.0, double(share.sizeKb) / 1024.0,
                        share.what.c_str());
    }
    std::printf("    largest:\n");
    for (std::size_t i = 0; i < std::min(top, files.size()); ++i)
        std::printf("    %7.1f MB  %s\n", double(files[i].rssKb) / 1024.0, files[i].what.c_str());
}

} // namespace orvanta::bench
