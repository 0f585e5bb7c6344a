#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/textures/Image.h"
#include "platform/web/QKWebView.h"

namespace hosts {

// The in-app web view without a window or a network: it keeps what the controller asked of it
// (the loads, the colour, the indicator, the alert), plays what a page and a child would do
// (a load that finishes or fails, a tapped link, a message of the bridge script, the close
// control), and paints a plain sheet with its close control over screenshots.
class HeadlessWebView : public platform::QKWebView {
public:
    void setDelegate(Delegate* delegate) override { delegate_ = delegate; }
    void present() override { presented = true; }
    void dismiss() override {
        presented = false;
        ++dismissals;
    }
    void load(const std::string& url) override;
    std::string mainFrameUrl() const override { return frameUrl; }
    void evaluate(const std::string& script,
                  std::function<void(std::optional<std::string>)> done) override;
    void setBackgroundColour(const std::string& css) override { background = css; }
    void setScrollEnabled(bool enabled) override { scrollEnabled = enabled; }
    void setLoadingIndicatorVisible(bool visible) override { loadingIndicator = visible; }
    void showAlert(const std::string& title, const std::string& message,
                   const std::string& button) override;

    // What a page does: its main frame finishes loading (at its last address) or fails.
    void finishLoad();
    void failLoad(platform::QKWebLoadError::Kind kind, const std::string& description);
    // A navigation of the main frame: answers whether the view loads it (and then shows it).
    bool navigate(const std::string& url, bool tappedLink);
    // A call of the bridge script from the top frame: the answers the page receives. The call
    // comes from a document of `origin`; empty: the origin of the main frame's address.
    std::vector<std::string> send(const std::string& handler, const std::string& data,
                                  const std::string& origin = "");
    // The origin (scheme, host and port) of an address; "null" for one without a host.
    static std::string originOf(const std::string& url);
    bool pressClose();
    bool dismissAlert();

    // Paints the page's sheet and its close control over `shot` at `scale` pixels a point.
    void paint(engine::Image& shot, int scale) const;

    bool presented = false;
    int dismissals = 0;
    std::vector<std::string> loads;
    std::string frameUrl;
    std::optional<std::string> pageBackground;  // what the page's colour script answers
    std::string background;
    bool scrollEnabled = true;
    bool loadingIndicator = false;
    std::vector<std::string> alerts;  // "title|message|button"
    bool alertShowing = false;

private:
    Delegate* delegate_ = nullptr;
};

}  // namespace hosts
