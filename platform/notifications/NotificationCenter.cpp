/*
 * Keeps a list of registrations and delivers each post to those that match, in the order they were
 * added. post() copies the matches under the lock and calls them after releasing it. Each copy
 * shares its live flag with the original entry, which is how a removal reaches a post already
 * under way.
 */
#include "platform/notifications/NotificationCenter.h"

#include <algorithm>

namespace platform {

void NotificationCenter::addObserver(const void* observer, const std::string& name,
                                     const void* sender, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Duplicates are not looked for: registering the same observer and name twice makes its
    // handler run twice per post.
    entries_.push_back(Entry{observer, name, sender, std::move(handler),
                             std::make_shared<std::atomic<bool>>(true)});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is cleared as well as the entry erased, because a running post works on its own
    // copies and would not notice the erasure.
    std::erase_if(entries_, [observer](const Entry& entry) {
        if (entry.observer != observer) {
            return false;
        }
        *entry.live = false;
        return true;
    });
}

// Drops the observer's registrations for this name whatever sender they were made for.
void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [observer, &name](const Entry& entry) {
        if (entry.observer != observer || entry.name != name) {
            return false;
        }
        *entry.live = false;
        return true;
    });
}

void NotificationCenter::post(const std::string& name, const void* sender, std::any userInfo) {
    std::vector<Entry> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& entry : entries_) {
            // A registration for one sender is not matched by a post with a null sender; one with
            // a null sender matches every post of the name.
            if (entry.name == name && (entry.sender == nullptr || entry.sender == sender)) {
                matching.push_back(entry);
            }
        }
    }
    if (matching.empty()) {
        return;
    }
    // Handlers run without the lock so that they may add and remove observers; one removed
    // while this post is under way is skipped.
    Notification notification{name, sender, std::move(userInfo)};
    // Observers added by a handler are not in this copy and first hear the next post.
    for (const Entry& entry : matching) {
        if (*entry.live) {
            entry.handler(notification);
        }
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts registrations, not distinct observers: one observer with three names counts as three.
    return entries_.size();
}

void RecordingNotificationCenter::post(const std::string& name, const void* sender,
                                       std::any userInfo) {
    // Recorded before delivery, so a post made by a handler comes after the one that caused it.
    posted.push_back(Notification{name, sender, userInfo});
    NotificationCenter::post(name, sender, std::move(userInfo));
}

std::size_t RecordingNotificationCenter::countOf(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(
        posted.begin(), posted.end(), [&name](const Notification& n) { return n.name == name; }));
}

}  // namespace platform
