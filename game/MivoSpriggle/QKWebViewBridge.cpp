/*
 * Answers calls from a web page and turns them into delegate calls, analytics events and stored
 * preferences. A call enters through handle(), which checks the sender and the main frame, then
 * the size, parses the data and branches on the handler name; handleAction() branches again on the
 * "action" field. Each recognised action passes through eventAction(), so a link or store action
 * also tracks its event and saves preferences before it opens an address. Preferences are kept in
 * user defaults as base64 of compact JSON and are read afresh on each use.
 */
#include "game/MivoSpriggle/QKWebViewBridge.h"

#include <algorithm>
#include <cctype>

#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKUtils.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/url/Url.h"

namespace game {

namespace {

using platform::Json;

// A character's position is its 6-bit value, and both base64 directions rely on this order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "host:port" with the https port filled in, lower-cased; user information dropped.
std::string hostAndPort(const std::string& authority) {
    // Cuts after the last '@'. For example "u@Host:8443" becomes "host:8443", while "Host" and
    // "Host:" both become "host:443", so a default port compares equal whether written or not.
    std::string text =
        authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    // Colons inside an IPv6 literal are not port separators. In "[::1]" the last colon comes
    // before the bracket, so the result is "[::1]:443".
    const std::size_t bracket = text.rfind(']');
    const std::size_t colon = text.rfind(':');
    const bool hasPort =
        colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    if (!hasPort || colon + 1 == text.size()) {
        if (hasPort) text.pop_back();
        text += ":443";
    }
    return lower(text);
}

const char* typeName(const Json& value) {
    return value.type_name();
}

// Null without a defaults service; callers check before use.
platform::UserDefaults* defaults() {
    return platform::Services::current().defaults;
}

}  // namespace

// The delegate is borrowed, not owned, and may be null: each use tests it first.
QKWebViewBridge::QKWebViewBridge(QKWebViewBridgeDelegate* delegate, std::string makerHost)
    : delegate_(delegate), makerHost_(std::move(makerHost)) {}

bool QKWebViewBridge::acceptsPage(const std::string& address) const {
    // An empty maker host switches the bridge off. Without this test it would be compared as
    // ":443".
    if (makerHost_.empty() || !platform::Url::isSecureWebAddress(address)) return false;
    const auto url = platform::Url::parse(address);
    if (lower(url.scheme) != "https" || !url.authority) return false;
    // Host and port must match in full, so a subdomain or a different port is refused: "host:8443"
    // does not equal "host:443".
    return hostAndPort(*url.authority) == hostAndPort(makerHost_);
}

bool QKWebViewBridge::acceptsMessage(const std::string& senderOrigin,
                                     const std::string& mainFrameUrl) const {
    return acceptsPage(senderOrigin) && acceptsPage(mainFrameUrl);
}

std::vector<std::string> QKWebViewBridge::handle(const std::string& handler,
                                                 const std::string& dataText,
                                                 const std::string& senderOrigin,
                                                 const std::string& mainFrameUrl) {
    // Comes before any parsing or action, so a refused call has no effect beyond this log line.
    // The handler name is the caller's text, hence the cut to 40 bytes.
    if (!acceptsMessage(senderOrigin, mainFrameUrl)) {
        platform::logInfo("Game",
                          "Page bridge: ignoring \"%s\" from a page off the maker's https host",
                          handler.substr(0, 40).c_str());
        return {};
    }
    // Data of exactly kMaxMessageBytes still passes. The test stands before the parser so that
    // oversized text is never parsed.
    if (dataText.size() > kMaxMessageBytes) {
        platform::logInfo("Game", "Page bridge: ignoring \"%s\" with %zu bytes of data",
                          handler.substr(0, 40).c_str(), dataText.size());
        return {};
    }
    // Text that does not parse becomes a null value instead of ending the call, so the branches
    // that use the data must check its type themselves. Handlers that ignore the data still work.
    const Json data = QKUtils::qk_deserializeMessageJSON(dataText).value_or(Json());
    const std::string shown = dataText.substr(0, 200);
    if (handler == "loadUrl") {
        QKDebug::log("loadUrl was called: %s", shown.c_str());
        // The page gets the same answer whether or not the data was a string and a load was
        // requested.
        if (data.is_string() && delegate_) delegate_->loadInPlace(data.get<std::string>());
        return {"Response from loadUrl"};
    }
    if (handler == "loadUrlExternal") {
        QKDebug::log("loadUrlExternal was called: %s", shown.c_str());
        openExternalUrl(data);
        return {"Response from loadUrlExternal"};
    }
    if (handler == "isNativeAvailable") {
        QKDebug::log("isNativeAvailable native was called: %s", shown.c_str());
        return {"true"};
    }
    if (handler == "homeButtonIsAvailable") {
        QKDebug::log("homeButtonIsAvailable native was called: %s", shown.c_str());
        if (delegate_) delegate_->setShouldDismissWebViewWhenPaused(false);
        return {"true"};
    }
    if (handler == "overlayDidAppear" || handler == "overlayDidDisappear") {
        QKDebug::log("%s", handler.c_str());
        // The comparison supplies the flag: overlayDidAppear gives false and stops scrolling,
        // overlayDidDisappear gives true and restores it.
        if (delegate_) delegate_->enableScroll(handler == "overlayDidDisappear");
        return {"true"};
    }
    if (handler == "getPreferences") {
        QKDebug::log("getPreferences was called: %s", shown.c_str());
        return {getPreferences()};
    }
    if (handler == "handleAction") {
        QKDebug::log("handleAction  was called: %s", shown.c_str());
        return handleAction(data);
    }
    // An unknown handler name still gets an answer, unlike a refused message, which gets an empty
    // list.
    QKDebug::log("A message for no handler: %s", shown.c_str());
    return {"Message received"};
}

std::vector<std::string> QKWebViewBridge::handleAction(const Json& data) {
    if (!data.is_object()) {
        QKDebug::log(data.is_array() ? "Received an array" : "Received string or invalid data");
        return {kCallbackAnswer};
    }
    QKDebug::log("Received a dictionary");
    // Indexed by WebActionType, so the order must follow the enum's values 0 to 4. A new action
    // needs its text at the matching place.
    static const char* kAnswers[] = {"Response from closeAction", "Response from eventAction",
                                     "Response from linkAction", "Response from storeAction",
                                     "Response from videoAction"};
    const WebActionType type = getActionType(data);
    // Must return before the table is read: Unknown is 5 and Missing is 6, both past its five
    // entries.
    if (type == WebActionUnknown || type == WebActionMissing) {
        QKDebug::log("Invalid action");
        return {"Invalid action", kCallbackAnswer};
    }
    std::vector<std::string> answers{kAnswers[type]};
    switch (type) {
        case WebActionClose:
            eventAction(data);
            // Closing can run a block that frees the controller, and this bridge with it. Hence
            // the event is handled first and only local values are touched afterwards.
            if (delegate_) delegate_->closeWebView();
            break;
        case WebActionEvent:
        case WebActionVideo:
            eventAction(data);
            break;
        case WebActionLink:
            urlExternalAction(data);
            break;
        case WebActionStore:
            openStoreAction(data);
            break;
        default:
            break;
    }
    // The general answer follows the action's own, so a recognised action gives two answers in
    // that order.
    answers.push_back(kCallbackAnswer);
    return answers;
}

// Tells an absent action from an unusable one: no "action" key or a null gives Missing, while a
// number or an unlisted name gives Unknown. Names are compared with case.
QKWebViewBridge::WebActionType QKWebViewBridge::getActionType(const Json& action) {
    if (!action.is_object() || !action.contains("action")) return WebActionMissing;
    // Looking up a key in a const object cannot add it, so contains() has to be tested first.
    const Json& value = action["action"];
    if (value.is_null()) return WebActionMissing;
    if (!value.is_string()) return WebActionUnknown;
    const std::string name = value.get<std::string>();
    if (name == "closeAction") return WebActionClose;
    if (name == "eventAction") return WebActionEvent;
    if (name == "linkAction") return WebActionLink;
    if (name == "storeAction") return WebActionStore;
    if (name == "videoAction") return WebActionVideo;
    return WebActionUnknown;
}

// True when the key holds any value other than null, not only an object. Callers still have to
// check the type.
bool QKWebViewBridge::JSONObject(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && !object[key].is_null();
}

void QKWebViewBridge::eventAction(const Json& action) {
    if (JSONObject(action, "analytics")) {
        const Json& analytics = action["analytics"];
        if (!analytics.is_object()) {
            QKDebug::log("The analytics data were received in form of %s", typeName(analytics));
        } else if (JSONObject(analytics, "event_name") && analytics["event_name"].is_string()) {
            const std::string name = analytics["event_name"].get<std::string>();
            QKDebug::log("Tracking %s...", name.c_str());
            // Three cases: no properties key tracks the bare name, an object is passed along, and
            // anything else, null included, tracks nothing.
            if (!analytics.contains("event_properties")) {
                QKMixpanel::trackEvent(name);
            } else if (analytics["event_properties"].is_object()) {
                QKMixpanel::trackEvent(name, analytics["event_properties"]);
            } else {
                QKDebug::log("Invalid JSON format for event properties.");
            }
        }
    }
    // Runs whatever became of the analytics part, so a malformed event does not stop preferences
    // from being saved.
    saveWebClientPreferences(action);
}

void QKWebViewBridge::urlExternalAction(const Json& action) {
    // The event and the preferences are dealt with before the address is handed on.
    eventAction(action);
    if (JSONObject(action, "web_url")) openExternalUrl(action["web_url"]);
}

void QKWebViewBridge::openStoreAction(const Json& action) {
    eventAction(action);
    if (JSONObject(action, "store_url")) {
        openExternalUrl(action["store_url"]);
        return;
    }
    urlExternalAction(action);
}

void QKWebViewBridge::openExternalUrl(const Json& value) {
    // A number or an object where an address belongs does nothing.
    if (!value.is_string() || !delegate_) return;
    delegate_->openOutside(value.get<std::string>());
}

// Gives the decoded text itself, not a rewritten copy, but only after it has parsed as JSON. A
// missing store, bad base64 and bad JSON all look the same to the caller: an empty string.
std::string QKWebViewBridge::getPreferences() {
    auto* store = defaults();
    if (!store || !store->hasStoredValue(kPreferencesKey)) return "";
    const std::string stored = store->stringForKey(kPreferencesKey);
    if (stored.empty()) return "";
    QKDebug::log("Base64: %s", stored.substr(0, 200).c_str());
    auto decoded = base64Decode(stored);
    if (!decoded || !QKUtils::qk_deserializeMessageJSON(*decoded)) return "";
    QKDebug::log("Decoded:\n%s", decoded->substr(0, 200).c_str());
    return *decoded;
}

void QKWebViewBridge::saveWebClientPreferences(const Json& action) {
    QKDebug::log("Checking for web client preferences...");
    if (!JSONObject(action, "save_to_preferences")) return;
    const Json& update = action["save_to_preferences"];
    if (!update.is_object()) {
        QKDebug::log("Invalid JSON format for server preferences. Expected type: json dictionary");
        return;
    }
    // Stays an empty object when nothing readable is stored or the stored JSON is not an object,
    // so the update then becomes the whole content.
    Json merged = Json::object();
    if (auto current = QKUtils::qk_deserializeMessageJSON(getPreferences());
        current && current->is_object()) {
        merged = *current;
    }
    // Top-level keys are replaced whole. Stored {"a":{"x":1},"b":2} updated with {"a":{"y":3}}
    // becomes {"a":{"y":3},"b":2}. A null is stored as a value and does not remove its key.
    for (const auto& [key, value] : update.items()) merged[key] = value;
    const std::string text = QKUtils::qk_serializeMessageJSON(merged);
    // Measures the merged JSON before encoding; 16384 bytes would become 21848 base64 characters.
    // Past the limit the whole update is dropped and the stored preferences stay as they were.
    if (text.size() > kMaxPreferencesBytes) {
        platform::logInfo("Game", "Page bridge: not storing preferences of %zu bytes (at most %zu)",
                          text.size(), kMaxPreferencesBytes);
        return;
    }
    QKDebug::log("Saving web client preferences: %s", text.substr(0, 200).c_str());
    if (auto* store = defaults()) store->setString(kPreferencesKey, base64Encode(text));
}

// Packs three bytes into 24 bits and cuts them into four 6-bit values. "Hi" gives 0x486900, so the
// values are 18, 6, 36 and one unused, written "SGk=".
std::string QKWebViewBridge::base64Encode(const std::string& bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // The cast stops a byte above 127 from being sign-extended over the bits already in v.
            // Missing bytes count as zero.
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes need n + 1 letters, and the rest of the group is padding.
            out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

std::optional<std::string> QKWebViewBridge::base64Decode(const std::string& text) {
    // Unpadded text is refused, while empty text decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int value = 0;
            if (c == '=') {
                // Padding only at the very end, at most two.
                if (i + 4 != text.size() || k < 2) return std::nullopt;
                ++padding;
            } else {
                // A letter after padding, as in "ab=c", makes the whole text invalid.
                if (padding) return std::nullopt;
                // The length of 64 leaves out the array's terminating zero, so a zero byte in the
                // text is not taken for a digit.
                const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
                if (!at) return std::nullopt;
                value = int(at - kAlphabet);
            }
            v = (v << 6) | std::uint32_t(value);
        }
        // Each padding mark drops one byte from the end: "SGk=" has one, so 0x486900 yields 0x48
        // and 0x69 only.
        out += char((v >> 16) & 0xff);
        if (padding < 2) out += char((v >> 8) & 0xff);
        if (padding < 1) out += char(v & 0xff);
    }
    return out;
}

}  // namespace game
