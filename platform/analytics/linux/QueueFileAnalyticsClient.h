#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace platform {

class AnalyticsTransport;
class RunLoop;

// The analytics client on Linux. Every event becomes one JSON line appended to a queue file
// in the game's data folder; a line torn by a crash is dropped, never glued to the next one.
// Nothing leaves the machine unless a token and an https endpoint are both set; then the
// queue goes out in batches every flush interval and a batch leaves the file once the
// endpoint took it. The user id defaults to a random id made once per install; no device
// identifier is collected. The token lives in memory only.
class QueueFileAnalyticsClient : public AnalyticsClient {
public:
    struct Options {
        std::string folder;                       // where the queue and the install id live
        std::string endpoint;                     // a setting; empty: nothing is sent
        RunLoop* runLoop = nullptr;               // clock for timed events, send timer
        AnalyticsTransport* transport = nullptr;  // null: nothing is sent
    };

    static constexpr const char* kQueueFileName = "analytics-queue.jsonl";
    static constexpr const char* kInstallIdFileName = "analytics-install-id";
    // The queue keeps at most this many events (the newest) while it cannot send.
    static constexpr std::size_t kMaxQueuedEvents = 10000;
    static constexpr std::size_t kBatchSize = 50;

    explicit QueueFileAnalyticsClient(Options options);
    ~QueueFileAnalyticsClient() override;

    void start(const AnalyticsConfig& config) override;
    void track(const std::string& event, const Json& properties) override;
    void timeEvent(const std::string& event) override;
    void identify(const std::string& distinctId) override;
    void registerSuperProperties(const Json& properties) override;

    // Sends the oldest batch now, when sending is on and no batch is on its way.
    void flush();

    bool isSending() const { return sending_; }
    const std::string& distinctId() const { return distinctId_; }
    // The install's random id, made and kept in the folder on first use.
    std::string installId();
    std::string queuePath() const;
    // The events in the queue file, oldest first; torn lines left out.
    std::vector<Json> queuedEvents() const;

private:
    std::vector<std::string> readQueueLines(std::size_t* dropped) const;
    void compactQueue();
    void append(const std::string& line);
    void scheduleFlush();
    void batchAnswered(int status, const std::vector<std::string>& batch);
    std::string loadOrMakeInstallId();

    Options options_;
    std::string token_;
    double flushInterval_ = 60.0;
    bool started_ = false;
    bool sending_ = false;
    bool batchOnItsWay_ = false;
    std::string distinctId_;
    std::string installId_;
    Json superProperties_ = Json::object();
    std::map<std::string, double> timers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
