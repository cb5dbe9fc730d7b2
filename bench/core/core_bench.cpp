// Writing and reading a large project file, each against the floor of the same machine in the
// same run: `cat` of the file for reading, `dd conv=fsync` of it for writing. Reading is also
// timed as a user meets it, `dendrix-cli check` as a whole fresh process against a fresh `cat`
// process, taken in turns. Peak memory while reading is measured in a fresh process per run
// (VmHWM), less the file's size, per node. Last, a sitemap of as many URLs is imported in a
// fresh process: its peak memory per URL against the URLs' own text, which any import keeps.
#include "file_io.h"
#include "bench_support.h"
#include "project_file.h"
#include "site_import.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace dendrix;
using namespace dendrix::bench;

std::size_t gNodes = 1000000;
std::string gDir;
std::string gSelf;
std::string gFile;  // the generated project, as the writer wrote it
Project gProject;
std::size_t gFileSize = 0;

// Best (lowest) seconds per run of each measurement.
double gWrite = 0, gWriteFloor = 0, gRead = 0, gReadFloor = 0, gCheck = 0, gCheckFloor = 0, gWriteOver = 0;

/// `dendrix-cli check` and `cat` of the file, each a fresh process timed whole, in turns so
/// that both meet the same load; the best of each.
void MeasureCheckProcess(int rounds)
{
    const std::string devNull = "/dev/null";
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        if (Run({"cat", gFile}, devNull.c_str()) != 0) return;
        Keep(gCheckFloor, Seconds(start));
        start = Clock::now();
        if (Run({DENDRIX_CLI, "check", gFile}, devNull.c_str()) != 0) {
            gCheck = 0;
            return;
        }
        Keep(gCheck, Seconds(start));
    }
}


void BM_Write(benchmark::State& state)
{
    const std::string target = gDir + "/written.dnx";
    for (auto _ : state) {
        const auto start = Clock::now();
        SaveProjectFile(target, gProject.tree, gProject.settings);
        Keep(gWrite, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

// A save over the file that was read, as the editor's Save and `dendrix-cli options` make it:
// under the writers' lock, after checking that the file on disk is still the one read.
void BM_WriteOverRead(benchmark::State& state)
{
    const std::string target = gDir + "/saved.dnx";
    FileStamp stamp = SaveProjectFile(target, gProject.tree, gProject.settings);
    for (auto _ : state) {
        const auto start = Clock::now();
        stamp = SaveProjectFile(target, gProject.tree, gProject.settings, stamp);
        Keep(gWriteOver, Seconds(start));
    }
    std::remove(target.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

void BM_WriteFloor_dd(benchmark::State& state)
{
    const std::vector<std::string> dd{"dd",    "if=" + gFile, "of=" + gDir + "/copied.dnx",
                                      "bs=1M", "conv=fsync",  "status=none"};
    for (auto _ : state) {
        const auto start = Clock::now();
        if (Run(dd) != 0) state.SkipWithError("dd failed");
        Keep(gWriteFloor, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

void BM_Read(benchmark::State& state)
{
    for (auto _ : state) {
        Project project;
        const auto start = Clock::now();
        if (LoadProjectFile(gFile, project) != ReadStatus::Ok) state.SkipWithError("refused");
        Keep(gRead, Seconds(start));
        state.PauseTiming();
        if (project.tree.count() != gNodes) state.SkipWithError("wrong node count");
        project = Project();  // the tree is freed outside the timing
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

void BM_ReadFloor_cat(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        if (Run({"cat", gFile}, "/dev/null") != 0) state.SkipWithError("cat failed");
        Keep(gReadFloor, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

/// In a fresh process: the peak resident size that reading the file adds, in bytes, and the
/// time of that first read, which pays for every page of the new tree.
int MeasureReadMemory(const std::string& path)
{
    const long before = PeakKiB();
    Project project;
    const auto start = Clock::now();
    if (LoadProjectFile(path, project) != ReadStatus::Ok) return 1;
    const double seconds = Seconds(start);
    const long after = PeakKiB();
    std::printf("%ld %zu %.6f\n", (after - before) * 1024, project.tree.count(), seconds);
    std::fflush(stdout);
    _exit(0);  // the tree's teardown is not part of any measurement
}

/// Writes a sitemap of `count` URLs shaped like a large site's; returns the bytes of the URLs.
std::size_t WriteSitemap(const std::string& path, std::size_t count)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return 0;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n", f);
    std::size_t urlBytes = 0;
    char url[256];
    for (std::size_t i = 0; i < count; ++i) {
        const int n = std::snprintf(url, sizeof url, "https://www.example.com/section-%zu/topic-%zu/page-%zu.html",
                                    i % 40, (i / 40) % 500, i);
        urlBytes += static_cast<std::size_t>(n);
        std::fprintf(f, "  <url><loc>%s</loc><lastmod>2024-05-01</lastmod></url>\n", url);
    }
    std::fputs("</urlset>\n", f);
    std::fclose(f);
    return urlBytes;
}

/// In a fresh process: the peak resident size that importing the sitemap adds, in bytes, the
/// entries made and the time taken.
int MeasureSitemapMemory(const std::string& path)
{
    const long before = PeakKiB();
    const auto start = Clock::now();
    const ImportResult site = ImportSite(path, "/", {});
    const double seconds = Seconds(start);
    const long after = PeakKiB();
    std::printf("%ld %zu %.6f\n", (after - before) * 1024, site.tree.count(), seconds);
    std::fflush(stdout);
    _exit(0);
}

/// In a fresh process whose allocator keeps freed memory: the best of five reads, each after
/// the previous tree was freed. This separates what the reader's code costs from what the
/// system charges for memory touched the first time (see the fresh-process figure).
int MeasureReadRecycled(const std::string& path)
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        Project project;
        const auto start = Clock::now();
        if (LoadProjectFile(path, project) != ReadStatus::Ok) return 1;
        Keep(best, Seconds(start));
    }
    std::printf("%.6f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--measure-read-memory") == 0) return MeasureReadMemory(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--measure-sitemap-memory") == 0) return MeasureSitemapMemory(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--measure-read-recycled") == 0)
        return MeasureReadRecycled(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        // For profiling by hand: write the generated project and stop.
        const Project p = GenerateSite(gNodes, 42, 20);
        SaveProjectFile(argv[2], p.tree, p.settings);
        return 0;
    }

    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--nodes=", 8) == 0)
            gNodes = std::strtoull(argv[i] + 8, nullptr, 10);
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    // Several runs of the slow measurements on a large project; a smoke run stays short.
    const double minTime = gNodes >= 100000 ? 3.0 : 0.01;
    benchmark::RegisterBenchmark("BM_Write", BM_Write)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(minTime);
    benchmark::RegisterBenchmark("BM_WriteOverRead", BM_WriteOverRead)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(minTime);
    benchmark::RegisterBenchmark("BM_WriteFloor_dd", BM_WriteFloor_dd)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(minTime);
    benchmark::RegisterBenchmark("BM_Read", BM_Read)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(minTime);
    benchmark::RegisterBenchmark("BM_ReadFloor_cat", BM_ReadFloor_cat)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    char dirTemplate[] = "/var/tmp/dendrix-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    gDir = dirTemplate;
    gFile = gDir + "/project.dnx";
    gSelf = "/proc/self/exe";
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) gSelf.assign(self, static_cast<std::size_t>(n));

    SaveProjectFile(gFile, GenerateSite(gNodes, 42, 20).tree, {});
    // Written as the editor holds a project after opening it: read back from its file.
    if (LoadProjectFile(gFile, gProject) != ReadStatus::Ok) return 1;
    gFileSize = ReadFileBytes(gFile).size();
    std::printf("Project: %zu nodes, %.1f MB file\n", gNodes, gFileSize / 1e6);

    benchmark::RunSpecifiedBenchmarks();
    MeasureCheckProcess(gNodes >= 100000 ? 7 : 2);

    // Peak memory while reading, each run in a fresh process; the lowest of three.
    long extra = -1;
    double coldRead = 0;
    for (int run = 0; run < 3; ++run) {
        const std::string out = gDir + "/memory.txt";
        if (Run({gSelf, "--measure-read-memory", gFile}, out.c_str()) != 0) break;
        long bytes = 0;
        std::size_t nodes = 0;
        double seconds = 0;
        if (std::FILE* f = std::fopen(out.c_str(), "r")) {
            if (std::fscanf(f, "%ld %zu %lf", &bytes, &nodes, &seconds) != 3) bytes = -1;
            std::fclose(f);
        }
        if (bytes >= 0 && (extra < 0 || bytes < extra)) extra = bytes;
        if (bytes >= 0) Keep(coldRead, seconds);
    }

    double recycledRead = 0;
    {
        const std::string out = gDir + "/recycled.txt";
        if (Run({gSelf, "--measure-read-recycled", gFile}, out.c_str()) == 0) {
            if (std::FILE* f = std::fopen(out.c_str(), "r")) {
                if (std::fscanf(f, "%lf", &recycledRead) != 1) recycledRead = 0;
                std::fclose(f);
            }
        }
        std::remove(out.c_str());
    }

    const double mb = gFileSize / 1e6;
    const double perNode =
        (static_cast<double>(extra) - static_cast<double>(gFileSize)) / static_cast<double>(gNodes);
    std::printf("\nSummary for %zu nodes, %.1f MB:\n", gNodes, mb);
    std::printf("  write  %8.1f ms  %7.1f MB/s   floor dd conv=fsync %8.1f ms  %7.1f MB/s   ratio %.2f\n",
                gWrite * 1e3, mb / gWrite, gWriteFloor * 1e3, mb / gWriteFloor, gWrite / gWriteFloor);
    std::printf("  write over the file read (lock, check): %8.1f ms  %7.1f MB/s   ratio to dd %.2f\n",
                gWriteOver * 1e3, mb / gWriteOver, gWriteOver / gWriteFloor);
    std::printf("  read   %8.1f ms  %7.1f MB/s   floor cat            %8.1f ms  %7.1f MB/s   ratio %.2f\n",
                gRead * 1e3, mb / gRead, gReadFloor * 1e3, mb / gReadFloor, gRead / gReadFloor);
    std::printf("  dendrix-cli check, whole fresh process: %8.1f ms   cat, whole fresh process %8.1f ms   ratio %.2f\n",
                gCheck * 1e3, gCheckFloor * 1e3, gCheck / gCheckFloor);
    std::printf("  read, first in a fresh process:        %8.1f ms  %7.1f MB/s   ratio to cat %.2f\n",
                coldRead * 1e3, mb / coldRead, coldRead / gReadFloor);
    std::printf("  read, allocator keeping freed memory:  %8.1f ms  %7.1f MB/s   ratio to cat %.2f\n",
                recycledRead * 1e3, mb / recycledRead, recycledRead / gReadFloor);
    std::printf("  peak memory while reading: %.1f MB, less the file: %.1f bytes per node\n", extra / 1e6,
                perNode);
    const bool met = gWrite <= 10 * gWriteFloor && gWriteOver <= 10 * gWriteFloor && gRead <= 10 * gReadFloor && gCheck > 0 &&
                     gCheck <= 10 * gCheckFloor && mb / gWrite >= 100 && mb / gRead >= 100 && extra >= 0 &&
                     perNode <= 120;
    std::printf("  goals (writes, read and check each within 10x of its floor, >= 100 MB/s, <= 120 bytes/node): "
                "%s%s\n",
                met ? "met" : "NOT met", gNodes < 1000000 ? " (they are set for 1,000,000 nodes)" : "");

    // A sitemap of as many URLs: peak memory per URL against the URLs' own bytes (the floor any
    // import keeps) and the file's bytes per URL; read time against cat of the file.
    const std::string sitemap = gDir + "/sitemap.xml";
    const std::size_t urlBytes = WriteSitemap(sitemap, gNodes);
    const double sitemapMb = static_cast<double>(ReadFileBytes(sitemap).size()) / 1e6;
    double catSitemap = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        if (Run({"cat", sitemap}, "/dev/null") == 0) Keep(catSitemap, Seconds(start));
    }
    long sitemapBytes = -1;
    std::size_t sitemapItems = 0;
    double sitemapSeconds = 0;
    for (int run = 0; run < 2; ++run) {
        const std::string out = gDir + "/sitemap-memory.txt";
        if (Run({gSelf, "--measure-sitemap-memory", sitemap}, out.c_str()) != 0) break;
        long bytes = -1;
        double seconds = 0;
        if (std::FILE* f = std::fopen(out.c_str(), "r")) {
            if (std::fscanf(f, "%ld %zu %lf", &bytes, &sitemapItems, &seconds) != 3) bytes = -1;
            std::fclose(f);
        }
        std::remove(out.c_str());
        if (bytes >= 0 && (sitemapBytes < 0 || bytes < sitemapBytes)) sitemapBytes = bytes;
        if (bytes >= 0) Keep(sitemapSeconds, seconds);
    }
    std::remove(sitemap.c_str());
    const double perUrl = static_cast<double>(sitemapBytes) / static_cast<double>(gNodes);
    const double urlFloor = static_cast<double>(urlBytes) / static_cast<double>(gNodes);
    std::printf("  sitemap import, %zu URLs, %.1f MB (%zu items): peak memory %.1f MB, %.0f bytes per URL; "
                "floor: the URL's own text %.0f bytes, ratio %.1f; file %.0f bytes per URL\n",
                gNodes, sitemapMb, sitemapItems, sitemapBytes / 1e6, perUrl, urlFloor, perUrl / urlFloor,
                sitemapMb * 1e6 / static_cast<double>(gNodes));
    std::printf("  sitemap import time %8.1f ms   floor cat %8.1f ms   ratio %.1f\n", sitemapSeconds * 1e3,
                catSitemap * 1e3, sitemapSeconds / catSitemap);
    const bool sitemapMet = sitemapBytes >= 0 && perUrl <= 12 * urlFloor;
    std::printf("  goal (sitemap peak memory within 12x the URLs' own text): %s%s\n", sitemapMet ? "met" : "NOT met",
                gNodes < 1000000 ? " (set for 1,000,000 URLs)" : "");

    std::remove((gDir + "/written.dnx").c_str());
    std::remove((gDir + "/copied.dnx").c_str());
    std::remove((gDir + "/memory.txt").c_str());
    std::remove(gFile.c_str());
    rmdir(gDir.c_str());
    return 0;
}
