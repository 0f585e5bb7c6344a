#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using Data = std::vector<std::uint8_t>;
using DefaultsValue = std::variant<bool, std::int64_t, std::string, Data>;

// Small persistent settings. Registered defaults answer when nothing was stored for a key and
// are never written out. Reads convert between kinds the way a settings store is expected to:
// a stored integer answers a bool read (nonzero is true), "YES"/"true"/"1" answer true, and a
// key with nothing stored or registered reads as false, 0, an empty string or empty data.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    void registerDefaults(const std::map<std::string, DefaultsValue>& values);

    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    std::string stringForKey(const std::string& key) const;
    Data dataForKey(const std::string& key) const;
    bool hasStoredValue(const std::string& key) const { return stored_.count(key) != 0; }

    void setBool(const std::string& key, bool value) { store(key, value); }
    void setInteger(const std::string& key, std::int64_t value) { store(key, value); }
    void setString(const std::string& key, const std::string& value) { store(key, value); }
    void setData(const std::string& key, const Data& value) { store(key, value); }
    void removeObject(const std::string& key);

    // Writes unsaved changes; with none pending, picks up changes made to the store from
    // outside (a settings page edited while the game was in the background).
    virtual void synchronize() {}

    // Stores `change` of the integer under `key` and writes it at once; a store shared with
    // other processes reads the value afresh and lets no other write in between, so that two
    // games counting at the same moment both count. Answers the stored value.
    virtual std::int64_t updateInteger(const std::string& key,
                                       const std::function<std::int64_t(std::int64_t)>& change);

protected:
    std::optional<DefaultsValue> lookup(const std::string& key) const;
    void store(const std::string& key, DefaultsValue value);

    std::map<std::string, DefaultsValue> stored_;
    std::map<std::string, DefaultsValue> registered_;
    bool dirty_ = false;
    // The keys set or removed since the last write.
    std::set<std::string> changed_;
};

// Keeps everything in memory: the test double.
class MemoryUserDefaults : public UserDefaults {
public:
    void synchronize() override {
        dirty_ = false;
        changed_.clear();
    }
};

}  // namespace platform
