#pragma once

#include "registry.h"

#include <string>

namespace dendrix {

/// The classes-root command text for an executable: "<exe>" "%1".
std::string AssociationCommand(const std::string& executablePath);

/// The current-user key of the never-ask flag: "Software\Corvane\Dendrix_" + version.
std::string NeverAskKey(const std::string& version);

/// True unless ".dnx" maps to "DNXPFile" and its open command is exactly this executable's.
bool NeedsAssociation(Registry& registry, const std::string& executablePath);

/// True when the never-ask flag holds exactly "YES" for this version text.
bool NeverAskSet(Registry& registry, const std::string& version);

/// Writes the three classes-root entries, in order; stops at the first failing write (throws).
void RegisterFileType(Registry& registry, const std::string& executablePath);

/// Writes neverAsk2Associate = "YES" under the never-ask key (throws on failure).
void WriteNeverAsk(Registry& registry, const std::string& version);

}  // namespace dendrix
