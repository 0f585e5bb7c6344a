#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Why a page load stopped short: cancelled (a newer navigation took over), refused by our own
// rules (a download, a foreign scheme), or anything else (the network, the server).
struct QKWebLoadError {
    enum class Kind { Cancelled, Refused, Other };
    Kind kind = Kind::Other;
    std::string description;
};

// The platform's web view over the whole screen, as the in-app page controller drives it. The
// platform view refuses downloads, denies every permission request and opens no new window
// by itself; it hands the controller each main-frame navigation, the end of each load, and the
// messages of our own bridge script, which runs in the top frame only, in a script world of
// its own that the page's scripts cannot reach. The script sends no call whose data is longer
// than QKWebViewBridge::kMaxMessageBytes, and the view drops any such call that still comes.
class QKWebView {
public:
    class Delegate {
    public:
        // A navigation of the main frame; answers whether it may load.
        virtual bool shouldStartLoad(const std::string& url, bool tappedLink) = 0;
        virtual void didFinishLoad() = 0;
        virtual void didFailLoad(const QKWebLoadError& error) = 0;
        // Whether a call of our bridge script from a document of `origin` (as our script read
        // it in its own world, where page scripts cannot forge it) is heard at all. The view
        // asks before it copies the call's data, and drops the call when the answer is no.
        virtual bool acceptsMessageFrom(const std::string& origin) const = 0;
        // A call of our bridge script: the handler's name, the sending document's origin and
        // its data as JSON text. `answer` hands the page its answers, in order, as text values
        // (never as script).
        using Answer = std::function<void(const std::vector<std::string>& answers)>;
        virtual void didReceiveMessage(const std::string& handler, const std::string& origin,
                                       const std::string& data, Answer answer) = 0;
        virtual void closeControlPressed() = 0;
        virtual void alertDismissed() = 0;

    protected:
        ~Delegate() = default;
    };

    virtual ~QKWebView() = default;
    virtual void setDelegate(Delegate* delegate) = 0;
    // Over the whole screen, above the game, with a close control that is always there.
    virtual void present() = 0;
    virtual void dismiss() = 0;
    virtual void load(const std::string& url) = 0;
    // The main frame's address now (empty before any load).
    virtual std::string mainFrameUrl() const = 0;
    // Runs `script` in the page's top frame and hands back its text result, if any.
    virtual void evaluate(const std::string& script,
                          std::function<void(std::optional<std::string>)> done) = 0;
    // A CSS colour text; the platform's colour parser reads it.
    virtual void setBackgroundColour(const std::string& css) = 0;
    virtual void setScrollEnabled(bool enabled) = 0;
    virtual void setLoadingIndicatorVisible(bool visible) = 0;
    virtual void showAlert(const std::string& title, const std::string& message,
                           const std::string& button) = 0;
};

}  // namespace platform
