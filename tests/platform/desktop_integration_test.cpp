/*
 * The tests drive DesktopIntegration inside a throwaway home folder and check three text helpers
 * against tables of literal input and output. The fixture redirects the environment into a
 * temporary folder before each test body, so the tools that a test starts read and write there. A
 * shell script stands in for the editor and leaves its start-up arguments in a file, which the
 * test then reads back. Some tests need the real desktop tools and skip without them, while others
 * point PATH at a folder of small scripts to force one failure at a time. PATH and XDG_DATA_HOME
 * must therefore be set before the registration they are meant to affect.
 */
#include "desktop_integration.h"

#include "errors.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace dendrix;
using namespace dendrix::platform;
using dendrix::test::ReadAll;
using dendrix::test::RunProgram;
using dendrix::test::WriteAll;

namespace {

const QString kType = QLatin1String(DesktopIntegration::kMimeType);
const QString kId = QLatin1String(DesktopIntegration::kDesktopFileId);

// A stand-in for the editor: records the path it was started as and its arguments.
const QByteArray kStub = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$DENDRIX_STUB_OUT\"\n";

// A user of a plain desktop: fresh HOME and XDG folders, xdg-utils in its generic mode.
class DesktopTest : public ::testing::Test {
protected:
    // A failed ASSERT here leaves only SetUp, but GoogleTest then does not run the test body
    // either, so no test works with an invalid folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        test::UsePlainDesktop(env_, dir_.path(), QStringLiteral("/usr/share"));
        // The variable reaches the stub by inheritance through whichever tool starts it, so the
        // script text can stay the same for every temporary folder.
        env_.set("DENDRIX_STUB_OUT", path("stub-out"));
        // Keeps GIO on its built-in local file access, so opening a file does not depend on a
        // running gvfs service.
        env_.set("GIO_USE_VFS", QStringLiteral("local"));
    }

    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }
    // Lets the tests pass plain literals. The bytes are taken as UTF-8, then joined by the
    // overload above.
    QString path(const char* relative) const { return path(QString::fromUtf8(relative)); }

    // The first of the tools that is not installed, or an empty text. GTEST_SKIP only leaves the
    // function it is in, so the test itself skips on the answer.
    static QString MissingTool(const QStringList& tools)
    {
        for (const QString& tool : tools) {
            // The search uses the current PATH, so a test has to ask before it narrows PATH to its
            // own folder.
            if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
        }
        return QString();
    }

    // Returns the full path, which is both what DesktopIntegration gets and what the stub later
    // reports as its first line. The check inside is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString stub(const QString& relative)
    {
        const QString program = path(relative);
        EXPECT_TRUE(WriteAll(program, kStub, true));
        return program;
    }

    // What the stub recorded: its own path, then its arguments; waits for a started program.
    QStringList stubRun(int timeoutMs = 10000)
    {
        // An opener may return before the program it started has run, so the file is polled every
        // 20 ms. On a timeout the function still goes on, and the caller's comparison reports the
        // failure.
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(path("stub-out")) && timer.elapsed() < timeoutMs) QThread::msleep(20);
        // The shell creates the output file when it sets up the redirection, before printf has
        // written to it. Without this pause the read could catch an empty file.
        QThread::msleep(50);
        QStringList lines = QString::fromUtf8(ReadAll(path("stub-out"))).split(QLatin1Char('\n'));
        // The stub ends each line with a newline, so "a\nb\n" splits into "a", "b" and an empty
        // text, which goes. An empty record also splits into one empty text and so becomes an
        // empty list.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // Trimming drops the newline after the answer so that it compares equal to a bare type or file
    // name. A failing exit code is noted as a test failure, yet the output is still returned.
    static QString XdgMime(const QStringList& arguments)
    {
        const auto result = RunProgram(QStringLiteral("xdg-mime"), arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return QString::fromUtf8(result.out).trimmed();
    }

    // Turns the outcome into text so that one EXPECT_EQ covers both the throw and its message. A
    // registration that unexpectedly succeeds shows up as "(no error)". Exceptions of other types
    // pass through and fail the test.
    static std::string ErrorOf(DesktopIntegration& desktop)
    {
        try {
            desktop.registerFileType();
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }

    // Declared before env_ and so destroyed after it: the folder still exists while the
    // environment object is torn down.
    QTemporaryDir dir_;
    test::ScopedEnv env_;
};

}  // namespace

TEST(DesktopExec, QuotesAndEscapesOnlyWhereTheRulesAsk)
{
    // Two layers of escaping meet here. One backslash in the path becomes four in the entry:
    // reading the value as a string halves them to two, and undoing the quoted argument leaves
    // one. A dollar sign gets two backslashes by the same path. A tab needs only the string layer,
    // a blank or an apostrophe only the quotes, and a percent sign is doubled without needing
    // quotes. The %f stays outside the quotes.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/usr/bin/dendrix"), QStringLiteral("/usr/bin/dendrix %f")},
        {QStringLiteral("/opt/Dendrix 2/dendrix"), QStringLiteral("\"/opt/Dendrix 2/dendrix\" %f")},
        {QStringLiteral("/opt/100%/dendrix"), QStringLiteral("/opt/100%%/dendrix %f")},
        {QStringLiteral("/o/it's"), QStringLiteral("\"/o/it's\" %f")},
        {QStringLiteral("/o/\"q\"$`x`"), QStringLiteral("\"/o/\\\\\"q\\\\\"\\\\$\\\\`x\\\\`\" %f")},
        {QStringLiteral("/o/back\\slash"), QStringLiteral("\"/o/back\\\\\\\\slash\" %f")},
        {QStringLiteral("/o/tab\there"), QStringLiteral("\"/o/tab\\there\" %f")},
        {QStringLiteral("/o/\u00e4\u00f6\u00fc"), QStringLiteral("/o/\u00e4\u00f6\u00fc %f")},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(DesktopExecValue(program), exec) << program.toStdString();
}

TEST(MimeAppsList, OnlyTheTypesDefaultLineChanges)
{
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    // Kept short so that "application/x-tt" in the table begins with the same text. A match by
    // prefix instead of by whole key would overwrite that line.
    const QString type = QStringLiteral("application/x-t");
    const QString id = QStringLiteral("ours.desktop");
    // Some rules are visible only in the data. Replacing a line drops its other programs and the
    // blanks around "=", so "application/x-t = other.desktop;more.desktop;" ends as a single
    // entry. A last line without a newline gets one before the new line follows, and the new line
    // takes the line ending already in use.
    const Case cases[] = {
        {"no file", "", "[Default Applications]\napplication/x-t=ours.desktop;\n"},
        {"no defaults group", "[Added Associations]\ntext/plain=ed.desktop;\n",
         "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default "
         "Applications]\napplication/x-t=ours.desktop;\n"},
        {"replaces only our line, in the defaults group only",
         "# mine\n[Added Associations]\napplication/x-t=a.desktop;\n\n[Default Applications]\n"
         "text/html=web.desktop\napplication/x-t = other.desktop;more.desktop;\ntext/plain=ed.desktop;\n",
         "# mine\n[Added Associations]\napplication/x-t=a.desktop;\n\n[Default Applications]\n"
         "text/html=web.desktop\napplication/x-t=ours.desktop;\ntext/plain=ed.desktop;\n"},
        {"added at the end of the group, before its blank lines",
         "[Default Applications]\ntext/html=web.desktop\n\n[Removed Associations]\nx/y=z.desktop\n",
         "[Default Applications]\ntext/html=web.desktop\napplication/x-t=ours.desktop;\n\n"
         "[Removed Associations]\nx/y=z.desktop\n"},
        {"a later duplicate goes",
         "[Default Applications]\napplication/x-t=a;\n[Default Applications]\napplication/x-t=b;\n",
         "[Default Applications]\napplication/x-t=ours.desktop;\n[Default Applications]\n"},
        {"a longer type is another key", "[Default Applications]\napplication/x-tt=a;",
         "[Default Applications]\napplication/x-tt=a;\napplication/x-t=ours.desktop;\n"},
        {"CR LF lines stay CR LF", "[Default Applications]\r\ntext/html=web.desktop\r\n",
         "[Default Applications]\r\ntext/html=web.desktop\r\napplication/x-t=ours.desktop;\r\n"},
        {"a commented-out line is not ours", "[Default Applications]\n#application/x-t=old;\n",
         "[Default Applications]\n#application/x-t=old;\napplication/x-t=ours.desktop;\n"},
    };
    for (const Case& c : cases) {
        const QByteArray after = WithDefaultApplication(c.before, type, id);
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(DefaultApplicationIn(after, type), id) << c.what;
        // Registration can run repeatedly, so the edit must recognise its own line and not add a
        // second one.
        EXPECT_EQ(WithDefaultApplication(after, type, id), after)
            << c.what << ": applying twice changes nothing";
    }
    // Reading accepts blanks around "=" and answers with the first program of the list, here
    // b.desktop out of two.
    EXPECT_EQ(DefaultApplicationIn("[Default Applications]\napplication/x-t = b.desktop;c.desktop\n", type),
              QStringLiteral("b.desktop"));
    // An association in another group is not a default. QString compares null and empty as equal,
    // so either answer passes.
    EXPECT_EQ(DefaultApplicationIn("[Added Associations]\napplication/x-t=b.desktop\n", type), QString());
}

TEST_F(DesktopTest, RegistersTheTypeTheEntryAndTheDefaultWithXdgUtils)
{
    if (const QString missing = MissingTool({"xdg-mime", "update-mime-database", "update-desktop-database", "mimetype",
                                                 "desktop-file-validate"});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    const QString program = stub(QStringLiteral("app/dendrix"));
    DesktopIntegration desktop(program);
    EXPECT_FALSE(desktop.isDefaultHandler());

    // Everything below reads the state left by this call, through the real tools as well as
    // through the object itself.
    desktop.registerFileType();

    EXPECT_EQ(XdgMime({"query", "default", kType}), kId);
    // The file name pattern has to match in both cases, as project files may carry an upper-case
    // extension.
    for (const char* name : {"site.dnx", "SITE.DNX"}) {
        ASSERT_TRUE(WriteAll(path(name), "Dendrix Project File\r\n2000\r\n"));
        EXPECT_EQ(XdgMime({"query", "filetype", path(name)}), kType) << name;
    }
    const auto validation = RunProgram(QStringLiteral("desktop-file-validate"), {desktop.desktopEntryPath()});
    EXPECT_EQ(validation.exitCode, 0) << validation.out.constData();
    EXPECT_TRUE(desktop.isDefaultHandler());

    // This object is never registered. It finds the same entry as the default, but that entry
    // starts the first stub, so comparing the entry's name alone would give the wrong answer.
    DesktopIntegration elsewhere(stub(QStringLiteral("other copy/dendrix")));
    EXPECT_FALSE(elsewhere.isDefaultHandler()) << "the entry runs another copy";

    // The rival entry is written first so that the default set below names an entry that exists
    // and claims the type.
    ASSERT_TRUE(WriteAll(path("data/applications/editor.desktop"),
                         "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true %f\nMimeType=" +
                             kType.toUtf8() + ";\n"));
    XdgMime({"default", "editor.desktop", kType});
    EXPECT_FALSE(desktop.isDefaultHandler()) << "the user chose another program";
    // Registering again takes the default back from the other program.
    desktop.registerFileType();
    EXPECT_TRUE(desktop.isDefaultHandler());
}

TEST_F(DesktopTest, XdgOpenStartsTheProgramWithTheFile)
{
    if (const QString missing = MissingTool({"xdg-open", "xdg-mime", "update-mime-database", "mimetype"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    const QString program = stub(QStringLiteral("app/dendrix"));
    // The temporary object may go at once, since the registration lives on in the files it wrote.
    DesktopIntegration(program).registerFileType();
    ASSERT_TRUE(WriteAll(path("my site.dnx"), "Dendrix Project File\r\n"));

    env_.set("DISPLAY", QStringLiteral(":99"));  // xdg-open asks the desktop only with a display
    const auto opened = RunProgram(QStringLiteral("xdg-open"), {path("my site.dnx")});
    EXPECT_EQ(opened.exitCode, 0) << opened.err.constData();
    // Exactly two lines are expected: the program, then the file. Had the blank in "my site.dnx"
    // split the name, there would be three.
    EXPECT_EQ(stubRun(), (QStringList{program, path("my site.dnx")}));
}

// xdg-utils' generic mode cannot run a quoted program path, so GLib (what GNOME's file manager
// and xdg-open there use) shows that the entry runs such a program with the file. GLib 2.74
// looks the program up before undoing "%%", so a program path holding "%" is only validated.
TEST_F(DesktopTest, APathWithBlanksQuotesAndPercentStillRunsTheProgram)
{
    if (const QString missing = MissingTool({"gio", "update-mime-database", "update-desktop-database", "desktop-file-validate"});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    // The flag tells whether GLib is also asked to start the program. Where it is false, the round
    // ends after the validation and the handler check.
    const std::pair<QString, bool> folders[] = {
        {QStringLiteral("My Programs/Dendrix 2.1"), true},
        {QStringLiteral("it's \"quoted\" $HOME `id` back\\slash #(;)&|<>*?~ \u00e4"), true},
        {QStringLiteral("100%f done"), false},
    };
    for (const auto& [folder, glibCanRun] : folders) {
        // A record left by the previous round would end the wait in stubRun at once and be
        // compared with the wrong program.
        QFile::remove(path("stub-out"));
        const QString program = stub(folder + QStringLiteral("/dendrix"));
        DesktopIntegration desktop(program);
        desktop.registerFileType();

        const auto validation =
            RunProgram(QStringLiteral("desktop-file-validate"), {desktop.desktopEntryPath()});
        EXPECT_EQ(validation.exitCode, 0) << validation.out.constData();
        // The validator can print hints and still exit with 0, so the exit code alone would let
        // them pass.
        EXPECT_EQ(validation.out + validation.err, QByteArray()) << "not even a hint";
        EXPECT_TRUE(desktop.isDefaultHandler()) << folder.toStdString();
        if (!glibCanRun) continue;

        // The "%f" in the project's own name must arrive unchanged: it is text put in for the
        // placeholder, not a placeholder to expand again.
        ASSERT_TRUE(WriteAll(path("a project %f.dnx"), "Dendrix Project File\r\n"));
        const auto opened =
            RunProgram(QStringLiteral("gio"), {QStringLiteral("open"), path("a project %f.dnx")});
        EXPECT_EQ(opened.exitCode, 0) << opened.err.constData();
        EXPECT_EQ(stubRun(), (QStringList{program, path("a project %f.dnx")})) << folder.toStdString();
    }
}

TEST_F(DesktopTest, WithoutXdgMimeOnlyOurLineOfMimeappsListChanges)
{
    // The type appears in two groups on purpose. Only the line under the defaults may change,
    // while the comment, the other type and the added association must survive byte for byte.
    const QByteArray before = "# hand-edited\n[Default Applications]\ntext/html=firefox.desktop\n" +
                              kType.toUtf8() + "=old.desktop;\n\n[Added Associations]\n" + kType.toUtf8() +
                              "=old.desktop;\n";
    ASSERT_TRUE(WriteAll(path("config/mimeapps.list"), before));
    const QString program = stub(QStringLiteral("app/dendrix"));
    const QString realPath = qEnvironmentVariable("PATH");
    // That folder is never created, so a search for any tool finds nothing and the registration
    // has to edit the list itself.
    env_.set("PATH", path("empty-bin"));  // no xdg-mime, no database tools
    DesktopIntegration desktop(program);

    desktop.registerFileType();

    QByteArray expected = before;
    // The blank line in the pattern picks the right place. The defaults line is followed by one,
    // whereas the same text under the added associations ends the file with a single newline and
    // does not match.
    expected.replace(kType.toUtf8() + "=old.desktop;\n\n", kType.toUtf8() + "=" + kId.toUtf8() + ";\n\n");
    EXPECT_EQ(ReadAll(path("config/mimeapps.list")), expected);
    // No temporary or backup file may stay beside the list.
    EXPECT_EQ(test::Entries(path("config")), QStringList{QStringLiteral("mimeapps.list")});
    EXPECT_TRUE(desktop.isDefaultHandler());
    EXPECT_EQ(ReadAll(desktop.desktopEntryPath()), desktop.desktopEntryText());
    EXPECT_EQ(ReadAll(desktop.mimePackagePath()), desktop.mimePackageText());

    // The real tool can be found again only with the old PATH, and it then confirms the hand-made
    // edit.
    env_.set("PATH", realPath);
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        EXPECT_EQ(XdgMime({"query", "default", kType}), kId) << "xdg-utils reads the line the same way";
    }
}

TEST_F(DesktopTest, AFailingStepStopsWithAClearError)
{
    const QString program = stub(QStringLiteral("app/dendrix"));
    const QString bin = path("bin");
    // PATH holds only this folder, so just the scripts placed in it can be found. They are added
    // one by one, and the tools still absent are passed over without an error. The expected
    // messages also fix the order: both database tools run before xdg-mime, whose failing script
    // stays in place throughout.
    env_.set("PATH", bin);

    ASSERT_TRUE(
        WriteAll(bin + QStringLiteral("/xdg-mime"), "#!/bin/sh\necho 'no such desktop' >&2\nexit 3\n", true));
    DesktopIntegration desktop(program);
    EXPECT_EQ(
        ErrorOf(desktop),
        "\"xdg-mime default corvane-dendrix.desktop application/x-dendrix-project\" failed with exit code 3: "
        "no such desktop");
    EXPECT_FALSE(desktop.isDefaultHandler());

    // The exec lets sleep take the place of the shell, so ending the process leaves no child
    // behind. The path to sleep is absolute because PATH no longer leads to it.
    ASSERT_TRUE(
        WriteAll(bin + QStringLiteral("/update-mime-database"), "#!/bin/sh\nexec /bin/sleep 20\n", true));
    // The limit is in milliseconds: 300 here gives the "0.3 seconds" in the message.
    DesktopIntegration slow(program, {300});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ErrorOf(slow), "\"update-mime-database " + path("data/mime").toStdString() +
                                 "\" did not finish within 0.3 seconds");
    // Far below the 20 seconds of the script, so passing shows that the wait was cut short, with
    // ample room for a slow machine.
    EXPECT_LT(timer.elapsed(), 5000);
    // Left in place, it would stop the next registration before update-desktop-database gets its
    // turn.
    QFile::remove(bin + QStringLiteral("/update-mime-database"));

    // The script ends itself by a signal instead of an exit code, which must be reported as a
    // crash.
    ASSERT_TRUE(WriteAll(bin + QStringLiteral("/update-desktop-database"), "#!/bin/sh\nkill -9 $$\n", true));
    EXPECT_EQ(ErrorOf(desktop),
              "\"update-desktop-database " + path("data/applications").toStdString() + "\" crashed");

    ASSERT_TRUE(WriteAll(path("blocked"), "a file, not a folder"));
    // The object was built before this change, yet the error names the new folder: the location is
    // looked up at the time of the call. The package file comes before any tool, so the scripts do
    // not run.
    env_.set("XDG_DATA_HOME", path("blocked"));
    EXPECT_EQ(ErrorOf(desktop),
              "Cannot create file " + path("blocked/mime/packages/corvane-dendrix.xml").toStdString());
}

// Placeholders inside a path or a tool's message stay as they are.
TEST_F(DesktopTest, APercentSignInAPathIsShownAsItIs)
{
    const QString bin = path("bin");
    env_.set("PATH", bin);
    // Chained QString::arg calls would take the "%2" in this folder name, or the "%1" and "%3" in
    // the script's message, for slots still to be filled.
    env_.set("XDG_DATA_HOME", path("data%2z"));
    ASSERT_TRUE(WriteAll(bin + QStringLiteral("/update-mime-database"), "#!/bin/sh\necho 'bad %1 %3' >&2\nexit 3\n", true));
    DesktopIntegration desktop(stub(QStringLiteral("app/dendrix")));
    EXPECT_EQ(ErrorOf(desktop), "\"update-mime-database " + path("data%2z/mime").toStdString() +
                                    "\" failed with exit code 3: bad %1 %3");
}

TEST_F(DesktopTest, AnUnreadableMimeappsListIsNotReplaced)
{
    // Opening a folder as a file fails even for root, which would not hold for a file with its
    // permissions removed.
    ASSERT_TRUE(QDir().mkpath(path("config/mimeapps.list")));  // a folder where the list should be
    env_.set("PATH", path("empty-bin"));
    DesktopIntegration desktop(stub(QStringLiteral("app/dendrix")));
    // A list that exists but cannot be read must raise an error. Treating it like a missing one
    // would start from empty text and lose the user's other defaults.
    EXPECT_EQ(ErrorOf(desktop), "Cannot open file " + path("config/mimeapps.list").toStdString());
    EXPECT_TRUE(QFileInfo(path("config/mimeapps.list")).isDir());
}
