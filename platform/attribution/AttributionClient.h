#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where an install came from, as an attribution service tells it; a field it does not know is
// absent.
struct AttributionRecord {
    std::optional<std::string> network;
    std::optional<std::string> campaign;
    std::optional<std::string> adgroup;
    std::optional<std::string> creative;
};

// Hears about the install's attribution, on the main thread, whenever the service learns of it.
class AttributionDelegate {
public:
    virtual ~AttributionDelegate() = default;
    virtual void attributionChanged(const AttributionRecord& record) = 0;
};

struct AttributionConfig {
    std::string appToken;     // a setting; empty switches the service off
    std::string environment;  // "production" in the game
    AttributionDelegate* delegate = nullptr;
};

// The install-attribution client. It is configured and started once at launch.
class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    virtual void start(const AttributionConfig& config) = 0;
};

// Remembers every start; reports only what a test hands it. The test double.
class RecordingAttributionClient : public AttributionClient {
public:
    void start(const AttributionConfig& config) override { starts.push_back(config); }

    // Tells the delegate of the last start, as the service would.
    void report(const AttributionRecord& record) {
        if (!starts.empty() && starts.back().delegate) {
            starts.back().delegate->attributionChanged(record);
        }
    }

    std::vector<AttributionConfig> starts;
};

}  // namespace platform
