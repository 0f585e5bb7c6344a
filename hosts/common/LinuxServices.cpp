/*
 * Sets up the platform services of a Linux host and puts them within the game's reach through
 * platform::Services::current(). The constructor wires the members to one another and fills in the
 * remaining entries, and the destructor takes those entries out again. Two steps are left to the
 * host: watchCameras once the launch is over, and settleNetwork to let open requests finish.
 */
#include "hosts/common/LinuxServices.h"

#include <glib.h>
#include <unistd.h>

#include <climits>

#include "platform/app/Identity.h"
#include "platform/camera/CameraQuery.h"

namespace hosts {

namespace {

// Where usage events go; with no value they stay on this machine.
constexpr const char* kAnalyticsEndpointSetting = "analytics_endpoint";
// The maker's app schemes the game may look for.
constexpr const char* kQueriedSchemesSetting = "queried_url_schemes";
// The https page "Enable" opens when the camera may not be used.
constexpr const char* kCameraSettingsAddressSetting = "camera_settings_address";

std::string defaultsPath() {
    return platform::XdgFiles::configHome() + "/" + platform::kApplicationId + "/defaults.ini";
}

}  // namespace

std::string executableDir() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. An
    // error gives -1 and ends in the current folder, "."; "/opt/game/dressup" gives "/opt/game".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, std::size_t(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Members are constructed in the order the class declares them, whatever the order written here.
// So files_ must be declared before the members that ask it for paths, and settings_ before
// cameraSource_, cameraAccess_, analytics_ and deviceFacts_, which read values from it.
LinuxServices::LinuxServices(platform::RunLoop& runLoop, const platform::DeviceProfile& device,
                             const std::string& bundleOverride, platform::MovieView* movie,
                             platform::PlatformViewLayer* views, platform::Alerts* alerts,
                             platform::PhotoPicker* photoPicker)
    : defaults_(defaultsPath()),
      files_(bundleOverride, executableDir()),
      album_(files_.photoAlbumPath()),
      device_(device),
      installed_(platform::Services{&runLoop, &notifications_, &defaults_, &files_, &device_,
                                    &analytics_, &searchAds_, movie, &album_, nullptr, nullptr,
                                    nullptr, views, &cameraAccess_, alerts, &capture_, photoPicker,
                                    &photos_}),
      installedSound_(sound_),
      crashReporter_(files_.cachesPath()),
      settings_(files_.bundleFile("settings.ini"), platform::KeyFileSettings::userFile()),
      cameraSource_(settings_.value(platform::GstCameraCapture::kSourceSetting)),
      cameraAccess_({platform::LinuxCameraAccess::inSandbox(),
                     settings_.value(kCameraSettingsAddressSetting)}),
      capture_({cameraSource_, &runLoop}),
      cameraMonitor_(runLoop),
      analytics_({files_.documentsPath(), settings_.value(kAnalyticsEndpointSetting), &runLoop,
                  &analyticsTransport_}),
      deviceFacts_(
          {DRESSUP_SHORT_VERSION, DRESSUP_BUILD_VERSION,
           [this]() -> std::optional<platform::ScreenFacts> {
               // Runs when the facts are asked for, not now; the lambdas hold this, so the object
               // must stay at its address.
               return platform::ScreenFacts{double(device_.widthPoints),
                                            double(device_.heightPoints), double(device_.scale)};
           },
           [this] { return analytics_.installId(); },
           platform::LinuxDeviceFacts::splitSchemes(settings_.value(kQueriedSchemesSetting))}) {
    // These entries are filled in here because by now all members have been constructed.
    platform::Services::current().deviceFacts = &deviceFacts_;
    platform::Services::current().settings = &settings_;
    platform::Services::current().http = &http_;
    // The device's own cameras are watched once the host starts the monitor, after the launch.
    if (platform::GstCameraCapture::isTestCamera(cameraSource_)) {
        platform::CameraQuery::setProbe([] { return true; });
    }
}

// With a test camera the monitor stays off, and the probe set in the constructor keeps answering
// yes.
void LinuxServices::watchCameras() {
    if (!platform::GstCameraCapture::isTestCamera(cameraSource_)) cameraMonitor_.start();
}

// The body runs before the members are destroyed, so the shared entries are cleared while their
// targets still exist.
LinuxServices::~LinuxServices() {
    platform::Services::current().deviceFacts = nullptr;
    platform::Services::current().settings = nullptr;
    platform::Services::current().http = nullptr;
    platform::CameraQuery::setProbe({});
}

void LinuxServices::settleNetwork() {
    // Every request ends by its deadline, however slowly its answer trickles in: this waits
    // no longer than that, once.
    const gint64 until =
        g_get_monotonic_time() + gint64((platform::SoupHttpTransport::kDeadlineSeconds + 5) * 1e6);
    // First handles whatever is ready without blocking, which may itself finish requests or start
    // them.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Each pass sleeps until some source is ready, so the time limit, in microseconds and five
    // seconds past the request deadline, is checked only between passes. With no request in flight
    // the loop is skipped.
    while (platform::SoupHttpTransport::requestsInFlight() > 0 && g_get_monotonic_time() < until) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

}  // namespace hosts
