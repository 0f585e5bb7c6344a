/*
 * Keeps usage events as JSON lines in a local file and posts them in batches when sending is on.
 * track() builds an event and append() writes it at the file's end, while an index in memory holds
 * each line's offset, length and rising sequence number. flush() posts the lines at the head of
 * that index, and batchAnswered() takes them out of it after a 2xx status. Leaving the index does
 * not free the bytes; compact() does that by rewriting the file. Nothing is sent before start(),
 * and the index is built by whichever call needs it first.
 */
#include "platform/analytics/linux/QueueFileAnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/analytics/AnalyticsTransport.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/url/Url.h"

namespace platform {

namespace {

// Each byte gives two lowercase digits, high half first: 0xa7 becomes "a7". randomHex(16) is
// therefore 32 characters long, the form isInstallId() accepts.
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

// Up to `size` bytes of the open file from `offset`: fewer where the file ends sooner or a
// read fails.
std::string readAt(int fd, std::uint64_t offset, std::uint64_t size) {
    std::string text(size, '\0');
    std::size_t got = 0;
    // pread may return less than asked, so the loop goes on from what it has; 0 means the end of
    // the file.
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    // Cuts off the zero bytes that were not filled, so a caller can tell a short read by the size.
    text.resize(got);
    return text;
}

bool isInstallId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Only the event name is checked here; flush() puts in an empty object where the properties are
// missing.
bool isEventLine(const std::string& line) {
    const auto value = parseJson(line);
    return value && value->is_object() && value->contains("event") && (*value)["event"].is_string();
}

// On false, part of the text may already be in the file, and errno still tells the cause.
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

// The last line gets its end too; without it index() would take that line for a torn one.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace

QueueFileAnalyticsClient::QueueFileAnalyticsClient(Options options)
    : options_(std::move(options)) {}

QueueFileAnalyticsClient::~QueueFileAnalyticsClient() {
    // The scheduled flush captures this client, so it has to go before the members do. A post
    // still on its way is covered by alive_ instead, and its events stay in the file because they
    // are still indexed.
    if (options_.runLoop) options_.runLoop->cancelAll(this);
    // Sent and pushed-out events leave the file as the client ends.
    if (indexed_ && (entries_.empty() ? fileSize_ : entries_.front().offset) > 0) compact();
}

std::string QueueFileAnalyticsClient::queuePath() const {
    return options_.folder + "/" + kQueueFileName;
}

// A second call changes nothing, even with another config. The queue is cleaned up whether or not
// sending turns out to be possible.
void QueueFileAnalyticsClient::start(const AnalyticsConfig& config) {
    if (started_) return;
    started_ = true;
    token_ = config.token;
    flushInterval_ = config.flushInterval;
    // An id set by identify() before the start is kept.
    if (distinctId_.empty()) distinctId_ = installId();
    compactQueue();

    if (token_.empty() || options_.endpoint.empty()) {
        logInfo("Platform",
                "Analytics: usage events stay on this machine: no token or no endpoint is set");
    } else if (!Url::isSecureWebAddress(options_.endpoint)) {
        logInfo("Platform",
                "Analytics: usage events stay on this machine: the endpoint is not an https "
                "address with a host");
    } else if (!options_.transport || !options_.runLoop) {
        logInfo("Platform",
                "Analytics: usage events stay on this machine: there is no way to send them");
    } else {
        sending_ = true;
        scheduleFlush();
    }
}

// Each run schedules the next, so the first batch leaves one interval after the start and the
// chain lasts until the destructor cancels it.
void QueueFileAnalyticsClient::scheduleFlush() {
    options_.runLoop->callAfter(flushInterval_, this, [this] {
        flush();
        scheduleFlush();
    });
}

// Later writes win: the call's properties override super properties of the same key, and the id,
// time and insert id set below override both. A super property level 1 with a call's level 2 is
// queued as 2.
void QueueFileAnalyticsClient::track(const std::string& event, const Json& properties) {
    Json merged = superProperties_;
    if (properties.is_object()) {
        for (const auto& [key, value] : properties.items()) merged[key] = value;
    } else if (!properties.is_null()) {
        logWarning("Platform",
                   "Analytics: the properties of \"%s\" are not a dictionary; sent without them",
                   event.c_str());
    }
    merged["distinct_id"] = distinctId_.empty() ? installId() : distinctId_;
    merged["time"] = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Lets the endpoint drop a batch it sees twice (an answer lost on the way back).
    merged["$insert_id"] = randomHex(16);
    // A timer serves one event: started at 10.0 and tracked at 12.5, it gives a duration of 2.5
    // and is then forgotten.
    if (auto timer = timers_.find(event); timer != timers_.end()) {
        if (options_.runLoop) merged["$duration"] = options_.runLoop->now() - timer->second;
        timers_.erase(timer);
    }
    append(writeJson(Json{{"event", event}, {"properties", std::move(merged)}}));
}

void QueueFileAnalyticsClient::timeEvent(const std::string& event) {
    if (!options_.runLoop) {
        logWarning("Platform", "Analytics: no clock; \"%s\" is not timed", event.c_str());
        return;
    }
    // Timing the same event again before it is tracked starts its clock afresh.
    timers_[event] = options_.runLoop->now();
}

// Events already queued keep the id they were written with.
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

// A missing or damaged file leads to a new id. If that cannot be saved, it still serves this
// client through installId_.
std::string QueueFileAnalyticsClient::loadOrMakeInstallId() {
    const std::string path = options_.folder + "/" + kInstallIdFileName;
    if (auto bytes = Files::readFile(path)) {
        std::string text(bytes->begin(), bytes->end());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (isInstallId(text)) return text;
        logWarning("Platform", "Analytics: the install id file is damaged; making a new id");
    }
    std::string id = randomHex(16);
    const std::string line = id + "\n";
    Files::writeFileAtomically(path, line.data(), line.size());
    return id;
}

// Const so that the const readers can build the index on demand. The flag is set first, so a
// missing file counts as an empty queue and is not tried again at every call.
void QueueFileAnalyticsClient::index() const {
    if (indexed_) return;
    indexed_ = true;
    entries_.clear();
    fileSize_ = 0;
    damaged_ = 0;
    readFromEnd_ = false;
    const int fd = ::open(queuePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    fileSize_ = std::uint64_t(info.st_size);
    // A file grown past the cap (by an older version, or by hand) is read from its end; the
    // line cut in two there is not an event.
    std::uint64_t from = 0;
    // With a cap of 1000 and a file of 1500 bytes, reading starts at 500. Entries still store
    // offsets in the whole file, hence from + begin below.
    if (fileSize_ > options_.maxQueueBytes) {
        from = fileSize_ - options_.maxQueueBytes;
        readFromEnd_ = true;
    }
    std::string text = readAt(fd, from, fileSize_ - from);
    ::close(fd);
    std::size_t begin = 0;
    if (readFromEnd_) {
        begin = text.find('\n');
        // With no line end in the part read, begin lands at its end and the loop finds nothing.
        begin = begin == std::string::npos ? text.size() : begin + 1;
    }
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        // The last line without its end was torn by a crash.
        if (end == std::string::npos) {
            ++damaged_;
            break;
        }
        const std::string_view line(text.data() + begin, end - begin);
        // Empty lines are passed over without counting as damage.
        if (!line.empty()) {
            if (line.size() <= kMaxEventBytes && isEventLine(std::string(line))) {
                // The sequence counter is not reset by a re-read, so the new entries number above
                // a batch still on its way. Its answer then removes nothing, and those events go
                // out again under the same insert id.
                entries_.push_back({nextSequence_++, from + begin, line.size()});
            } else {
                ++damaged_;
            }
        }
        begin = end + 1;
    }
}

// Gives the oldest `count` lines, or as many as are queued, and nothing at all if the read fails.
// One read spans them all: entries at 100 (length 40) and 141 (length 30) need bytes 100 to 171,
// and the second line is cut out at 41.
std::vector<std::string> QueueFileAnalyticsClient::readLines(std::size_t count) const {
    index();
    std::vector<std::string> lines;
    count = std::min(count, entries_.size());
    if (count == 0) return lines;
    const std::uint64_t from = entries_.front().offset;
    const std::uint64_t to = entries_[count - 1].offset + entries_[count - 1].length;
    const int fd = ::open(queuePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lines;
    const std::string text = readAt(fd, from, to - from);
    ::close(fd);
    if (text.size() < to - from) {
        logWarning("Platform",
                   "Analytics: the event queue file shrank under the client; reading it again");
        // The stored offsets can no longer be relied on; the next index() call builds them anew.
        indexed_ = false;
        return lines;
    }
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back(text.substr(entries_[i].offset - from, entries_[i].length));
    }
    return lines;
}

std::vector<Json> QueueFileAnalyticsClient::queuedEvents() const {
    std::vector<Json> events;
    // Needed before the loop: the size passed to readLines() is taken before its own index() call
    // runs.
    index();
    for (const auto& line : readLines(entries_.size())) {
        if (auto event = parseJson(line)) events.push_back(std::move(*event));
    }
    return events;
}

std::size_t QueueFileAnalyticsClient::queuedCount() const {
    index();
    return entries_.size();
}

void QueueFileAnalyticsClient::append(const std::string& line) {
    // The same limit as in index(), so a line written here is not refused for its length when read
    // back.
    if (line.size() > kMaxEventBytes) {
        logWarning("Platform", "Analytics: an event of %zu bytes is too long to queue; it is lost",
                   line.size());
        return;
    }
    // Must come before the write: a first scan made afterwards would find the new line, and the
    // entry added below would queue it twice.
    index();
    if (!Files::makeFolders(options_.folder)) return;
    const std::string path = queuePath();
    // Opened for reading as well because the last byte is looked at below.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        logWarning("Platform", "Analytics: cannot open the event queue: %s; the event is lost",
                   std::strerror(errno));
        return;
    }
    std::string text = line + "\n";
    // A crash in the middle of an earlier append leaves a line without its end; ending it here
    // keeps this event on a line of its own.
    struct stat info {};
    std::uint64_t offset = 0;
    if (::fstat(fd, &info) == 0) {
        offset = std::uint64_t(info.st_size);
        char last = '\n';
        if (offset > 0 && ::pread(fd, &last, 1, off_t(offset - 1)) == 1 && last != '\n') {
            text.insert(text.begin(), '\n');
            // The event starts after the added line end: in a torn file of 120 bytes it lies at
            // 121.
            ++offset;
        }
    }
    if (offset < fileSize_) {
        // Someone else cut the file: what the client knew of it no longer holds.
        ::close(fd);
        indexed_ = false;
        index();
        append(line);
        return;
    }
    if (!writeAll(fd, text)) {
        logWarning("Platform", "Analytics: cannot append to the event queue: %s",
                   std::strerror(errno));
        ::close(fd);
        // Part of the line may have reached the file, so the index no longer describes its end.
        indexed_ = false;
        return;
    }
    ::close(fd);
    // The length leaves out the line end, and the file size counts it: 80 bytes at offset 121 make
    // the file 202 bytes long.
    entries_.push_back({nextSequence_++, offset, line.size()});
    fileSize_ = offset + line.size() + 1;
    dropOverflow();
    compactIfMostlyDead();
}

// Only the index shrinks here; the dropped lines stay in the file as its dead part. The size limit
// counts the bytes from the oldest queued event to the end of the file.
void QueueFileAnalyticsClient::dropOverflow() {
    std::size_t dropped = 0;
    while (!entries_.empty() && (entries_.size() > kMaxQueuedEvents ||
                                 fileSize_ - entries_.front().offset > options_.maxQueueBytes)) {
        entries_.pop_front();
        ++dropped;
    }
    if (dropped && !overflowLogged_) {
        overflowLogged_ = true;
        logWarning("Platform",
                   "Analytics: the event queue is full; its oldest events make way for new ones");
    }
}

void QueueFileAnalyticsClient::compactIfMostlyDead() {
    // Everything before the oldest queued line is dead, or the whole file when none is queued.
    // With a 32 MiB cap, a 70 MiB file whose first live line lies at 40 MiB has 30 MiB live and is
    // rewritten.
    const std::uint64_t dead = entries_.empty() ? fileSize_ : entries_.front().offset;
    const std::uint64_t live = fileSize_ - dead;
    // Rare: the file is rewritten once the dead part is larger than the live one and than the
    // cap, so a long session copies the queue once per cap's worth of events at most.
    if (dead > live && dead > options_.maxQueueBytes) compact();
}

void QueueFileAnalyticsClient::compact() {
    // The lines are read before the write because the offsets belong to the old file.
    const std::vector<std::string> lines = readLines(queuedCount());
    const std::string text = joinLines(lines);
    if (!Files::writeFileAtomically(queuePath(), text.data(), text.size())) {
        indexed_ = false;
        return;
    }
    std::uint64_t offset = 0;
    // Offsets start again from 0: lines of 40 and 30 bytes lie at 0 and 41, and the file is 72
    // long. The sequence numbers stay, so the answer to a batch on its way still finds its events.
    for (std::size_t i = 0; i < entries_.size() && i < lines.size(); ++i) {
        entries_[i].offset = offset;
        offset += lines[i].size() + 1;
    }
    fileSize_ = offset;
    damaged_ = 0;
    readFromEnd_ = false;
}

void QueueFileAnalyticsClient::compactQueue() {
    index();
    std::size_t overflow = 0;
    while (entries_.size() > kMaxQueuedEvents) {
        entries_.pop_front();
        ++overflow;
    }
    const std::uint64_t dead = entries_.empty() ? fileSize_ : entries_.front().offset;
    // Damaged lines can lie between live ones, where the dead part at the head does not show them,
    // so they are checked separately. A file with nothing to remove is not rewritten.
    if (damaged_ == 0 && overflow == 0 && dead == 0 && !readFromEnd_) return;
    if (damaged_)
        logWarning("Platform", "Analytics: dropped %zu damaged line(s) from the event queue",
                   damaged_);
    if (overflow)
        logWarning("Platform", "Analytics: the event queue is full; dropped its %zu oldest",
                   overflow);
    if (readFromEnd_)
        logWarning("Platform",
                   "Analytics: the event queue file is too large; kept its newest events");
    compact();
}

void QueueFileAnalyticsClient::flush() {
    // One batch at a time: batches are taken from the head, so a second one would repeat the
    // events still waiting for their answer.
    if (!sending_ || batchOnItsWay_) return;
    std::vector<std::string> lines = readLines(kBatchSize);
    if (lines.empty()) return;
    // A sequence number rather than a count, since dropOverflow() may shorten the head during the
    // wait. If a batch holds 0 to 49 and 0 to 2 are pushed out, the answer removes 3 to 49 and
    // leaves 50.
    const std::uint64_t last = entries_[lines.size() - 1].sequence;

    Json batch = Json::array();
    for (const auto& line : lines) {
        auto parsed = parseJson(line);
        if (!parsed) continue;
        Json event = std::move(*parsed);
        if (!event["properties"].is_object()) event["properties"] = Json::object();
        // The token is added only to the outgoing copy, so the queue file does not hold it.
        event["properties"]["token"] = token_;
        batch.push_back(std::move(event));
    }
    // Set before the post because a transport may answer inside the call, as
    // SoupAnalyticsTransport does for a refused address. Set afterwards, the flag would stay on
    // and stop every later flush.
    batchOnItsWay_ = true;
    Liveness::Watch alive = alive_.watch();
    options_.transport->postJson(options_.endpoint, writeJson(batch),
                                 [this, alive, last](int status) {
                                     // The answer may come after the client is gone, so this is
                                     // checked before any member is touched.
                                     if (!alive) return;
                                     batchAnswered(status, last);
                                 });
}

void QueueFileAnalyticsClient::batchAnswered(int status, std::uint64_t lastSequence) {
    batchOnItsWay_ = false;
    // On failure the entries stay at the head, so the next flush sends them again.
    if (status < 200 || status > 299) {
        // Said when the failure starts or changes, not at every flush while it lasts.
        if (status != failure_) {
            if (status == 0) {
                logInfo("Platform",
                        "Analytics: the endpoint did not answer; the events stay queued");
            } else {
                logWarning("Platform",
                           "Analytics: the endpoint answered %d; the events stay queued", status);
            }
        }
        failure_ = status;
        return;
    }
    if (failure_ != kNoFailure) logInfo("Analytics", "The endpoint takes events again");
    failure_ = kNoFailure;
    // The batch is the head of the queue, less what the cap pushed out meanwhile.
    while (!entries_.empty() && entries_.front().sequence <= lastSequence) entries_.pop_front();
    compactIfMostlyDead();
}

}  // namespace platform
