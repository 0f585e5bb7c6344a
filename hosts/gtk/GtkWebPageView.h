#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runloop/Liveness.h"
#include "platform/web/QKWebView.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace hosts {

// The in-app page in the window: a WebKitGTK view in a layer over everything in the window's
// overlay, with a loading spinner and a close control that is always there. It runs in an
// ephemeral network session (nothing of a page stays on disk), refuses downloads and new
// windows, denies every permission request, and hears only our own bridge script: that script
// is injected into the top frame alone, in a script world of its own, and relays the page's
// calls, made as DOM events, to the native side, and the answers back, as text values.
class GtkWebPageView : public platform::QKWebView {
public:
    static constexpr const char* kScriptWorld = "mivo-bridge";
    static constexpr const char* kMessageHandler = "mivo";
    // The page's side: it dispatches "mivobridge:call" on its document with the JSON text of
    // {handler, data, id} and hears "mivobridge:answer" with the JSON text of {id, answer}.
    static const char* bridgeScript();

    // `beforeCallback` runs before the controller hears of anything (it makes the GL context
    // current); the layer goes into `overlay`.
    GtkWebPageView(GtkWidget* overlay, std::function<void()> beforeCallback = {});
    ~GtkWebPageView() override;

    void setDelegate(Delegate* delegate) override { delegate_ = delegate; }
    void present() override;
    void dismiss() override;
    void load(const std::string& url) override;
    std::string mainFrameUrl() const override;
    void evaluate(const std::string& script,
                  std::function<void(std::optional<std::string>)> done) override;
    void setBackgroundColour(const std::string& css) override;
    void setScrollEnabled(bool enabled) override;
    void setLoadingIndicatorVisible(bool visible) override;
    void showAlert(const std::string& title, const std::string& message,
                   const std::string& button) override;

    // A load we start that has not committed (shown anything of the page) within this many
    // seconds counts as failed: WebKit reports some failures, a refused connection among them,
    // with no failure at all, which would leave a blank page.
    static constexpr double kCommitTimeLimit = 15;
    void setCommitTimeLimit(double seconds) { commitTimeLimit_ = seconds; }
    // Whether a dialog of ours (the load failure's alert) is up.
    bool alertShowing() const { return alert_ != nullptr; }

    // Tests: trust a certificate made for a loopback server of theirs.
    void allowCertificateForHost(GTlsCertificate* certificate, const std::string& host);
    GtkWidget* layer() const { return layer_; }
    GtkWidget* closeControl() const { return close_; }
    GtkWidget* webView() const { return view_; }

private:
    struct Signals;
    void before() const {
        if (beforeCallback_) beforeCallback_();
    }

    GtkWidget* overlay_ = nullptr;  // held
    std::function<void()> beforeCallback_;
    Delegate* delegate_ = nullptr;
    WebKitNetworkSession* session_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    GtkWidget* view_ = nullptr;  // held
    GtkWidget* layer_ = nullptr;
    GtkWidget* spinner_ = nullptr;
    GtkWidget* close_ = nullptr;
    GtkWidget* alert_ = nullptr;
    bool failed_ = false;
    double commitTimeLimit_ = kCommitTimeLimit;
    unsigned commitTimer_ = 0;
    void stopCommitTimer();
    platform::Liveness alive_;
};

}  // namespace hosts
