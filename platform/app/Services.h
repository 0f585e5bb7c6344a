#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class RunLoop;
class NotificationCenter;
class UserDefaults;
class Files;
struct DeviceProfile;
class AnalyticsClient;
class SearchAdsClient;
class MovieView;
class PhotoAlbum;
class DeviceFactsSource;
class Settings;
class HttpTransport;
class PlatformViewLayer;
class CameraAccess;
class Alerts;
class CameraCapture;
class PhotoPicker;
class PhotoImages;
class QKTileView;
class QKParentalLockView;
class QKWebView;

// The platform services the running program uses. The host (or a test) owns them and
// installs them for the time they live; game and engine code reach them through current().
struct Services {
    RunLoop* runLoop = nullptr;
    NotificationCenter* notifications = nullptr;
    UserDefaults* defaults = nullptr;
    Files* files = nullptr;
    const DeviceProfile* device = nullptr;     // the screen the game runs on
    AnalyticsClient* analytics = nullptr;      // usage events
    SearchAdsClient* searchAds = nullptr;      // search-ads attribution
    MovieView* movie = nullptr;                // the full-screen movie over the game
    PhotoAlbum* album = nullptr;               // the user's pictures
    DeviceFactsSource* deviceFacts = nullptr;  // the device's and application's facts
    const Settings* settings = nullptr;        // tokens, hosts and addresses
    HttpTransport* http = nullptr;             // requests to web services
    PlatformViewLayer* views = nullptr;        // the window's platform views, under the game
    CameraAccess* camera = nullptr;            // camera permission; none: nothing to ask
    Alerts* alerts = nullptr;                  // message boxes over the game
    CameraCapture* capture = nullptr;          // capture sessions on the camera
    PhotoPicker* photoPicker = nullptr;        // the photo library
    PhotoImages* photos = nullptr;             // decoder of user pictures
    // The views a host lays over the game, each made when the game first needs one; with no
    // maker the host has none (the game goes on without it).
    std::function<std::unique_ptr<QKTileView>()> makeTileView;          // the promotion tile
    std::function<std::unique_ptr<QKParentalLockView>()> makeGateView;  // the parental gate
    std::function<std::unique_ptr<QKWebView>()> makeWebView;            // in-app pages
    // Opens an address that leaves the game in the desktop's own application.
    std::function<void(const std::string& url)> openExternally;

    static Services& current();
};

// Installs a set of services for its lifetime and puts back the previous set afterwards.
class ScopedServices {
public:
    explicit ScopedServices(const Services& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

}  // namespace platform
