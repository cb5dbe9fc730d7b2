// Building the web output of a large project against the floor of the same machine in the
// same run: `cat` of the script it writes. The site map is also timed alone, to show that it
// is written as fast as the script, byte for byte. With --project N FILE it only writes a generated
// project of N nodes (for the browser benchmark, draw_bench.js).
#include "bench_support.h"
#include "file_io.h"
#include "generator.h"
#include "project_file.h"
#include "site_map.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace dendrix;
using namespace dendrix::bench;

std::size_t gNodes = 1000000;
std::string gDir;
Project gProject;
std::size_t gScriptSize = 0, gMapSize = 0;
double gBuild = 0, gFloor = 0, gMap = 0;


/// The Build command whole: the three files generated and written over the last ones.
void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        if (BuildOutput(gProject.tree, gProject.settings, gDir) != BuildStatus::Built) state.SkipWithError("empty");
        Keep(gBuild, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gScriptSize));
}

/// The site map alone, written over the last one as the build writes it.
void BM_SiteMap(benchmark::State& state)
{
    const std::string map = gDir + "/alone-" + std::string(kSiteMapFileName);
    for (auto _ : state) {
        const auto start = Clock::now();
        FileWriter file(map, WriteMode::Fast);
        WriteSiteMap(file, gProject.tree, gProject.settings);
        file.commit();
        Keep(gMap, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gMapSize));
}

void BM_Floor_cat(benchmark::State& state)
{
    const std::string script = gDir + "/" + std::string(kScriptFileName);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (Run({"cat", script}, "/dev/null") != 0) state.SkipWithError("cat failed");
        Keep(gFloor, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gScriptSize));
}

}  // namespace

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiteMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_cat)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--project") == 0) {
        const Project p = GenerateSite(std::strtoull(argv[2], nullptr, 10), 7, 10);
        SaveProjectFile(argv[3], p.tree, p.settings);
        return 0;
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--nodes=", 8) == 0) gNodes = std::strtoull(argv[i] + 8, nullptr, 10);
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    char dirTemplate[] = "/var/tmp/dendrix-web-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    gDir = dirTemplate;
    // The tree as the editor holds it after opening the project: saved, then read back.
    const std::string file = gDir + "/project.dnx";
    SaveProjectFile(file, GenerateSite(gNodes, 7, 10).tree, {});
    if (LoadProjectFile(file, gProject) != ReadStatus::Ok) return 1;
    std::remove(file.c_str());
    BuildOutput(gProject.tree, gProject.settings, gDir);
    gScriptSize = ReadFileBytes(gDir + "/" + std::string(kScriptFileName)).size();
    gMapSize = ReadFileBytes(gDir + "/" + std::string(kSiteMapFileName)).size();
    std::printf("Project: %zu nodes, script %.1f MB, site map %.1f MB\n", gNodes, gScriptSize / 1e6, gMapSize / 1e6);

    benchmark::RunSpecifiedBenchmarks();

    const double mb = gScriptSize / 1e6, mapMb = gMapSize / 1e6;
    // The script's share: the build less the site map alone (the style sheet is a few lines).
    const double script = gBuild - gMap;
    std::printf("\nSummary for %zu nodes, script %.1f MB, site map %.1f MB:\n", gNodes, mb, mapMb);
    std::printf("  build (generate and write the three files) %8.1f ms  %7.1f MB/s\n", gBuild * 1e3,
                (mb + mapMb) / gBuild);
    std::printf("  site map alone                             %8.1f ms  %7.1f MB/s\n", gMap * 1e3, mapMb / gMap);
    std::printf("  the rest, mostly the script                %8.1f ms  %7.1f MB/s\n", script * 1e3, mb / script);
    std::printf("  floor: cat of the script                   %8.1f ms  %7.1f MB/s\n", gFloor * 1e3, mb / gFloor);
    std::printf("  site map per MB / script per MB: %.2f  (goal: at most 1): %s\n", (gMap / mapMb) / (script / mb),
                gMap / mapMb <= script / mb ? "met" : "NOT met");
    std::printf("  build / floor: %.2f  (goal: within 10x): %s\n", gBuild / gFloor,
                gBuild <= 10 * gFloor ? "met" : "NOT met");

    for (auto name : {kScriptFileName, kStyleSheetFileName, kSiteMapFileName})
        std::remove((gDir + "/" + std::string(name)).c_str());
    std::remove((gDir + "/alone-" + std::string(kSiteMapFileName)).c_str());
    rmdir(gDir.c_str());
    return 0;
}
