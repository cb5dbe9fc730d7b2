#pragma once

#include <string_view>

/// The built-in texts of the main window's seventeen messages. The editor starts from them
/// and a language file may replace them there; the command-line tool always uses them.
namespace dendrix::messages {

inline constexpr std::string_view NoItemsToBuild = "No items to build!";
inline constexpr std::string_view SaveChangesTo = "Save changes to ";
inline constexpr std::string_view SaveChangesProject = " project?";
inline constexpr std::string_view NewFolder = "New Folder";
inline constexpr std::string_view NewDocument = "New Document";
inline constexpr std::string_view RootFolder = "Root Folder";
inline constexpr std::string_view SameNode = "Destination node is the same as the source node";
inline constexpr std::string_view CantDragRoot = "Can't drag/drop the root";
inline constexpr std::string_view ParentOntoChild = "Can't drop parent onto child";
inline constexpr std::string_view SelectFolder = "Please select folder.";
inline constexpr std::string_view NothingSelected = "Nothing selected";
inline constexpr std::string_view RemoveRoot = "Remove root node? (all tree will be deleted)";
inline constexpr std::string_view NoItemsToSave = "No items to save!";
inline constexpr std::string_view SaveAsHint = "Save as...";
inline constexpr std::string_view SaveHint = "Save";
inline constexpr std::string_view NewerVersion = "Please donwload the latest version of Dendrix to open this file.";
inline constexpr std::string_view NotProjectFile = "This isn't Dendrix Project File";

}  // namespace dendrix::messages
