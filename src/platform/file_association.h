#pragma once

#include "registry.h"

#include <memory>
#include <string>

namespace dendrix::platform {

class DesktopRegistration;

/// The .dnx association as the main window and the prompt use it: the classes-root entries
/// and the never-ask flag in a Registry, plus the registration with the desktop.
class FileAssociation {
public:
    /// `desktop` may be null: then only the registry entries count. Both must outlive this.
    FileAssociation(Registry& registry, std::string executablePath, DesktopRegistration* desktop = nullptr);
    ~FileAssociation();

    /// The association of the current user: the store at RegistryStore::DefaultPath() and the
    /// desktop registration, for the running executable (owned by the returned object).
    static std::unique_ptr<FileAssociation> ForCurrentUser();
    static std::unique_ptr<FileAssociation> ForCurrentUser(const std::string& executablePath);

    /// False when the desktop's default for project files is the entry a package installed for
    /// this executable. Otherwise true unless ".dnx" maps to this executable's command and, with
    /// a desktop, the desktop's default is this program's per-user entry.
    /// Throws Error("Invalid data type for '%s'").
    bool needsAssociation();
    /// True when the never-ask flag is "YES" under this version text's key.
    bool neverAsk(const std::string& version);
    /// The three classes-root entries in order, then the desktop registration; the first
    /// failure propagates as dendrix::Error and nothing after it is done.
    void registerFileType();
    /// Sets the never-ask flag for this version text; throws Error("Failed to set data for ...").
    void writeNeverAsk(const std::string& version);

    const std::string& executablePath() const { return executablePath_; }
    Registry& registry() { return registry_; }

private:
    FileAssociation(std::unique_ptr<Registry> registry, std::string executablePath,
                    std::unique_ptr<DesktopRegistration> desktop);

    std::unique_ptr<Registry> ownedRegistry_;
    std::unique_ptr<DesktopRegistration> ownedDesktop_;
    Registry& registry_;
    std::string executablePath_;
    DesktopRegistration* desktop_;
};

}  // namespace dendrix::platform
