/*
 * Fetches a promotion, shows it as a tile through a facade, and reports launches, impressions and
 * taps to analytics along with facts about the app and device. Loading takes two requests in a
 * fixed order: the app list first, because the promotion request carries what was found installed.
 * state_ decides whether a tile may appear, and only PromoStateShowScheduled lets it through; a
 * hide changes the state and also raises hides_, which a refresh under way compares. Each answer
 * is checked against a liveness watch and a generation counter, so a late one is dropped. Without
 * a client no request is made, while defaults, launch counting and observers still work.
 */
#include "game/app/SpriggleService.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>

#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKDeviceInfo.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKUnity.h"
#include "game/MivoSpriggle/QKUtils.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/settings/Settings.h"
#include "platform/url/Url.h"

namespace game {

namespace {

using platform::Json;

constexpr const char* kPlatformName = "iOS";
constexpr const char* kCompanyName = "Mivo Rulo";

platform::UserDefaults* defaults() {
    return platform::Services::current().defaults;
}

platform::NotificationCenter* notifications() {
    return platform::Services::current().notifications;
}

std::string orEmpty(const std::optional<std::string>& text) {
    return text.value_or("");
}

// A host, with an optional port, and nothing else: no path, query, user or blanks.
bool isPlainHost(const std::string& host) {
    if (host.empty()) return false;
    // Read as unsigned because std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (unsigned char c : host) {
        // Colons and brackets are let in for a port and for an IPv6 literal. A slash, an at sign,
        // a question mark or a blank ends the check, so the setting cannot add a path, a user or a
        // query to the base address built from it.
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) {
            return false;
        }
    }
    return true;
}

// Only an absolute https address with a host counts; anything else is as good as absent.
std::optional<std::string> secureAddress(const Json& answer, const char* key) {
    if (!answer.is_object() || !answer.contains(key) || !answer[key].is_string()) {
        return std::nullopt;
    }
    std::string text = answer[key].get<std::string>();
    if (!platform::Url::isSecureWebAddress(text)) {
        platform::logWarning("Game", "Promotion: ignoring its %s: not an https address with a host",
                             key);
        return std::nullopt;
    }
    return text;
}

// The value is kept as it came, whatever its JSON type. A key that is present with null gives a
// JSON null, not an absent field, and so it still appears in promoDict().
std::optional<Json> field(const Json& answer, const char* key) {
    if (!answer.is_object() || !answer.contains(key)) return std::nullopt;
    return answer[key];
}

}  // namespace

namespace {
// Stays null until the shared service is fully constructed, so sharedIfMade() can be asked at any
// time without creating the service. A service constructed directly is not recorded here.
std::atomic<SpriggleService*> madeService{nullptr};
}  // namespace

SpriggleService& SpriggleService::sharedInstance() {
    // Made once even when two threads ask together; never destroyed, as the observers and
    // callbacks it hands out may outlive any owner.
    static SpriggleService* shared = [] {
        auto* service = new SpriggleService(Outside{});
        madeService = service;
        return service;
    }();
    return *shared;
}

SpriggleService* SpriggleService::sharedIfMade() {
    return madeService.load();
}

// The order matters: the gaps in outside_ are filled first because the network and analytics steps
// read its settings and http, and the defaults are registered before the launch is counted on top
// of them.
SpriggleService::SpriggleService(Outside outside) : outside_(outside) {
    const auto& services = platform::Services::current();
    if (!outside_.settings) outside_.settings = services.settings;
    if (!outside_.http) outside_.http = services.http;
    state_ = PromoStateIdle;
    registUserDefaults();
    // The result is not needed: with no facade passed in, this makes sure that the shared one
    // exists from here on.
    facade();
    initNetworkManager();
    initMixpanel();
    addNotificationObservers();
}

// The small variant: it registers the defaults and counts the launch, but makes no client and adds
// no observers, so the loading methods return without a request.
SpriggleService::SpriggleService(DefaultsOnly) {
    registUserDefaults();
    trackNumberOfLaunches();
}

SpriggleService::~SpriggleService() {
    // Ended first, so that an answer still on its way finds the watch false and does not touch the
    // members. Scheduled shows and observers hold this as well, and are removed under the keys
    // they were added with: showTarget_, this and the two tokens.
    alive_.end();
    if (auto* runLoop = platform::Services::current().runLoop) runLoop->cancelAll(&showTarget_);
    if (auto* centre = notifications()) {
        centre->removeObserver(this);
        if (pauseEngineObserver_) centre->removeObserver(pauseEngineObserver_.get());
        if (resumeEngineObserver_) centre->removeObserver(resumeEngineObserver_.get());
    }
}

MivoSpriggle& SpriggleService::facade() {
    return outside_.facade ? *outside_.facade : MivoSpriggle::sharedInstance();
}

// Without a run loop the time stands at 0, so a promotion fetched under these conditions does not
// age.
double SpriggleService::now() const {
    auto* runLoop = platform::Services::current().runLoop;
    return runLoop ? runLoop->now() : 0;
}

bool SpriggleService::crossPromotionEnabled() const {
    auto* store = defaults();
    return store && store->boolForKey(kCrossPromotionEnabledKey);
}

void SpriggleService::registUserDefaults() {
    auto* store = defaults();
    if (!store) {
        platform::logWarning("Game", "No user defaults: the settings defaults are not registered");
        return;
    }
    store->registerDefaults({{"sound_enabled", true},
                             {kCrossPromotionEnabledKey, true},
                             {"for_parents_enabled", true},
                             {kLaunchCountKey, std::int64_t(0)}});
    const std::string version = QKDeviceInfo::bundleVersion();
    // Written only when nothing is stored or the version has changed, so an ordinary relaunch
    // leaves the stored value alone.
    if (!store->hasStoredValue(kAppVersionKey) || store->stringForKey(kAppVersionKey) != version) {
        store->setString(kAppVersionKey, version);
    }
}

// Each early return leaves client_ null, and loadConfigDataAsync and loadPromoDataAsync take that
// as "no network": they return without calling their continuation.
void SpriggleService::initNetworkManager() {
    const std::string host =
        outside_.settings ? outside_.settings->value(kPromotionHostSetting) : "";
    if (host.empty()) {
        platform::logInfo("Game", "Cross-promotion: no host is set; no promotion is fetched");
        return;
    }
    const std::string base = "https://" + host + "/api/";
    // Both checks are needed: the first keeps the setting to host characters, the second asks
    // whether the whole address built from it is a valid https one.
    if (!isPlainHost(host) || !platform::Url::isSecureWebAddress(base)) {
        platform::logWarning(
            "Game",
            "Cross-promotion: the host setting is not a host name; no promotion is "
            "fetched");
        return;
    }
    if (!outside_.http) {
        platform::logWarning(
            "Game",
            "Cross-promotion: there is no way to reach the network; no promotion is "
            "fetched");
        return;
    }
    client_ = std::make_unique<platform::JsonHttpClient>(*outside_.http, base);
}

// The launch is tracked last, once the token, the super properties and, where there is one, the
// vendor id have been handed over.
void SpriggleService::initMixpanel() {
    QKMixpanel::initializeMixpanelWithToken(
        outside_.settings ? outside_.settings->value(kAnalyticsTokenSetting) : "");
    registerMixpanelSuperProperties();
    QKMixpanel::timeEvent(MivoSpriggle::kAppClosedEvent);
    if (auto vendor = QKDeviceInfo::vendorId()) QKMixpanel::setDistinctID(*vendor);
    trackNumberOfLaunches();
}

void SpriggleService::trackNumberOfLaunches() {
    auto* store = defaults();
    if (!store) return;
    // Counted in 64 bits; a damaged negative count starts again, the largest stays there. Read
    // and written in one step, so that games started side by side each count.
    const std::int64_t count = store->updateInteger(kLaunchCountKey, [](std::int64_t stored) {
        return stored < 0
                   ? 1
                   : (stored == std::numeric_limits<std::int64_t>::max() ? stored : stored + 1);
    });
    QKMixpanel::trackEvent(kAppStartedEvent, Json{{"count", count}});
}

void SpriggleService::addNotificationObservers() {
    auto* centre = notifications();
    if (!centre) return;
    centre->addObserver(this, QKUnity::kOnPromoTap, nullptr,
                        [this](const platform::Notification&) { promoTapped(); });
    // When the web view has gone, the tile is brought back at once, or a fresh promotion is
    // fetched if the old one has expired. The caller's resume block listens to the same
    // notification under a key of its own.
    centre->addObserver(
        this, QKUnity::kInvokeOnWebViewDidDisappear, nullptr,
        [this](const platform::Notification&) { reloadPromoContentShowPromoTileAfterDelay(0); });
}

Json SpriggleService::mixpanelSuperProperties() const {
    Json properties{
        {"App Name", orEmpty(QKDeviceInfo::appName())},
        {"App Id", QKDeviceInfo::bundleId()},
        {"Url Scheme", QKDeviceInfo::urlScheme()},
        {"Internet Connection Type", QKDeviceInfo::qk_internetConnectionType()},
        {"Language Code", orEmpty(QKDeviceInfo::languageCode())},
        {"Locale", QKDeviceInfo::qk_locale()},
        {"Platform", kPlatformName},
        {"Device Country Code", orEmpty(QKDeviceInfo::countryCode())},
        {"Accelerometer", QKDeviceInfo::qk_accelerometerAvailible()},
        {"Gyroscope", QKDeviceInfo::qk_gyroAvailible()},
        {"Location Service", QKDeviceInfo::qk_locationServicesEnabled()},
        {"Vibration", QKDeviceInfo::qk_deviceCanVibrate()},
        {"Has Camera", QKDeviceInfo::hasCamera() ? "True" : "False"},
        {"Screen Orientation", QKDeviceInfo::qk_screenOrientation()},
        {"Screen Height px", QKDeviceInfo::qk_screenHeight()},
        {"Screen Width px", QKDeviceInfo::qk_screenWidth()},
        {"Timezone", orEmpty(QKDeviceInfo::timeZone())},
        {"Bundle Version", QKDeviceInfo::bundleVersion()},
        {"Bundle Version Code", QKDeviceInfo::bundleVersionCode()},
        {"X-Promo SDK Version", QKDeviceInfo::qk_MivoSpriggleLibraryVersionString()},
    };
    // Absent until an app list has been worked through, which is why loadAsync() registers the
    // properties a second time. An empty list is still sent, and differs from no property at all.
    if (installedApps_) properties["Installed Apps"] = *installedApps_;
    return properties;
}

void SpriggleService::registerMixpanelSuperProperties() {
    QKMixpanel::registerSuperProperties(mixpanelSuperProperties());
}

// Only the fields the record has are registered, so a missing one is not sent as an empty text.
void SpriggleService::attributionChanged(const platform::AttributionRecord& record) {
    Json properties = Json::object();
    if (record.adgroup) properties["[Adjust]-Adgroup"] = *record.adgroup;
    if (record.campaign) properties["[Adjust]-Campaign"] = *record.campaign;
    if (record.creative) properties["[Adjust]-Creative"] = *record.creative;
    if (record.network) properties["[Adjust]-Network"] = *record.network;
    QKMixpanel::registerSuperProperties(properties);
}

// The int's value means nothing: its address is the observer key. Each block has its own key, so
// replacing one leaves the other block and the service's own observers in place. The old observer
// has to be removed before the token is replaced, since the key is lost with it.
void SpriggleService::replaceObserver(std::unique_ptr<int>& token, const char* name,
                                      VoidBlock block) {
    auto* centre = notifications();
    // The block it named would otherwise run on for the rest of the process.
    if (token && centre) centre->removeObserver(token.get());
    token = std::make_unique<int>(0);
    if (!centre) return;
    centre->addObserver(token.get(), name, nullptr,
                        [block = std::move(block)](const platform::Notification&) {
                            if (block) block();
                        });
}

void SpriggleService::addObserverForPauseEngine(VoidBlock block) {
    replaceObserver(pauseEngineObserver_, QKUnity::kInvokeOnWebViewWillAppear, std::move(block));
}

void SpriggleService::addObserverForResumeEngine(VoidBlock block) {
    replaceObserver(resumeEngineObserver_, QKUnity::kInvokeOnWebViewDidDisappear, std::move(block));
}

void SpriggleService::removeSpriggleObservers() {
    // Removal comes before the resets because the tokens' addresses are the keys. The observers
    // registered under this stay, so taps and refreshes go on working.
    if (auto* centre = notifications()) {
        if (pauseEngineObserver_) centre->removeObserver(pauseEngineObserver_.get());
        if (resumeEngineObserver_) centre->removeObserver(resumeEngineObserver_.get());
    }
    pauseEngineObserver_.reset();
    resumeEngineObserver_.reset();
}

void SpriggleService::openURL(const std::string& url, bool modally, bool behindGate) {
    facade().openURL(url, modally, "", behindGate);
}

// ---- The promotion.

void SpriggleService::loadAsync() {
    state_ = PromoStateLoadingConfig;
    // The steps build on each other: the answer fills appList_, setInstalledAppsArray() reads the
    // names from it, the super properties pick those up, and the promotion request sends appList_
    // itself. If the app list fails, the chain ends here and no promotion is asked for.
    loadConfigDataAsync([this] {
        setInstalledAppsArray();
        registerMixpanelSuperProperties();
        loadPromoDataAsync(nullptr);
    });
}

void SpriggleService::loadConfigDataAsync(std::function<void()> then) {
    if (!client_) return;
    // With two requests under way, numbered 1 and 2, the counter stands at 2, so the answer to 1
    // is dropped and its continuation does not run.
    const std::uint64_t generation = ++configGeneration_;
    const platform::Liveness::Watch alive = alive_.watch();
    client_->post("applist", Json{{"platform", kPlatformName}},
                  [this, alive, generation,
                   then = std::move(then)](const platform::JsonHttpClient::Answer& answer) {
                      // The watch is tested before the counter, because the counter is a member
                      // and may be read only while the service exists.
                      if (!alive || generation != configGeneration_) return;
                      if (!answer.success) {
                          QKDebug::log("loadConfigDataAsync error: %s", answer.error.c_str());
                          QKDebug::log("loadConfigDataAsync error responsString: %s",
                                       answer.text.c_str());
                          return;
                      }
                      appList_ = QKDeviceInfo::qk_getInstalledAppsWithUrlSchemesJSON(answer.text);
                      if (then) then();
                  });
}

// The body of the promotion request. "apps" carries the app list as text and is empty until that
// list has arrived; the adjusted screen sizes repeat the plain ones. Facts the device cannot give
// are sent as empty texts, so the keys stay the same from request to request.
Json SpriggleService::deviceInfoDict() const {
    return Json{
        {"total_memory", -1},
        {"bundle_id", QKDeviceInfo::bundleId()},
        {"bundle_version", QKDeviceInfo::bundleVersion()},
        {"bundle_version_code", QKDeviceInfo::bundleVersionCode()},
        {"mivospriggle_sdk_version", QKDeviceInfo::qk_MivoSpriggleLibraryVersionString()},
        {"apps", orEmpty(appList_)},
        {"internet_connection_type", QKDeviceInfo::qk_internetConnectionType()},
        {"language", orEmpty(QKDeviceInfo::languageCode())},
        {"locale", QKDeviceInfo::qk_locale()},
        {"operating_system", QKDeviceInfo::operatingSystem()},
        {"operating_system_version", QKDeviceInfo::operatingSystemVersion()},
        {"platform", kPlatformName},
        {"platform_features", QKDeviceInfo::qk_platformFeatures()},
        {"region", orEmpty(QKDeviceInfo::countryCode())},
        {"screen_density", nullptr},
        {"screen_orientation", QKDeviceInfo::qk_screenOrientation()},
        {"screen_height", QKDeviceInfo::qk_screenHeight()},
        {"screen_width", QKDeviceInfo::qk_screenWidth()},
        {"screen_adjusted_height", QKDeviceInfo::qk_screenHeight()},
        {"screen_adjusted_width", QKDeviceInfo::qk_screenWidth()},
        {"time_zone", orEmpty(QKDeviceInfo::timeZone())},
        {"url_scheme", QKDeviceInfo::urlScheme()},
        {"vendor_id", orEmpty(QKDeviceInfo::vendorId())},
        {"company_name", kCompanyName},
    };
}

void SpriggleService::loadPromoDataAsync(std::function<void()> then) {
    if (!client_) return;
    const Json body = deviceInfoDict();
    // The install's id stays out of every log.
    Json logged = body;
    logged.erase("vendor_id");
    QKDebug::log("%s", platform::writeJson(logged).c_str());
    const std::uint64_t generation = ++promoGeneration_;
    const platform::Liveness::Watch alive = alive_.watch();
    client_->post("titleTile", body,
                  [this, alive, generation,
                   then = std::move(then)](const platform::JsonHttpClient::Answer& answer) {
                      if (!alive || generation != promoGeneration_) return;
                      if (!answer.success) {
                          QKDebug::log("loadPromoDataAsync error: %s", answer.error.c_str());
                          QKDebug::log("loadPromoDataAsync error responsString: %s",
                                       answer.text.c_str());
                          return;
                      }
                      setPromoVariablesWithDict(*answer.json);
                      // Set only on success, so a failed refresh leaves the old time in place and
                      // the next reload finds the promotion expired and tries again.
                      timeOfLastFetch_ = now();
                      // Shows the tile only if a show was asked for while this request was under
                      // way: that moved state_ on from PromoStateLoadingPromo to
                      // PromoStateShowScheduled. Otherwise the call returns at its first check and
                      // the tile waits for a later request to show it.
                      showPromoTile();
                      if (then) then();
                  });
    state_ = PromoStateLoadingPromo;
}

// All five fields are replaced together, and one that is missing or refused becomes absent, so
// nothing of the previous promotion mixes with the new one.
void SpriggleService::setPromoVariablesWithDict(const Json& answer) {
    imageUrl_ = secureAddress(answer, "image_url");
    pageUrl_ = secureAddress(answer, "page_url");
    campaignId_ = field(answer, "campaign_id");
    campaignName_ = field(answer, "campaign_name");
    promoId_ = field(answer, "promo_id");
}

void SpriggleService::setInstalledAppsArray() {
    // No list yet leaves installedApps_ as it is, whereas a list that does not parse as an array
    // sets it to an empty one.
    if (!appList_) return;
    std::vector<std::string> names;
    if (auto apps = QKUtils::qk_deserializeMessageJSON(appList_); apps && apps->is_array()) {
        for (const auto& app : *apps) {
            // Only a JSON true counts as installed. An entry without the field compares as null
            // and is skipped, as is one holding the text "true".
            if (!app.is_object() || app.value("installed", Json()) != Json(true)) continue;
            if (app.contains("name") && app["name"].is_string()) {
                names.push_back(app["name"].get<std::string>());
            }
        }
    }
    installedApps_ = names;
    QKDebug::log("Installed apps %s", platform::writeJson(Json(names)).c_str());
}

// Before the first successful fetch nothing counts as expired, so a reload then schedules a show
// and does not start a second load. The distance is taken without its sign, so a clock that has
// gone back by more than the lifetime expires the promotion too.
bool SpriggleService::isExpired() const {
    if (!timeOfLastFetch_) return false;
    return std::abs(now() - *timeOfLastFetch_) > kPromotionLifetime;
}

// timeOfLastFetch_ is kept on purpose of the retry: the promotion goes on counting as expired
// until a new one has arrived.
void SpriggleService::clearPromoData() {
    imageUrl_.reset();
    pageUrl_.reset();
    campaignId_.reset();
    campaignName_.reset();
    promoId_.reset();
}

Json SpriggleService::promoDict() const {
    Json dict = Json::object();
    if (imageUrl_) dict["image_url"] = *imageUrl_;
    if (pageUrl_) dict["page_url"] = *pageUrl_;
    if (campaignId_) dict["campaign_id"] = *campaignId_;
    if (campaignName_) dict["campaign_name"] = *campaignName_;
    if (promoId_) dict["promo_id"] = *promoId_;
    return dict;
}

void SpriggleService::reloadPromoContentShowPromoTileAfterDelay(float delay) {
    if (!crossPromotionEnabled()) return;
    if (isExpired()) {
        clearPromoData();
        QKDebug::log("Promocontent will update");
        hidePromoTileAnimated(false);
        // A hide that comes while the fresh promotion is on its way (the child has left the
        // title) wins: the answers still fill the fields, but nothing is shown for them.
        const std::uint64_t hides = hides_;
        loadConfigDataAsync([this, delay, hides] {
            loadPromoDataAsync([this, delay, hides] {
                if (hides == hides_) showPromoTileAfterDelay(delay);
            });
        });
        return;
    }
    // A tile already on screen is left alone, so its impression is not tracked again.
    if (!guiIsShowing_) showPromoTileAfterDelay(delay);
}

void SpriggleService::showPromoTileAfterDelay(float delay) {
    state_ = PromoStateShowScheduled;
    auto* runLoop = platform::Services::current().runLoop;
    if (!runLoop) return;
    // showTarget_ is the key for these calls alone, so a hide can cancel the pending shows without
    // touching other work on the run loop. The conditions are checked when the delay is over, not
    // here.
    runLoop->callAfter(delay, &showTarget_, [this] { showPromoTile(); });
}

void SpriggleService::showPromoTile() {
    if (state_ != PromoStateShowScheduled) return;
    // The state stays PromoStateShowScheduled when an address is missing, which lets the answer to
    // a request already under way show the tile when it arrives.
    if (!imageUrl_ || !pageUrl_) return;
    if (!crossPromotionEnabled()) return;
    guiIsShowing_ = true;
    QKMixpanel::trackEvent(kImpressionEvent, promoDict());
    facade().showPromoTileWithURL(*imageUrl_);
}

// State, counter and pending calls are dealt with even when no tile is on screen, since a show may
// still be scheduled or waiting for an answer. The facade is told only when a tile was showing.
void SpriggleService::hidePromoTileAnimated(bool animated) {
    state_ = PromoStateHidden;
    ++hides_;
    if (auto* runLoop = platform::Services::current().runLoop) runLoop->cancelAll(&showTarget_);
    if (guiIsShowing_) {
        guiIsShowing_ = false;
        facade().hidePromoTileAnimated(animated);
    }
}

void SpriggleService::promoTapped() {
    // The tap is tracked even when there is no page to open.
    QKMixpanel::trackEvent(kClickEvent);
    if (pageUrl_) openURL(*pageUrl_, true);
}

}  // namespace game
