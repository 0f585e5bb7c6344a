#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/json/Json.h"

namespace game {

// The one door for usage events. Every call before the analytics client is started is
// dropped (with a silent debug line); nothing fails either way. Main thread only.
//
//   QKMixpanel::trackEvent("[In App] - Character Selected", {{"name", characterName}});
//   QKMixpanel::trackEvent("X-Promo - Clicks Home Screen Icon");
class QKMixpanel {
public:
    using SuccessBlock = std::function<void(const platform::Json& details)>;
    using FailureBlock = std::function<void()>;

    // The user-defaults key that remembers the search-ads event was recorded.
    static constexpr const char* kSearchAdsSentCountKey = "mixpanel_ios_search_sent_count";
    static constexpr const char* kSearchAdsEvent = "iOS Search Ad Info Received";

    // Starts the client (once per process) and asks for the search-ads attribution.
    static void initializeMixpanelWithToken(const std::string& token);
    static bool isInitialized();

    static void trackEvent(const std::string& event);
    // `properties`: a dictionary, or null for none.
    static void trackEvent(const std::string& event, const platform::Json& properties);
    // The next record of `event` carries the time since this call.
    static void timeEvent(const std::string& event);
    static void setDistinctID(const std::string& distinctId);
    // A dictionary rides on every later event; anything else registers nothing.
    static void registerSuperProperties(const platform::Json& properties);

    // One request to the search-ads attribution source; error answers of the "try again" kind
    // are asked again `numberOfRetries` times, `timeBetweenRetries` seconds apart.
    static void requestSearchAdAttributionDetails(double timeBetweenRetries,
                                                  std::int64_t numberOfRetries,
                                                  SuccessBlock successBlock,
                                                  FailureBlock failureBlock);

    // What the start-up request does with an answer: records it once per install.
    static void searchAdAttributionReceived(const platform::Json& details);
    static void searchAdAttributionFailed();

    // Forgets the started client, so that each test starts from a fresh process's state.
    static void resetForTests();
};

}  // namespace game
