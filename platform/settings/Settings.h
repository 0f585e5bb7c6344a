#pragma once

#include <map>
#include <string>

namespace platform {

// Settings that are not user defaults: service tokens, service hosts, page addresses. The game
// only reads them. An empty value means the setting is not given; the service that needs it
// then stays off. No secret is ever built in.
class Settings {
public:
    virtual ~Settings() = default;
    // The value of `key`, or an empty string.
    virtual std::string value(const std::string& key) const = 0;
};

// Values set by hand: the test double.
class MemorySettings : public Settings {
public:
    std::string value(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }

    std::map<std::string, std::string> values;
};

}  // namespace platform
