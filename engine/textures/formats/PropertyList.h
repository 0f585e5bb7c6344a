#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A property list (XML or binary) read into plain values, for the game's data files. Dates
// and data come through as their own types without their contents.
class PropertyList {
public:
    enum class Type { None, Boolean, Integer, Real, String, Array, Dictionary, Date, Data };

    // No data file the game ships comes near this; a larger file is refused unread.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(4) << 20;

    // Null, with `reason`, when the file is missing, too large or not a property list.
    static std::optional<PropertyList> readFile(const std::string& path, std::string& reason);
    static std::optional<PropertyList> parse(const std::uint8_t* bytes, std::size_t size,
                                             std::string& reason);

    Type type() const { return type_; }
    bool isDictionary() const { return type_ == Type::Dictionary; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    bool boolean() const { return boolean_; }
    // Integers and reals alike; 0 for anything else.
    double number() const { return number_; }
    const std::string& string() const { return string_; }
    const std::vector<PropertyList>& array() const { return array_; }
    const std::map<std::string, PropertyList>& dictionary() const { return dictionary_; }
    // The value under `key` of a dictionary; null when this is no dictionary or lacks the key.
    const PropertyList* get(const std::string& key) const;

private:
    friend class PropertyListBuilder;

    Type type_ = Type::None;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<PropertyList> array_;
    std::map<std::string, PropertyList> dictionary_;
};

}  // namespace engine
