/*
 * Keeps registry values in a map keyed by hive, folded key and folded name. readValue() and
 * writeValue() respect the locks, while setValue() and value() go straight to the map, so a test
 * can plant and inspect values even under a locked key.
 */
#include "memory_registry.h"

namespace dendrix {

bool MemoryRegistry::locked(Hive hive, const std::string& foldedKey) const
{
    for (const auto& [lockedHive, lockedKey] : locks_) {
        // A lock on a\b covers a\b and a\b\c but not a\bc: after the prefix must come the end or a
        // backslash.
        if (lockedHive != hive || foldedKey.compare(0, lockedKey.size(), lockedKey) != 0) continue;
        if (foldedKey.size() == lockedKey.size() || foldedKey[lockedKey.size()] == '\\') return true;
    }
    return false;
}

std::optional<RegistryValue> MemoryRegistry::readValue(Hive hive, const std::string& key, const std::string& name)
{
    if (locked(hive, Folded(key))) return std::nullopt;
    return value(hive, key, name);
}

void MemoryRegistry::writeValue(Hive hive, const std::string& key, const std::string& name,
                                const RegistryValue& value)
{
    // Throws before the map or the log is touched, so a failed write leaves no trace.
    if (locked(hive, Folded(key))) throw FailedToSetData(name);
    values_[{hive, Folded(key), Folded(name)}] = value;
    // The log keeps key and name as the caller spelled them, and the data without its type.
    writes_.push_back({hive, key, name, value.data});
}

void MemoryRegistry::setValue(Hive hive, const std::string& key, const std::string& name, RegistryValue value)
{
    values_[{hive, Folded(key), Folded(name)}] = std::move(value);
}

std::optional<RegistryValue> MemoryRegistry::value(Hive hive, const std::string& key,
                                                   const std::string& name) const
{
    const auto found = values_.find({hive, Folded(key), Folded(name)});
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void MemoryRegistry::lockKey(Hive hive, const std::string& key)
{
    locks_.insert({hive, Folded(key)});
}

}  // namespace dendrix
