/*
 * Decides whether project files still need tying to this executable, and ties them, by combining
 * two sources: the registry entries and, when there is one, the desktop's own default application.
 * The ForCurrentUser factories build both parts for an object that owns them, while the public
 * constructor borrows them. The methods work through registry_ and desktop_ alike in either case.
 */
#include "file_association.h"

#include "association.h"
#include "desktop_integration.h"
#include "executable.h"
#include "registry_store.h"

#include <QString>

#include <utility>

namespace dendrix::platform {

namespace {

// A desktop entry is UTF-8; a path that is not cannot be written into one.
class UnrepresentablePath : public DesktopRegistration {
public:
    explicit UnrepresentablePath(std::string path) : path_(std::move(path)) {}
    void registerFileType() override
    {
        throw Error("Cannot register " + path_ + " with the desktop: its path is not valid UTF-8");
    }
    Handler defaultHandler() override { return Handler::Other; }

private:
    std::string path_;
};

std::unique_ptr<DesktopRegistration> DesktopFor(const std::string& executablePath)
{
    const QByteArray bytes = QByteArray::fromStdString(executablePath);
    const QString decoded = QString::fromUtf8(bytes);
    // fromUtf8 turns bad bytes into U+FFFD, so a lone byte FF comes back as EF BF BD and the
    // comparison fails.
    if (decoded.toUtf8() != bytes) return std::make_unique<UnrepresentablePath>(executablePath);
    return std::make_unique<DesktopIntegration>(decoded);
}

}  // namespace

FileAssociation::FileAssociation(Registry& registry, std::string executablePath, DesktopRegistration* desktop)
    : registry_(registry), executablePath_(std::move(executablePath)), desktop_(desktop)
{
}

// The owned pointers are declared before registry_, so they are filled before the reference binds
// to *ownedRegistry_; `registry` must not be null.
FileAssociation::FileAssociation(std::unique_ptr<Registry> registry, std::string executablePath,
                                 std::unique_ptr<DesktopRegistration> desktop)
    : ownedRegistry_(std::move(registry)),
      ownedDesktop_(std::move(desktop)),
      registry_(*ownedRegistry_),
      executablePath_(std::move(executablePath)),
      desktop_(ownedDesktop_.get())
{
}

// Defined here, where DesktopRegistration is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
FileAssociation::~FileAssociation() = default;

std::unique_ptr<FileAssociation> FileAssociation::ForCurrentUser()
{
    return ForCurrentUser(RunningExecutablePath());
}

std::unique_ptr<FileAssociation> FileAssociation::ForCurrentUser(const std::string& executablePath)
{
    return std::unique_ptr<FileAssociation>(
        new FileAssociation(std::make_unique<RegistryStore>(RegistryStore::DefaultPath()), executablePath,
                            DesktopFor(executablePath)));
}

bool FileAssociation::needsAssociation()
{
    if (desktop_ == nullptr) return NeedsAssociation(registry_, executablePath_);
    // Asked once and kept, because both tests below need the answer. InstalledEntry returns before
    // the registry is read, so wrongly typed registry data cannot throw in that case.
    const DesktopRegistration::Handler handler = desktop_->defaultHandler();
    // With the package installed the desktop knows project files before the first start.
    if (handler == DesktopRegistration::Handler::InstalledEntry) return false;
    return NeedsAssociation(registry_, executablePath_) || handler != DesktopRegistration::Handler::UserEntry;
}

bool FileAssociation::neverAsk(const std::string& version)
{
    return NeverAskSet(registry_, version);
}

void FileAssociation::registerFileType()
{
    RegisterFileType(registry_, executablePath_);
    if (desktop_ != nullptr) desktop_->registerFileType();
}

void FileAssociation::writeNeverAsk(const std::string& version)
{
    WriteNeverAsk(registry_, version);
}

}  // namespace dendrix::platform
