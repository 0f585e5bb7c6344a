#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/MivoSpriggle/QKWebViewBridge.h"
#include "platform/runloop/Liveness.h"
#include "platform/web/QKWebView.h"

namespace game {

class QKParentalLock;

// One page of the maker over the game: the promoted page or the page for parents. It adds the
// in-app query parameters, shows the loading indicator until the page has loaded, takes its
// background colour from the page, lets the page talk to it through the bridge, and tells the
// host when it is about to appear and when it has gone, so that the game pauses and resumes
// around it. It closes exactly once, whichever way asks first: a page action, the error
// alert, a link to another application, the close control or the application resigning
// active. Main thread only.
class QKWebViewController : private platform::QKWebView::Delegate, private QKWebViewBridgeDelegate {
public:
    static constexpr const char* kBackgroundScript =
        "function gc() { var c = document.getElementById('container-wrap'); if (!c) return "
        "null; var s = window.getComputedStyle(c); return s.backgroundColor; } gc();";
    static constexpr const char* kMakerHostSetting = "cross_promotion_host";

    // A controller in a view the host makes (Services::makeWebView); null when the host has
    // none. Links that leave the game open through Services::openExternally (none: nothing
    // opens).
    // `behindGate`: the page was opened through the parental gate, so links may leave the
    // application without asking again.
    static std::unique_ptr<QKWebViewController> create(bool behindGate);
    QKWebViewController(std::unique_ptr<platform::QKWebView> view, std::string makerHost,
                        bool behindGate);
    ~QKWebViewController();

    void setPrefix(const std::string& prefix);
    // Runs once, when the page has closed (the facade lets go of the controller in it).
    void setDeallocateBlock(std::function<void()> block) { deallocateBlock_ = std::move(block); }

    // Appears over the game and loads `url` with the in-app query parameters.
    void openURL(const std::string& url);
    void closeWebView() override;
    void applicationWillResignActive();

    bool shouldDismissWebViewWhenPaused() const override { return shouldDismiss_; }
    void setShouldDismissWebViewWhenPaused(bool dismiss) override { shouldDismiss_ = dismiss; }
    bool errorWhenLoading() const { return errorWhenLoading_; }
    bool isClosed() const { return closed_; }
    platform::QKWebView* view() const { return view_.get(); }
    QKWebViewBridge& bridge() { return bridge_; }
    const std::string& didAppearCallback() const { return webViewDidAppearCallback_; }
    const std::string& didDisappearCallback() const { return webViewDidDisappearCallback_; }

    // Whether a navigation may load: anything but a tapped link, and tapped http and https
    // links; another scheme goes to the host as a custom link and closes the page.
    bool shouldStartLoad(const std::string& url, bool tappedLink) override;
    void didFinishLoad() override;
    void didFailLoad(const platform::QKWebLoadError& error) override;

    // Whether a gate for an address leaving the game is up now (at most one at a time).
    bool outsideOpenPending() const;

private:
    bool acceptsMessageFrom(const std::string& origin) const override;
    void didReceiveMessage(const std::string& handler, const std::string& origin,
                           const std::string& data, Answer answer) override;
    void closeControlPressed() override { closeWebView(); }
    void alertDismissed() override { closeWebView(); }
    void enableScroll(bool enabled) override;
    void loadInPlace(const std::string& url) override;
    void openOutside(const std::string& url) override;
    void viewWillAppear();

    std::unique_ptr<platform::QKWebView> view_;
    QKWebViewBridge bridge_;
    bool behindGate_;
    std::string webViewDidAppearCallback_, webViewDidDisappearCallback_;
    std::function<void()> deallocateBlock_;
    // The gate of the one outside open waiting for a parent; it goes when the page closes.
    std::weak_ptr<QKParentalLock> pendingGate_;
    bool shouldDismiss_ = false;
    bool errorWhenLoading_ = false;
    bool appeared_ = false;
    bool closed_ = false;
    bool loadingIndicator_ = false;
    platform::Liveness alive_;
};

}  // namespace game
