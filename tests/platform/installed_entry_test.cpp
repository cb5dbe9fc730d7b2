// The package's desktop entry and MIME package, as the build fills them in, installed into a
// temporary system data folder: the start-up offer is needed only while the desktop's default
// for project files is not the installed program.
#include "desktop_integration.h"
#include "file_association.h"
#include "memory_registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace dendrix;
using namespace dendrix::platform;
using dendrix::test::RunProgram;
using dendrix::test::WriteAll;

namespace {

const QString kType = QLatin1String(DesktopIntegration::kMimeType);
const QString kInstalledId = QLatin1String(DesktopIntegration::kInstalledDesktopFileId);

class InstalledEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        test::UsePlainDesktop(env_, dir_.path(), path("usr/share"));
        env_.set("PATH", path("usr/bin") + QLatin1Char(':') + qEnvironmentVariable("PATH"));

        ASSERT_TRUE(WriteAll(installed_, "#!/bin/sh\n", true));
        const QString metadata = QStringLiteral(DENDRIX_METADATA_DIR "/");
        for (const auto& [from, to] :
             {std::pair{kInstalledId, QStringLiteral("applications/") + kInstalledId},
              std::pair{QStringLiteral(DENDRIX_APP_ID ".xml"),
                        QStringLiteral("mime/packages/" DENDRIX_APP_ID ".xml")}}) {
            const QByteArray bytes = test::ReadAll(metadata + from);
            ASSERT_FALSE(bytes.isEmpty()) << "the build fills in " << from.toStdString();
            ASSERT_TRUE(WriteAll(path("usr/share/") + to, bytes));
        }
        // What dpkg's triggers run when the package is installed.
        run("update-mime-database", {path("usr/share/mime")});
        run("update-desktop-database", {path("usr/share/applications")});
    }

    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }
    QString path(const char* relative) const { return path(QString::fromUtf8(relative)); }

    static QString run(const char* program, const QStringList& arguments)
    {
        const auto result = RunProgram(QString::fromUtf8(program), arguments);
        EXPECT_EQ(result.exitCode, 0) << program << ": " << result.err.constData();
        return QString::fromUtf8(result.out).trimmed();
    }

    bool needsAssociation(const QString& program)
    {
        MemoryRegistry registry;  // nothing registered per user
        DesktopIntegration desktop(program);
        return FileAssociation(registry, program.toStdString(), &desktop).needsAssociation();
    }

    QTemporaryDir dir_;
    test::ScopedEnv env_;
    const QString installed_ = path("usr/bin/dendrix");
};

}  // namespace

TEST_F(InstalledEntry, TheDesktopKnowsProjectFilesBeforeTheFirstStart)
{
    ASSERT_TRUE(WriteAll(path("site.dnx"), "Dendrix Project File\r\n2000\r\n"));
    EXPECT_EQ(run("xdg-mime", {"query", "filetype", path("site.dnx")}), kType);
    EXPECT_EQ(run("xdg-mime", {"query", "default", kType}), kInstalledId);

    EXPECT_TRUE(DesktopIntegration(installed_).installedEntryIsDefault());
    EXPECT_FALSE(needsAssociation(installed_)) << "no offer for the installed program";

    // The same program reached through a link is still this program.
    ASSERT_TRUE(QFile::link(path("usr/bin"), path("linked")));
    EXPECT_FALSE(needsAssociation(path("linked/dendrix")));

    // A second copy elsewhere (a portable folder) is not what the entry runs.
    ASSERT_TRUE(WriteAll(path("portable/dendrix"), "#!/bin/sh\n", true));
    EXPECT_FALSE(DesktopIntegration(path("portable/dendrix")).installedEntryIsDefault());
    EXPECT_TRUE(needsAssociation(path("portable/dendrix")));
}

TEST_F(InstalledEntry, OfferedAgainWhenTheDefaultIsAnotherProgram)
{
    // The user chose another program for project files.
    ASSERT_TRUE(WriteAll(path("data/applications/editor.desktop"),
                         "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true %f\nMimeType=" +
                             kType.toUtf8() + ";\n"));
    run("xdg-mime", {"default", "editor.desktop", kType});
    EXPECT_FALSE(DesktopIntegration(installed_).installedEntryIsDefault());
    EXPECT_TRUE(needsAssociation(installed_));
}

TEST_F(InstalledEntry, AnEntryOfThatNameRunningAnotherProgramDoesNotCount)
{
    // The user's own entry of the same name hides the package's and runs something else.
    ASSERT_TRUE(WriteAll(path("data/applications/") + kInstalledId,
                         "[Desktop Entry]\nType=Application\nName=Other\nExec=\"/bin/true\" %f\nMimeType=" +
                             kType.toUtf8() + ";\n"));
    run("update-desktop-database", {path("data/applications")});
    EXPECT_FALSE(DesktopIntegration(installed_).installedEntryIsDefault());
    EXPECT_TRUE(needsAssociation(installed_));
}
