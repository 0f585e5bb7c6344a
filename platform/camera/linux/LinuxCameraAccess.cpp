/*
 * Outside the sandbox the answer is worked out on the spot from the camera query. Inside it, a
 * request is queued, a D-Bus call asks the portal, and the user's decision comes later as a
 * Response signal. Both callbacks, onCalled for the call's reply and onResponse for the signal,
 * hold a bare pointer to the object, so the destructor has to silence them. Failure and decision
 * alike end in finish, which settles the state and then runs the queued answers.
 */
#include "platform/camera/linux/LinuxCameraAccess.h"

#include <gio/gio.h>

#include <atomic>
#include <utility>

#include "platform/camera/CameraQuery.h"
#include "platform/log/Log.h"
#include "platform/url/Url.h"

namespace platform {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kCameraInterface = "org.freedesktop.portal.Camera";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// The path the portal gives a request made with `token`: the caller's unique bus name without
// its colon, dots as underscores.
std::string requestPathFor(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    // With the bus name ":1.42" and the token "dressup_camera_1" this gives
    // "/org/freedesktop/portal/desktop/request/1_42/dressup_camera_1".
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

}  // namespace

LinuxCameraAccess::LinuxCameraAccess(Options options) : options_(std::move(options)) {}

LinuxCameraAccess::~LinuxCameraAccess() {
    // A call still under way then completes as cancelled, and onCalled returns without touching
    // the object, which is gone by that time.
    if (cancellable_) {
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (bus_) {
        // The signal handler holds `this` too, and the subscription id means something only on
        // this connection, so it goes before the connection is released.
        if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_object_unref(bus_);
    }
}

bool LinuxCameraAccess::inSandbox() {
    return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS);
}

int LinuxCameraAccess::status() {
    if (!options_.sandboxed) {
        return CameraQuery::cameraAvailable() ? kAuthorized : kRestricted;
    }
    if (!granted_) return kNotDetermined;
    return *granted_ ? kAuthorized : kDenied;
}

void LinuxCameraAccess::request(Answer answer) {
    // With the outcome known, the answer runs before request returns. A failed attempt leaves
    // granted_ empty, so a later request goes on to the portal again.
    if (!options_.sandboxed || granted_) {
        const bool granted = status() == kAuthorized;
        if (answer) answer(granted);
        return;
    }
    // Requests made while the portal is being asked join the queue and share the one outcome
    // instead of opening a second dialog.
    waiting_.push_back(std::move(answer));
    if (!asking_) askPortal();
}

void LinuxCameraAccess::askPortal() {
    asking_ = true;
    if (!bus_) {
        GError* error = nullptr;
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus_) {
            logWarning("Platform", "Camera: no session bus to ask the camera portal: %s",
                       error ? error->message : "unknown error");
            g_clear_error(&error);
            // The queued answers get false, but nothing is remembered; as bus_ is still null, the
            // next request tries the bus again.
            finish(false, false);
            return;
        }
    }
    // Shared by the whole process, so that two requests never get the same token and with it the
    // same path to listen on.
    static std::atomic<unsigned> counter{0};
    const std::string token = "dressup_camera_" + std::to_string(++counter);
    // Listen before asking: the answer may come before the call returns.
    listenOn(requestPathFor(bus_, token));

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    if (!cancellable_) cancellable_ = g_cancellable_new();
    // The reply carries just the request's handle. The user's decision comes by signal, so the
    // default timeout (-1) does not limit how long they may think.
    g_dbus_connection_call(bus_, kPortalName, kPortalPath, kCameraInterface, "AccessCamera",
                           g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                           reinterpret_cast<GAsyncReadyCallback>(onCalled), this);
}

void LinuxCameraAccess::listenOn(const std::string& requestPath) {
    // At most one subscription is held; moving to another path drops the former one first. bus_
    // must be set by now.
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    requestPath_ = requestPath;
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, kPortalName, kRequestInterface, "Response", requestPath_.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, reinterpret_cast<GDBusSignalCallback>(onResponse), this, nullptr);
}

void LinuxCameraAccess::onCalled(void* source, void* result, void* data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(static_cast<GDBusConnection*>(source),
                                                    static_cast<GAsyncResult*>(result), &error);
    if (!reply) {
        // Checked before `data` is used: the destructor is what cancels, so after a cancellation
        // `data` points at a destroyed object.
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (!cancelled) {
            logWarning("Platform", "Camera: the camera portal did not answer: %s", error->message);
            static_cast<LinuxCameraAccess*>(data)->finish(false, false);
        }
        g_clear_error(&error);
        return;
    }
    // The Response can overtake this reply. finish has then cleared asking_, and listening again
    // would leave a subscription for a request already settled.
    auto* self = static_cast<LinuxCameraAccess*>(data);
    const char* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    // Older portals choose the path themselves.
    if (self->asking_ && handle && self->requestPath_ != handle) self->listenOn(handle);
    // `handle` points into the reply, so the reply may go only after listenOn has copied the path.
    g_variant_unref(reply);
}

void LinuxCameraAccess::onResponse(GDBusConnection* /*bus*/, const char* /*sender*/,
                                   const char* /*path*/, const char* /*interface*/,
                                   const char* /*signal*/, void* parameters, void* data) {
    auto* self = static_cast<LinuxCameraAccess*>(data);
    // A signal with an unexpected payload leaves this at 2 and so ends as not granted.
    guint32 response = 2;
    auto* values = static_cast<GVariant*>(parameters);
    if (g_variant_is_of_type(values, G_VARIANT_TYPE("(ua{sv})"))) {
        g_variant_get(values, "(u@a{sv})", &response, nullptr);
    }
    // 0: allowed; 1: the user said no; 2: anything else.
    self->finish(response == 0, true);
}

void LinuxCameraAccess::finish(bool granted, bool answered) {
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    subscription_ = 0;
    asking_ = false;
    // A portal that could not be reached is asked again next time.
    if (answered) granted_ = granted;
    // The state is settled and the queue emptied before any answer runs, so an answer may call
    // status or request again. A new request lands in waiting_, not in the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& answer : waiting) {
        if (answer) answer(granted);
    }
}

bool LinuxCameraAccess::openSettingsPage() {
    const std::string& address = options_.settingsAddress;
    if (address.empty()) return false;
    if (!Url::isSecureWebAddress(address)) {
        logWarning("Platform", "Camera: the settings page is not an https address; not opening it");
        return false;
    }
    GError* error = nullptr;
    // Success means that the desktop took the launch, not that the page has loaded.
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
        logWarning("Platform", "Camera: cannot open the settings page: %s",
                   error ? error->message : "unknown");
        g_clear_error(&error);
        return false;
    }
    return true;
}

}  // namespace platform
