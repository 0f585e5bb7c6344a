#include "platform/analytics/linux/QueueFileAnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/analytics/AnalyticsTransport.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/url/Url.h"

namespace platform {

namespace {

std::string randomHex(std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device source;
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = source() & 0xffu;
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xfu];
    }
    return text;
}

bool isInstallId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool isEventLine(const std::string& line) {
    const auto value = parseJson(line);
    return value && value->is_object() && value->contains("event") && (*value)["event"].is_string();
}

bool writeAll(int fd, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        left -= std::size_t(written);
    }
    return true;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace

QueueFileAnalyticsClient::QueueFileAnalyticsClient(Options options)
    : options_(std::move(options)) {}

QueueFileAnalyticsClient::~QueueFileAnalyticsClient() {
    if (options_.runLoop) options_.runLoop->cancelAll(this);
}

std::string QueueFileAnalyticsClient::queuePath() const {
    return options_.folder + "/" + kQueueFileName;
}

void QueueFileAnalyticsClient::start(const AnalyticsConfig& config) {
    if (started_) return;
    started_ = true;
    token_ = config.token;
    flushInterval_ = config.flushInterval;
    if (distinctId_.empty()) distinctId_ = installId();
    compactQueue();

    if (token_.empty() || options_.endpoint.empty()) {
        log("Analytics: usage events stay on this machine: no token or no endpoint is set");
    } else if (!Url::isSecureWebAddress(options_.endpoint)) {
        log("Analytics: usage events stay on this machine: the endpoint is not an https "
            "address with a host");
    } else if (!options_.transport || !options_.runLoop) {
        log("Analytics: usage events stay on this machine: there is no way to send them");
    } else {
        sending_ = true;
        scheduleFlush();
    }
}

void QueueFileAnalyticsClient::scheduleFlush() {
    options_.runLoop->callAfter(flushInterval_, this, [this] {
        flush();
        scheduleFlush();
    });
}

void QueueFileAnalyticsClient::track(const std::string& event, const Json& properties) {
    Json merged = superProperties_;
    if (properties.is_object()) {
        for (const auto& [key, value] : properties.items()) merged[key] = value;
    } else if (!properties.is_null()) {
        log("Analytics: the properties of \"%s\" are not a dictionary; sent without them",
            event.c_str());
    }
    merged["distinct_id"] = distinctId_.empty() ? installId() : distinctId_;
    merged["time"] = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Lets the endpoint drop a batch it sees twice (an answer lost on the way back).
    merged["$insert_id"] = randomHex(16);
    if (auto timer = timers_.find(event); timer != timers_.end()) {
        if (options_.runLoop) merged["$duration"] = options_.runLoop->now() - timer->second;
        timers_.erase(timer);
    }
    append(writeJson(Json{{"event", event}, {"properties", std::move(merged)}}));
}

void QueueFileAnalyticsClient::timeEvent(const std::string& event) {
    if (!options_.runLoop) {
        log("Analytics: no clock; \"%s\" is not timed", event.c_str());
        return;
    }
    timers_[event] = options_.runLoop->now();
}

void QueueFileAnalyticsClient::identify(const std::string& distinctId) {
    distinctId_ = distinctId;
}

void QueueFileAnalyticsClient::registerSuperProperties(const Json& properties) {
    if (!properties.is_object()) return;
    for (const auto& [key, value] : properties.items()) superProperties_[key] = value;
}

std::string QueueFileAnalyticsClient::installId() {
    if (installId_.empty()) installId_ = loadOrMakeInstallId();
    return installId_;
}

std::string QueueFileAnalyticsClient::loadOrMakeInstallId() {
    const std::string path = options_.folder + "/" + kInstallIdFileName;
    if (auto bytes = Files::readFile(path)) {
        std::string text(bytes->begin(), bytes->end());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (isInstallId(text)) return text;
        log("Analytics: the install id file is damaged; making a new id");
    }
    std::string id = randomHex(16);
    const std::string line = id + "\n";
    Files::writeFileAtomically(path, line.data(), line.size());
    return id;
}

void QueueFileAnalyticsClient::append(const std::string& line) {
    if (!Files::makeFolders(options_.folder)) return;
    const std::string path = queuePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        log("Analytics: cannot open the event queue: %s; the event is lost", std::strerror(errno));
        return;
    }
    std::string text = line + "\n";
    // A crash in the middle of an earlier append leaves a line without its end; ending it here
    // keeps this event on a line of its own.
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0 &&
        ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        text.insert(text.begin(), '\n');
    }
    if (!writeAll(fd, text)) {
        log("Analytics: cannot append to the event queue: %s", std::strerror(errno));
    }
    ::close(fd);
}

std::vector<std::string> QueueFileAnalyticsClient::readQueueLines(std::size_t* dropped) const {
    std::vector<std::string> lines;
    std::size_t torn = 0;
    if (auto bytes = Files::readFile(queuePath())) {
        std::string text(bytes->begin(), bytes->end());
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(begin, end - begin);
            begin = end + 1;
            if (line.empty()) continue;
            if (isEventLine(line)) {
                lines.push_back(std::move(line));
            } else {
                ++torn;
            }
        }
    }
    if (dropped) *dropped = torn;
    return lines;
}

std::vector<Json> QueueFileAnalyticsClient::queuedEvents() const {
    std::vector<Json> events;
    for (const auto& line : readQueueLines(nullptr)) events.push_back(*parseJson(line));
    return events;
}

void QueueFileAnalyticsClient::compactQueue() {
    std::size_t dropped = 0;
    std::vector<std::string> lines = readQueueLines(&dropped);
    std::size_t overflow = 0;
    if (lines.size() > kMaxQueuedEvents) {
        overflow = lines.size() - kMaxQueuedEvents;
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(overflow));
    }
    if (dropped == 0 && overflow == 0) return;
    if (dropped) log("Analytics: dropped %zu damaged line(s) from the event queue", dropped);
    if (overflow) log("Analytics: the event queue is full; dropped its %zu oldest", overflow);
    const std::string text = joinLines(lines);
    Files::writeFileAtomically(queuePath(), text.data(), text.size());
}

void QueueFileAnalyticsClient::flush() {
    if (!sending_ || batchOnItsWay_) return;
    std::vector<std::string> lines = readQueueLines(nullptr);
    if (lines.empty()) return;
    if (lines.size() > kBatchSize) lines.resize(kBatchSize);

    Json batch = Json::array();
    for (const auto& line : lines) {
        Json event = *parseJson(line);
        if (!event["properties"].is_object()) event["properties"] = Json::object();
        event["properties"]["token"] = token_;
        batch.push_back(std::move(event));
    }
    batchOnItsWay_ = true;
    std::weak_ptr<bool> alive = alive_;
    options_.transport->postJson(options_.endpoint, writeJson(batch),
                                 [this, alive, lines](int status) {
                                     if (alive.expired()) return;
                                     batchAnswered(status, lines);
                                 });
}

void QueueFileAnalyticsClient::batchAnswered(int status, const std::vector<std::string>& batch) {
    batchOnItsWay_ = false;
    if (status < 200 || status > 299) {
        if (status == 0) {
            log("Analytics: the endpoint did not answer; the events stay queued");
        } else {
            log("Analytics: the endpoint answered %d; the events stay queued", status);
        }
        return;
    }
    // Only this client writes the queue and only on the main thread, so the batch is still
    // its head; events appended meanwhile follow it.
    std::vector<std::string> lines = readQueueLines(nullptr);
    std::size_t sent = 0;
    while (sent < batch.size() && sent < lines.size() && lines[sent] == batch[sent]) ++sent;
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(sent));
    const std::string text = joinLines(lines);
    Files::writeFileAtomically(queuePath(), text.data(), text.size());
}

}  // namespace platform
