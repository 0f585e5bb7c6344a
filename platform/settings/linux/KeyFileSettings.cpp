/*
 * Loads two settings files into one map when constructed, then answers lookups from the
 * environment first and from that map second. Both files pass through the same loader in turn, so
 * a key in the second replaces the same key from the first. The files are read once, while the
 * environment is asked again at each lookup.
 */
#include "platform/settings/linux/KeyFileSettings.h"

#include <glib.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "platform/app/Identity.h"
#include "platform/files/Files.h"
#include "platform/files/linux/XdgFiles.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

constexpr const char* kGroup = "settings";
// A settings file holds a handful of keys.
constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;

}  // namespace

KeyFileSettings::KeyFileSettings(const std::string& bundleFile, const std::string& userFile) {
    load(bundleFile);
    load(userFile);
}

// Letters and digits are capitalised and the rest become underscores, so "a.b" and "a_b" share the
// variable DRESSUP_A_B. The casts matter: the <cctype> functions are undefined for a negative
// char.
std::string KeyFileSettings::environmentName(const std::string& key) {
    std::string name = "DRESSUP_";
    for (char c : key) {
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? char(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    }
    return name;
}

std::string KeyFileSettings::userFile() {
    return XdgFiles::configHome() + "/" + kApplicationId + "/settings.ini";
}

std::string KeyFileSettings::value(const std::string& key) const {
    if (const char* fromEnvironment = std::getenv(environmentName(key).c_str())) {
        return fromEnvironment;
    }
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void KeyFileSettings::load(const std::string& path) {
    // A missing file is quiet; a pipe, a device or a huge file is refused with one line.
    auto bytes = Files::readFile(path, kMaxSettingsBytes);
    if (!bytes) return;
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file, reinterpret_cast<const gchar*>(bytes->data()),
                                   bytes->size(), G_KEY_FILE_NONE, &error)) {
        logWarning("Platform", "Ignoring the settings file %s: %s", path.c_str(), error->message);
        g_error_free(error);
        g_key_file_free(file);
        return;
    }
    // No error is requested here: a file without the group gives null keys and simply adds
    // nothing.
    gsize count = 0;
    if (gchar** keys = g_key_file_get_keys(file, kGroup, &count, nullptr)) {
        for (gsize i = 0; i < count; ++i) {
            GError* bad = nullptr;
            // Keys are stored one by one, so a value that fails to convert leaves the one from the
            // earlier file standing.
            if (gchar* value = g_key_file_get_string(file, kGroup, keys[i], &bad)) {
                values_[keys[i]] = value;
                g_free(value);
            } else {
                logWarning("Platform", "Ignoring setting %s in %s: %s", keys[i], path.c_str(),
                           bad->message);
                g_error_free(bad);
            }
        }
        g_strfreev(keys);
    }
    g_key_file_free(file);
}

}  // namespace platform
