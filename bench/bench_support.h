#pragma once
// Small helpers the benchmark programs share: medians, the summary rows bench/run.sh gathers into
// its closing table, and the process's memory as the kernel and as malloc see it.

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double ratio(double ours, double anchor) { return anchor > 0 ? ours / anchor : 0; }

// One line of the closing table: "row", then figure, ours, anchor, ratio and goal, tab-separated.
// bench/run.sh takes these lines out of the details and prints them together at the end.
inline void printRow(const std::string &figure, const std::string &ours, const std::string &anchor, double ratioValue,
                     const std::string &goal)
{
    std::printf("row\t%s\t%s\t%s\t%.2f\t%s\n", figure.c_str(), ours.c_str(), anchor.c_str(), ratioValue, goal.c_str());
    std::fflush(stdout);
}

inline std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

inline double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A field of /proc/self/status in KiB, e.g. "VmRSS" or "RssAnon"; −1 when it is missing.
inline long long statusKiB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    return -1;
}

// Bytes malloc has handed out and not had back, over every arena (mallinfo2 only sees the main
// one, and the player scans on a worker thread with an arena of its own): what the arenas hold
// minus their free chunks, plus the chunks served by mmap. Read from malloc_info's closing totals.
inline long long heapInUseBytes()
{
    char *text = nullptr;
    size_t length = 0;
    std::FILE *stream = open_memstream(&text, &length);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    const char *lastHeap = nullptr;
    for (const char *at = std::strstr(text, "</heap>"); at; at = std::strstr(at + 1, "</heap>"))
        lastHeap = at;
    const char *totals = lastHeap ? lastHeap : text;
    const auto field = [totals](const char *tag) {
        const char *at = std::strstr(totals, tag);
        const char *size = at ? std::strstr(at, "size=\"") : nullptr;
        return size ? std::atoll(size + 6) : 0LL;
    };
    const long long inUse = field("<system type=\"current\"") - field("<total type=\"fast\"")
        - field("<total type=\"rest\"") + field("<total type=\"mmap\"");
    std::free(text);
    return inUse;
}

} // namespace bench
