/*
 * Checks that draws come in shuffled passes, with no name repeated across the seam between two
 * passes, and that pools with nothing or a single name to offer still answer. Tests that depend on
 * the order seed the generator first, so a failing order comes back on the next run.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/base/Random.h"
#include "game/characters/ShuffleObj.h"

namespace {

using game::ShuffleObj;

TEST(ShuffleObjTest, APassHandsOutEveryNameOnceAndNoNameComesTwiceInARow) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        engine::Random::seed(seed);
        ShuffleObj pool({"3", "4", "6", "7"});
        std::set<std::string> firstPass;
        std::string last;
        for (int i = 0; i < 30; ++i) {
            const std::string next = pool.getNextObject();
            if (i < 4) firstPass.insert(next);
            // Draw 4 opens the second pass and is compared here with draw 3, the end of the first.
            EXPECT_NE(next, last) << "seed " << seed << ", draw " << i;
            last = next;
        }
        EXPECT_EQ(firstPass.size(), 4u) << "seed " << seed;
    }
}

TEST(ShuffleObjTest, SmallPoolsNeverDivideByAnEmptyBatch) {
    ShuffleObj one({"3"});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one.getNextObject(), "3");
    // Leaving out the last name drawn would leave nothing to draw from here.
    ShuffleObj same({"3", "3"});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(same.getNextObject(), "3");
    ShuffleObj none;
    EXPECT_EQ(none.getNextObject(), "");
    ShuffleObj emptied(std::vector<std::string>{});
    EXPECT_EQ(emptied.getNextObject(), "");
    emptied.addObjects({"8"});
    EXPECT_EQ(emptied.getNextObject(), "8");
}

TEST(ShuffleObjTest, AddedNamesStartANewPassWithoutTheLastName) {
    engine::Random::seed(7);
    ShuffleObj pool({"3", "4"});
    const std::string first = pool.getNextObject();
    pool.addObjects({"8", "9"});
    EXPECT_EQ(pool.allObjects().size(), 4u);
    // Four names less the one already drawn.
    EXPECT_EQ(pool.objectBatch().size(), 3u) << "the new pass leaves out " << first;
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) seen.insert(pool.getNextObject());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen.contains(first));
}

}  // namespace
