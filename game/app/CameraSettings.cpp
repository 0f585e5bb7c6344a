/*
 * Runs a block when the camera may be used, and otherwise asks the system or shows an alert. The
 * request and the alert each block touches when they begin, and the matching end must unblock
 * them. The system's answer returns through the run loop to the main thread, while the alert's
 * answer comes back to the object, which owns itself until then. A process-wide flag turns away
 * new requests while the system's answer is outstanding.
 */
#include "game/app/CameraSettings.h"

#include "engine/Director.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/app/LocalizedStrings.h"
#include "platform/alert/Alerts.h"
#include "platform/app/Identity.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraAccess.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"

namespace game {

namespace {

bool& pending() {
    static bool value = false;
    return value;
}

// The game takes no touches while the system is asked or the alert shows.
void blockInput() {
    auto* director = engine::Director::current();
    if (!director) return;
    auto* loop = platform::Services::current().runLoop;
    director->touchDispatcher().blockInput(loop ? loop->now() : 0);
}

void unblockInput() {
    if (auto* director = engine::Director::current()) director->touchDispatcher().unblockInput();
}

}  // namespace

std::shared_ptr<CameraSettings> CameraSettings::create() {
    return std::make_shared<CameraSettings>();
}

bool CameraSettings::isRequestPending() {
    return pending();
}

void CameraSettings::canAccessCameraExecute(Block block) {
    if (pending()) {
        // The first question's block runs once, if at all.
        platform::logInfo("Game", "Camera: still waiting for the answer about camera access");
        return;
    }
    platform::CameraAccess* access = platform::Services::current().camera;
    // Without a camera service there is no permission to wait for, so the block runs at once.
    if (!access) {
        if (block) block();
        return;
    }
    switch (access->status()) {
        case platform::CameraAccess::kAuthorized:
            if (block) block();
            return;
        case platform::CameraAccess::kNotDetermined: {
            platform::RunLoop* loop = platform::Services::current().runLoop;
            // Checked before the flag and the input block are set: without a loop the answer could
            // not be brought back to clear them.
            if (!loop) return;
            pending() = true;
            blockInput();
            // The answer may come on any thread: the main thread takes it over before
            // anything else happens.
            access->request([loop, block = std::move(block)](bool granted) {
                loop->postToMain([block, granted] {
                    pending() = false;
                    unblockInput();
                    // A refusal only lifts the block on touches; the alert appears on a later
                    // request, once the status reads denied.
                    if (granted && block) block();
                });
            });
            return;
        }
        case platform::CameraAccess::kRestricted:
        case platform::CameraAccess::kDenied:
            cameraDenied();
            return;
        default:
            return;
    }
}

void CameraSettings::cameraDenied() {
    platform::Alert alert;
    alert.title = std::string(platform::kDisplayName) + " " + LocalizedStrings::text("NoAccess");
    alert.cancelButton = LocalizedStrings::text("Enable");
    alert.otherButtons = {LocalizedStrings::text("Ignore")};
    // Needs an object owned by a shared_ptr, as create() makes it; shared_from_this() throws
    // otherwise.
    alertViewDelegate_ = shared_from_this();
    if (auto* director = engine::Director::current()) director->stopAnimation();
    blockInput();
    platform::Alerts* alerts = platform::Services::current().alerts;
    if (!alerts) {
        platform::logWarning("Game", "Camera: no access, and no way to say so");
        // Taking the "Ignore" path restarts the animation, unblocks touches and drops the
        // self-reference, just as a real answer would.
        alertViewClickedButtonAtIndex(1);
        return;
    }
    // The alert's callback holds only a weak reference, so the member alone decides how long the
    // object lives.
    std::weak_ptr<CameraSettings> weak = alertViewDelegate_;
    alerts->show(alert, [weak](int buttonIndex) {
        if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(buttonIndex);
    });
}

void CameraSettings::alertViewClickedButtonAtIndex(long buttonIndex) {
    // Also makes a second answer harmless, so animation and touches are restored once per alert.
    if (!alertViewDelegate_) return;  // not showing an alert
    if (auto* director = engine::Director::current()) director->startAnimation();
    unblockInput();
    if (buttonIndex == 0) {
        // The settings page lies outside the game: a parent lets the game go first.
        QKParentalLock::view()->displayWithCompletion(
            [] {
                if (auto* access = platform::Services::current().camera) {
                    access->openSettingsPage();
                }
            },
            {});
    }
    // May free this object: nothing after it.
    alertViewDelegate_.reset();
}

}  // namespace game
