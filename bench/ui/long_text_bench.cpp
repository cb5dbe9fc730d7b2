// CPU time and peak memory of an editor that opens a project with a 10 MiB caption, shows that
// node and reads a language file with a 900 KiB line, against the same steps with short texts
// in the same run. Each case is a fresh process, so that one's memory does not hide the other's.
//   QT_QPA_PLATFORM=offscreen bench/ui/ui_long_text_bench [runs]
#include "main_window.h"
#include "project_file.h"
#include "scripted_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The two figures of one run: RunChild prints them on one line and RunOnce reads them back in the
// same order. CPU time is user plus system time in milliseconds; the peak counts 1024 KiB as one
// MB.
struct Usage {
    double cpuMs = 0;
    double peakMb = 0;
};

// An application folder with a language file and a project whose second node has `caption`.
void MakeCase(const QString& dir, const std::string& caption, const QByteArray& languageLine)
{
    // Makes `dir` itself as well as its out folder, so the files below have a place to go.
    QDir(dir).mkpath("out");
    QFile english(QStringLiteral(DENDRIX_APP_DIR "Lang/English/Lang.ini"));
    if (!english.open(QIODevice::ReadOnly)) std::exit(2);
    // Splitting and joining at the same byte leaves the other lines as they were, so the language
    // files of the two cases differ only in the line at index 7, the eighth.
    QList<QByteArray> lines = english.readAll().split('\n');
    lines[7] = languageLine;  // the New Folder button
    QFile lang(dir + "/Lang.ini");
    if (!lang.open(QIODevice::WriteOnly)) std::exit(2);
    lang.write(lines.join('\n'));
    lang.close();

    dendrix::NodeTree tree;
    dendrix::TreeNode* root = tree.addChild(nullptr, "Root");
    root->setRecord(dendrix::FolderRecord());
    dendrix::TreeNode* page = tree.addChild(root, caption);
    page->setImageIndex(dendrix::nkDocument);
    page->setRecord(dendrix::DocumentRecord());
    dendrix::SaveProjectFile(QFile::encodeName(dir + "/p.dnx").toStdString(), tree, dendrix::ProjectSettings());
}

// Runs the measured steps in the child process. The case folder stands in for the application
// folder, so the window gets the Lang.ini that MakeCase wrote there.
int RunChild(int argc, char** argv, const QString& dir)
{
    QApplication app(argc, argv);
    dendrix::ui::test::ScriptedPrompts prompts;
    dendrix::ui::MainWindow form(prompts, dir + "/");
    form.show();
    form.openProject(dir + "/p.dnx");
    // MakeCase puts the captioned node directly under the root, so child(0) is the one under test.
    form.treeEditor().selectAndShow(form.document().tree().root()->child(0));
    // repaint() paints at once instead of queueing an update, and the events still pending are
    // handled next, so that work is done before the usage is read.
    form.repaint();
    QApplication::processEvents();
    // A logged prompt means the steps did not run undisturbed. Status 3 without figures makes
    // RunOnce fail.
    if (!prompts.log.isEmpty()) return 3;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds are scaled up and microseconds down to milliseconds: 1 s and 250000 us give 1250.0.
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.1f %.1f\n", cpu, usage.ru_maxrss / 1024.0);
    return 0;
}

bool RunOnce(const char* self, const QString& dir, Usage& out)
{
    const std::string command =
        std::string("'") + self + "' --child '" + QFile::encodeName(dir).toStdString() + "' 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return false;
    const bool read = std::fscanf(child, "%lf %lf", &out.cpuMs, &out.peakMb) == 2;
    // pclose comes first in the condition so that the child is waited for even when its figures
    // could not be read.
    return pclose(child) == 0 && read;
}

// Sorts its own copy, so the caller's order stays. `v` must not be empty; an even count gives the
// upper of the two middle values, 3 for {1, 2, 3, 4}.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    // atoi gives 0 for a word that is no number, which becomes one run; Median needs at least one.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    std::string huge;
    // Grows to 10485760 bytes and overshoots by less than one piece.
    for (int i = 0; huge.size() < (10u << 20); ++i) huge += "Caption " + std::to_string(i) + " ";
    MakeCase(dir.path() + "/floor", "Caption", "New Folder");
    MakeCase(dir.path() + "/huge", huge, QByteArray("New ") + QByteArray(900 * 1024, 'x'));

    std::vector<double> floorCpu, floorMb, hugeCpu, hugeMb;
    for (int i = 0; i < runs; ++i) {
        Usage f, h;
        // The cases take turns within a round, so a change in the machine's load meets both.
        if (!RunOnce(argv[0], dir.path() + "/floor", f) || !RunOnce(argv[0], dir.path() + "/huge", h)) {
            std::fprintf(stderr, "a child process failed\n");
            return 1;
        }
        floorCpu.push_back(f.cpuMs), floorMb.push_back(f.peakMb);
        hugeCpu.push_back(h.cpuMs), hugeMb.push_back(h.peakMb);
    }
    const double fc = Median(floorCpu), hc = Median(hugeCpu), fm = Median(floorMb), hm = Median(hugeMb);
    std::printf("open, show and paint; a fresh process each; median of %d runs\n", runs);
    std::printf("  floor (short caption, short language line): %8.1f ms CPU %8.1f MB peak\n", fc, fm);
    std::printf("  10 MiB caption, 900 KiB language line:      %8.1f ms CPU %8.1f MB peak\n", hc, hm);
    // The difference removes what both cases share, such as starting Qt. The texts are 10 MiB plus
    // 900 / 1024 MiB, about 10.9.
    std::printf("  over the floor: %.1f ms CPU, %.1f MB (the texts themselves: 10.9 MB)\n", hc - fc, hm - fm);
    return 0;
}
