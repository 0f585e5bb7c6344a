/*
 * Pins down what a GameManager holds when created, what reset clears and what it keeps, and how
 * worn accessories are stored as picture names. Most cases run on a fixture with the built bundle
 * and the test's own defaults, since the first-play flag follows the stored launch count. One case
 * runs without that fixture to show that creation works with no director and no defaults. The
 * shape catalogues are checked by position because the rest of the state refers to cuts by index.
 */
#include "game/state/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/Director.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/WornAccessory.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using game::GameManager;

// The base set-up has to run first, because it prepares the environment that the built bundle is
// then put into.
class GameManagerTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useBuiltBundle();
    }
};

// Gives -1 for a name that is not in the list. The expected indexes are 0 or more, so an absent
// name fails the comparison instead of passing as some position.
int indexIn(const std::vector<std::string>& catalogue, const std::string& name) {
    auto it = std::find(catalogue.begin(), catalogue.end(), name);
    return it == catalogue.end() ? -1 : int(it - catalogue.begin());
}

TEST_F(GameManagerTest, CataloguesGiveEachCutItsIndex) {
    GameManager state;
    // The sizes are asserted as well as the positions, so a cut appended at the end is noticed
    // even though it would leave the listed indexes unchanged.
    ASSERT_EQ(state.upperBodyShapes.size(), 10u);
    ASSERT_EQ(state.armShapes.size(), 7u);
    ASSERT_EQ(state.pantShapes.size(), 10u);
    struct Case {
        // A reference into the state's own list, not a copy, so the state has to outlive the
        // cases.
        const std::vector<std::string>& catalogue;
        const char* name;
        int index;
    };
    const Case cases[] = {
        {state.upperBodyShapes, "top_a-shaped", 0}, {state.upperBodyShapes, "top_tank", 4},
        {state.upperBodyShapes, "top_tee", 7},      {state.upperBodyShapes, "top_wavy", 9},
        {state.armShapes, "sleeve_bishop", 0},      {state.armShapes, "sleeve_rolledUp", 1},
        {state.armShapes, "sleeve_frenchCuff", 5},  {state.armShapes, "sleeve_slim", 6},
        {state.pantShapes, "pants_baggy", 0},       {state.pantShapes, "pants_tight", 3},
        {state.pantShapes, "pants_wide", 5},        {state.pantShapes, "skirt_balloon", 6},
        {state.pantShapes, "skirt_tulip", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(indexIn(c.catalogue, c.name), c.index) << c.name;
}

TEST_F(GameManagerTest, FirstPlayFollowsTheLaunchCount) {
    const std::pair<std::optional<std::int64_t>, bool> cases[] = {
        {std::nullopt, true}, {0, true}, {1, true}, {2, false}, {10, false}};
    for (const auto& [launches, firstPlay] : cases) {
        SCOPED_TRACE(launches ? std::to_string(*launches) : "never counted");
        // The key is removed on each pass, otherwise the "never counted" case could read a count
        // left by an earlier one. The manager is built after the count is stored because the flag
        // is expected to be right straight after construction.
        defaults.removeObject("number_of_launches");
        if (launches) defaults.setInteger("number_of_launches", *launches);
        GameManager state;
        EXPECT_EQ(state.selectedFirstCharacter, firstPlay);
    }
}

TEST_F(GameManagerTest, TheGameShadersAreThereForWhateverAsksFirst) {
    host->makeCurrent();
    // Capture starts after the context is made current, so the log holds just what the shader
    // lookups write.
    platform::testsupport::CapturedLog log;
    for (const char* key :
         {game::QKRenderUtils::kDefaultShader, game::QKRenderUtils::kDressingRoomMask,
          game::QKRenderUtils::kDressingRoomSimple, game::QKRenderUtils::kMoveablePattern,
          game::QKRenderUtils::kFlatDecorationShader}) {
        EXPECT_TRUE(game::QKRenderUtils::shader(key)) << key;
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(GameManagerWithoutDirectorTest, CreationNeedsNoDirector) {
    // A precondition of the case: a director left over from another test would make the result
    // meaningless, so the test stops here.
    ASSERT_EQ(engine::Director::current(), nullptr);
    platform::testsupport::CapturedLog log;
    GameManager state;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_TRUE(state.selectedFirstCharacter) << "no defaults: no launch counted";
}

// The shelf item kinds come later; a stand-in pointer shows whether a field was cleared or kept.
template <class Item>
std::shared_ptr<Item> standIn() {
    // Uses the aliasing constructor of shared_ptr: the result shares ownership of the int but
    // carries its address as an Item pointer. The int is what gets freed at the end, so Item may
    // stay an incomplete type. The pointer is good for null checks and comparison and must not be
    // dereferenced.
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<Item>(owner, reinterpret_cast<Item*>(owner.get()));
}

TEST_F(GameManagerTest, ResetClearsTheOutfitAndKeepsWhatOutlivesAGame) {
    GameManager state;
    auto texture = engine::Texture2D::createEmpty(4, 4, director().glState());
    state.characterName = "Lynx";
    // Each field gets a value different from the one expected after the reset, so a field that
    // reset skips is caught below.
    state.bodyShape = state.leftArmShape = state.rightArmShape = state.pantsShape = 3;
    state.bodyScaleY = state.leftArmScaleY = state.rightArmScaleY = state.pantsScaleY = 2.5f;
    state.bodyShapeName = state.pantsShapeName = "x";
    state.leftArmShapeName = state.rightArmShapeName = "y";
    state.shirtBodySize = state.leftArmSize = state.rightArmSize = state.armsSize =
        state.pantsSize = {10, 20};
    state.shirtBodyPattern = state.shirtArmsPattern = state.pantsPattern = texture;
    state.oldShirtBodyPatterns = state.oldShirtArmsPatterns = state.oldPantsPatterns = texture;
    state.shirtBodyOutline = state.shirtArmsOutline = state.pantsOutline = texture;
    state.accessories = {"Hat.png"};
    state.decorationsBody.resize(1);
    state.decorationsLeftArm.resize(1);
    state.decorationsRightArm.resize(1);
    state.decorationsPants.resize(1);
    state.selectedWorkSurface = 2;
    state.selectedShelfPage = 4;
    state.photoGarmentScale = 0.5f;
    state.photoGarmentOffsetTop = 12;
    state.draggablePatternShirtBody = standIn<game::ShelfItemPattern>();
    state.draggablePatternShirtArms = standIn<game::ShelfItemPattern>();
    state.draggablePatternPants = standIn<game::ShelfItemPattern>();
    // What a reset leaves alone.
    const auto photoPrint = standIn<game::ShelfItemPhotoPattern>();
    // Kept in a local as well, so that the check after the reset can tell the same pointer from
    // merely a non-null one.
    state.latestPhotoPattern = photoPrint;
    state.leftArmIsVisible = state.rightArmIsVisible = state.slimPants = true;
    state.patternPhotoUnedited = std::make_shared<engine::Image>();
    state.didTakePhoto = state.didAlterGarment = true;
    state.numberOfVisitsToWorkbench = 3;
    state.selectedFirstCharacter = false;
    state.hasTappedOnAccShelf = state.hasScrolledAccShelf = state.hasScrolledWorkBenchShelf = true;
    state.hasTappedOnCamera = state.hasCapturedPhotoPattern = true;
    state.hasCapturedCharacterScreenshot = true;

    state.reset();

    EXPECT_EQ(state.characterName, "");
    EXPECT_EQ(state.bodyShape + state.leftArmShape + state.rightArmShape + state.pantsShape, 0);
    // The garment scales go to 0 on a reset, unlike the photo garment scale, which goes back to 1.
    // They get usable values again when a new game is set up.
    EXPECT_EQ(state.bodyScaleY + state.leftArmScaleY + state.rightArmScaleY + state.pantsScaleY,
              0.f);
    EXPECT_EQ(state.bodyShapeName + state.pantsShapeName + state.leftArmShapeName +
                  state.rightArmShapeName,
              "");
    for (const auto& size : {state.shirtBodySize, state.leftArmSize, state.rightArmSize,
                             state.armsSize, state.pantsSize}) {
        EXPECT_EQ(size, engine::Size());
    }
    for (const auto& t :
         {state.shirtBodyPattern, state.shirtArmsPattern, state.pantsPattern,
          state.oldShirtBodyPatterns, state.oldShirtArmsPatterns, state.oldPantsPatterns,
          state.shirtBodyOutline, state.shirtArmsOutline, state.pantsOutline}) {
        EXPECT_FALSE(t);
    }
    EXPECT_TRUE(state.accessories.empty());
    EXPECT_TRUE(state.decorationsBody.empty() && state.decorationsLeftArm.empty() &&
                state.decorationsRightArm.empty() && state.decorationsPants.empty());
    EXPECT_EQ(state.selectedWorkSurface, 1) << "the shirt-body board";
    EXPECT_EQ(state.selectedShelfPage, 0);
    EXPECT_EQ(state.photoGarmentScale, 1.f);
    EXPECT_EQ(state.photoGarmentOffsetTop, 0.f);
    EXPECT_FALSE(state.draggablePatternShirtBody || state.draggablePatternShirtArms ||
                 state.draggablePatternPants);

    // From here on the fields must still hold what was set before the reset: sleeve visibility,
    // the photo, the visit count and the flags for what the player has already done.
    EXPECT_TRUE(state.leftArmIsVisible && state.rightArmIsVisible && state.slimPants);
    EXPECT_TRUE(state.patternPhotoUnedited);
    EXPECT_EQ(state.latestPhotoPattern, photoPrint);
    EXPECT_TRUE(state.didTakePhoto && state.didAlterGarment);
    EXPECT_EQ(state.numberOfVisitsToWorkbench, 3);
    EXPECT_FALSE(state.selectedFirstCharacter);
    EXPECT_TRUE(state.hasTappedOnAccShelf && state.hasScrolledAccShelf &&
                state.hasScrolledWorkBenchShelf && state.hasTappedOnCamera &&
                state.hasCapturedPhotoPattern && state.hasCapturedCharacterScreenshot);
}

// The smallest accessory that can be worn in a test: name() hands back the picture name it was
// built with, which is what saveAccessories is expected to store.
struct Accessory : game::WornAccessory {
    explicit Accessory(std::string n) : picture(std::move(n)) {}
    std::string name() const override { return picture; }
    std::string picture;
};

TEST_F(GameManagerTest, SavingAccessoriesKeepsTheirPictureNames) {
    GameManager state;
    state.accessories = {"Old.png"};
    // The keys "Hat" and "Glasses" do not appear in the result, just the picture names. "Old.png"
    // must be gone too, since saving replaces the list and does not add to it.
    state.saveAccessories({{"Hat", std::make_shared<Accessory>("Chullo_Lynx.png")},
                           {"Glasses", std::make_shared<Accessory>("Glasses_Round.png")}});
    std::vector<std::string> names = state.accessories;
    // Sorted before comparing, so the test does not depend on the order in which the accessories
    // are walked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Chullo_Lynx.png", "Glasses_Round.png"}));

    // Saving an empty set is not ignored: it empties the list.
    state.saveAccessories({});
    EXPECT_TRUE(state.accessories.empty());
}

TEST_F(GameManagerTest, TheSharedManagerIsOneForTheProcess) {
    // Only looked at: the shared state is the whole process's, other tests see it too.
    const GameManager& first = GameManager::sharedManager();
    EXPECT_EQ(&GameManager::sharedManager(), &first);
}

}  // namespace
