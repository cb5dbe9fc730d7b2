#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace dendrix::bench {

void Keep(double& best, double seconds)
{
    if (best == 0 || seconds < best) best = seconds;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A site of typical shape: folders of five to fifteen entries, about one in eight a folder
/// (a quarter of them marked opened), captions of two or three words and a number, relative
/// links, one document in `iconEvery` with one of three custom icons.
Project GenerateSite(std::size_t count, unsigned seed, unsigned iconEvery)
{
    static const char* words[] = {"Annual",  "report",  "Product",  "catalogue", "News",     "Archive",
                                  "Contact", "Support", "Download", "Manual",    "Overview", "Gallery",
                                  "Events",  "Team",    "History",  "Pricing",   "Partner",  "Press",
                                  "Careers", "Legal",   "Privacy",  "Guide",     "Tutorial", "Release",
                                  "notes",   "Blog",    "Summer",   "Winter"};
    std::mt19937 rng(seed);
    auto word = [&] { return std::string(words[rng() % (sizeof words / sizeof *words)]); };
    Project p;
    TreeNode* root = p.tree.addChild(nullptr, "Home");
    root->setRecord(FolderRecord());
    root->setLink("index.html");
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
            // The last folder to fill always gets one subfolder, so the tree keeps growing.
            if (rng() % 8 == 0 || (c == 0 && f + 1 == folders.size())) {
                node->setRecord(FolderRecord());
                node->setOpenState(rng() % 4 ? "0" : "1");
                if (rng() % 2) node->setLink(dir + "/index-" + std::to_string(made) + ".html");
                folders.push_back(node);
            } else {
                node->setImageIndex(nkDocument);
                node->setRecord(DocumentRecord());
                node->setLink(dir + "/" + word() + "-" + std::to_string(made) + ".html");
                if (rng() % iconEvery == 0) node->setTarget("1");
                if (rng() % iconEvery == 0)
                    node->setImageName("ftv2doc_" + std::to_string(1 + rng() % 3) + ".gif");
            }
        }
    }
    return p;
}

/// Runs a program and waits for it; returns its exit status (or -1).
int Run(const std::vector<std::string>& argv, const char* stdoutPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutPath)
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

}  // namespace dendrix::bench
