// Building the web output of a large project against the floor of the same machine in the
// same run: `cat` of the output, the three files it writes. The script and the site map are
// also timed alone, to show that the map is written as fast as the script, byte for byte; and
// `dendrix-cli build` is timed as a user meets it, a whole fresh process reading the project,
// against a fresh `cat` of the project and the output. With --project N FILE it only writes a
// generated project of N nodes (for the browser benchmark, draw_bench.js).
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
std::size_t gScriptSize = 0, gMapSize = 0, gOutputSize = 0;
double gBuild = 0, gFloor = 0, gScriptFloor = 0, gScript = 0, gMap = 0, gCli = 0, gCliFloor = 0;
std::string gProjectFile;


/// A file of the out folder; `alone` gives the name a file written on its own has beside it.
std::string OutputFile(std::string_view name, bool alone = false)
{
    return gDir + (alone ? "/alone-" : "/") + std::string(name);
}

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

/// The script alone, written over the one before as the build writes it.
void BM_Script(benchmark::State& state)
{
    const std::string script = OutputFile(kScriptFileName, true);
    for (auto _ : state) {
        const auto start = Clock::now();
        FileWriter file(script, WriteMode::Fast);
        WriteScriptFile(file, gProject.tree, gProject.settings.options, gProject.settings.web.theme);
        file.commit();
        Keep(gScript, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gScriptSize));
}

/// The site map alone, written over the one before as the build writes it.
void BM_SiteMap(benchmark::State& state)
{
    const std::string map = OutputFile(kSiteMapFileName, true);
    for (auto _ : state) {
        const auto start = Clock::now();
        FileWriter file(map, WriteMode::Fast);
        WriteSiteMap(file, gProject.tree, gProject.settings);
        file.commit();
        Keep(gMap, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gMapSize));
}

/// The floor: `cat` of everything the build writes.
void BM_Floor_cat(benchmark::State& state)
{
    const std::vector<std::string> command{"cat", OutputFile(kScriptFileName), OutputFile(kStyleSheetFileName),
                                           OutputFile(kSiteMapFileName)};
    for (auto _ : state) {
        const auto start = Clock::now();
        if (Run(command, "/dev/null") != 0) state.SkipWithError("cat failed");
        Keep(gFloor, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gOutputSize));
}

/// The script alone, the floor before the build also wrote a site map: shown beside.
void BM_Floor_cat_script(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        if (Run({"cat", OutputFile(kScriptFileName)}, "/dev/null") != 0) state.SkipWithError("cat failed");
        Keep(gScriptFloor, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gScriptSize));
}

/// `dendrix-cli build` and `cat` of what it reads and writes, each a fresh process timed whole,
/// in turns so that both meet the same load; the best of each.
void MeasureCliBuild(int rounds)
{
    const std::vector<std::string> cat{"cat", gProjectFile, OutputFile(kScriptFileName),
                                       OutputFile(kStyleSheetFileName), OutputFile(kSiteMapFileName)};
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        const bool floorRan = Run(cat, "/dev/null") == 0;
        Keep(gCliFloor, Seconds(start));
        start = Clock::now();
        if (!floorRan || Run({DENDRIX_CLI, "build", gProjectFile, "--out", gDir}, "/dev/null") != 0) {
            gCli = 0;  // no figure, and no verdict
            return;
        }
        Keep(gCli, Seconds(start));
    }
}

}  // namespace

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Script)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiteMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_cat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_cat_script)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    gProjectFile = gDir + "/project.dnx";
    SaveProjectFile(gProjectFile, GenerateSite(gNodes, 7, 10).tree, {});
    if (LoadProjectFile(gProjectFile, gProject) != ReadStatus::Ok) return 1;
    BuildOutput(gProject.tree, gProject.settings, gDir);
    gScriptSize = ReadFileBytes(OutputFile(kScriptFileName)).size();
    gMapSize = ReadFileBytes(OutputFile(kSiteMapFileName)).size();
    gOutputSize = gScriptSize + gMapSize + ReadFileBytes(OutputFile(kStyleSheetFileName)).size();
    std::printf("Project: %zu nodes, script %.1f MB, site map %.1f MB\n", gNodes, gScriptSize / 1e6, gMapSize / 1e6);

    benchmark::RunSpecifiedBenchmarks();
    MeasureCliBuild(5);

    const double mb = gScriptSize / 1e6, mapMb = gMapSize / 1e6;
    std::printf("\nSummary for %zu nodes, script %.1f MB, site map %.1f MB:\n", gNodes, mb, mapMb);
    std::printf("  build (generate and write the three files) %8.1f ms  %7.1f MB/s\n", gBuild * 1e3,
                (mb + mapMb) / gBuild);
    std::printf("  script alone                               %8.1f ms  %7.1f MB/s\n", gScript * 1e3, mb / gScript);
    std::printf("  site map alone                             %8.1f ms  %7.1f MB/s\n", gMap * 1e3, mapMb / gMap);
    std::printf("  floor: cat of the three files              %8.1f ms  %7.1f MB/s\n", gFloor * 1e3,
                gOutputSize / 1e6 / gFloor);
    std::printf("  cat of the script alone                    %8.1f ms  %7.1f MB/s\n", gScriptFloor * 1e3,
                mb / gScriptFloor);
    std::printf("  site map per MB / script per MB: %.2f  (goal: at most 1): %s\n", (gMap / mapMb) / (gScript / mb),
                gMap / mapMb <= gScript / mb ? "met" : "NOT met");
    std::printf("  build / floor: %.2f  (goal: within 10x): %s\n", gBuild / gFloor,
                gBuild <= 10 * gFloor ? "met" : "NOT met");
    std::printf("  build / cat of the script alone: %.2f\n", gBuild / gScriptFloor);
    std::printf("  dendrix-cli build, whole fresh process %8.1f ms   cat of the project and the output, fresh %8.1f ms\n",
                gCli * 1e3, gCliFloor * 1e3);
    std::printf("  dendrix-cli build / its floor: %.2f  (goal: within 10x): %s\n", gCli / gCliFloor,
                gCli > 0 && gCli <= 10 * gCliFloor ? "met" : "NOT met");

    for (auto name : {kScriptFileName, kStyleSheetFileName, kSiteMapFileName})
        std::remove(OutputFile(name).c_str());
    std::remove(OutputFile(kSiteMapFileName, true).c_str());
    std::remove(OutputFile(kScriptFileName, true).c_str());
    std::remove(gProjectFile.c_str());
    rmdir(gDir.c_str());
    return 0;
}
