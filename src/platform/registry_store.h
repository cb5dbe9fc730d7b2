#pragma once

#include "registry.h"

#include <QString>

#include <optional>
#include <string>

namespace dendrix::platform {

/// The registry of this platform: the two hives of one user, kept as one JSON document in
/// the user's configuration folder. Key paths and value names are opaque strings inside the
/// document (never file or folder names).
///
/// Every call reads the file afresh; every write replaces it atomically under a lock file.
/// A file that cannot be read or parsed reads as empty and refuses every write, so that it
/// is never silently replaced.
class RegistryStore : public Registry {
public:
    /// The store kept in `filePath`; the file and its folder are created by the first write.
    explicit RegistryStore(QString filePath);

    /// $DENDRIX_REGISTRY when set, otherwise <config>/Dendrix/registry.json, <config> being
    /// $XDG_CONFIG_HOME or ~/.config.
    static QString DefaultPath();

    const QString& filePath() const { return filePath_; }

    /// Typed access. value() is empty for a missing value or an unreadable store; setValue
    /// throws like writeString.
    std::optional<RegistryValue> value(Hive hive, const std::string& key, const std::string& name) const;
    void setValue(Hive hive, const std::string& key, const std::string& name, const RegistryValue& value);

protected:
    std::optional<RegistryValue> readValue(Hive hive, const std::string& key, const std::string& name) override;
    void writeValue(Hive hive, const std::string& key, const std::string& name,
                    const RegistryValue& value) override;

private:
    QString filePath_;
};

}  // namespace dendrix::platform
