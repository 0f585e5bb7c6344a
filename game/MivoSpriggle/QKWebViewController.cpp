/*
 * Runs one web view from its first load to its close and connects it to the page bridge, the
 * host's messages and the parental gate. openURL() announces and presents the view once, then
 * loads; closeWebView() is final, and closed_ makes later loads and page events do nothing. Page
 * messages go through bridge_ and return as delegate calls such as loadInPlace() and
 * openOutside(). Callbacks that may run late hold a watch on alive_, which the destructor ends
 * first.
 */
#include "game/MivoSpriggle/QKWebViewController.h"

#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKDeviceInfo.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/MivoSpriggle/QKUnity.h"
#include "game/MivoSpriggle/QueryItems.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/settings/Settings.h"
#include "platform/url/Url.h"

namespace game {

namespace {

// An absolute http or https address with a host, and nothing that could end it early.
bool isWebAddress(const std::string& text) {
    if (text.rfind("http://", 0) == 0) {
        return platform::Url::isSecureWebAddress("https://" + text.substr(7));
    }
    return platform::Url::isSecureWebAddress(text);
}

// Schemes ignore case, so "HTTPS" has to compare equal to "https".
std::string lowerScheme(const std::string& url) {
    std::string scheme = platform::Url::parse(url).scheme;
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

platform::NotificationCenter* notifications() {
    return platform::Services::current().notifications;
}

}  // namespace

// Null when there is no web view factory or it yields nothing. Without settings the maker host is
// empty, and the bridge then refuses every page.
std::unique_ptr<QKWebViewController> QKWebViewController::create(bool behindGate) {
    const auto& make = platform::Services::current().makeWebView;
    auto view = make ? make() : nullptr;
    if (!view) return nullptr;
    const auto* settings = platform::Services::current().settings;
    return std::make_unique<QKWebViewController>(
        std::move(view), settings ? settings->value(kMakerHostSetting) : "", behindGate);
}

QKWebViewController::QKWebViewController(std::unique_ptr<platform::QKWebView> view,
                                         std::string makerHost, bool behindGate)
    : view_(std::move(view)), bridge_(this, std::move(makerHost)), behindGate_(behindGate) {
    // An empty prefix gives the plain names, "InvokeOnWebViewWillAppear" and
    // "InvokeOnWebViewDidDisappear".
    setPrefix("");
    if (view_) view_->setDelegate(this);
}

// Unlike closeWebView(), this sends the host no message and does not run deallocateBlock_. It only
// detaches whatever could still call back into the controller.
QKWebViewController::~QKWebViewController() {
    alive_.end();
    if (auto gate = pendingGate_.lock()) gate->dismiss();
    if (auto* centre = notifications()) centre->removeObserver(this);
    if (view_) view_->setDelegate(nullptr);
}

// Changes the names of later messages only, so a prefix meant for the appearing message must be
// set before openURL(). "Promo" gives "InvokeOnPromoWebViewWillAppear".
void QKWebViewController::setPrefix(const std::string& prefix) {
    QKDebug::log("Setting webview callback prefix: %s", prefix.c_str());
    webViewDidAppearCallback_ = "InvokeOn" + prefix + "WebViewWillAppear";
    webViewDidDisappearCallback_ = "InvokeOn" + prefix + "WebViewDidDisappear";
}

void QKWebViewController::openURL(const std::string& text) {
    if (closed_) return;
    // Does its work on the first call only; a later openURL() just loads another address in the
    // view already shown.
    viewWillAppear();
    const auto url = QueryItems::qk_URLByAddingQueryParams(
        platform::Url::parse(text),
        {{"showHomeButton", "true"}, {"in_app", "true"}, {"lang", QKDeviceInfo::language()}});
    if (view_) {
        view_->load(url.toString());
        view_->setLoadingIndicatorVisible(true);
    }
    loadingIndicator_ = true;
}

void QKWebViewController::viewWillAppear() {
    if (appeared_) return;
    appeared_ = true;
    QKDebug::log("%s", webViewDidAppearCallback_.c_str());
    QKUnity::sendMessageToGameObject(QKUnity::kGameObject, webViewDidAppearCallback_, "");
    if (auto* centre = notifications()) {
        // The observer captures this, so the watch lets it do nothing once the controller has been
        // destroyed.
        const platform::Liveness::Watch alive = alive_.watch();
        centre->addObserver(this, platform::kApplicationWillResignActiveNotification, nullptr,
                            [this, alive](const platform::Notification&) {
                                if (alive) applicationWillResignActive();
                            });
    }
    // Closing on resign is the starting state; a page calling homeButtonIsAvailable asks for it to
    // be turned off.
    shouldDismiss_ = true;
    if (view_) view_->present();
}

void QKWebViewController::applicationWillResignActive() {
    if (shouldDismiss_) closeWebView();
}

void QKWebViewController::closeWebView() {
    if (closed_) return;
    // Set before anything else, because the host message below is posted synchronously and an
    // observer may call back into this controller.
    closed_ = true;
    if (auto* centre = notifications()) centre->removeObserver(this);
    // An address the page asked to open outside waits for no parent once the page is gone.
    if (auto gate = pendingGate_.lock()) gate->dismiss();
    pendingGate_.reset();
    if (view_) view_->dismiss();
    QKDebug::log("%s", webViewDidDisappearCallback_.c_str());
    QKUnity::sendMessageToGameObject(QKUnity::kGameObject, webViewDidDisappearCallback_,
                                     errorWhenLoading_ ? "error" : "");
    if (deallocateBlock_) {
        QKDebug::log("Running deallocateBlock");
        // Last: the block may let go of this controller.
        auto block = std::move(deallocateBlock_);
        // A moved-from std::function has no guaranteed state, so it is emptied explicitly. The
        // local copy keeps the block alive while it runs, even if it destroys this controller.
        deallocateBlock_ = nullptr;
        block();
    } else {
        QKDebug::log("Deallocate block was nil");
    }
}

bool QKWebViewController::shouldStartLoad(const std::string& url, bool tappedLink) {
    if (closed_) return false;
    // Only tapped links are tested for their scheme; other loads go ahead.
    if (!tappedLink) return true;
    const std::string scheme = lowerScheme(url);
    if (scheme == "http" || scheme == "https") return true;
    // The host hears of the link before the closing message. After closeWebView() no member may be
    // touched, since its block can free the controller.
    QKUnity::sendMessageToGameObject(QKUnity::kGameObject, QKUnity::kOnWebViewCustomLink, url);
    closeWebView();
    return false;
}

void QKWebViewController::didFinishLoad() {
    if (closed_) return;
    QKDebug::log("Page loaded successfully");
    if (view_) {
        const platform::Liveness::Watch alive = alive_.watch();
        view_->evaluate(kBackgroundScript, [this, alive](std::optional<std::string> colour) {
            // The script may answer after the view closed or the controller was destroyed. The
            // watch must be tested first, because the other two tests read members.
            if (!alive || closed_ || !view_) return;
            view_->setBackgroundColour(colour && !colour->empty() ? *colour : "white");
        });
    }
    if (loadingIndicator_ && view_) view_->setLoadingIndicatorVisible(false);
    loadingIndicator_ = false;
}

void QKWebViewController::didFailLoad(const platform::QKWebLoadError& error) {
    if (closed_) return;
    QKDebug::log("Could not load the web page");
    QKDebug::log("Reason: %s", error.description.c_str());
    errorWhenLoading_ = true;
    if (loadingIndicator_ && view_) view_->setLoadingIndicatorVisible(false);
    loadingIndicator_ = false;
    // A load cut short by a newer one, or by our own refusal, is no failure to show.
    if (error.kind != platform::QKWebLoadError::Kind::Other) return;
    if (view_) view_->showAlert("Oh no!", error.description, "OK");
}

bool QKWebViewController::acceptsMessageFrom(const std::string& origin) const {
    // The main frame's address is read at the moment of asking, so the result can change after a
    // navigation.
    return !closed_ && view_ && bridge_.acceptsMessage(origin, view_->mainFrameUrl());
}

void QKWebViewController::didReceiveMessage(const std::string& handler, const std::string& origin,
                                            const std::string& data, Answer answer) {
    if (closed_ || !view_) return;
    auto answers = bridge_.handle(handler, data, origin, view_->mainFrameUrl());
    // An empty list means the message was refused, and the page hears nothing. Only locals are
    // used here, as a closeAction may already have freed the controller.
    if (!answers.empty() && answer) answer(answers);
}

bool QKWebViewController::outsideOpenPending() const {
    // A gate that no longer exists fails to lock and counts as not pending; one that does is held
    // for the length of the test.
    auto gate = pendingGate_.lock();
    return gate && gate->isOnScreen();
}

void QKWebViewController::enableScroll(bool enabled) {
    if (view_) view_->setScrollEnabled(enabled);
}

void QKWebViewController::loadInPlace(const std::string& url) {
    if (closed_ || !view_) return;
    // Any web host may be loaded, not just the maker's. The bridge refuses calls while another
    // host's page is the main frame.
    if (!isWebAddress(url)) {
        platform::logInfo("Game", "Page bridge: not loading an address that is not http or https");
        return;
    }
    view_->load(url);
}

void QKWebViewController::openOutside(const std::string& url) {
    if (!isWebAddress(url)) {
        platform::logInfo("Game", "Page bridge: not opening an address that is not http or https");
        return;
    }
    // Copies the address and does not capture this, since the gate may run it long after this call
    // has returned.
    auto open = [url] {
        platform::logInfo("Game", "Opening a page outside the game");
        if (const auto& opener = platform::Services::current().openExternally) opener(url);
    };
    // A view created behind the gate opens the address at once, with no second question.
    if (behindGate_) {
        open();
        return;
    }
    // A child on the promoted page: a parent has to let the game go first, for one address
    // at a time.
    if (closed_) return;
    if (outsideOpenPending()) {
        platform::logInfo("Game", "Page bridge: an address already waits for a parent");
        return;
    }
    auto gate = QKParentalLock::view();
    // Remembered so that closing or destroying the controller can dismiss the question, and so
    // that a second address is turned away while it is on screen.
    pendingGate_ = gate;
    gate->displayWithCompletion(open, [] {});
}

}  // namespace game
