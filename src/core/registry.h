#pragma once

#include "errors.h"

#include <optional>
#include <string>

namespace dendrix {

/// The two hives the association needs.
enum class Hive { ClassesRoot, CurrentUser };

/// The types a stored value can have. Only the two string types read as text.
enum class ValueType { String, ExpandString, MultiString, Dword, Qword, Binary, None };

/// A typed value: `data` is the text of a string value, the raw bytes of any other type.
struct RegistryValue {
    ValueType type = ValueType::String;
    std::string data;

    bool operator==(const RegistryValue& other) const { return type == other.type && data == other.data; }
};

/// The error of a value that is of neither string type.
inline Error InvalidDataType(const std::string& name)
{
    return Error("Invalid data type for '" + name + "'");
}

/// The error of a value that could not be written, or whose key could not be opened or created.
inline Error FailedToSetData(const std::string& name)
{
    return Error("Failed to set data for '" + name + "'");
}

/// The text of a value as readString returns it; throws InvalidDataType(name) for non-string types.
inline const std::string& TextOf(const RegistryValue& value, const std::string& name)
{
    if (value.type != ValueType::String && value.type != ValueType::ExpandString) throw InvalidDataType(name);
    return value.data;
}

/// A small registry: keys below a hive, typed values. Key paths use backslashes
/// ("DNXPFile\shell\open\command") and are opaque strings to the store; key paths and
/// value names compare without regard to ASCII case, as the system registry's do.
///
/// Reads open the key only if it exists; a key that is missing or cannot be opened reads
/// as empty. Writes open the key creating every missing level.
class Registry {
public:
    virtual ~Registry() = default;

    /// A key path or value name in the form stores compare: ASCII letters in lower case,
    /// every other byte as it is.
    static std::string Folded(std::string text);

    /// Reads a value as text: a missing key or value reads empty; a plain or expandable
    /// string reads as its text; any other type throws Error("Invalid data type for '<name>'").
    /// An empty name is the key's default value.
    std::string readString(Hive hive, const std::string& key, const std::string& name);

    /// Writes a plain string value, creating every missing key level. Throws
    /// Error("Failed to set data for '<name>'") (or a more precise text naming the
    /// store) when the key cannot be created or written.
    void writeString(Hive hive, const std::string& key, const std::string& name, const std::string& value);

protected:
    /// The stored value, or nothing for a missing key or value or one that cannot be read.
    virtual std::optional<RegistryValue> readValue(Hive hive, const std::string& key,
                                                   const std::string& name) = 0;
    /// Stores the value, creating every missing key level; throws as writeString says.
    virtual void writeValue(Hive hive, const std::string& key, const std::string& name,
                            const RegistryValue& value) = 0;
};

}  // namespace dendrix
