#include "platform/runloop/Liveness.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

// A watch answers for the liveness it was taken from: alive until the owner ends, renews or
// goes; a renewed liveness hands out live watches again, while the earlier ones stay silent.
TEST(Liveness, WatchesFollowTheirOwnerThroughEndRenewAndDestruction) {
    std::optional<Liveness> owner(std::in_place);
    const Liveness::Watch first = owner->watch();
    EXPECT_TRUE(first.alive());
    owner->renew();
    const Liveness::Watch second = owner->watch();
    EXPECT_FALSE(first.alive()) << "a renewal silences what was handed out before";
    EXPECT_TRUE(second.alive());
    owner.reset();
    EXPECT_FALSE(second.alive()) << "the owner's end silences every watch";
    EXPECT_FALSE(Liveness::Watch().alive()) << "a watch of nothing is never alive";

    Liveness ended;
    const Liveness::Watch late = ended.watch();
    ended.end();
    EXPECT_FALSE(late);
    EXPECT_FALSE(ended.watch()) << "an ended liveness stays ended until renewed";
}

}  // namespace
}  // namespace platform
