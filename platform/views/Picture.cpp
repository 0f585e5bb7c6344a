/*
 * Converts pictures between pixel formats and hands live pictures from one thread to another. A
 * conversion passes each pixel through straight-alpha channels: read() unpacks it and write()
 * packs it, so a new format needs one case in each. LivePicture guards its picture and serial with
 * one mutex and wakes waiters when something is published.
 */
#include "platform/views/Picture.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// Channels run from 0 to 255 without premultiplied alpha; unsigned leaves room for the products
// and for shifting alpha into the top byte.
struct Straight {
    unsigned r, g, b, a;
};

Straight read(Picture::Format format, const std::uint8_t* p) {
    switch (format) {
        case Picture::Format::BGRx:
            return {p[2], p[1], p[0], 255};
        case Picture::Format::RGBA:
            return {p[0], p[1], p[2], p[3]};
        case Picture::Format::PremultipliedARGB: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            const unsigned a = v >> 24;
            auto straight = [a](unsigned channel) {
                // Adding a / 2 rounds to nearest. Colour 200 at alpha 128 is stored as 100 and
                // comes back as 25564 / 128 = 199. A channel larger than its alpha is capped at
                // 255, and at alpha 0 the colour is lost.
                return a ? std::min(255u, (channel * 255 + a / 2) / a) : 0u;
            };
            return {straight((v >> 16) & 0xff), straight((v >> 8) & 0xff), straight(v & 0xff), a};
        }
    }
    return {0, 0, 0, 0};
}

void write(Picture::Format format, const Straight& c, std::uint8_t* p) {
    switch (format) {
        case Picture::Format::BGRx:
            p[0] = std::uint8_t(c.b);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.r);
            p[3] = 255;
            return;
        case Picture::Format::RGBA:
            p[0] = std::uint8_t(c.r);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.b);
            p[3] = std::uint8_t(c.a);
            return;
        case Picture::Format::PremultipliedARGB: {
            const std::uint32_t v = (c.a << 24) | ((c.r * c.a / 255) << 16) |
                                    ((c.g * c.a / 255) << 8) | (c.b * c.a / 255);
            std::memcpy(p, &v, 4);
            return;
        }
    }
}

}  // namespace

Picture Picture::converted(Format to) const& {
    return Picture(*this).converted(to);
}

Picture Picture::converted(Format to) && {
    if (to != format) {
        // Works in place: read() has returned the whole pixel before write() overwrites its bytes.
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
            write(to, read(format, &bytes[i]), &bytes[i]);
        format = to;
    }
    // Inside the function *this is an lvalue, so without the move the pixels would be copied.
    return std::move(*this);
}

void LivePicture::publish(std::shared_ptr<const Picture> picture) {
    {
        std::lock_guard lock(mutex_);
        latest_ = std::move(picture);
        ++serial_;
    }
    // Notified after the lock is released, so a woken waiter need not block on it again.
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
    // Returns at once if a picture is already there. Publishing null raises the serial but does
    // not end the wait.
    return published_.wait_for(lock, std::chrono::duration<double>(seconds),
                               [this] { return latest_ != nullptr; });
}

}  // namespace platform
