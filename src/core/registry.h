#pragma once

#include <string>

namespace dendrix {

/// The two hives the association needs.
enum class Hive { ClassesRoot, CurrentUser };

/// A small registry: keys below a hive, typed values. Key paths use backslashes
/// ("DNXPFile\shell\open\command") and are opaque strings to the store.
class Registry {
public:
    virtual ~Registry() = default;

    /// Reads a value as text: a missing key or value reads empty; a plain or expandable
    /// string reads as its text; any other type throws Error("Invalid data type for '<name>'").
    /// An empty name is the key's default value.
    virtual std::string readString(Hive hive, const std::string& key, const std::string& name) = 0;

    /// Writes a plain string value, creating every missing key level. Throws
    /// Error("Failed to set data for '<name>'") when the key cannot be created or written.
    virtual void writeString(Hive hive, const std::string& key, const std::string& name,
                             const std::string& value) = 0;
};

}  // namespace dendrix
