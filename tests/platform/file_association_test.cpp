/*
 * The tests check how FileAssociation combines the registry entries with an optional desktop
 * registration. Most of them use a registry held in memory and a fake desktop that looks at the
 * same registry, so the order of the two steps can be read from the write count. The last two
 * build the object through ForCurrentUser, with the environment first redirected to a temporary
 * folder, and check what reaches the store file and the desktop. The association needs renewing as
 * soon as either side no longer points to the program.
 */
#include "file_association.h"

#include "association.h"
#include "desktop_integration.h"
#include "memory_registry.h"
#include "registry_store.h"
#include "test_env.h"
#include "test_support.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <vector>

using namespace dendrix;
using namespace dendrix::platform;

namespace {

const char kExe[] = "/opt/dendrix/dendrix";

// Notes how many registry writes had happened when it was asked to register.
class FakeDesktop : public DesktopRegistration {
public:
    // Keeps a reference, so the registry has to outlive the fake; the tests declare it first.
    explicit FakeDesktop(const MemoryRegistry& registry) : registry_(registry) {}
    void registerFileType() override
    {
        // Noted before the possible throw, so a failed attempt is counted too.
        calls.push_back(registry_.writes().size());
        // Leaves isDefault untouched, so after a failure the desktop still reports another
        // program.
        if (fail) throw Error("\"xdg-mime\" failed with exit code 1");
        isDefault = true;
    }
    // Two answers are enough here: the user's own entry counts as registered, and Other makes
    // needsAssociation true.
    Handler defaultHandler() override { return isDefault ? Handler::UserEntry : Handler::Other; }

    std::vector<size_t> calls;
    bool fail = false;
    bool isDefault = false;

private:
    const MemoryRegistry& registry_;
};

using test::ErrorText;

}  // namespace

TEST(FileAssociation, RegistersTheRegistryEntriesThenTheDesktop)
{
    MemoryRegistry registry;
    FakeDesktop desktop(registry);
    FileAssociation association(registry, kExe, &desktop);
    EXPECT_TRUE(association.needsAssociation());

    association.registerFileType();
    EXPECT_EQ(registry.writes().size(), 3u);
    // The braces make a vector with the single element 3, not three zeros: one call, made when
    // three writes had been recorded.
    EXPECT_EQ(desktop.calls, std::vector<size_t>{3}) << "the desktop comes after the three entries";
    EXPECT_FALSE(association.needsAssociation());

    desktop.isDefault = false;  // the user picked another program on the desktop
    EXPECT_TRUE(association.needsAssociation());
    EXPECT_FALSE(FileAssociation(registry, kExe).needsAssociation())
        << "without a desktop only the registry counts";
}

TEST(FileAssociation, TheFirstFailingStepEndsRegistration)
{
    MemoryRegistry registry;
    FakeDesktop desktop(registry);
    FileAssociation association(registry, kExe, &desktop);

    registry.lockKey(Hive::ClassesRoot, "DNXPFile");
    // The empty name in the message is the key's default value, which is written without a name.
    EXPECT_EQ(ErrorText([&] { association.registerFileType(); }), "Failed to set data for ''");
    EXPECT_EQ(registry.writes().size(), 1u);
    EXPECT_TRUE(desktop.calls.empty()) << "the desktop is not touched after a failed registry write";

    // A second registry is needed because the first one stays locked.
    MemoryRegistry writable;
    FakeDesktop failing(writable);
    failing.fail = true;
    FileAssociation second(writable, kExe, &failing);
    EXPECT_EQ(ErrorText([&] { second.registerFileType(); }), "\"xdg-mime\" failed with exit code 1");
    EXPECT_EQ(writable.writes().size(), 3u) << "entries written before stay";
    // All three registry entries are in place, so it is the desktop's answer alone that keeps the
    // association incomplete.
    EXPECT_TRUE(second.needsAssociation());
}

TEST(FileAssociation, TheNeverAskFlagFollowsTheVersionText)
{
    MemoryRegistry registry;
    FileAssociation association(registry, kExe);
    EXPECT_FALSE(association.neverAsk("2.1"));
    association.writeNeverAsk("2.1");
    EXPECT_TRUE(association.neverAsk("2.1"));
    // The stored text is compared with the version asked about, so a refusal given for 2.1 does
    // not silence the question in 2.2.
    EXPECT_FALSE(association.neverAsk("2.2"));

    // The lock on the parent key also blocks the flag stored below it, and the failed write must
    // surface as an error.
    registry.lockKey(Hive::CurrentUser, "Software");
    EXPECT_EQ(ErrorText([&] { association.writeNeverAsk("2.2"); }),
              "Failed to set data for 'neverAsk2Associate'");
}

// The whole chain for one user: the store file and the desktop, in temporary folders.
TEST(FileAssociation, ForCurrentUserKeepsEverythingInTheUsersFolders)
{
    // The macro returns from the test itself because the loop sits directly in its body.
    for (const char* tool : {"xdg-mime", "update-mime-database", "update-desktop-database"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing";
    }
    QTemporaryDir dir;
    test::ScopedEnv env;
    test::UsePlainDesktop(env, dir.path(), QStringLiteral("/usr/share"));
    // A value inherited from the calling shell would move the store away from the config folder
    // that is checked below.
    env.unset("DENDRIX_REGISTRY");
    const QString program = dir.path() + QStringLiteral("/app/dendrix");
    ASSERT_TRUE(test::WriteAll(program, "#!/bin/sh\n", true));

    const auto association = FileAssociation::ForCurrentUser(program.toStdString());
    EXPECT_TRUE(association->needsAssociation());
    association->registerFileType();
    association->writeNeverAsk("2.1");
    EXPECT_FALSE(association->needsAssociation());
    EXPECT_TRUE(association->neverAsk("2.1"));

    // Opening a separate store on the same file shows that the command reached the disk, not just
    // the association's memory.
    RegistryStore store(dir.path() + QStringLiteral("/config/Dendrix/registry.json"));
    EXPECT_EQ(store.readString(Hive::ClassesRoot, "DNXPFile\\shell\\open\\command", ""),
              AssociationCommand(program.toStdString()));

    // Only the desktop's default changes here. The registry entries stay complete, so the desktop
    // alone turns the answer back to true.
    const auto chosen = test::RunProgram(QStringLiteral("xdg-mime"),
                                         {QStringLiteral("default"), QStringLiteral("vim.desktop"),
                                          QLatin1String(DesktopIntegration::kMimeType)});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.constData();
    EXPECT_TRUE(association->needsAssociation()) << "the desktop no longer opens projects with us";
}

TEST(FileAssociation, APathThatIsNotUtf8CannotReachTheDesktop)
{
    QTemporaryDir dir;
    test::ScopedEnv env;
    env.set("DENDRIX_REGISTRY", dir.path() + QStringLiteral("/registry.json"));
    env.set("XDG_DATA_HOME", dir.path() + QStringLiteral("/data"));
    // The byte E9 is an accented letter in Latin-1. In UTF-8 it would have to start a longer
    // sequence, which the slash after it breaks. Building the association still succeeds, and only
    // registering reports the problem.
    const auto association = FileAssociation::ForCurrentUser("/opt/caf\xe9/dendrix");
    EXPECT_EQ(ErrorText([&] { association->registerFileType(); }),
              "Cannot register /opt/caf\xe9/dendrix with the desktop: its path is not valid UTF-8");
    // The registry step comes first and works on raw bytes, so its entry is already written when
    // the desktop step refuses.
    EXPECT_EQ(association->registry().readString(Hive::ClassesRoot, "DNXPFile\\shell\\open\\command", ""),
              "\"/opt/caf\xe9/dendrix\" \"%1\"")
        << "the registry keeps the bytes";
    // The refusal comes before the first desktop file is written, so not even the data folder
    // appears.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/data")));
}
