#pragma once

#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

struct AnalyticsConfig {
    // The analytics project's token, a setting. Kept in memory only: never logged, never
    // written to the queue.
    std::string token;
    // Seconds between two sends of the queued events.
    double flushInterval = 60.0;
};

// The usage-event client. It is started once with the project token; afterwards it queues
// events and sends them on its own.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void start(const AnalyticsConfig& config) = 0;
    // `properties`: an object, or null for none.
    virtual void track(const std::string& event, const Json& properties) = 0;
    // The next track of `event` carries the seconds since this call as "$duration".
    virtual void timeEvent(const std::string& event) = 0;
    // The user id sent with every later event, instead of the install's own random id.
    virtual void identify(const std::string& distinctId) = 0;
    // Entries that ride on every later event (an event's own properties win); `properties` is
    // an object.
    virtual void registerSuperProperties(const Json& properties) = 0;
};

// Remembers every call in order: the test double.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    struct Call {
        std::string operation;  // "start", "track", "timeEvent", "identify", "register"
        std::string name;       // the event, the user id or, for "start", the token
        Json properties;

        bool operator==(const Call&) const = default;
    };

    void start(const AnalyticsConfig& config) override {
        calls.push_back({"start", config.token, Json(config.flushInterval)});
    }
    void track(const std::string& event, const Json& properties) override {
        calls.push_back({"track", event, properties});
    }
    void timeEvent(const std::string& event) override { calls.push_back({"timeEvent", event, {}}); }
    void identify(const std::string& distinctId) override {
        calls.push_back({"identify", distinctId, {}});
    }
    void registerSuperProperties(const Json& properties) override {
        calls.push_back({"register", "", properties});
    }

    std::vector<Call> calls;
};

}  // namespace platform
