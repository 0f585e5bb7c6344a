/*
 * Finds the library's bundle folder through the files service and hands JSON text and values to
 * the platform's parser and writer.
 */
#include "game/MivoSpriggle/QKUtils.h"

#include "platform/app/Services.h"
#include "platform/files/Files.h"

namespace game {

std::string QKUtils::frameworkBundle() {
    const auto* files = platform::Services::current().files;
    return files ? files->bundleFile(kBundleName) : std::string();
}

std::optional<platform::Json> QKUtils::qk_deserializeMessageJSON(
    const std::optional<std::string>& text) {
    // Empty text is not absent text: it still goes to the parser.
    if (!text) return std::nullopt;
    return platform::parseJson(*text);
}

std::string QKUtils::qk_serializeMessageJSON(const platform::Json& object) {
    return platform::writeJson(object);
}

}  // namespace game
