#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class NotificationCenter;
struct Url;
}  // namespace platform

namespace game {

class QKWebViewController;
class QKPromoTileViewController;

// The in-house library's facade: opens in-app web pages, shows and hides the promotion tile,
// and times "App Closed" from launch or the last activation to the application going to the
// background. One lives for the whole process (sharedInstance); tests make their own.
class MivoSpriggle {
public:
    static constexpr const char* kAppClosedEvent = "App Closed";

    // Made on the first call, on the notification centre of the services installed then;
    // never destroyed.
    static MivoSpriggle& sharedInstance();

    // Observes the application's did-enter-background and did-become-active notifications on
    // `notifications` (may be null) until destroyed.
    explicit MivoSpriggle(platform::NotificationCenter* notifications);
    virtual ~MivoSpriggle();
    MivoSpriggle(const MivoSpriggle&) = delete;
    MivoSpriggle& operator=(const MivoSpriggle&) = delete;

    // Opens the page at `url` over the game. Only absolute https addresses with a host are
    // opened; anything else is refused with a log line and nothing is shown. While a page
    // shows, another open is ignored with a log line.
    // `behindGate`: the parental gate let a parent through to it, so its links may leave the
    // game; a page opened otherwise puts the gate before any link that leaves.
    void openURL(const std::string& url, bool modally, const std::string& messagePrefix = "",
                 bool behindGate = false);
    bool isShowingWebPage() const { return showingWebPage_; }
    QKWebViewController* webViewController() const { return webView_.get(); }
    // The shown page has closed; it lets go of it.
    void webPageDidClose();

    // The promotion tile is made on the first show, in a view the host makes
    // (Services::makeTileView; none: no tile is shown), and kept.
    virtual void showPromoTileWithURL(const std::string& imageUrl);
    virtual void hidePromoTileAnimated(bool animated);
    QKPromoTileViewController* promoTile() { return promoTile_.get(); }

    void didEnterBackground();
    void didBecomeActive();

    // Registers one of the library's fonts from its bundle for this process; a font that is
    // missing or cannot be registered leaves a debug line, and text falls back to the system
    // font.
    static void registerCustomFontWithName(const std::string& fileName);

protected:
    // Shows the page; answers whether a page is now on screen.
    virtual bool presentWebPage(const platform::Url& url, bool modal, const std::string& prefix);

private:
    platform::NotificationCenter* notifications_;
    bool showingWebPage_ = false;
    bool behindGate_ = false;
    std::unique_ptr<QKWebViewController> webView_;
    std::unique_ptr<QKPromoTileViewController> promoTile_;
};

}  // namespace game
