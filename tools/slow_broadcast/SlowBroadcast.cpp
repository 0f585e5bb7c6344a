// A library to preload into a program under test: every pthread_cond_broadcast waits a moment
// before it wakes anyone, and a condition variable destroyed while some thread is still inside
// a broadcast on it stops the program with a message and the calls that destroyed it. A delay
// cannot break correct code: a broadcast may take any time. Destroying a condition variable
// another thread is still broadcasting on is always a fault; the delay only makes the moment
// long enough to be met.
//
//   SLOW_BROADCAST_MICROSECONDS  the delay (200 when unset; 0 keeps only the check)
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using CondFunction = int (*)(pthread_cond_t*);

// The condition variables inside a broadcast just now, one slot per broadcasting thread.
constexpr int kSlots = 256;
std::atomic<pthread_cond_t*> broadcasting[kSlots];

CondFunction next(const char* name) {
    // The default version, the one programs built today link against.
    auto* found = reinterpret_cast<CondFunction>(dlsym(RTLD_NEXT, name));
    if (!found) {
        static const char message[] = "slow_broadcast: the C library has no pthread condition\n";
        (void)!write(2, message, sizeof message - 1);
        abort();
    }
    return found;
}

long delayMicroseconds() {
    static const long delay = [] {
        const char* text = getenv("SLOW_BROADCAST_MICROSECONDS");
        return text && *text ? strtol(text, nullptr, 10) : 200L;
    }();
    return delay;
}

int claim(pthread_cond_t* cond) {
    for (int i = 0; i < kSlots; ++i) {
        pthread_cond_t* empty = nullptr;
        if (broadcasting[i].compare_exchange_strong(empty, cond)) return i;
    }
    return -1;  // more broadcasts at once than slots: this one goes unchecked
}

}  // namespace

extern "C" int pthread_cond_broadcast(pthread_cond_t* cond) {
    static const CondFunction real = next("pthread_cond_broadcast");
    const int slot = claim(cond);
    if (const long delay = delayMicroseconds(); delay > 0) {
        timespec pause{delay / 1000000, (delay % 1000000) * 1000};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    const int result = real(cond);
    if (slot >= 0) broadcasting[slot].store(nullptr);
    return result;
}

extern "C" int pthread_cond_destroy(pthread_cond_t* cond) {
    static const CondFunction real = next("pthread_cond_destroy");
    for (auto& slot : broadcasting) {
        if (slot.load() == cond) {
            char message[160];
            const int length = snprintf(message, sizeof message,
                                        "slow_broadcast: condition variable %p destroyed while "
                                        "another thread is broadcasting on it\n",
                                        static_cast<void*>(cond));
            (void)!write(2, message, size_t(length));
            // The destroying thread's calls, as file and offset (addr2line names them).
            void* calls[64];
            backtrace_symbols_fd(calls, backtrace(calls, 64), 2);
            abort();
        }
    }
    return real(cond);
}
