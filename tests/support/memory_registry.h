#pragma once

#include "registry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace dendrix {

/// A registry held in memory, for tests: values of any type can be planted, keys can be
/// locked so that they can be neither opened nor created, and every successful write is
/// logged in order.
class MemoryRegistry : public Registry {
public:
    struct Write {
        Hive hive;
        std::string key;
        std::string name;
        std::string value;

        bool operator==(const Write& other) const
        {
            return std::tie(hive, key, name, value) ==
                   std::tie(other.hive, other.key, other.name, other.value);
        }
    };

    /// Plants a value of any type; not logged.
    void setValue(Hive hive, const std::string& key, const std::string& name, RegistryValue value);
    std::optional<RegistryValue> value(Hive hive, const std::string& key, const std::string& name) const;

    /// The key and everything below it can no longer be opened or created: reads of it are
    /// empty and writes to it fail.
    void lockKey(Hive hive, const std::string& key);

    /// Every successful write, in order.
    const std::vector<Write>& writes() const { return writes_; }

protected:
    std::optional<RegistryValue> readValue(Hive hive, const std::string& key, const std::string& name) override;
    void writeValue(Hive hive, const std::string& key, const std::string& name, const RegistryValue& value) override;

private:
    using Slot = std::tuple<Hive, std::string, std::string>;  // hive, folded key, folded name
    bool locked(Hive hive, const std::string& foldedKey) const;

    std::map<Slot, RegistryValue> values_;
    std::set<std::pair<Hive, std::string>> locks_;
    std::vector<Write> writes_;
};

}  // namespace dendrix
