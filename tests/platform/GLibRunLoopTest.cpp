/*
 * Runs GLibRunLoop on a real GLib main loop over the default context, covering delayed calls,
 * cancellation, posts from another thread, the hook before each call and destruction with calls
 * pending. Nothing fires until a test enters run() or runFor(); a callback then ends run() through
 * quit(), or the safety timer does and run() answers false. Time is real, so the tests rely on
 * lower bounds and on the order of delays, not on exact moments.
 */
#include "platform/runloop/linux/GLibRunLoop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Runs the default main context until a test callback quits it. A safety timeout fails the test
// rather than letting it hang.
class GLibRunLoopTest : public ::testing::Test {
protected:
    // GLib reports misuse (removing a source that is gone, say) as a warning and carries on;
    // here it fails the test.
    GLibRunLoopTest() : mainLoop_(g_main_loop_new(nullptr, FALSE)) {
        // This handler is global to the process, so the destructor puts GLib's own back; otherwise
        // later tests would inherit this one.
        g_log_set_default_handler(
            [](const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
                ADD_FAILURE() << "GLib (" << (domain ? domain : "") << "): " << message;
            },
            nullptr);
    }
    ~GLibRunLoopTest() override {
        g_log_set_default_handler(g_log_default_handler, nullptr);
        g_main_loop_unref(mainLoop_);
    }

    void quit() { g_main_loop_quit(mainLoop_); }

    // Answers false when the safety timeout had to end the loop.
    bool run(guint safetyMs = 5000) {
        // Lives on this stack frame while the timer holds a pointer to it, so the timer must be
        // gone before run() returns.
        struct Safety {
            GMainLoop* loop;
            bool expired = false;
        } safety{mainLoop_};
        guint id = g_timeout_add(
            safetyMs,
            [](gpointer data) -> gboolean {
                auto* s = static_cast<Safety*>(data);
                s->expired = true;
                g_main_loop_quit(s->loop);
                return G_SOURCE_REMOVE;
            },
            &safety);
        g_main_loop_run(mainLoop_);
        // An expired timer has already removed itself by returning G_SOURCE_REMOVE. Removing it
        // again would draw a GLib warning, which the fixture turns into a failure.
        if (!safety.expired) {
            g_source_remove(id);
        }
        return !safety.expired;
    }

    // Lets the loop run for a short while with nothing else to stop it.
    void runFor(guint ms) {
        g_timeout_add(
            ms,
            [](gpointer data) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            mainLoop_);
        g_main_loop_run(mainLoop_);
    }

    GMainLoop* mainLoop_;
    std::vector<std::string> ran;
};

TEST_F(GLibRunLoopTest, DelayedCallFiresNoEarlierThanItsDelay) {
    GLibRunLoop loop;
    // Read before the call is scheduled, so the measured gap cannot come out shorter than the real
    // delay. There is no upper bound, as a busy machine may fire late.
    double scheduledAt = loop.now();
    double firedAt = 0;
    int owner = 0;
    RunLoop::CallId id = loop.callAfter(0.003, &owner, [&] {
        firedAt = loop.now();
        quit();
    });
    ASSERT_TRUE(run());
    EXPECT_GE(firedAt - scheduledAt, 0.003);
    // A finished call is forgotten: cancelling it touches nothing.
    loop.cancel(id);
    loop.cancelAll(&owner);
}

TEST_F(GLibRunLoopTest, ZeroDelayGoesThroughTheLoop) {
    GLibRunLoop loop;
    bool fired = false;
    loop.callAfter(0, nullptr, [&] {
        fired = true;
        quit();
    });
    // callAfter() must return before the callback runs, even with no delay, so callers can finish
    // their own work first.
    EXPECT_FALSE(fired);
    ASSERT_TRUE(run());
    EXPECT_TRUE(fired);
}

TEST_F(GLibRunLoopTest, CancelAndCancelAllRemoveOnlyTheirCalls) {
    GLibRunLoop loop;
    // Owners are told apart by address alone; the values of these ints are never used.
    int ownerA = 0, ownerB = 0;
    RunLoop::CallId single = loop.callAfter(0.001, nullptr, [&] { ran.push_back("single"); });
    loop.callAfter(0.001, &ownerA, [&] { ran.push_back("a1"); });
    loop.callAfter(0.002, &ownerA, [&] { ran.push_back("a2"); });
    loop.callAfter(0.002, &ownerB, [&] { ran.push_back("b"); });
    // Has no owner, so cancelAll(&ownerA) leaves it in place, and at 5 ms it comes after all the
    // calls under test.
    loop.callAfter(0.005, nullptr, [&] { quit(); });
    loop.cancel(single);
    // Cancelling twice, or with an id that was not handed out here, must do nothing; a GLib
    // complaint about it would fail the test.
    loop.cancel(single);
    loop.cancel(9999);
    loop.cancelAll(&ownerA);
    ASSERT_TRUE(run());
    EXPECT_EQ(ran, std::vector<std::string>{"b"});
}

TEST_F(GLibRunLoopTest, ACallCanCancelAnotherThatIsDueAtTheSameTime) {
    GLibRunLoop loop;
    RunLoop::CallId second = 0;
    // Captures `second` by reference because its id is known only after the next callAfter(). The
    // callback cannot run before run() is entered, so the id is set by then.
    loop.callAfter(0.002, nullptr, [&] {
        ran.push_back("first");
        loop.cancel(second);
    });
    second = loop.callAfter(0.002, nullptr, [&] { ran.push_back("second"); });
    // Stops the loop 4 ms after both calls were due, which leaves a wrongly surviving second call
    // time to show itself.
    loop.callAfter(0.006, nullptr, [&] { quit(); });
    ASSERT_TRUE(run());
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

TEST_F(GLibRunLoopTest, CallsPostedFromAWorkerRunOnTheMainThreadInOrder) {
    GLibRunLoop loop;
    std::vector<std::thread::id> ranOn;
    // `ranOn` needs no lock: the worker only posts, and both closures that write to it are
    // expected to run on this thread.
    std::thread worker([&] {
        loop.postToMain([&] { ranOn.push_back(std::this_thread::get_id()); });
        loop.postToMain([&] {
            ranOn.push_back(std::this_thread::get_id());
            quit();
        });
    });
    ASSERT_TRUE(run());
    worker.join();
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
}

TEST_F(GLibRunLoopTest, HookRunsBeforeEachCall) {
    GLibRunLoop loop;
    loop.setBeforeCallback([&] { ran.push_back("hook"); });
    loop.postToMain([&] { ran.push_back("posted"); });
    loop.callAfter(0.002, nullptr, [&] {
        ran.push_back("delayed");
        quit();
    });
    ASSERT_TRUE(run());
    // The posted call comes first because the delayed one waits 2 ms, and the hook appears once
    // before each.
    EXPECT_EQ(ran, (std::vector<std::string>{"hook", "posted", "hook", "delayed"}));
}

TEST_F(GLibRunLoopTest, NothingRunsOnceTheLoopObjectIsGone) {
    // Hides the fixture's vector of the same name. It is declared outside the inner scope so that
    // a call firing after the loop object is gone would still write to a live variable.
    bool ran = false;
    {
        GLibRunLoop loop;
        loop.callAfter(0.001, nullptr, [&] { ran = true; });
        loop.postToMain([&] { ran = true; });
    }
    // 10 ms is well past the 1 ms delay, so a call that outlived its loop object would have come
    // due by now.
    runFor(10);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace platform
