#pragma once

#include <optional>
#include <string>

#include "platform/json/Json.h"

namespace game {

// Facts about the application and the device, as the library hands them on: texts (flags as
// "true" and "false") and numbers, read afresh from the installed facts source
// (platform::Services::current().deviceFacts) on every call. Without a source every fact is
// absent, empty or false. Main thread only.
class QKDeviceInfo {
public:
    static constexpr const char* kLibraryVersion = "2.0.1";
    // The installed-apps answer to an app list that is not a JSON array.
    static constexpr const char* kBadAppListAnswer =
        R"([{ "bundle_id": "invalid", "installed": false }])";

    static std::string bundleId();
    static std::string bundleVersion();
    static std::string bundleVersionCode();
    static std::optional<std::string> appName();
    // The user's first language as a tag ("en", "pt-BR"); "en" when none is set.
    static std::string language();
    static std::optional<std::string> languageCode();
    static std::optional<std::string> countryCode();
    static std::string operatingSystem();
    static std::string operatingSystemVersion();
    static bool hasCamera();
    static std::optional<std::string> timeZone();
    static std::string urlScheme();
    // The install's random id; no hardware identifier is ever read.
    static std::optional<std::string> vendorId();

    static platform::Json qk_platformFeatures();
    static std::string qk_accelerometerAvailible();
    static std::string qk_gyroAvailible();
    static std::string qk_locationServicesEnabled();
    static std::string qk_deviceCanVibrate();
    static std::string qk_deviceHasCamera();
    // "Portrait", "Landscape" or "Unknown".
    static std::string qk_screenOrientation();
    // The shorter and the longer side of the screen in pixels.
    static float qk_screenWidth();
    static float qk_screenHeight();
    // Language and country code joined by "-", an absent one written "(null)".
    static std::string qk_locale();
    // "WIFI", "WWAN", "none" or "unknown".
    static std::string qk_internetConnectionType();
    static std::string qk_MivoSpriggleLibraryVersionString();
    // The maker's app list (JSON text) as the installed-apps JSON text; a scheme outside the
    // source's queried list, or not a valid scheme, reads as not installed.
    static std::string qk_getInstalledAppsWithUrlSchemesJSON(
        const std::optional<std::string>& appList);
};

}  // namespace game
