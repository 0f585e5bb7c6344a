/*
 * Plays the part of a web view without loading anything: it records loads and alerts, and the
 * caller makes page events happen by calling finishLoad, failLoad, navigate or send. These pass to
 * the delegate, whose answers decide whether a navigation or a message goes through. What is on
 * screen is kept in plain flags, which also govern pressClose, dismissAlert and paint.
 */
#include "hosts/headless/HeadlessWebView.h"

#include <algorithm>

#include "platform/url/Url.h"

namespace hosts {

namespace {

constexpr double kCloseSize = 36;  // points, in the top-right corner

}  // namespace

void HeadlessWebView::load(const std::string& url) {
    loads.push_back(url);
    frameUrl = url;
}

// The script is ignored: the answer is pageBackground, given before this returns.
void HeadlessWebView::evaluate(const std::string&,
                               std::function<void(std::optional<std::string>)> done) {
    if (done) done(pageBackground);
}

void HeadlessWebView::showAlert(const std::string& title, const std::string& message,
                                const std::string& button) {
    alerts.push_back(title + "|" + message + "|" + button);
    alertShowing = true;
}

void HeadlessWebView::finishLoad() {
    if (delegate_) delegate_->didFinishLoad();
}

void HeadlessWebView::failLoad(platform::QKWebLoadError::Kind kind,
                               const std::string& description) {
    if (delegate_) delegate_->didFailLoad({kind, description});
}

bool HeadlessWebView::navigate(const std::string& url, bool tappedLink) {
    // A refused navigation leaves frameUrl alone, so later messages still carry the old page's
    // origin.
    if (!delegate_ || !delegate_->shouldStartLoad(url, tappedLink)) return false;
    frameUrl = url;
    return true;
}

std::string HeadlessWebView::originOf(const std::string& url) {
    const platform::Url parsed = platform::Url::parse(url);
    if (parsed.host().empty()) return "null";
    const std::string& authority = parsed.authority.value_or("");
    // User information is cut off and the port is kept: "user@host:8080" becomes "host:8080".
    const std::size_t at = authority.rfind('@');
    return parsed.scheme + "://" + (at == std::string::npos ? authority : authority.substr(at + 1));
}

std::vector<std::string> HeadlessWebView::send(const std::string& handler, const std::string& data,
                                               const std::string& origin) {
    std::vector<std::string> received;
    const std::string sender = origin.empty() ? originOf(frameUrl) : origin;
    // As the window's view: the data of a call from a refused origin is never looked at.
    if (delegate_ && delegate_->acceptsMessageFrom(sender)) {
        // The reply writes into a local of this call, so it must be used before didReceiveMessage
        // returns.
        delegate_->didReceiveMessage(handler, sender, data, [&received](const auto& answers) {
            received.insert(received.end(), answers.begin(), answers.end());
        });
    }
    return received;
}

bool HeadlessWebView::pressClose() {
    if (!presented || !delegate_) return false;
    delegate_->closeControlPressed();
    return true;
}

bool HeadlessWebView::dismissAlert() {
    if (!alertShowing || !delegate_) return false;
    // Lowered before the delegate is told, so an alert it raises from alertDismissed stays up.
    alertShowing = false;
    delegate_->alertDismissed();
    return true;
}

void HeadlessWebView::paint(engine::Image& shot, int scale) const {
    if (!presented) return;
    // A white sheet over the whole screen, and the close control: a dark disc in the corner.
    const int close = int(kCloseSize * scale);
    // At scale 2 the disc is 72 pixels across with a margin of 18, which puts its centre 54 pixels
    // from the top and right edges.
    const int right = shot.width - close / 4, top = close / 4;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            std::uint8_t* p = &shot.pixels[(std::size_t(y) * shot.width + x) * 4];
            const int dx = x - (right - close / 2), dy = y - (top + close / 2);
            const bool disc = dx * dx + dy * dy <= close * close / 4;
            const std::uint8_t v = disc ? 60 : 255;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

}  // namespace hosts
