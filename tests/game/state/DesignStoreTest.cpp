/*
 * Checks how DesignStore writes an outfit from the dressing room into a GameManager. Each piece
 * arrives as a cut, which is an index, the list it points into and a vertical scale, and
 * keepOutfit turns it into the shape, name and scale fields of the state. The cases concentrate on
 * indexes outside the list, where the body and the sleeves are treated differently.
 */
#include "game/state/DesignStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/GameManager.h"

namespace {

using engine::Size;
using game::DesignStore;
using game::GameManager;

// ---- The outfit the dressing room hands over

TEST(DesignStoreOutfit, KeepsCutsNamesLengthsAndSizes) {
    const std::vector<std::string> tops{"top_a", "top_b"};
    const std::vector<std::string> sleeves{"sleeve_a", "sleeve_b", "sleeve_c"};
    const std::vector<std::string> legs{"pants_a", "skirt_b"};
    GameManager state;
    DesignStore::Outfit outfit;
    // Index 1 of the two tops must come out as the name "top_b". The two arms get different
    // indexes, scales and sizes, so a mix-up between left and right would show.
    outfit.body = {1, tops, 1.25f};
    outfit.leftArm = {2, sleeves, 0.8f};
    outfit.rightArm = {3, sleeves, 1.0f};  // one past the cuts: the bare arm
    outfit.legs = {0, legs, 1.5f};
    outfit.slimPants = true;
    outfit.shirtBodySize = {100, 120};
    outfit.pantsSize = {90, 140};
    outfit.leftArmSize = {30, 60};
    outfit.rightArmSize = {31, 61};
    outfit.armsSize = {160, 70};
    DesignStore(state).keepOutfit(outfit);

    EXPECT_EQ(state.bodyShape, 1);
    EXPECT_EQ(state.leftArmShape, 2);
    EXPECT_EQ(state.rightArmShape, 3);
    EXPECT_EQ(state.pantsShape, 0);
    EXPECT_EQ(state.bodyShapeName, "top_b");
    EXPECT_EQ(state.pantsShapeName, "pants_a");
    EXPECT_TRUE(state.leftArmIsVisible);
    EXPECT_EQ(state.leftArmShapeName, "sleeve_c");
    // A bare arm is not visible and keeps the first sleeve's name for when it comes back.
    EXPECT_FALSE(state.rightArmIsVisible);
    EXPECT_EQ(state.rightArmShapeName, "sleeve_a");
    EXPECT_TRUE(state.slimPants);
    EXPECT_FLOAT_EQ(state.bodyScaleY, 1.25f);
    EXPECT_FLOAT_EQ(state.leftArmScaleY, 0.8f);
    EXPECT_FLOAT_EQ(state.rightArmScaleY, 1.0f);
    EXPECT_FLOAT_EQ(state.pantsScaleY, 1.5f);
    EXPECT_EQ(state.shirtBodySize, (Size{100, 120}));
    EXPECT_EQ(state.pantsSize, (Size{90, 140}));
    EXPECT_EQ(state.leftArmSize, (Size{30, 60}));
    EXPECT_EQ(state.rightArmSize, (Size{31, 61}));
    EXPECT_EQ(state.armsSize, (Size{160, 70}));
}

TEST(DesignStoreOutfit, ACutOutOfRangeHasNoName) {
    struct Case {
        int shape;
        std::vector<std::string> shapes;
        const char* name;
        bool sleeveShows;
        const char* sleeveName;
    };
    // With two shapes, 0 and 1 are valid, 2 is the first index past the end and -1 lies below the
    // start. The empty list makes even index 0 invalid and leaves no first sleeve to fall back on,
    // so both names are empty.
    const Case cases[] = {
        {0, {"a", "b"}, "a", true, "a"}, {1, {"a", "b"}, "b", true, "b"},
        {2, {"a", "b"}, "", false, "a"}, {-1, {"a", "b"}, "", false, "a"},
        {0, {}, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape) + " of " + std::to_string(c.shapes.size()));
        const DesignStore::PieceCut cut{c.shape, c.shapes, 1};
        EXPECT_EQ(DesignStore::cutName(cut), c.name);
        GameManager state;
        DesignStore::Outfit outfit;
        // The same cut goes in as sleeve and as body. For index 2 of {"a", "b"} the body name
        // becomes empty, while the sleeve is hidden yet still named "a".
        outfit.leftArm = cut;
        outfit.body = cut;
        DesignStore(state).keepOutfit(outfit);
        EXPECT_EQ(state.bodyShapeName, c.name);
        EXPECT_EQ(state.leftArmIsVisible, c.sleeveShows);
        EXPECT_EQ(state.leftArmShapeName, c.sleeveName);
    }
}

}  // namespace
