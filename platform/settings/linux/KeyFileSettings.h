#pragma once

#include <map>
#include <string>

#include "platform/settings/Settings.h"

namespace platform {

// The settings of the running game in three layers, each over the one before: the bundle's
// "settings.ini" (every key the game knows, with empty values), the user's "settings.ini" in
// the application's config folder, and DRESSUP_<KEY> environment variables (the key in capitals:
// "attribution_app_token" is DRESSUP_ATTRIBUTION_APP_TOKEN). An environment variable counts
// even when empty, so it can switch a service off. The files keep their keys in the group
// [settings]; a missing file adds nothing, a broken one is logged and skipped.
class KeyFileSettings : public Settings {
public:
    KeyFileSettings(const std::string& bundleFile, const std::string& userFile);

    std::string value(const std::string& key) const override;

    static std::string environmentName(const std::string& key);
    // "settings.ini" in the application's folder under the XDG config folder.
    static std::string userFile();

private:
    void load(const std::string& path);

    std::map<std::string, std::string> values_;
};

}  // namespace platform
