/*
 * Ties ".dnx" files to one executable through classes-root entries that lead from the extension to
 * the file type and on to its open command. Checking and registering build the command with the
 * same function, because the comparison is exact: a moved executable needs registering again. The
 * never-ask answer is kept apart, per user and per version.
 */
#include "association.h"

namespace dendrix {

namespace {

const char kExtensionKey[] = ".dnx";
const char kFileTypeKey[] = "DNXPFile";
const char kFileTypeName[] = "Dendrix Project";
const char kCommandKey[] = "DNXPFile\\shell\\open\\command";
const char kNeverAskName[] = "neverAsk2Associate";

}  // namespace

std::string AssociationCommand(const std::string& executablePath)
{
    // The quotes keep a path with spaces in one piece, both for the executable and for the file
    // put in place of %1.
    return "\"" + executablePath + "\" \"%1\"";
}

std::string NeverAskKey(const std::string& version)
{
    return "Software\\Corvane\\Dendrix_" + version;
}

bool NeedsAssociation(Registry& registry, const std::string& executablePath)
{
    if (registry.readString(Hive::ClassesRoot, kExtensionKey, "") != kFileTypeKey) return true;
    return registry.readString(Hive::ClassesRoot, kCommandKey, "") != AssociationCommand(executablePath);
}

bool NeverAskSet(Registry& registry, const std::string& version)
{
    return registry.readString(Hive::CurrentUser, NeverAskKey(version), kNeverAskName) == "YES";
}

void RegisterFileType(Registry& registry, const std::string& executablePath)
{
    registry.writeString(Hive::ClassesRoot, kExtensionKey, "", kFileTypeKey);
    registry.writeString(Hive::ClassesRoot, kFileTypeKey, "", kFileTypeName);
    registry.writeString(Hive::ClassesRoot, kCommandKey, "", AssociationCommand(executablePath));
}

void WriteNeverAsk(Registry& registry, const std::string& version)
{
    registry.writeString(Hive::CurrentUser, NeverAskKey(version), kNeverAskName, "YES");
}

}  // namespace dendrix
