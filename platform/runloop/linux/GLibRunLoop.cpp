/*
 * Turns posted and delayed calls into one-shot GLib sources on the default main context. A posted
 * call's record belongs to its source and carries a watch, since the loop keeps no list of such
 * calls; a delayed call's record stays in pending_ until it fires or is cancelled. Both kinds end
 * in runGuarded. Other threads may use postToMain, but pending_ and nextId_ have no lock, so
 * delayed calls are made and cancelled on the main thread.
 */
#include "platform/runloop/linux/GLibRunLoop.h"

#include <glib.h>

#include <cmath>
#include <exception>

#include "platform/log/Log.h"

namespace platform {

struct GLibRunLoop::Pending {
    GLibRunLoop* loop;
    CallId id;
    const void* target;
    Callback fn;
    guint sourceId = 0;
};

namespace {

#if defined(__SANITIZE_THREAD__)
#define DRESSUP_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DRESSUP_THREAD_SANITIZER 1
#endif
#endif

#ifdef DRESSUP_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

// GLib hands a posted call to the main thread under its own futex-based lock, which the thread
// sanitizer cannot see; these tell it that what the posting thread wrote happens before the call.
void handOver([[maybe_unused]] void* call) {
#ifdef DRESSUP_THREAD_SANITIZER
    __tsan_release(call);
#endif
}

void takeOver([[maybe_unused]] void* call) {
#ifdef DRESSUP_THREAD_SANITIZER
    __tsan_acquire(call);
#endif
}

struct Posted {
    GLibRunLoop* loop;
    Liveness::Watch alive;
    RunLoop::Callback fn;
};

}  // namespace

GLibRunLoop::GLibRunLoop() = default;

GLibRunLoop::~GLibRunLoop() {
    // Posted calls still queued in GLib hold a raw pointer to this loop; ending the liveness keeps
    // them from using it.
    alive_.end();
    for (auto& [id, pending] : pending_) {
        g_source_remove(pending->sourceId);
    }
}

void GLibRunLoop::postToMain(Callback fn) {
    auto* posted = new Posted{this, alive_.watch(), std::move(fn)};
    // Must come before the source is added: the main thread may run the call and delete the record
    // before g_idle_add_full returns.
    handOver(posted);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* posted = static_cast<Posted*>(data);
            takeOver(posted);
            // A call posted just before the loop went away finds it gone.
            if (posted->alive) {
                posted->loop->runGuarded(posted->fn);
            }
            return G_SOURCE_REMOVE;
        },
        posted, [](gpointer data) { delete static_cast<Posted*>(data); });
}

RunLoop::CallId GLibRunLoop::callAfter(double seconds, const void* target, Callback fn) {
    // Rounded up so that a call is not early: 0.0025 s gives 2.5 ms and then 3. Negative and NaN
    // delays fail both tests below and keep the interval at 0.
    double ms = std::ceil(seconds * 1000.0);
    guint interval = 0;
    if (ms >= static_cast<double>(G_MAXUINT)) {
        interval = G_MAXUINT;
    } else if (ms > 0.0) {
        interval = static_cast<guint>(ms);
    }
    CallId id = nextId_++;
    auto pending = std::make_unique<Pending>(Pending{this, id, target, std::move(fn)});
    GSource* source = g_timeout_source_new(interval);
    // GLib gets a bare pointer and no destroy function, because pending_ owns the record; moving
    // the unique_ptr into the map leaves the record's address unchanged.
    g_source_set_callback(source, &GLibRunLoop::fireDelayed, pending.get(), nullptr);
    pending->sourceId = g_source_attach(source, g_main_context_default());
    g_source_unref(source);
    pending_.emplace(id, std::move(pending));
    return id;
}

void GLibRunLoop::cancel(CallId id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        return;
    }
    // The source goes first, since it would otherwise fire with a pointer to a freed record.
    g_source_remove(it->second->sourceId);
    pending_.erase(it);
}

// A null target matches the calls that were scheduled with a null target.
void GLibRunLoop::cancelAll(const void* target) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second->target == target) {
            g_source_remove(it->second->sourceId);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

double GLibRunLoop::now() const {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

int GLibRunLoop::fireDelayed(void* data) {
    auto* raw = static_cast<Pending*>(data);
    GLibRunLoop* loop = raw->loop;
    auto it = loop->pending_.find(raw->id);
    if (it == loop->pending_.end()) {
        return G_SOURCE_REMOVE;
    }
    // Out of the map before the call runs: it may cancel itself, schedule more, or even
    // destroy the loop.
    std::unique_ptr<Pending> pending = std::move(it->second);
    loop->pending_.erase(it);
    loop->runGuarded(pending->fn);
    return G_SOURCE_REMOVE;
}

void GLibRunLoop::runGuarded(const Callback& fn) {
    // Exceptions must not unwind through GLib's C frames.
    try {
        // A hook that throws keeps fn from running.
        if (beforeCallback_) {
            beforeCallback_();
        }
        if (fn) {
            // May destroy this loop, so no member is used after it.
            fn();
        }
    } catch (const std::exception& e) {
        logCritical("Platform", "Uncaught exception in a main-thread call: %s", e.what());
    } catch (...) {
        logCritical("Platform", "Uncaught exception in a main-thread call");
    }
}

}  // namespace platform
