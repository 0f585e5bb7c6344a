/*
 * Holds the one shared object that shows web pages and the promotion tile and passes application
 * changes on to QKMixpanel. openURL checks the address, then presentWebPage creates and keeps the
 * controller; when the page closes, the controller's block clears showingWebPage_ and empties
 * webView_. The flag admits one page at a time, and a request made meanwhile is dropped, not
 * queued.
 */
#include "game/MivoSpriggle/MivoSpriggle.h"

#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKTileViewController.h"
#include "game/MivoSpriggle/QKUtils.h"
#include "game/MivoSpriggle/QKWebViewController.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/url/Url.h"

namespace game {

namespace {

constexpr const char* kFontFiles[] = {"VAGRoundedStd-Black.otf", "VAGRoundedStd-Light.otf"};

}  // namespace

MivoSpriggle& MivoSpriggle::sharedInstance() {
    // Made once even when two threads ask together; kept past the end of main, as observers
    // of it may outlive any owner.
    static MivoSpriggle* shared = [] {
        for (const char* font : kFontFiles) registerCustomFontWithName(font);
        // The notification center is read here once, so Services must be filled before the first
        // call, or the application's changes go unobserved.
        return new MivoSpriggle(platform::Services::current().notifications);
    }();
    return *shared;
}

MivoSpriggle::MivoSpriggle(platform::NotificationCenter* notifications)
    : notifications_(notifications) {
    if (!notifications_) return;
    notifications_->addObserver(this, platform::kApplicationDidEnterBackgroundNotification, nullptr,
                                [this](const auto&) { didEnterBackground(); });
    notifications_->addObserver(this, platform::kApplicationDidBecomeActiveNotification, nullptr,
                                [this](const auto&) { didBecomeActive(); });
}

MivoSpriggle::~MivoSpriggle() {
    // The callbacks hold a bare `this`, so they must be gone before the object is.
    if (notifications_) notifications_->removeObserver(this);
}

void MivoSpriggle::openURL(const std::string& url, bool modally, const std::string& messagePrefix,
                           bool behindGate) {
    // Addresses come from the promotion server and from settings: only a real https page of
    // some host is shown, and nothing pauses for anything else.
    if (!platform::Url::isSecureWebAddress(url)) {
        platform::logInfo("Game",
                          "Not opening a page: the address is not an https address with a host");
        return;
    }
    if (showingWebPage_) {
        platform::logInfo("Game", "Not opening a page: another page is still showing");
        return;
    }
    // Set first, because presentWebPage reads the member when it creates the controller.
    behindGate_ = behindGate;
    // webPageDidClose can run inside this call. The returned false then keeps the flag clear; a
    // true would leave it set with no page left to clear it, and later pages would be refused.
    showingWebPage_ = presentWebPage(platform::Url::parse(url), modally, messagePrefix);
    QKDebug::log("Is modal? %s", modally ? "YES" : "NO");
}

bool MivoSpriggle::presentWebPage(const platform::Url& url, bool, const std::string& prefix) {
    auto controller = QKWebViewController::create(behindGate_);
    if (!controller) {
        QKDebug::log("No web view on this host");
        return false;
    }
    controller->setPrefix(prefix);
    controller->setDeallocateBlock([this] {
        webPageDidClose();
        // The controller may still be on the stack that closed it: it goes on the next turn.
        auto closed = std::shared_ptr<QKWebViewController>(std::move(webView_));
        if (auto* loop = platform::Services::current().runLoop) {
            // The closure does nothing when run; its copy of the pointer keeps the controller
            // alive until the closure itself is destroyed.
            loop->postToMain([closed] {});
        }
    });
    // Stored before opening, since the block above takes the controller out of webView_ and may
    // run during openURL.
    webView_ = std::move(controller);
    webView_->openURL(url.toString());
    // Null when the page closed while it opened.
    return webView_ != nullptr;
}

void MivoSpriggle::webPageDidClose() {
    QKDebug::log("Deallocating webview controller from MivoSpriggle");
    showingWebPage_ = false;
}

void MivoSpriggle::showPromoTileWithURL(const std::string& imageUrl) {
    // The tile is made on first use and then kept. If no view could be made, promoTile_ stays
    // empty and the next call tries again.
    if (!promoTile_) {
        const auto& make = platform::Services::current().makeTileView;
        auto view = make ? make() : nullptr;
        if (!view) {
            QKDebug::log("No view for the promotion tile on this host");
            return;
        }
        promoTile_ = QKPromoTileViewController::createPromoTile(std::move(view));
    }
    promoTile_->showPromoWithURL(imageUrl);
}

void MivoSpriggle::hidePromoTileAnimated(bool animated) {
    if (promoTile_) promoTile_->hidePromoAnimated(animated);
}

void MivoSpriggle::didEnterBackground() {
    QKMixpanel::trackEvent(kAppClosedEvent);
}

void MivoSpriggle::didBecomeActive() {
    // Names the same event as didEnterBackground, so the timing asked for here belongs to the
    // event tracked there.
    QKMixpanel::timeEvent(kAppClosedEvent);
}

void MivoSpriggle::registerCustomFontWithName(const std::string& fileName) {
    const std::string bundle = QKUtils::frameworkBundle();
    // An empty bundle must not turn into "/VAGRoundedStd-Black.otf", a path from the root of the
    // disk.
    const std::string path = bundle.empty() ? std::string() : bundle + "/" + fileName;
    if (path.empty() || !platform::Files::exists(path)) {
        QKDebug::log("Failed to load font: %s is not in the library bundle", fileName.c_str());
        return;
    }
    QKDebug::log("Failed to load font: %s: this platform registers no fonts of its own",
                 fileName.c_str());
}

}  // namespace game
