/*
 * Checks how project files are tied to the program through registry entries, using an in-memory
 * registry. NeedsAssociation reads the entries RegisterFileType writes and decides whether to
 * offer registration; NeverAskSet and WriteNeverAsk handle the user's refusal, kept per version.
 * MemoryRegistry logs the writes made by the code under test and can lock keys, so the tests can
 * check order and failures as well as results.
 */
#include "association.h"
#include "memory_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace dendrix;

namespace {

// The blank in the path shows why the command has to quote the program.
const char kExe[] = "/opt/Dendrix 2/dendrix";
const char kCommandKey[] = "DNXPFile\\shell\\open\\command";

RegistryValue Sz(const std::string& text)
{
    return {ValueType::String, text};
}

void ExpectError(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        // FAIL records the failure and returns without throwing, so the handler below does not see
        // it. An exception that is not an Error passes through to the test framework.
        FAIL() << "expected \"" << text << "\"";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), text);
    }
}

}  // namespace

TEST(Association, TextsOfTheCommandAndTheNeverAskKey)
{
    // Both parts are quoted, so a project path with blanks also arrives as one argument.
    EXPECT_EQ(AssociationCommand(kExe), "\"/opt/Dendrix 2/dendrix\" \"%1\"");
    EXPECT_EQ(NeverAskKey("2.1"), "Software\\Corvane\\Dendrix_2.1");
    EXPECT_EQ(NeverAskKey(""), "Software\\Corvane\\Dendrix_");
}

TEST(Association, NeedsAssociationUnlessTheCommandIsExactlyOurs)
{
    struct Case {
        const char* what;
        std::optional<RegistryValue> extension;
        std::optional<RegistryValue> command;
        bool needs;
    };
    const std::string ours = AssociationCommand(kExe);
    // The answer is false only when .dnx names DNXPFile and the command equals ours byte for byte.
    // The rows break one condition at a time, after the case with nothing registered.
    const Case cases[] = {
        {"nothing registered", std::nullopt, std::nullopt, true},
        {"registered to us", Sz("DNXPFile"), Sz(ours), false},
        {"an expandable string reads as text", Sz("DNXPFile"), RegistryValue{ValueType::ExpandString, ours},
         false},
        {"command key missing", Sz("DNXPFile"), std::nullopt, true},
        {"our program at another place", Sz("DNXPFile"), Sz(AssociationCommand("/usr/bin/dendrix")), true},
        {"command differs only in case", Sz("DNXPFile"), Sz("\"/opt/dendrix 2/dendrix\" \"%1\""), true},
        {"command with a trailing blank", Sz("DNXPFile"), Sz(ours + " "), true},
        {"extension mapped to another type", Sz("OtherFile"), Sz(ours), true},
        {"type name differs only in case", Sz("dnxpfile"), Sz(ours), true},
    };
    for (const Case& c : cases) {
        MemoryRegistry registry;
        // An empty optional leaves the key out altogether, which is different from storing an
        // empty text.
        if (c.extension) registry.setValue(Hive::ClassesRoot, ".dnx", "", *c.extension);
        if (c.command) registry.setValue(Hive::ClassesRoot, kCommandKey, "", *c.command);
        EXPECT_EQ(NeedsAssociation(registry, kExe), c.needs) << c.what;
    }
}

TEST(Association, AKeyThatCannotBeOpenedCountsAsEmpty)
{
    MemoryRegistry registry;
    RegisterFileType(registry, kExe);
    // The values are correct but cannot be read. The lock also covers the command key below, and
    // the result is an offer to register, not an error.
    registry.lockKey(Hive::ClassesRoot, "DNXPFile");
    EXPECT_TRUE(NeedsAssociation(registry, kExe));
}

TEST(Association, ValuesOfAnotherTypeFailWithTheirName)
{
    MemoryRegistry registry;
    registry.setValue(Hive::ClassesRoot, ".dnx", "", {ValueType::Dword, std::string("\x01\0\0\0", 4)});
    // The message carries the value's name, which is empty for a key's default value, so the
    // quotes enclose nothing.
    ExpectError([&] { NeedsAssociation(registry, kExe); }, "Invalid data type for ''");

    // The extension has to be right first, or the check would end before it reads the command.
    registry.setValue(Hive::ClassesRoot, ".dnx", "", Sz("DNXPFile"));
    // The bytes are exactly the expected command; the type alone makes the read fail.
    registry.setValue(Hive::ClassesRoot, kCommandKey, "", {ValueType::Binary, AssociationCommand(kExe)});
    ExpectError([&] { NeedsAssociation(registry, kExe); }, "Invalid data type for ''");

    registry.setValue(Hive::CurrentUser, NeverAskKey("2.1"), "neverAsk2Associate",
                      {ValueType::MultiString, "YES"});
    ExpectError([&] { NeverAskSet(registry, "2.1"); }, "Invalid data type for 'neverAsk2Associate'");
}

TEST(Association, OnlyExactlyYesUnderThisVersionSetsTheFlag)
{
    const std::pair<const char*, bool> cases[] = {{"YES", true},   {"yes", false}, {"Yes", false},
                                                  {"YES ", false}, {"", false},    {"1", false}};
    for (const auto& [text, set] : cases) {
        MemoryRegistry registry;
        registry.setValue(Hive::CurrentUser, NeverAskKey("2.1"), "neverAsk2Associate", Sz(text));
        EXPECT_EQ(NeverAskSet(registry, "2.1"), set) << text;
    }

    MemoryRegistry registry;
    EXPECT_FALSE(NeverAskSet(registry, "2.1"));
    WriteNeverAsk(registry, "2.1");
    EXPECT_TRUE(NeverAskSet(registry, "2.1"));
    EXPECT_FALSE(NeverAskSet(registry, "2.2")) << "another version text is another key";
    WriteNeverAsk(registry, "2.2");
    EXPECT_TRUE(NeverAskSet(registry, "2.2"));
    const std::vector<MemoryRegistry::Write> expected = {
        {Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1", "neverAsk2Associate", "YES"},
        {Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.2", "neverAsk2Associate", "YES"},
    };
    // The log holds just the two writes, so asking for the flag changed nothing, even when it was
    // not set.
    EXPECT_EQ(registry.writes(), expected);
}

TEST(Association, RegisterWritesTheThreeEntriesInOrderAndStopsTheOffer)
{
    MemoryRegistry registry;
    // Values placed with setValue do not enter the writes() log, so the list below shows only what
    // RegisterFileType wrote over these older entries.
    registry.setValue(Hive::ClassesRoot, ".dnx", "", Sz("SomeoneElse"));
    registry.setValue(Hive::ClassesRoot, ".dnx", "Content Type", Sz("text/plain"));
    registry.setValue(Hive::ClassesRoot, kCommandKey, "", Sz(AssociationCommand("/old/dendrix")));

    RegisterFileType(registry, kExe);

    const std::vector<MemoryRegistry::Write> expected = {
        {Hive::ClassesRoot, ".dnx", "", "DNXPFile"},
        {Hive::ClassesRoot, "DNXPFile", "", "Dendrix Project"},
        {Hive::ClassesRoot, kCommandKey, "", "\"/opt/Dendrix 2/dendrix\" \"%1\""},
    };
    EXPECT_EQ(registry.writes(), expected);
    EXPECT_FALSE(NeedsAssociation(registry, kExe));
    EXPECT_EQ(registry.readString(Hive::ClassesRoot, ".dnx", "Content Type"), "text/plain")
        << "other values under the keys are not touched";
}

TEST(Association, ARefusedWriteStopsRegistrationThere)
{
    struct Case {
        const char* locked;
        size_t writtenBefore;
    };
    // The number is how many of the three writes succeed before the lock is met. Locking
    // DNXPFile\shell lets .dnx and the type's name through, then refuses the command beneath it,
    // giving 2. The earlier writes are not undone.
    for (const Case& c : {Case{".dnx", 0}, Case{"DNXPFile", 1}, Case{"DNXPFile\\shell", 2}}) {
        MemoryRegistry registry;
        registry.lockKey(Hive::ClassesRoot, c.locked);
        ExpectError([&] { RegisterFileType(registry, kExe); }, "Failed to set data for ''");
        EXPECT_EQ(registry.writes().size(), c.writtenBefore) << c.locked;
    }

    MemoryRegistry registry;
    // Locking the parent is enough to refuse the version's key below it.
    registry.lockKey(Hive::CurrentUser, "Software\\Corvane");
    ExpectError([&] { WriteNeverAsk(registry, "2.1"); }, "Failed to set data for 'neverAsk2Associate'");
    EXPECT_TRUE(registry.writes().empty());
    EXPECT_FALSE(NeverAskSet(registry, "2.1"));
}
