#pragma once

// What a process holds, read from the kernel and the allocator: the resident
// set and the heap in use, and with smaps an account of the resident set by
// what is mapped (heap, Qt libraries, other libraries, fonts …).

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// The account on standard output, `top` single files after the kinds.
inline void printResidentAccount(const char* when, std::size_t top = 16)
{
    std::vector<MappedShare> files;
    CodeShare code;
    const std::vector<MappedShare> kinds = residentAccount(&files, &code);
    std::printf("  resident set %s, by what is mapped:\n", when);
    for (const MappedShare& share : kinds)
        std::printf("    %7.1f MB  %s\n", double(share.rssKb) / 1024.0, share.what.c_str());
    if (code.sizeKb >= 1024)
        std::printf("    the program's code: %.1f MB resident of %.1f MB\n", double(code.rssKb) / 1024.0,
                    double(code.sizeKb) / 1024.0);
    std::printf("    largest:\n");
    for (std::size_t i = 0; i < std::min(top, files.size()); ++i)
        std::printf("    %7.1f MB  %s\n", double(files[i].rssKb) / 1024.0, files[i].what.c_str());
}

} // namespace orvanta::bench
