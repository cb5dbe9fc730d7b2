// Hostile files through the editor's own paths: each is answered quickly (unloaded, well under
// half a second; the limit leaves room for a loaded machine) with a short error box, in
// bounded memory, and the editor keeps what it held.
#include "main_controls.h"
#include "main_window.h"
#include "scripted_prompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;

namespace {

// Compared after the measured call has returned: it judges a slow answer but does not interrupt a
// call that hangs.
constexpr qint64 kTimeLimitMs = 5000;
// The line that ends the item tree. Rows leave it out to get an incomplete project, or put it in
// so that reading goes on to the sections behind it.
const QByteArray kMarker = "/---- * DNXP IMGs * ----/";

QByteArray Crlf(std::initializer_list<QByteArray> lines)
{
    QByteArray out;
    for (const QByteArray& line : lines) out += line + "\r\n";
    return out;
}

// The smallest project the tests need: Root and, one tab deeper, Page. The sections on images,
// addresses, targets, open folders and custom images each hold two lines, one for each item, so a
// change to the tree has to be matched there.
QByteArray Valid()
{
    return Crlf({"Dendrix Project File",
                 "2000",
                 "Root",
                 "\tPage",
                 kMarker,
                 "0",
                 "2",
                 "/---- * DNXP URLs * ----/",
                 "",
                 "page.html",
                 "/---- * DNXP Trgts * ----/",
                 "0",
                 "0",
                 "/---- * DNXP OpenFolders * ----/",
                 "1",
                 "0",
                 "/---- * DNXP Opt * ----/",
                 "main_frame",
                 "Use_TextLinks",
                 "#FFFFFF",
                 "#000000",
                 "#0000FF",
                 "#0000FF",
                 "#FF0000",
                 "0",
                 "0",
                 "0",
                 "AUTO_CLOSE_NO",
                 "/---- * DNXP Cust IMG * ----/",
                 "",
                 "",
                 "/---- *END IMG* ----/"});
}

// A short write counts as failure too, so a full disk cannot pass off a cut file as the intended
// one.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Makes the hostile file at the path; false when it could not.
using Maker = std::function<bool(const QString& path)>;

// The bytes are captured by value because the maker runs later, in the test, where the temporary
// folder and thus the path first exist. QByteArray shares its data, so this does not duplicate the
// large inputs.
Maker Bytes(const QByteArray& bytes)
{
    return [bytes](const QString& path) { return WriteFile(path, bytes); };
}

}  // namespace

// Needed for a test data column of this type, and it has to stand at global scope before the first
// use.
Q_DECLARE_METATYPE(Maker)

class HostileFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openAnswersQuickly_data();
    void openAnswersQuickly();
    void languageFileAnswersQuickly_data();
    void languageFileAnswersQuickly();
};

// Runs once, and the limit then holds for the whole process, so it covers every row. Memory use
// that passes 3 GiB of address space makes an allocation fail instead of pushing the machine into
// swap.
void HostileFilesTest::initTestCase()
{
    // Far above what the editor needs, far below what a flood of nodes took before.
    const rlimit limit{std::size_t(3) << 30, std::size_t(3) << 30};
    QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);
}

void HostileFilesTest::openAnswersQuickly_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("error");  // "%1" stands for the file's path; where reading stopped follows

    const QByteArray huge(10'000'000, 'x');
    // Messages quote only the first 60 characters of an overlong line, followed by dots, which
    // keeps the box short for a line of 10 million.
    const QString sixty = QString(60, 'x');
    const QString integer = QStringLiteral("error: '%1...' is not a valid integer value.").arg(sixty);
    // Two header lines and 20,000,000 empty ones give the 20000002. The CR and LF rows share the
    // text, since a lone CR ends a line just as a lone LF does.
    const QString incomplete =
        QStringLiteral("error: Incomplete project file: it ends at line 20000002, without the line \"%1\" that "
                       "ends the tree.")
            .arg(QString::fromLatin1(kMarker));
    QTest::newRow("huge tree line")
        << Bytes(Crlf({"Dendrix Project File", "2000", "Root", "\t\t" + huge, kMarker}))
        << QStringLiteral("error: Invalid level (2) for item \"%1...\"").arg(sixty);
    QTest::newRow("huge version line") << Bytes(Crlf({"Dendrix Project File", huge})) << integer;
    QTest::newRow("huge kind line") << Bytes(Crlf({"Dendrix Project File", "2000", "Root", kMarker, huge}))
                                    << integer;
    QByteArray option = Valid();
    // The trailing AUTO ties the match to the three zeros at the end of the options; zeros also
    // occur in earlier sections. Just the first of the three becomes the huge line.
    option.replace("\r\n0\r\n0\r\n0\r\nAUTO", "\r\n" + huge + "\r\n0\r\n0\r\nAUTO");
    QTest::newRow("huge option line") << Bytes(option) << integer;
    QTest::newRow("CR flood") << Bytes("Dendrix Project File\r\n2000\r\n" + QByteArray(20'000'000, '\r'))
                              << incomplete;
    QTest::newRow("LF flood") << Bytes("Dendrix Project File\r\n2000\r\n" + QByteArray(20'000'000, '\n'))
                              << incomplete;
    // The marker closes the tree here, so the file is not incomplete and the item limit is what
    // stops it: 5,000,000 is above 4,194,304.
    QTest::newRow("more items than the editor shows")
        << Bytes("Dendrix Project File\r\n2000\r\n" + QByteArray(5'000'000, '\n') + kMarker + "\r\n")
        << QStringLiteral("error: The project has more than 4194304 items, more than the editor can show.");
    // Opening a FIFO for reading normally blocks until a writer appears, so its type has to be
    // found out without waiting. The %1 in this message stays open until the test knows the path.
    QTest::newRow("FIFO") << Maker([](const QString& path) {
        return ::mkfifo(QFile::encodeName(path), 0644) == 0;
    }) << QStringLiteral("error: Cannot open file %1: not a regular file.");
    // The link itself sits in the project folder, but its target is a device that delivers bytes
    // without end, so the check has to look at the target.
    QTest::newRow("/dev/zero") << Maker([](const QString& path) { return QFile::link("/dev/zero", path); })
                               << QStringLiteral("error: Cannot open file %1: not a regular file.");
    QTest::newRow("folder") << Maker([](const QString& path) { return QDir().mkpath(path); })
                            << QStringLiteral("error: Cannot open file %1: Is a directory.");
}

void HostileFilesTest::openAnswersQuickly()
{
    QFETCH(Maker, make);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString app = dir.path() + "/";
    QDir(app).mkpath("Projects");
    ScriptedPrompts prompts;
    MainWindow form(prompts, app);
    form.colorsDialog();
    QVERIFY(WriteFile(app + "Projects/valid.dnx", Valid()));
    prompts.fileNames.push_back(app + "Projects/valid.dnx");
    controls(&form).open->click();
    // The two items and the file name are the state that the failed open must leave untouched;
    // both are compared again at the end.
    QCOMPARE(form.document().tree().count(), std::size_t(2));

    const QString hostile = app + "Projects/hostile.dnx";
    QVERIFY(make(hostile));
    prompts.log.clear();
    prompts.fileNames.push_back(hostile);
    QElapsedTimer timer;
    timer.start();
    controls(&form).open->click();
    const qint64 elapsed = timer.elapsed();
    error.replace(QStringLiteral("%1"), hostile);
    // The file dialog and one error box, nothing more.
    QCOMPARE(prompts.log.size(), 2);
    QCOMPARE(prompts.log[0], "openDialog: " + app + "Projects");
    if (error.contains(hostile)) {
        QCOMPARE(prompts.log[1], error);  // nothing could be read: the file is named already
    } else {
        // The full message goes on with the file and a line number, which is not fixed here, so
        // only the start is compared. "ends the tree." becomes "ends the tree", then a line break
        // and the path.
        if (error.endsWith('.')) error.chop(1);  // the full stop now comes after the line number
        QVERIFY2(prompts.log[1].startsWith(error + "\nFile: " + hostile + ", line "),
                 qPrintable(prompts.log[1]));
    }
    QVERIFY2(elapsed < kTimeLimitMs, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    QCOMPARE(form.document().tree().count(), std::size_t(2));
    QCOMPARE(form.document().fileName(), app + "Projects/valid.dnx");
}

void HostileFilesTest::languageFileAnswersQuickly_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << Maker([](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0644) == 0; })
                          << QStringLiteral("not a regular file");
    QTest::newRow("/dev/zero") << Maker([](const QString& path) { return QFile::link("/dev/zero", path); })
                               << QStringLiteral("not a regular file");
    QTest::newRow("larger than any language file") << Bytes(QByteArray(2'000'000, '\n'))
                                                   << QStringLiteral("File too large");
}

// The window is created and usable; the language file's error is shown.
void HostileFilesTest::languageFileAnswersQuickly()
{
    QFETCH(Maker, make);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString app = dir.path() + "/";
    // Has to exist before the window does, because the constructor reads it; that is also why the
    // timer surrounds only the construction.
    QVERIFY(make(app + "Lang.ini"));
    ScriptedPrompts prompts;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<MainWindow> form = std::make_unique<MainWindow>(prompts, app);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed < kTimeLimitMs, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    // Guards the next line, since first() must not be called on an empty list.
    QVERIFY(!prompts.log.isEmpty());
    QCOMPARE(prompts.log.first(), "error: Cannot open file " + app + "Lang.ini: " + reason + ".");
    QVERIFY(controls(form).newProject->isEnabled());
}

QTEST_MAIN(HostileFilesTest)
#include "hostile_files_test.moc"
