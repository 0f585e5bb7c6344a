#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The screen the game is shown on, in points, and its pixels per point.
struct ScreenFacts {
    double widthPoints = 0;
    double heightPoints = 0;
    double scale = 1;
};

// What the system's network monitor says, read without waiting for anything.
struct NetworkFacts {
    enum class Connectivity { Local, Limited, Portal, Full };
    bool available = false;
    Connectivity connectivity = Connectivity::Local;
    bool metered = false;
};

// A locale name such as "en_GB.UTF-8@euro" in its parts; "C" and "POSIX" have none.
struct LocaleParts {
    std::optional<std::string> language;
    std::optional<std::string> country;
};

// Where the device and application facts come from. Each is read afresh on every call. The
// Linux source reads the real system; tests give their own answers.
class DeviceFactsSource {
public:
    virtual ~DeviceFactsSource() = default;

    virtual std::string bundleId() const = 0;
    virtual std::string shortVersion() const = 0;
    virtual std::string buildVersion() const = 0;
    virtual std::optional<std::string> displayName() const = 0;
    // The locale name the program runs under, as the environment gives it ("" for none).
    virtual std::string localeName() const = 0;
    // The user's languages, most preferred first, as locale names.
    virtual std::vector<std::string> preferredLanguages() const = 0;
    // The text of os-release, or none.
    virtual std::optional<std::string> osRelease() const = 0;
    virtual bool hasCamera() const = 0;
    virtual bool hasAccelerometer() const = 0;
    virtual bool hasGyroscope() const = 0;
    virtual bool locationServicesEnabled() const = 0;
    virtual std::string modelName() const = 0;
    // None when the monitor cannot be read.
    virtual std::optional<NetworkFacts> network() const = 0;
    // None when no screen is known.
    virtual std::optional<ScreenFacts> screen() const = 0;
    virtual std::optional<std::string> timeZoneAbbreviation() const = 0;
    // The random id made once per install; never a hardware identifier.
    virtual std::optional<std::string> installId() const = 0;
    // The URI schemes the game may ask about; any other reads as not installed.
    virtual std::vector<std::string> queriedUrlSchemes() const = 0;
    // Whether some installed application handles `scheme` (a valid, queried scheme).
    virtual bool handlesUrlScheme(const std::string& scheme) const = 0;
};

// Answers set by hand: the test double.
class FixedDeviceFacts : public DeviceFactsSource {
public:
    std::string bundleId() const override { return bundle; }
    std::string shortVersion() const override { return version; }
    std::string buildVersion() const override { return build; }
    std::optional<std::string> displayName() const override { return name; }
    std::string localeName() const override { return locale; }
    std::vector<std::string> preferredLanguages() const override { return languages; }
    std::optional<std::string> osRelease() const override { return os; }
    bool hasCamera() const override { return camera; }
    bool hasAccelerometer() const override { return accelerometer; }
    bool hasGyroscope() const override { return gyroscope; }
    bool locationServicesEnabled() const override { return location; }
    std::string modelName() const override { return model; }
    std::optional<NetworkFacts> network() const override { return net; }
    std::optional<ScreenFacts> screen() const override { return display; }
    std::optional<std::string> timeZoneAbbreviation() const override { return zone; }
    std::optional<std::string> installId() const override { return install; }
    std::vector<std::string> queriedUrlSchemes() const override { return queried; }
    bool handlesUrlScheme(const std::string& scheme) const override {
        for (const auto& handled : handledSchemes) {
            if (handled == scheme) return true;
        }
        return false;
    }

    std::string bundle = "com.mivoquilan.DressUp";
    std::string version = "1.2";
    std::string build = "12";
    std::optional<std::string> name = "Dress Up";
    std::string locale = "en_GB.UTF-8";
    std::vector<std::string> languages = {"en_GB"};
    std::optional<std::string> os = "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n";
    bool camera = false;
    bool accelerometer = false;
    bool gyroscope = false;
    bool location = false;
    std::string model = "PC";
    std::optional<NetworkFacts> net = NetworkFacts{true, NetworkFacts::Connectivity::Full, false};
    std::optional<ScreenFacts> display = ScreenFacts{320, 568, 2};
    std::optional<std::string> zone = "GMT";
    std::optional<std::string> install = "0123456789abcdef0123456789abcdef";
    std::vector<std::string> queried;
    std::vector<std::string> handledSchemes;
};

// The parts of a locale name: "de_AT.UTF-8@euro" gives "de" and "AT".
LocaleParts parseLocaleName(const std::string& name);
// NAME and VERSION_ID of an os-release text (quotes and escapes undone); empty when absent.
struct OsRelease {
    std::string name;
    std::string version;
};
OsRelease parseOsRelease(const std::string& text);
// "WIFI", "WWAN", "none" or "unknown".
std::string connectionTypeName(const std::optional<NetworkFacts>& network);
// A URI scheme by the standard's grammar: a letter, then letters, digits, "+", "-" or ".".
bool isValidUrlScheme(const std::string& scheme);

}  // namespace platform
