/*
 * Answers questions about the app, the device and its language from the facts source installed in
 * the current services. The pointer is fetched anew for each read, so a source swapped in at run
 * time counts from the next call, and a null one leads to a fallback. Locale names and the OS
 * release text are parsed into parts before they are used. The longest path turns a JSON app list
 * into an annotated copy, checking each entry's URL scheme against the source.
 */
#include "game/MivoSpriggle/QKDeviceInfo.h"

#include <algorithm>

#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKUtils.h"
#include "platform/app/Services.h"
#include "platform/device/DeviceFacts.h"

namespace game {

namespace {

const platform::DeviceFactsSource* source() {
    return platform::Services::current().deviceFacts;
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

platform::LocaleParts localeParts() {
    const auto* facts = source();
    return facts ? platform::parseLocaleName(facts->localeName()) : platform::LocaleParts{};
}

platform::OsRelease osRelease() {
    const auto* facts = source();
    const auto text = facts ? facts->osRelease() : std::nullopt;
    return text ? platform::parseOsRelease(*text) : platform::OsRelease{};
}

// Asks the source about a scheme after three checks have passed: it is a string, it is well
// formed, and it stands in the queried list. Failing one of them reads as not installed, the same
// as a plain no.
bool installed(const platform::Json& scheme) {
    const auto* facts = source();
    if (!facts || !scheme.is_string()) return false;
    const std::string name = scheme.get<std::string>();
    if (!platform::isValidUrlScheme(name)) return false;
    const auto queried = facts->queriedUrlSchemes();
    if (std::find(queried.begin(), queried.end(), name) == queried.end()) return false;
    return facts->handlesUrlScheme(name);
}

}  // namespace

std::string QKDeviceInfo::bundleId() {
    return source() ? source()->bundleId() : "";
}

std::string QKDeviceInfo::bundleVersion() {
    return source() ? source()->shortVersion() : "";
}

std::string QKDeviceInfo::bundleVersionCode() {
    return source() ? source()->buildVersion() : "";
}

std::optional<std::string> QKDeviceInfo::appName() {
    return source() ? source()->displayName() : std::nullopt;
}

// Takes the first preferred name that parses to a language and skips those that don't. Parts "pt"
// and "BR" give "pt-BR"; "pt" without a country gives "pt".
std::string QKDeviceInfo::language() {
    if (source()) {
        for (const auto& name : source()->preferredLanguages()) {
            const auto parts = platform::parseLocaleName(name);
            if (!parts.language) continue;
            return parts.country ? *parts.language + "-" + *parts.country : *parts.language;
        }
    }
    return "en";
}

std::optional<std::string> QKDeviceInfo::languageCode() {
    return localeParts().language;
}

std::optional<std::string> QKDeviceInfo::countryCode() {
    return localeParts().country;
}

std::string QKDeviceInfo::operatingSystem() {
    const std::string name = osRelease().name;
    // An absent or unparsed release text leaves the name empty, and the answer is then "Linux".
    return name.empty() ? "Linux" : name;
}

std::string QKDeviceInfo::operatingSystemVersion() {
    return osRelease().version;
}

bool QKDeviceInfo::hasCamera() {
    return source() && source()->hasCamera();
}

std::optional<std::string> QKDeviceInfo::timeZone() {
    return source() ? source()->timeZoneAbbreviation() : std::nullopt;
}

std::string QKDeviceInfo::urlScheme() {
    return bundleId() + "://";
}

std::optional<std::string> QKDeviceInfo::vendorId() {
    return source() ? source()->installId() : std::nullopt;
}

// The values are the texts "true" and "false", not JSON booleans, because each comes from flag().
platform::Json QKDeviceInfo::qk_platformFeatures() {
    return platform::Json{{"accelerometer", qk_accelerometerAvailible()},
                          {"gyroscope", qk_gyroAvailible()},
                          {"location _service", qk_locationServicesEnabled()},
                          {"vibration", qk_deviceCanVibrate()},
                          {"has_camera", qk_deviceHasCamera()}};
}

std::string QKDeviceInfo::qk_accelerometerAvailible() {
    return flag(source() && source()->hasAccelerometer());
}

std::string QKDeviceInfo::qk_gyroAvailible() {
    return flag(source() && source()->hasGyroscope());
}

std::string QKDeviceInfo::qk_locationServicesEnabled() {
    return flag(source() && source()->locationServicesEnabled());
}

// Decided by the model name alone: one that contains "iPod" answers "false".
std::string QKDeviceInfo::qk_deviceCanVibrate() {
    const std::string model = source() ? source()->modelName() : "";
    return flag(model.find("iPod") == std::string::npos);
}

std::string QKDeviceInfo::qk_deviceHasCamera() {
    return flag(hasCamera());
}

std::string QKDeviceInfo::qk_screenOrientation() {
    const auto screen = source() ? source()->screen() : std::nullopt;
    // A side of zero or less counts as no screen. Equal sides fall to "Portrait" below, as the
    // width has to be strictly greater for "Landscape".
    if (!screen || screen->widthPoints <= 0 || screen->heightPoints <= 0) return "Unknown";
    return screen->widthPoints > screen->heightPoints ? "Landscape" : "Portrait";
}

float QKDeviceInfo::qk_screenWidth() {
    const auto screen = source() ? source()->screen() : std::nullopt;
    if (!screen) return 0;
    // Taking the smaller side makes the answer independent of rotation: 480 by 320 points at scale
    // 2 gives 640 here and 960 from qk_screenHeight().
    return float(std::min(screen->widthPoints, screen->heightPoints) * screen->scale);
}

float QKDeviceInfo::qk_screenHeight() {
    const auto screen = source() ? source()->screen() : std::nullopt;
    if (!screen) return 0;
    return float(std::max(screen->widthPoints, screen->heightPoints) * screen->scale);
}

std::string QKDeviceInfo::qk_locale() {
    const auto parts = localeParts();
    // A language "en" without a country reads "en-(null)".
    return parts.language.value_or("(null)") + "-" + parts.country.value_or("(null)");
}

std::string QKDeviceInfo::qk_internetConnectionType() {
    return platform::connectionTypeName(source() ? source()->network() : std::nullopt);
}

std::string QKDeviceInfo::qk_MivoSpriggleLibraryVersionString() {
    return kLibraryVersion;
}

std::string QKDeviceInfo::qk_getInstalledAppsWithUrlSchemesJSON(
    const std::optional<std::string>& appList) {
    const auto parsed = QKUtils::qk_deserializeMessageJSON(appList);
    // A dictionary is told apart from other bad input just for its debug line; both get the same
    // fixed answer.
    if (parsed && parsed->is_object()) {
        QKDebug::log("Received a dictionary, but expected a json array.");
        return kBadAppListAnswer;
    }
    if (!parsed || !parsed->is_array()) {
        QKDebug::log("Received string or invalid data");
        return kBadAppListAnswer;
    }
    platform::Json apps = platform::Json::array();
    for (const auto& element : *parsed) {
        // An entry that is not an object or lacks "bundle_id" is left out, so the answer can be
        // shorter than the list; an empty list gives an empty array.
        if (!element.is_object() || !element.contains("bundle_id")) continue;
        platform::Json app = platform::Json::object();
        app["bundle_id"] = element["bundle_id"];
        if (element.contains("name")) app["name"] = element["name"];
        // A missing scheme becomes a null value, which installed() refuses as not being a string,
        // so "installed" is present in each entry.
        app["installed"] = installed(element.value("url_scheme", platform::Json()));
        // The optional keys are copied when given and left out otherwise, not written as null.
        if (element.contains("url_scheme")) app["url_scheme"] = element["url_scheme"];
        if (element.contains("company_name")) app["company_name"] = element["company_name"];
        apps.push_back(std::move(app));
    }
    return QKUtils::qk_serializeMessageJSON(apps);
}

}  // namespace game
