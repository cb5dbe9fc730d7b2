// Time from process start to the first painted main window, against a minimal Qt widget
// program started the same way in the same run. Each child process exits at its first paint.
//   QT_QPA_PLATFORM=offscreen bench/ui/ui_startup_bench [runs]
#include "byte_text.h"
#include "file_association.h"
#include "main_window.h"
#include "qt_prompts.h"
#include "start_up.h"

#include <QApplication>
#include <QWidget>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

// POSIX leaves this declaration to the program. RunOnce hands it on so that the child sees the
// same settings, QT_QPA_PLATFORM among them.
extern char** environ;

namespace {

// Ends the process when the watched window is sent its first paint event. A filter is called
// before the window handles the event, so the measured time runs up to that point.
class ExitAtFirstPaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // _exit skips destructors and exit handlers, so tearing the windows down is not timed.
        // Status 0 is what RunOnce takes as success.
        if (event->type() == QEvent::Paint) _exit(0);
        return false;
    }
};

int RunChild(int argc, char** argv, bool dendrix)
{
    QApplication app(argc, argv);
    ExitAtFirstPaint exitAtPaint;
    if (dendrix) {
        // The program's own start-up, without the benchmark's arguments as a project to open.
        dendrix::ui::QtPrompts prompts;
        // Declared before `windows`, which is given a reference to it, and so destroyed after it.
        const auto association = dendrix::platform::FileAssociation::ForCurrentUser();
        dendrix::ui::StartUp windows(
            prompts, *association,
            dendrix::AppFolder::Portable(dendrix::ui::FromQt(QCoreApplication::applicationDirPath())));
        // The filter has to be in place before show(), or the first paint could pass unseen and
        // the child would keep running.
        windows.mainWindow().installEventFilter(&exitAtPaint);
        windows.show();
        return app.exec();
    }
    QWidget window;
    window.resize(582, 452);
    window.installEventFilter(&exitAtPaint);
    window.show();
    return app.exec();
}

// Returns the wall time in milliseconds from before the spawn to the child's end, or -1 when the
// child could not be started, was killed by a signal or left with another status than 0.
double RunOnce(const char* self, const char* mode)
{
    const char* args[] = {self, "--child", mode, nullptr};
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only the child's stderr is silenced; the parent still reports failures on its own.
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, and `pid` is of use only when that is 0.
    const int failed = posix_spawn(&pid, self, &quiet, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The default of 21 runs gives index 10, with ten values on either side.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, std::strcmp(argv[2], "dendrix") == 0);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    // From here on `dendrix` names this vector and hides the namespace.
    std::vector<double> dendrix, minimal;
    // The times of these two runs are dropped.
    RunOnce(argv[0], "minimal");  // warm the caches for both
    RunOnce(argv[0], "dendrix");
    for (int i = 0; i < runs; ++i) {
        const double m = RunOnce(argv[0], "minimal");
        const double d = RunOnce(argv[0], "dendrix");
        if (m < 0 || d < 0) {
            std::fprintf(stderr, "a child process failed\n");
            return 1;
        }
        minimal.push_back(m);
        dendrix.push_back(d);
    }
    const double md = Median(dendrix), mm = Median(minimal);
    std::printf("start to first shown window, median of %d runs\n", runs);
    std::printf("  minimal Qt widget program: %8.1f ms\n", mm);
    std::printf("  dendrix main window:       %8.1f ms\n", md);
    // The target is only printed; a higher ratio does not change the exit status.
    std::printf("  ratio: %.2f (target within 1.5)\n", md / mm);
    return 0;
}
