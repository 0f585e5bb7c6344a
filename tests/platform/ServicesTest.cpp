/*
 * Checks that ScopedServices installs a whole set of services for one scope and puts the former
 * set back at its end, also when scopes nest.
 */
#include "platform/app/Services.h"

#include <gtest/gtest.h>

#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/VirtualRunLoop.h"

namespace platform {
namespace {

TEST(ScopedServices, InstallsForItsLifetimeAndRestoresThePreviousSet) {
    VirtualRunLoop outerLoop, innerLoop;
    NotificationCenter center;
    // Refers to the current set itself, so it shows each swap without being fetched again.
    Services& current = Services::current();
    ASSERT_EQ(current.runLoop, nullptr);
    {
        ScopedServices outer(Services{&outerLoop, &center, nullptr, nullptr});
        EXPECT_EQ(current.runLoop, &outerLoop);
        {
            ScopedServices inner(Services{&innerLoop, nullptr, nullptr, nullptr});
            EXPECT_EQ(Services::current().runLoop, &innerLoop);
            // A null entry replaces the outer service; it does not fall back to it.
            EXPECT_EQ(Services::current().notifications, nullptr);
        }
        EXPECT_EQ(current.runLoop, &outerLoop);
        EXPECT_EQ(current.notifications, &center);
    }
    EXPECT_EQ(current.runLoop, nullptr);
    EXPECT_EQ(current.notifications, nullptr);
}

}  // namespace
}  // namespace platform
