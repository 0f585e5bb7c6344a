#include "platform/views/Picture.h"

#include <chrono>

namespace platform {

void LivePicture::publish(std::shared_ptr<const Picture> picture) {
    {
        std::lock_guard lock(mutex_);
        latest_ = std::move(picture);
        ++serial_;
    }
    published_.notify_all();
}

std::shared_ptr<const Picture> LivePicture::latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

std::uint64_t LivePicture::serial() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

bool LivePicture::waitForPicture(double seconds) const {
    std::unique_lock lock(mutex_);
    return published_.wait_for(lock, std::chrono::duration<double>(seconds),
                               [this] { return latest_ != nullptr; });
}

}  // namespace platform
