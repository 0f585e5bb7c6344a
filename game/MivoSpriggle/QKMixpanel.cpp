/*
 * Passes usage events to the analytics client of the current services once a start has succeeded,
 * and drops them before that. Starting also asks the search-ads source for attribution details.
 * The answer is moved to the main thread, where it is recorded, reported as failed, or asked for
 * again through a timer handler that repeats the same request with one retry fewer. A process-wide
 * flag holds the started state, and a count in the user defaults keeps the attribution event from
 * being recorded again on later launches.
 */
#include "game/MivoSpriggle/QKMixpanel.h"

#include <memory>
#include <optional>

#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKMixPanelTimerHandler.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/app/Identity.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/searchads/SearchAdsClient.h"

namespace game {

namespace {

constexpr double kFlushInterval = 60.0;
constexpr double kSearchAdsRetryDelay = 5.0;
// With 3 retries, answers that stay kErrorUnknown lead to four requests, carrying the counts 3, 2,
// 1 and 0; the failure block runs after the fourth.
constexpr std::int64_t kSearchAdsRetries = 3;

bool& initializedFlag() {
    static bool initialized = false;
    return initialized;
}

// The client, once the wrapper is started; null before (or when the host has none).
platform::AnalyticsClient* startedClient() {
    // This check also writes the debug line for a call that is dropped.
    if (!QKMixpanel::isInitialized()) return nullptr;
    return platform::Services::current().analytics;
}

// Runs on the main thread. No error means success, limited ad tracking is final and fails at once,
// and an unknown error is retried while the count lasts. Another error code runs neither block.
// Either block may be empty.
void handleSearchAdsAnswer(platform::RunLoop& runLoop, const platform::Json& details,
                           std::optional<int> error, double timeBetweenRetries,
                           std::int64_t numberOfRetries,
                           const QKMixpanel::SuccessBlock& successBlock,
                           const QKMixpanel::FailureBlock& failureBlock) {
    if (!error) {
        if (successBlock) successBlock(details);
    } else if (*error == platform::SearchAdsClient::kErrorLimitAdTracking) {
        if (failureBlock) failureBlock();
    } else if (*error == platform::SearchAdsClient::kErrorUnknown) {
        if (numberOfRetries > 0) {
            // The timer's closure shares ownership of the handler and so keeps it alive until it
            // fires; the handler's address serves as the timer's owner.
            auto handler = std::make_shared<QKMixPanelTimerHandler>();
            handler->timeBetweenRetries = timeBetweenRetries;
            // The retry being scheduled is already spent: a count of 3 goes on as 2.
            handler->numberOfRetries = numberOfRetries - 1;
            handler->successBlock = successBlock;
            handler->failureBlock = failureBlock;
            runLoop.callAfter(timeBetweenRetries, handler.get(),
                              [handler] { handler->retryTimer(); });
        } else if (failureBlock) {
            failureBlock();
        }
    }
}

// Takes the caller's file and line, so that the log points at the code that reads the dictionary's
// version and not at this helper.
void logVersionNotice(const char* file, int line) {
    const char* stars = "*****************************************";
    for (int i = 0; i < 10; ++i) platform::logLine(platform::LogLevel::Warning, "Game", stars);
    platform::logLine(platform::LogLevel::Warning, "Game", "IMPORTANT:");
    platform::logLine(platform::LogLevel::Warning, "Game",
                      "APPLE CHANGED THE VERSION INFO DICTIONARY FOR SEARCH ADS");
    platform::logLine(platform::LogLevel::Warning, "Game",
                      "PLEASE TAKE A LOOK AT THIS CODE AND UPDATE IT");
    platform::logWarning("Game", "file:%s line:%d", file, line);
    for (int i = 0; i < 10; ++i) platform::logLine(platform::LogLevel::Warning, "Game", stars);
}

}  // namespace

void QKMixpanel::initializeMixpanelWithToken(const std::string& token) {
    if (initializedFlag()) {
        QKDebug::log("Mixpanel is already initialized");
        return;
    }
    auto* client = platform::Services::current().analytics;
    if (!client) {
        platform::logInfo("Game", "No analytics client: usage events are not recorded");
        // The flag stays down, so a later call can still start a client installed by then.
        return;
    }
    client->start({token, kFlushInterval});
    // Raised before the request, because the attribution event goes through trackEvent, which
    // drops everything while the flag is down.
    initializedFlag() = true;
    requestSearchAdAttributionDetails(kSearchAdsRetryDelay, kSearchAdsRetries,
                                      searchAdAttributionReceived, searchAdAttributionFailed);
}

bool QKMixpanel::isInitialized() {
    if (!initializedFlag()) QKDebug::log("Mixpanel is not initialized.");
    return initializedFlag();
}

void QKMixpanel::trackEvent(const std::string& event) {
    if (auto* client = startedClient()) {
        QKDebug::log("Mixpanel - Track Event - Event='%s'", event.c_str());
        client->track(event, nullptr);
    }
}

void QKMixpanel::trackEvent(const std::string& event, const platform::Json& properties) {
    if (auto* client = startedClient()) {
        QKDebug::log("Mixpanel - Track Event - Event='%s' Properties='%s'", event.c_str(),
                     platform::writeJson(properties).c_str());
        client->track(event, properties);
    }
}

void QKMixpanel::timeEvent(const std::string& event) {
    if (auto* client = startedClient()) {
        QKDebug::log("Start event timer for %s", event.c_str());
        client->timeEvent(event);
    }
}

void QKMixpanel::setDistinctID(const std::string& distinctId) {
    if (auto* client = startedClient()) client->identify(distinctId);
}

void QKMixpanel::registerSuperProperties(const platform::Json& properties) {
    auto* client = startedClient();
    if (!client) return;
    if (!properties.is_object()) {
        QKDebug::log("Super properties are not in the valid json format");
        return;
    }
    client->registerSuperProperties(properties);
}

void QKMixpanel::requestSearchAdAttributionDetails(double timeBetweenRetries,
                                                   std::int64_t numberOfRetries,
                                                   SuccessBlock successBlock,
                                                   FailureBlock failureBlock) {
    // Each early return below leaves both blocks uncalled, so a caller can't count on hearing
    // back.
    const auto& services = platform::Services::current();
    auto* source = services.searchAds;
    if (!source || !source->isAvailable()) {
        platform::logInfo("Game", "ADClient Not Available");
        return;
    }
    if (!source->offersAttributionDetails()) {
        platform::logInfo("Game", "iOS 10 ADClient call does not exist");
        return;
    }
    platform::RunLoop* runLoop = services.runLoop;
    if (!runLoop) {
        platform::logWarning("Game", "No run loop: the search-ads attribution is not asked for");
        return;
    }
    // The answer may come on any thread: it is handed to the main thread, with the blocks it
    // needs, before anything else happens.
    source->requestAttributionDetails([runLoop, timeBetweenRetries, numberOfRetries,
                                       successBlock = std::move(successBlock),
                                       failureBlock = std::move(failureBlock)](
                                          const platform::Json& details, std::optional<int> error) {
        // The details and blocks are copied into the task, since the reference belongs to the
        // source's call and the task may run after that has returned. The run loop is held by bare
        // pointer and must outlive the answer.
        runLoop->postToMain([runLoop, details, error, timeBetweenRetries, numberOfRetries,
                             successBlock, failureBlock] {
            handleSearchAdsAnswer(*runLoop, details, error, timeBetweenRetries, numberOfRetries,
                                  successBlock, failureBlock);
        });
    });
}

// Looks for the known "Version3.1" dictionary first, then falls back to whatever the answer's
// first entry holds. Properties stay unset when the answer is empty or not a dictionary, and the
// event is then recorded without any.
void QKMixpanel::searchAdAttributionReceived(const platform::Json& details) {
    std::optional<platform::Json> properties;
    const bool isDictionary = details.is_object();
    if (isDictionary && details.contains("Version3.1") && details["Version3.1"].is_object()) {
        properties = details["Version3.1"];
        (*properties)["Attribution Dictionary Version"] = "3.1";
    } else {
        logVersionNotice(__FILE_NAME__, __LINE__);
        if (isDictionary && !details.empty()) {
            const auto first = details.begin();
            // An unfamiliar version is taken whole, with its key as the version: {"V4": {"a": 1}}
            // gives "a" as 1 and "V4" as the version.
            if (first.value().is_object()) {
                properties = first.value();
                (*properties)["Attribution Dictionary Version"] = first.key();
            } else {
                // A flat dictionary has no version key to go by, so its entries are described one
                // by one beside the version "Unknown".
                properties = platform::Json{{"Attribution Dictionary Version", "Unknown"}};
                for (const auto& [key, value] : details.items()) {
                    (*properties)[key] = platform::describeJson(value);
                }
            }
        }
    }
    if (properties) {
        (*properties)["App Id"] = platform::kApplicationId;
        (*properties)["App Name"] = platform::kDisplayName;
    }

    // Without defaults the event could not be remembered as recorded and would go out on each
    // launch, so it is not recorded at all.
    auto* defaults = platform::Services::current().defaults;
    if (!defaults) {
        platform::logWarning("Game",
                             "No user defaults: the search-ads attribution is not recorded");
        return;
    }
    if (defaults->integerForKey(kSearchAdsSentCountKey) != 0) return;
    if (properties) {
        trackEvent(kSearchAdsEvent, *properties);
    } else {
        trackEvent(kSearchAdsEvent);
    }
    // Written out at once, so that a process ending soon after does not lose the mark and record
    // the event again next time.
    defaults->setInteger(kSearchAdsSentCountKey, 1);
    defaults->synchronize();
}

// Leaves the sent count alone, so a later launch can still record the event.
void QKMixpanel::searchAdAttributionFailed() {
    platform::logWarning("Game", "Failed to get attribution dictionary for search ads");
}

// Lowers the flag and nothing else: the client keeps running and the stored count stays.
void QKMixpanel::resetForTests() {
    initializedFlag() = false;
}

}  // namespace game
