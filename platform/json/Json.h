#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// JSON values as the game passes them around: objects keep their keys in insertion order, so
// what a sender lists first stays first.
using Json = nlohmann::ordered_json;

// How deeply arrays and objects may nest in text from outside (pages, servers, files).
inline constexpr int kJsonMaxDepth = 64;

// Parses `text` as one JSON value (a bare value at the top level is fine). Absent for text that
// is not JSON, that is not valid UTF-8, or that nests deeper than `maxDepth`. Never throws.
std::optional<Json> parseJson(std::string_view text, int maxDepth = kJsonMaxDepth);

// Compact JSON text (no added blanks or line breaks). Invalid UTF-8 in strings is replaced,
// never thrown over.
std::string writeJson(const Json& value);

// A value as text: a string as itself, anything else as its compact JSON.
std::string describeJson(const Json& value);

}  // namespace platform
