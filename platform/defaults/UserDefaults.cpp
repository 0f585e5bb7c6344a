/*
 * Holds the settings in memory and converts between their kinds. Reads go through lookup, which
 * prefers a stored value to a registered one, and then turn what they find into the kind asked
 * for. Writes and removals change stored_ and note the key in changed_ and dirty_; putting them on
 * disk is left to a subclass's synchronize.
 */
#include "platform/defaults/UserDefaults.h"

#include <strings.h>

#include <cstdlib>

namespace platform {

namespace {

// Reads as far as the digits go: "12abc" gives 12, "abc" gives 0, and a number too large is
// clamped to the limit of long long.
std::int64_t leadingInteger(const std::string& text) {
    return static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

// Case does not matter for the words. "2x" is true through its leading 2, while "on" and "0" are
// false.
bool truthy(const std::string& text) {
    return strcasecmp(text.c_str(), "yes") == 0 || strcasecmp(text.c_str(), "true") == 0 ||
           leadingInteger(text) != 0;
}

// Overload set for std::visit.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

void UserDefaults::registerDefaults(const std::map<std::string, DefaultsValue>& values) {
    for (const auto& [key, value] : values) {
        // Registering again replaces the keys named and leaves the others. Nothing is marked as
        // changed, so defaults cause no write.
        registered_.insert_or_assign(key, value);
    }
}

std::optional<DefaultsValue> UserDefaults::lookup(const std::string& key) const {
    // A stored value wins even if it is false, 0, empty or of another kind; a poor conversion does
    // not fall back to the registered one.
    if (auto it = stored_.find(key); it != stored_.end()) {
        return it->second;
    }
    if (auto it = registered_.find(key); it != registered_.end()) {
        return it->second;
    }
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = lookup(key);
    if (!value) {
        return false;
    }
    return std::visit(Overloaded{[](bool b) { return b; }, [](std::int64_t i) { return i != 0; },
                                 [](const std::string& s) { return truthy(s); },
                                 [](const Data&) { return false; }},
                      *value);
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto value = lookup(key);
    if (!value) {
        return 0;
    }
    return std::visit(Overloaded{[](bool b) -> std::int64_t { return b ? 1 : 0; },
                                 [](std::int64_t i) { return i; },
                                 [](const std::string& s) { return leadingInteger(s); },
                                 [](const Data&) -> std::int64_t { return 0; }},
                      *value);
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    auto value = lookup(key);
    if (!value) {
        return {};
    }
    // A bool becomes "1" or "0", which truthy and leadingInteger read back as the same value.
    return std::visit(Overloaded{[](bool b) -> std::string { return b ? "1" : "0"; },
                                 [](std::int64_t i) { return std::to_string(i); },
                                 [](const std::string& s) { return s; },
                                 [](const Data&) { return std::string(); }},
                      *value);
}

Data UserDefaults::dataForKey(const std::string& key) const {
    auto value = lookup(key);
    if (!value) {
        return {};
    }
    // A string gives its bytes. Bools and integers give empty data, which a caller cannot tell
    // from a missing key.
    return std::visit(Overloaded{[](bool) { return Data(); }, [](std::int64_t) { return Data(); },
                                 [](const std::string& s) { return Data(s.begin(), s.end()); },
                                 [](const Data& d) { return d; }},
                      *value);
}

void UserDefaults::removeObject(const std::string& key) {
    stored_.erase(key);
    // A key in changed_ without a stored value is how a removal is told to the code that saves.
    // From here on a registered default answers for the key again.
    changed_.insert(key);
    dirty_ = true;
}

void UserDefaults::store(const std::string& key, DefaultsValue value) {
    stored_.insert_or_assign(key, std::move(value));
    changed_.insert(key);
    dirty_ = true;
}

std::int64_t UserDefaults::updateInteger(const std::string& key,
                                         const std::function<std::int64_t(std::int64_t)>& change) {
    // The read includes registered defaults: with 3 registered and nothing stored, adding one
    // stores 4. No lock is taken here; a store shared between processes has to override this.
    const std::int64_t value = change(integerForKey(key));
    setInteger(key, value);
    synchronize();
    return value;
}

}  // namespace platform
