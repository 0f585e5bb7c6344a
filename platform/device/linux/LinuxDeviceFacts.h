#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/device/DeviceFacts.h"

typedef struct _GNetworkMonitor GNetworkMonitor;

namespace platform {

// The facts of this Linux machine: the application's identity, the locale from the
// environment, os-release, the camera query, GIO's network monitor (its last known state,
// never a probe), the local time zone, and URI-scheme handlers from the desktop's
// application registry. Motion sensors and location are not read: they read as absent.
class LinuxDeviceFacts : public DeviceFactsSource {
public:
    struct Options {
        std::string shortVersion;
        std::string buildVersion;
        // The screen the window stands on; none: unknown.
        std::function<std::optional<ScreenFacts>()> screen;
        // The install's random id, made when first asked for.
        std::function<std::string()> installId;
        // The schemes that may be asked about (a setting).
        std::vector<std::string> queriedUrlSchemes;
        // Where os-release is looked for, in order.
        std::vector<std::string> osReleasePaths = {"/etc/os-release", "/usr/lib/os-release"};
    };

    explicit LinuxDeviceFacts(Options options);
    ~LinuxDeviceFacts() override;
    LinuxDeviceFacts(const LinuxDeviceFacts&) = delete;
    LinuxDeviceFacts& operator=(const LinuxDeviceFacts&) = delete;

    std::string bundleId() const override;
    std::string shortVersion() const override { return options_.shortVersion; }
    std::string buildVersion() const override { return options_.buildVersion; }
    std::optional<std::string> displayName() const override;
    std::string localeName() const override;
    std::vector<std::string> preferredLanguages() const override;
    std::optional<std::string> osRelease() const override;
    bool hasCamera() const override;
    bool hasAccelerometer() const override { return false; }
    bool hasGyroscope() const override { return false; }
    bool locationServicesEnabled() const override { return false; }
    std::string modelName() const override { return "PC"; }
    std::optional<NetworkFacts> network() const override;
    std::optional<ScreenFacts> screen() const override;
    std::optional<std::string> timeZoneAbbreviation() const override;
    std::optional<std::string> installId() const override;
    std::vector<std::string> queriedUrlSchemes() const override {
        return options_.queriedUrlSchemes;
    }
    bool handlesUrlScheme(const std::string& scheme) const override;

    // A comma- or blank-separated list of schemes, as the setting holds it.
    static std::vector<std::string> splitSchemes(const std::string& text);

private:
    Options options_;
    mutable GNetworkMonitor* monitor_ = nullptr;
};

}  // namespace platform
