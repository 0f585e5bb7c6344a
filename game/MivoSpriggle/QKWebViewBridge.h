#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace game {

// What the page bridge asks of the web view controller.
class QKWebViewBridgeDelegate {
public:
    virtual void enableScroll(bool enabled) = 0;
    virtual void closeWebView() = 0;
    virtual bool shouldDismissWebViewWhenPaused() const = 0;
    virtual void setShouldDismissWebViewWhenPaused(bool dismiss) = 0;
    // Loads an address in the same view (http and https only).
    virtual void loadInPlace(const std::string& url) = 0;
    // Opens an address outside the application (http and https only, behind the gate).
    virtual void openOutside(const std::string& url) = 0;

protected:
    ~QKWebViewBridgeDelegate() = default;
};

// The page bridge: the eight handlers the maker's pages call, the actions of "handleAction",
// and the page's preferences stored across launches. It acts only for a main frame on https
// at the maker's host; anything else gets no answer and no action. Main thread only.
class QKWebViewBridge {
public:
    enum WebActionType {
        WebActionClose = 0,
        WebActionEvent = 1,
        WebActionLink = 2,
        WebActionStore = 3,
        WebActionVideo = 4,
        WebActionUnknown = 5,
        WebActionMissing = 6,
    };
    static constexpr const char* kPreferencesKey = "mivoSpriggleWebClientPreferences";
    static constexpr const char* kCallbackAnswer = "Callback from handleAction native!";
    // The stored preferences' compact JSON may not grow past this.
    static constexpr std::size_t kMaxPreferencesBytes = 16 * 1024;
    // A call's data (JSON text) may not be longer than this; a longer one is never copied out
    // of the page.
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    // `makerHost`: the host (with an optional port) whose https pages may use the bridge.
    QKWebViewBridge(QKWebViewBridgeDelegate* delegate, std::string makerHost);

    // Whether an address or an origin is https on the maker's host and port.
    bool acceptsPage(const std::string& address) const;
    // Whether a message may act: the document that sent it (`senderOrigin`) and the main frame
    // when it arrives (`mainFrameUrl`) are both the maker's https pages. A foreign page that
    // fires calls while it navigates to the maker's host fails the first.
    bool acceptsMessage(const std::string& senderOrigin, const std::string& mainFrameUrl) const;
    // The answers to one call, in order; its actions are done. A message that is not accepted
    // gets none and nothing is done. `data` is the call's JSON text.
    std::vector<std::string> handle(const std::string& handler, const std::string& data,
                                    const std::string& senderOrigin,
                                    const std::string& mainFrameUrl);

    static WebActionType getActionType(const platform::Json& action);
    static bool JSONObject(const platform::Json& object, const char* key);
    // The stored preferences as JSON text, or "" (none, or unreadable).
    static std::string getPreferences();
    // Merges the action's "save_to_preferences" object into the stored ones (shallowly).
    static void saveWebClientPreferences(const platform::Json& action);

    static std::string base64Encode(const std::string& bytes);
    static std::optional<std::string> base64Decode(const std::string& text);

private:
    std::vector<std::string> handleAction(const platform::Json& data);
    void eventAction(const platform::Json& action);
    void urlExternalAction(const platform::Json& action);
    void openStoreAction(const platform::Json& action);
    void openExternalUrl(const platform::Json& value);

    QKWebViewBridgeDelegate* delegate_;
    std::string makerHost_;
};

}  // namespace game
