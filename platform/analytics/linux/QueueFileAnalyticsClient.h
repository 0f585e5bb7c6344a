#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/runloop/Liveness.h"

namespace platform {

class AnalyticsTransport;
class RunLoop;

// The analytics client on Linux. Every event becomes one JSON line appended to a queue file
// in the game's data folder; a line torn by a crash is dropped, never glued to the next one.
// Nothing leaves the machine unless a token and an https endpoint are both set; then the
// queue goes out in batches every flush interval and a batch leaves the file once the
// endpoint took it. The user id defaults to a random id made once per install; no device
// identifier is collected. The token lives in memory only.
//
// The file is read whole once, when the client first needs it; from then on the client keeps
// where each queued event lies and reads only a batch at a time. Events sent or pushed out by
// the cap leave the file when the client ends, when it starts next, or when the dead part of
// the file outgrows the live part.
class QueueFileAnalyticsClient : public AnalyticsClient {
public:
    static constexpr const char* kQueueFileName = "analytics-queue.jsonl";
    static constexpr const char* kInstallIdFileName = "analytics-install-id";
    // The queue keeps at most this many events (the newest) while it cannot send.
    static constexpr std::size_t kMaxQueuedEvents = 10000;
    // An event longer than this is not queued; a file longer than this is read from its end.
    static constexpr std::uint64_t kMaxEventBytes = 64 * 1024;
    static constexpr std::uint64_t kMaxQueueBytes = 32ull << 20;
    static constexpr std::size_t kBatchSize = 50;

    struct Options {
        std::string folder;                       // where the queue and the install id live
        std::string endpoint;                     // a setting; empty: nothing is sent
        RunLoop* runLoop = nullptr;               // clock for timed events, send timer
        AnalyticsTransport* transport = nullptr;  // null: nothing is sent
        std::uint64_t maxQueueBytes = kMaxQueueBytes;  // the file's cap (tests choose less)
    };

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
    // The events in the queue, oldest first; torn lines left out.
    std::vector<Json> queuedEvents() const;
    std::size_t queuedCount() const;
    // Writes the queue file afresh with only the queued events.
    void compact();

private:
    // Where one queued event's line lies in the file, without its line end.
    struct Entry {
        std::uint64_t sequence;
        std::uint64_t offset;
        std::uint64_t length;
    };
    void index() const;
    std::vector<std::string> readLines(std::size_t count) const;
    void dropOverflow();
    void compactIfMostlyDead();
    void append(const std::string& line);
    void scheduleFlush();
    void compactQueue();
    void batchAnswered(int status, std::uint64_t lastSequence);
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
    mutable bool indexed_ = false;
    mutable std::deque<Entry> entries_;
    mutable std::uint64_t fileSize_ = 0;
    // Lines found damaged, or cut off by the size cap, when the file was read.
    mutable std::size_t damaged_ = 0;
    mutable bool readFromEnd_ = false;
    mutable std::uint64_t nextSequence_ = 0;
    std::uint64_t batchLast_ = 0;
    bool overflowLogged_ = false;
    // The status of the last batch that failed (0: no answer) until one is taken again.
    static constexpr int kNoFailure = -1;
    int failure_ = kNoFailure;
    Liveness alive_;
};

}  // namespace platform
