/*
 * Exercises the file-backed registry store through real files in a temporary folder. The tests
 * write with one RegistryStore and read back through the same or a new instance on the same path,
 * then look at the raw JSON bytes and the folder entries to see what reached the disk. They also
 * put damaged files, folders and symbolic links in the store's place and compare the exact error
 * text, and the last test checks how the default path follows environment variables.
 */
#include "registry_store.h"

#include "test_env.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dendrix;
using dendrix::platform::RegistryStore;
using dendrix::test::Entries;
using dendrix::test::ReadAll;
using dendrix::test::WriteAll;

namespace {

// Gives each test its own temporary folder. Neither folder() nor path() creates anything, so a
// test that needs the Dendrix folder beforehand must make it, while the others leave that to the
// first write.
class RegistryStoreTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path() + QStringLiteral("/Dendrix"); }
    QString path() const { return folder() + QStringLiteral("/registry.json"); }

    QTemporaryDir dir_;
};

using test::ErrorText;

}  // namespace

TEST_F(RegistryStoreTest, KeepsTypedValuesAcrossInstances)
{
    // The explicit length of 7 keeps the NUL and the x after it; built from the bare literal, the
    // string would end after five bytes.
    const std::string odd("caf\xe9\xff\0x", 7);  // not UTF-8, with a NUL
    {
        // The inner scope destroys this instance before the second one opens, so the values read
        // below must have come from the file.
        RegistryStore store(path());
        store.writeString(Hive::ClassesRoot, ".dnx", "", "DNXPFile");
        // Same key and name as the line before but in another hive; both values must survive side
        // by side.
        store.writeString(Hive::CurrentUser, ".dnx", "", "other hive");
        store.writeString(Hive::ClassesRoot, "DNXPFile\\shell\\open\\command", "", "\"/a b/d\" \"%1\"");
        store.setValue(Hive::CurrentUser, "Software\\Corvane\\Dendrix_" + odd, odd, {ValueType::String, odd});
        store.setValue(Hive::CurrentUser, "K", "expand", {ValueType::ExpandString, "%HOME%\\x"});
        // The number 42 as four little-endian bytes, with the length given because three of them
        // are NUL.
        store.setValue(Hive::CurrentUser, "K", "dword", {ValueType::Dword, std::string("\x2a\0\0\0", 4)});
        store.setValue(Hive::CurrentUser, "K", "binary", {ValueType::Binary, odd});
        store.writeString(Hive::ClassesRoot, ".dnx", "", "DNXPFile again");  // replaces, never duplicates
    }
    RegistryStore store(path());
    EXPECT_EQ(store.readString(Hive::ClassesRoot, ".dnx", ""), "DNXPFile again");
    EXPECT_EQ(store.readString(Hive::CurrentUser, ".dnx", ""), "other hive");
    EXPECT_EQ(store.readString(Hive::ClassesRoot, "DNXPFile\\shell\\open\\command", ""), "\"/a b/d\" \"%1\"");
    EXPECT_EQ(store.readString(Hive::CurrentUser, "Software\\Corvane\\Dendrix_" + odd, odd), odd);
    // The text comes back with %HOME% still in it: reading an expandable string does not expand
    // it.
    EXPECT_EQ(store.readString(Hive::CurrentUser, "K", "expand"), "%HOME%\\x");
    EXPECT_EQ(store.value(Hive::CurrentUser, "K", "dword"),
              (RegistryValue{ValueType::Dword, std::string("\x2a\0\0\0", 4)}));
    EXPECT_EQ(store.value(Hive::CurrentUser, "K", "binary"), (RegistryValue{ValueType::Binary, odd}));
    // readString takes both string types but throws for Dword and Binary, whereas a missing value
    // or key, checked below, reads as an empty string without an error.
    EXPECT_EQ(ErrorText([&] { store.readString(Hive::CurrentUser, "K", "dword"); }),
              "Invalid data type for 'dword'");
    EXPECT_EQ(ErrorText([&] { store.readString(Hive::CurrentUser, "K", "binary"); }),
              "Invalid data type for 'binary'");
    EXPECT_EQ(store.readString(Hive::CurrentUser, "K", "missing"), "");
    EXPECT_EQ(store.readString(Hive::CurrentUser, "Missing", ""), "");
    // Counts in the raw file, because a duplicate entry could stay hidden behind a correct read.
    EXPECT_EQ(ReadAll(path()).count("\"DNXPFile again\""), 1);
}

TEST_F(RegistryStoreTest, KeyNamesAreOpaqueAndCaseInsensitive)
{
    RegistryStore store(path());
    // Names that would lead out of the folder, or be cut at a NUL, if they were used as paths or C
    // strings.
    const std::string keys[] = {"..\\..\\escape", "a/b/../../c", "/etc/passwd",
                                "Software\\Corvane\\Dendrix_../../x", std::string("nul\0key", 7)};
    // Each key stores its own name as the value, and all are written before the first is read, so
    // two keys falling together would show as a wrong value.
    for (const std::string& key : keys) store.writeString(Hive::CurrentUser, key, "v", key);
    for (const std::string& key : keys) EXPECT_EQ(store.readString(Hive::CurrentUser, key, "v"), key);
    EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral("registry.json")})
        << "no key became a file or folder, and neither the lock nor a temporary stayed";
    EXPECT_EQ(Entries(dir_.path()), QStringList{QStringLiteral("Dendrix")});

    store.writeString(Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1", "neverAsk2Associate", "YES");
    EXPECT_EQ(store.readString(Hive::CurrentUser, "SOFTWARE\\corvane\\dendrix_2.1", "NeverAsk2Associate"),
              "YES");
    // A third spelling of key and name must hit the same slot, so the earlier YES is replaced by
    // no.
    store.writeString(Hive::CurrentUser, "software\\CORVANE\\Dendrix_2.1", "NEVERASK2ASSOCIATE", "no");
    EXPECT_EQ(store.readString(Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1", "neverAsk2Associate"),
              "no");
    EXPECT_EQ(ReadAll(path()).count("neverAsk2Associate"), 1)
        << "the name keeps the spelling of its first write";
}

TEST_F(RegistryStoreTest, AFileThatCannotBeParsedRefusesWritesAndIsKept)
{
    // In order: an empty file, cut-off JSON, an array at the top, version 2, a foreign format
    // name, a hive that is an object where the last case has an array, and data that is not
    // base64.
    const QByteArray contents[] = {
        "",
        "{",
        "[]",
        "{\"format\": \"Dendrix registry\", \"version\": 2, \"hives\": {}}",
        "{\"format\": \"other\", \"version\": 1, \"hives\": {}}",
        "{\"format\": \"Dendrix registry\", \"version\": 1, \"hives\": {\"HKEY_CURRENT_USER\": {}}}",
        "{\"format\": \"Dendrix registry\", \"version\": 1, \"hives\": {\"HKEY_CURRENT_USER\": "
        "[{\"key\": \"Software\\\\Corvane\\\\Dendrix_2.1\", \"values\": [{\"name\": \"neverAsk2Associate\", "
        "\"type\": \"REG_SZ\", \"data\": {\"base64\": \"!!\"}}]}]}}",
    };
    for (const QByteArray& content : contents) {
        ASSERT_TRUE(WriteAll(path(), content));
        // The content is written before the store is opened on it, and each round overwrites the
        // file of the previous one.
        RegistryStore store(path());
        // Reading an unusable file is quiet and gives an empty string; only the write below
        // reports it.
        EXPECT_EQ(store.readString(Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1", "neverAsk2Associate"),
                  "")
            << content.constData();
        EXPECT_EQ(ErrorText([&] {
                      store.writeString(Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1",
                                        "neverAsk2Associate", "YES");
                  }),
                  "Failed to set data for 'neverAsk2Associate': the registry store " + path().toStdString() +
                      " cannot be read, so it is left as it is")
            << content.constData();
        // The refused write must leave the bytes as they were and no extra file next to them.
        EXPECT_EQ(ReadAll(path()), content);
        EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral("registry.json")});
    }
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeWrittenSaysWhereAndWhy)
{
    const auto cannotCreate = [](const QString& store) {
        return "Failed to set data for 'b0': the registry store " + store.toStdString() + " cannot be created there";
    };
    // A plain file stands where a parent folder would be needed, so no folder can be made below
    // it.
    ASSERT_TRUE(WriteAll(dir_.path() + QStringLiteral("/file"), "x"));
    const QString underAFilePath = dir_.path() + QStringLiteral("/file/Dendrix/registry.json");
    RegistryStore underAFile(underAFilePath);
    EXPECT_EQ(ErrorText([&] { underAFile.writeString(Hive::ClassesRoot, ".dnx", "b0", "DNXPFile"); }),
              cannotCreate(underAFilePath));

    // A folder now sits at the path of the store itself. It exists but cannot be read as a file,
    // so the message is the "cannot be read" one and not the one from cannotCreate.
    ASSERT_TRUE(QDir().mkpath(path()));
    RegistryStore aFolder(path());
    EXPECT_EQ(aFolder.readString(Hive::ClassesRoot, ".dnx", "b0"), "");
    EXPECT_EQ(ErrorText([&] { aFolder.writeString(Hive::ClassesRoot, ".dnx", "b0", "DNXPFile"); }),
              "Failed to set data for 'b0': the registry store " + path().toStdString() +
                  " cannot be read, so it is left as it is");
    // Clears the path for the link that follows; the parent folder made by mkpath stays.
    ASSERT_TRUE(QDir(path()).removeRecursively());

    // A dangling symbolic link in the store's place: the file it names cannot be made.
    ASSERT_TRUE(QFile::link(dir_.path() + QStringLiteral("/gone/registry.json"), path()));
    RegistryStore dangling(path());
    EXPECT_EQ(dangling.readString(Hive::ClassesRoot, ".dnx", "b0"), "");
    // The message names the path of the link, not its target, and the failed write must not
    // replace the link with a file.
    EXPECT_EQ(ErrorText([&] { dangling.writeString(Hive::ClassesRoot, ".dnx", "b0", "DNXPFile"); }),
              cannotCreate(path()));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
}

TEST_F(RegistryStoreTest, AStoreReachedThroughALinkReplacesTheLinkedFile)
{
    const QString real = dir_.path() + QStringLiteral("/dotfiles/registry.json");
    RegistryStore(real).writeString(Hive::ClassesRoot, ".dnx", "", "before");
    // QFile::link does not create parent folders, so the one that holds the link is made first.
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::link(real, path()));

    // Writes through the link. The link must still be one afterwards, and the new value must be
    // found when the target is opened by its own path.
    RegistryStore(path()).writeString(Hive::ClassesRoot, ".dnx", "", "after");
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(RegistryStore(real).readString(Hive::ClassesRoot, ".dnx", ""), "after");
}

TEST(RegistryStoreLocation, FollowsTheEnvironment)
{
    test::ScopedEnv env;
    // This variable gives the whole file path, while the two below give a folder to which the rest
    // is added.
    env.set("DENDRIX_REGISTRY", QStringLiteral("/tmp/elsewhere/r.json"));
    EXPECT_EQ(RegistryStore::DefaultPath(), QStringLiteral("/tmp/elsewhere/r.json"));
    env.unset("DENDRIX_REGISTRY");
    env.set("XDG_CONFIG_HOME", QStringLiteral("/tmp/cfg"));
    EXPECT_EQ(RegistryStore::DefaultPath(), QStringLiteral("/tmp/cfg/Dendrix/registry.json"));
    // A relative XDG_CONFIG_HOME is not used; the path falls back to .config below HOME.
    env.set("XDG_CONFIG_HOME", QStringLiteral("relative/cfg"));
    env.set("HOME", QStringLiteral("/tmp/home"));
    EXPECT_EQ(RegistryStore::DefaultPath(), QStringLiteral("/tmp/home/.config/Dendrix/registry.json"));
}
