/*
 * Puts plain-text reads and writes on top of the typed readValue and writeValue that a store
 * implements.
 */
#include "registry.h"

#include "ascii.h"

namespace dendrix {

std::string Registry::Folded(std::string text)
{
    return AsciiFolded(text);
}

std::string Registry::readString(Hive hive, const std::string& key, const std::string& name)
{
    const std::optional<RegistryValue> found = readValue(hive, key, name);
    // TextOf runs, and may throw, only for a value that was found.
    return found ? TextOf(*found, name) : std::string();
}

void Registry::writeString(Hive hive, const std::string& key, const std::string& name, const std::string& value)
{
    writeValue(hive, key, name, RegistryValue{ValueType::String, value});
}

}  // namespace dendrix
