#include "game/app/LocalizedStrings.h"

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"

namespace game {

namespace {

// A table of a few short texts: anything larger is not ours.
constexpr std::uint64_t kMaxTableBytes = 1 << 20;

}  // namespace

std::string LocalizedStrings::text(const std::string& key, const std::string& fallback) {
    const platform::Files* files = platform::Services::current().files;
    if (!files) return fallback;
    // Read each time: the texts are asked for rarely (an alert), and a test or a host may
    // point the game at another bundle.
    const std::string path = files->bundleFile(kTableName);
    auto bytes = platform::Files::readFile(path, kMaxTableBytes);
    if (!bytes) return fallback;
    auto table = platform::parseJson(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!table || !table->is_object()) {
        platform::logWarning("Game", "Strings table %s is not a JSON object", path.c_str());
        return fallback;
    }
    auto it = table->find(key);
    if (it == table->end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

}  // namespace game
