#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/Launches.h"
#include "platform/attribution/AttributionClient.h"
#include "platform/http/HttpClient.h"
#include "platform/json/Json.h"
#include "platform/runloop/Liveness.h"

namespace platform {
class Settings;
}

namespace game {

class MivoSpriggle;

// The game's side of the in-house library, one per process: made first thing at launch, it
// registers the settings defaults, counts the launch, starts the analytics client with the
// properties that ride on every event, and listens for the promotion tile's tap and the in-app
// page closing. It fetches the maker's app list and the promotion shown in the title screen's
// corner, decides when the tile may show, and keeps the title screen's pause and resume blocks
// while an in-app page covers the game. Main thread only.
class SpriggleService : public platform::AttributionDelegate {
public:
    enum PromoState : std::int64_t {
        PromoStateIdle = 0,
        PromoStateLoadingConfig = 1,
        PromoStateLoadingPromo = 2,
        PromoStateShowScheduled = 3,
        PromoStateHidden = 4,
    };
    using VoidBlock = std::function<void()>;

    static constexpr const char* kLaunchCountKey = Launches::kCountKey;
    static constexpr const char* kAppVersionKey = "app_version";
    static constexpr const char* kCrossPromotionEnabledKey = "cross_promotion_enabled";
    static constexpr const char* kAnalyticsTokenSetting = "analytics_token";
    static constexpr const char* kPromotionHostSetting = "cross_promotion_host";
    static constexpr const char* kAppStartedEvent = "App Started";
    static constexpr const char* kImpressionEvent = "X-Promo - Impression Icon on Home Screen";
    static constexpr const char* kClickEvent = "X-Promo - Clicks Home Screen Icon";
    // A fetched promotion older than this is fetched again by the next reload.
    static constexpr double kPromotionLifetime = 120.0;

    // What the service calls out to; a missing one comes from the installed services.
    struct Outside {
        const platform::Settings* settings = nullptr;
        platform::HttpTransport* http = nullptr;
        MivoSpriggle* facade = nullptr;  // null: MivoSpriggle::sharedInstance()
    };

    // The one service, made on the first call from the installed services.
    static SpriggleService& sharedInstance();
    // The one service once the launch has made it; null before (and in tests of single scenes).
    static SpriggleService* sharedIfMade();

    explicit SpriggleService(Outside outside);
    ~SpriggleService() override;
    SpriggleService(const SpriggleService&) = delete;
    SpriggleService& operator=(const SpriggleService&) = delete;

    // The launch load: the app list, then the promotion.
    virtual void loadAsync();
    void reloadPromoContentShowPromoTileAfterDelay(float delay);
    void hidePromoTileAnimated(bool animated);
    void showPromoTileAfterDelay(float delay);
    void showPromoTile();
    bool isExpired() const;
    void clearPromoData();
    platform::Json promoDict() const;
    // The "titleTile" body.
    platform::Json deviceInfoDict() const;
    platform::Json mixpanelSuperProperties() const;
    void registerMixpanelSuperProperties();
    void setPromoVariablesWithDict(const platform::Json& answer);
    void setInstalledAppsArray();

    // The title screen's blocks, run while an in-app page appears and after it has closed. A
    // second registration replaces the first, which stops running.
    void addObserverForPauseEngine(VoidBlock block);
    void addObserverForResumeEngine(VoidBlock block);
    void removeSpriggleObservers();

    // Opens `url` in the in-app web view (through the library's facade).
    // `behindGate`: the parental gate let a parent through to it.
    void openURL(const std::string& url, bool modally, bool behindGate = false);
    void attributionChanged(const platform::AttributionRecord& record) override;

    PromoState state() const { return state_; }
    bool guiIsShowing() const { return guiIsShowing_; }
    bool hasPromotionHost() const { return client_ != nullptr; }
    const std::optional<std::string>& appList() const { return appList_; }
    const std::optional<std::vector<std::string>>& installedApps() const { return installedApps_; }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    const std::optional<std::string>& pageUrl() const { return pageUrl_; }
    std::optional<double> timeOfLastFetch() const { return timeOfLastFetch_; }

protected:
    // For a test's stand-in at launch: registers the defaults and counts the launch only.
    struct DefaultsOnly {};
    explicit SpriggleService(DefaultsOnly);

private:
    void registUserDefaults();
    void initNetworkManager();
    void initMixpanel();
    void trackNumberOfLaunches();
    void addNotificationObservers();
    void promoTapped();
    void loadConfigDataAsync(std::function<void()> then);
    void loadPromoDataAsync(std::function<void()> then);
    void replaceObserver(std::unique_ptr<int>& token, const char* name, VoidBlock block);
    MivoSpriggle& facade();
    bool crossPromotionEnabled() const;
    double now() const;

    Outside outside_;
    PromoState state_ = PromoStateIdle;
    std::optional<std::string> appList_;
    std::optional<std::vector<std::string>> installedApps_;
    std::optional<std::string> imageUrl_, pageUrl_;
    std::optional<platform::Json> campaignId_, campaignName_, promoId_;
    std::optional<double> timeOfLastFetch_;
    bool guiIsShowing_ = false;
    std::unique_ptr<platform::JsonHttpClient> client_;
    // Identify the title screen's two observers in the notification centre.
    std::unique_ptr<int> pauseEngineObserver_, resumeEngineObserver_;
    // Groups the pending delayed shows, so that a hide cancels all of them.
    const int showTarget_ = 0;
    // Each request's answer counts only while no later request of its kind was sent.
    std::uint64_t configGeneration_ = 0, promoGeneration_ = 0;
    // Hides so far: a show asked for before one of them is not made after it.
    std::uint64_t hides_ = 0;
    platform::Liveness alive_;
};

}  // namespace game
