#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CameraAccess.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

namespace platform {

// Camera permission on Linux. Outside a sandbox nothing needs allowing: access is granted
// when there is a camera, and restricted when there is none. Inside a Flatpak sandbox the
// desktop's camera portal asks the user; its answer holds for the rest of the run. Main
// thread only; answers come on the main loop.
class LinuxCameraAccess : public CameraAccess {
public:
    struct Options {
        bool sandboxed = false;
        // The page "Enable" opens; only an https address is opened.
        std::string settingsAddress;
    };

    explicit LinuxCameraAccess(Options options);
    ~LinuxCameraAccess() override;
    LinuxCameraAccess(const LinuxCameraAccess&) = delete;
    LinuxCameraAccess& operator=(const LinuxCameraAccess&) = delete;

    // Whether this process runs in a Flatpak sandbox.
    static bool inSandbox();

    int status() override;
    void request(Answer answer) override;
    bool openSettingsPage() override;

private:
    static void onCalled(void* source, void* result, void* self);
    static void onResponse(GDBusConnection* bus, const char* sender, const char* path,
                           const char* interface, const char* signal, void* parameters, void* self);
    void askPortal();
    void listenOn(const std::string& requestPath);
    // `answered`: the user's answer, kept for the run; else a failure to ask.
    void finish(bool granted, bool answered);

    Options options_;
    std::optional<bool> granted_;
    std::vector<Answer> waiting_;
    bool asking_ = false;
    GDBusConnection* bus_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    unsigned subscription_ = 0;
    std::string requestPath_;
};

}  // namespace platform
