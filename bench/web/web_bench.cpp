// Building the web output of a large project against the floor of the same machine in the
// same run: `cat` of the script it writes. With --project N FILE it only writes a generated
// project of N nodes (for the browser benchmark, draw_bench.js).
#include "file_io.h"
#include "generator.h"
#include "project_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace dendrix;
using Clock = std::chrono::steady_clock;

std::size_t gNodes = 1000000;
std::string gDir;
Project gProject;
std::size_t gScriptSize = 0;
double gBuild = 0, gFloor = 0;

void Keep(double& best, double seconds)
{
    if (best == 0 || seconds < best) best = seconds;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// A site of typical shape: folders of five to fifteen entries, about one in eight a folder
/// (a quarter of them marked opened), captions of two or three words and a number, relative
/// links, one document in ten with one of three custom icons.
Project Generate(std::size_t count)
{
    static const char* words[] = {"Annual",  "report",   "Product", "catalogue", "News",    "Archive", "Contact",
                                  "Support", "Download", "Manual",  "Overview",  "Gallery", "Events",  "Team",
                                  "History", "Pricing",  "Partner", "Press",     "Careers", "Legal",   "Privacy",
                                  "Guide",   "Tutorial", "Release", "notes",     "Blog",    "Summer",  "Winter"};
    std::mt19937 rng(7);
    auto word = [&] { return std::string(words[rng() % (sizeof words / sizeof *words)]); };
    Project p;
    TreeNode* root = p.tree.addChild(nullptr, "Home");
    root->record() = FolderRecord();
    root->record().Link = "index.html";
    std::vector<TreeNode*> folders{root};
    std::size_t made = 1;
    for (std::size_t f = 0; made < count; ++f) {
        const std::string dir = "section-" + std::to_string(f);
        const std::size_t children = 5 + rng() % 11;
        for (std::size_t c = 0; c < children && made < count; ++c, ++made) {
            std::string caption = word() + " " + word();
            if (rng() % 2) caption += " " + word();
            caption += " " + std::to_string(made);
            TreeNode* node = p.tree.addChild(folders[f], caption);
            if (rng() % 8 == 0 || (c == 0 && f + 1 == folders.size())) {
                node->record() = FolderRecord();
                node->record().OpenState = rng() % 4 ? "0" : "1";
                if (rng() % 2) node->record().Link = dir + "/index-" + std::to_string(made) + ".html";
                folders.push_back(node);
            } else {
                node->setImageIndex(nkDocument);
                node->record() = DocumentRecord();
                node->record().Link = dir + "/" + word() + "-" + std::to_string(made) + ".html";
                if (rng() % 20 == 0) node->record().Target = "1";
                if (rng() % 10 == 0) node->record().ImageName = "ftv2doc_" + std::to_string(1 + rng() % 3) + ".gif";
            }
        }
    }
    return p;
}

int Run(const std::vector<std::string>& argv, const char* stdoutPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The Build command whole: script and style sheet generated and written over the last ones.
void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        if (BuildOutput(gProject.tree, gProject.settings, gDir) != BuildStatus::Built) state.SkipWithError("empty");
        Keep(gBuild, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gScriptSize));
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
BENCHMARK(BM_Floor_cat)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--project") == 0) {
        const Project p = Generate(std::strtoull(argv[2], nullptr, 10));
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
    SaveProjectFile(file, Generate(gNodes).tree, {});
    if (LoadProjectFile(file, gProject) != ReadStatus::Ok) return 1;
    std::remove(file.c_str());
    BuildOutput(gProject.tree, gProject.settings, gDir);
    gScriptSize = ReadFileBytes(gDir + "/" + std::string(kScriptFileName)).size();
    std::printf("Project: %zu nodes, script %.1f MB\n", gNodes, gScriptSize / 1e6);

    benchmark::RunSpecifiedBenchmarks();

    const double mb = gScriptSize / 1e6;
    std::printf("\nSummary for %zu nodes, script %.1f MB:\n", gNodes, mb);
    std::printf("  build (generate and write both files) %8.1f ms  %7.1f MB/s\n", gBuild * 1e3, mb / gBuild);
    std::printf("  floor: cat of the script              %8.1f ms  %7.1f MB/s\n", gFloor * 1e3, mb / gFloor);
    std::printf("  build / floor: %.2f  (goal: within 10x): %s\n", gBuild / gFloor,
                gBuild <= 10 * gFloor ? "met" : "NOT met");

    for (auto name : {kScriptFileName, kStyleSheetFileName}) std::remove((gDir + "/" + std::string(name)).c_str());
    rmdir(gDir.c_str());
    return 0;
}
