#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, or null
    std::any userInfo;
};

// Named notifications between loosely coupled parts of the game. Posting delivers at once, on
// the posting thread, to every observer registered for the name (and for the sender, or for
// any sender). Observers are identified by an owner pointer so an owner can remove all of its
// registrations in one call, typically from its destructor.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    virtual ~NotificationCenter() = default;

    // `sender` null means: from any sender.
    virtual void addObserver(const void* observer, const std::string& name, const void* sender,
                             Handler handler);
    virtual void removeObserver(const void* observer);
    virtual void removeObserver(const void* observer, const std::string& name);
    virtual void post(const std::string& name, const void* sender = nullptr,
                      std::any userInfo = {});

    std::size_t observerCount() const;

private:
    struct Entry {
        const void* observer;
        std::string name;
        const void* sender;
        Handler handler;
        std::shared_ptr<std::atomic<bool>> live;  // cleared on removal; read by posts under way
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// A centre that also remembers every post, for tests.
class RecordingNotificationCenter : public NotificationCenter {
public:
    void post(const std::string& name, const void* sender = nullptr,
              std::any userInfo = {}) override;

    std::vector<Notification> posted;
    std::size_t countOf(const std::string& name) const;
};

}  // namespace platform
