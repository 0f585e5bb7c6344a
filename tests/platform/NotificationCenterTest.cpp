/*
 * Sets out the rules of the notification center: how name and sender select the observers to call,
 * and what holds when callbacks change the registrations in the middle of a post. Observers and
 * senders are told apart by address alone, so plain ints stand in for them. Callbacks run inside
 * post(), on the caller's thread, which is why the tests can check their counters as soon as it
 * returns. The recording variant is tested last, for keeping a list of posts on top of delivering
 * them.
 */
#include "platform/notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

int kSenderA = 0;  // distinct addresses stand for distinct senders
int kSenderB = 0;

// A null filter accepts every sender. A null postedBy is a post without a sender, which a filter
// for one sender refuses.
struct SenderCase {
    const char* label;
    const void* filter;
    const void* postedBy;
    bool delivered;
};

TEST(NotificationCenter, DeliversAccordingToTheSenderFilter) {
    const SenderCase cases[] = {
        {"any sender, anonymous post", nullptr, nullptr, true},
        {"any sender, post from A", nullptr, &kSenderA, true},
        {"only A, post from A", &kSenderA, &kSenderA, true},
        {"only A, post from B", &kSenderA, &kSenderB, false},
        {"only A, anonymous post", &kSenderA, nullptr, false},
    };
    for (const SenderCase& c : cases) {
        // A new center for each case keeps earlier registrations from being called again.
        NotificationCenter center;
        int observer = 0;
        int calls = 0;
        center.addObserver(&observer, "changed", c.filter, [&](const Notification& n) {
            ++calls;
            EXPECT_EQ(n.object, c.postedBy) << c.label;
        });
        center.post("changed", c.postedBy);
        // Same sender, other name: it must add no call, so the count stays at 1 or 0.
        center.post("other name", c.postedBy);
        EXPECT_EQ(calls, c.delivered ? 1 : 0) << c.label;
    }
}

TEST(NotificationCenter, PassesNameAndUserInfoThrough) {
    NotificationCenter center;
    int observer = 0;
    std::string name;
    int info = 0;
    center.addObserver(&observer, "score", nullptr, [&](const Notification& n) {
        name = n.name;
        // any_cast throws unless the type matches exactly, so poster and observer have to agree on
        // it; the 42 below is an int.
        info = std::any_cast<int>(n.userInfo);
    });
    center.post("score", nullptr, 42);
    EXPECT_EQ(name, "score");
    EXPECT_EQ(info, 42);
}

TEST(NotificationCenter, ObserversRemovedDuringAPostAreNotCalledAfterwards) {
    NotificationCenter center;
    int first = 0, second = 0, third = 0;
    std::vector<std::string> calls;
    center.addObserver(&first, "n", nullptr, [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(&second);
    });
    center.addObserver(&second, "n", nullptr,
                       [&](const Notification&) { calls.push_back("second"); });
    center.addObserver(&third, "n", nullptr, [&](const Notification&) {
        calls.push_back("third");
        center.removeObserver(&third);
    });
    // In the first post, first runs and removes second before its turn, then third runs and
    // removes itself. The second post finds only first, whose repeated removal of second changes
    // nothing. That gives first, third, first and one registration left.
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first"}));
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, ObserverAddedDuringAPostWaitsForTheNextPost) {
    NotificationCenter center;
    int adder = 0, added = 0;
    int addedCalls = 0;
    center.addObserver(&adder, "n", nullptr, [&](const Notification&) {
        // Removing itself keeps the second post from registering added once more.
        center.removeObserver(&adder);
        center.addObserver(&added, "n", nullptr, [&](const Notification&) { ++addedCalls; });
    });
    center.post("n");
    // The post under way does not reach an observer registered while it runs.
    EXPECT_EQ(addedCalls, 0);
    center.post("n");
    EXPECT_EQ(addedCalls, 1);
}

TEST(NotificationCenter, RemovingOneNameKeepsTheObserversOtherRegistrations) {
    NotificationCenter center;
    int observer = 0, other = 0;
    std::vector<std::string> calls;
    center.addObserver(&observer, "a", nullptr,
                       [&](const Notification&) { calls.push_back("observer a"); });
    center.addObserver(&observer, "b", nullptr,
                       [&](const Notification&) { calls.push_back("observer b"); });
    center.addObserver(&other, "a", nullptr,
                       [&](const Notification&) { calls.push_back("other a"); });

    // With a name given, only that pair of observer and name goes: "b" stays for this observer and
    // "a" for the other.
    center.removeObserver(&observer, "a");
    center.post("a");
    center.post("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"other a", "observer b"}));

    // Without a name, all that is left of this observer goes, and only other's registration
    // remains.
    center.removeObserver(&observer);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, DeliversOnThePostingThread) {
    NotificationCenter center;
    int observer = 0;
    // A default id belongs to no thread, so the final check also fails if the callback never ran.
    std::thread::id deliveredOn;
    center.addObserver(&observer, "n", nullptr,
                       [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id posterId;
    std::thread poster([&] {
        posterId = std::this_thread::get_id();
        center.post("n");
    });
    // Both ids are written on the other thread and may be read only after the join.
    poster.join();
    EXPECT_EQ(deliveredOn, posterId);
}

TEST(RecordingNotificationCenter, RecordsEveryPostAndStillDelivers) {
    RecordingNotificationCenter center;
    int observer = 0;
    int delivered = 0;
    center.addObserver(&observer, "a", nullptr, [&](const Notification&) { ++delivered; });
    center.post("a", &kSenderA, 1);
    center.post("b");
    center.post("a");
    EXPECT_EQ(delivered, 2);
    // Three posts are recorded but two delivered, because nobody observes "b".
    ASSERT_EQ(center.posted.size(), 3u);
    EXPECT_EQ(center.posted[0].object, &kSenderA);
    EXPECT_EQ(std::any_cast<int>(center.posted[0].userInfo), 1);
    EXPECT_EQ(center.countOf("a"), 2u);
    EXPECT_EQ(center.countOf("c"), 0u);
}

}  // namespace
}  // namespace platform
