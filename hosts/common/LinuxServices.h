#pragma once

#include <memory>
#include <string>

#include "platform/album/linux/FolderPhotoAlbum.h"
#include "platform/analytics/HttpAnalyticsTransport.h"
#include "platform/analytics/linux/QueueFileAnalyticsClient.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/attribution/linux/LinuxAttributionClient.h"
#include "platform/camera/linux/GstCameraCapture.h"
#include "platform/camera/linux/GstCameraMonitor.h"
#include "platform/camera/linux/LinuxCameraAccess.h"
#include "platform/crash/linux/SignalCrashReporter.h"
#include "platform/defaults/linux/KeyFileUserDefaults.h"
#include "platform/device/linux/LinuxDeviceFacts.h"
#include "platform/files/linux/XdgFiles.h"
#include "platform/http/linux/SoupHttpTransport.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/photos/linux/PixbufPhotoImages.h"
#include "platform/searchads/linux/LinuxSearchAdsClient.h"
#include "platform/settings/linux/KeyFileSettings.h"
#include "platform/sound/SoundEngine.h"
#include "platform/sound/linux/OpenALSoundEngine.h"

namespace hosts {

// The platform services of a running `dressup`, and its sound engine, installed for as long
// as this object lives, and the camera query's source.
// The run loop is the host's own (GLib in the window, virtual when headless).
class LinuxServices {
public:
    // `movie`: the host's movie view, or null for none; `views`: the window's platform views;
    // `alerts`: the window's message boxes; `photoPicker`: the host's photo library.
    LinuxServices(platform::RunLoop& runLoop, const platform::DeviceProfile& device,
                  const std::string& bundleOverride, platform::MovieView* movie = nullptr,
                  platform::PlatformViewLayer* views = nullptr, platform::Alerts* alerts = nullptr,
                  platform::PhotoPicker* photoPicker = nullptr);
    ~LinuxServices();
    LinuxServices(const LinuxServices&) = delete;
    LinuxServices& operator=(const LinuxServices&) = delete;

    platform::Files& files() { return files_; }
    // The outside services the game's start-up starts itself.
    platform::CrashReporter& crashReporter() { return crashReporter_; }
    platform::AttributionClient& attribution() { return attribution_; }
    const platform::Settings& settings() const { return settings_; }
    const platform::OpenALSoundEngine& sound() const { return sound_; }
    // The camera named by the setting "camera_source" (a test camera), or empty for the
    // device's own.
    const std::string& cameraSource() const { return cameraSource_; }
    platform::GstCameraCapture& capture() { return capture_; }
    // Starts keeping the camera query current from the device's cameras as they come and go
    // (not with a test camera, which is always there). The launch does not wait for it: call
    // it once the first frame shows. Until its first answer there is no camera.
    void watchCameras();

    // Lets the GLib main context answer what is ready, then waits (at most a request's
    // deadline) until no request of this process is on its way.
    static void settleNetwork();

private:
    platform::NotificationCenter notifications_;
    platform::KeyFileUserDefaults defaults_;
    platform::XdgFiles files_;
    platform::FolderPhotoAlbum album_;
    platform::PixbufPhotoImages photos_;
    platform::DeviceProfile device_;
    platform::ScopedServices installed_;
    platform::OpenALSoundEngine sound_;
    platform::ScopedSoundEngine installedSound_;
    platform::SignalCrashReporter crashReporter_;
    platform::LinuxAttributionClient attribution_;
    platform::KeyFileSettings settings_;
    std::string cameraSource_;
    platform::LinuxCameraAccess cameraAccess_;
    platform::GstCameraCapture capture_;
    platform::GstCameraMonitor cameraMonitor_;
    // Before the analytics client, which sends through it, and after it in the ending.
    platform::SoupHttpTransport http_;
    platform::HttpAnalyticsTransport analyticsTransport_{http_};
    platform::QueueFileAnalyticsClient analytics_;
    platform::LinuxSearchAdsClient searchAds_;
    platform::LinuxDeviceFacts deviceFacts_;
};

// The folder of the running program.
std::string executableDir();

}  // namespace hosts
