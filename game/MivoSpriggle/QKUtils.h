#pragma once

#include <optional>
#include <string>

#include "platform/json/Json.h"

namespace game {

// The library's resource bundle and its JSON reading and writing.
class QKUtils {
public:
    static constexpr const char* kBundleName = "MivoSpriggle.bundle";

    // The library bundle's folder inside the game's bundle; empty without a files service.
    static std::string frameworkBundle();

    // `text` parsed as JSON (a bare value at the top level too); absent for no text, text
    // that is not JSON or JSON nested too deeply.
    static std::optional<platform::Json> qk_deserializeMessageJSON(
        const std::optional<std::string>& text);
    // Compact JSON text.
    static std::string qk_serializeMessageJSON(const platform::Json& object);
};

}  // namespace game
