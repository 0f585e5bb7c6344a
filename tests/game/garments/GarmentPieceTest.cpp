/*
 * Exercises a garment piece made of three stacked masks, upper, middle and lower, against the
 * built bundle, a running scene and real GL textures. The tests drive a piece by direct calls and
 * step the host wherever actions or timers have to run before the result is read. They cover cut
 * changes and what those leave in the caches, stretching with its sound and closing bounce, the
 * hit mask, and decorations painted on the cloth or standing on it. The recording sound engine is
 * a member of the fixture, which gtest builds anew for each test, so counts of sounds start from
 * nothing.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/gl/GLStateGuard.h"
#include "engine/gl/RenderTarget.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/garments/GarmentDecoration.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/GarmentPiece.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/GameManager.h"
#include "platform/log/Log.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/garments/GarmentFixture.h"
#include "tests/support/CapturedLog.h"

namespace {

using game::GarmentPiece;

// The game state's cut catalogues, the one place that holds them.
const game::GameManager& catalogues() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // good from one test to the next.
    static const game::GameManager state;
    return state;
}

// A raised decoration standing on one sample point of its own.
class FakeDecoration : public game::GarmentDecoration {
public:
    // The height is a fixed answer, not derived from the node, so a test can put the decoration
    // far above the hem (1000) or below it (-1000) without moving it.
    explicit FakeDecoration(float highest) : node_(engine::Node::create()), highest_(highest) {}
    bool isFlat() const override { return false; }
    engine::Node& decorationNode() override { return *node_; }
    float highestYPoint() const override { return highest_; }
    const std::vector<float>& calculateCornersFromPoint(engine::Vec2 p) override {
        // The point comes back unchanged as a single x, y pair. The caller gets a reference to
        // this member, so the next call overwrites what it was given.
        points_ = {p.x, p.y};
        return points_;
    }
    void renderOntoTexture(const engine::Texture2D&) override {}
    engine::Vec2 positionOnWorkBench() const override { return {}; }
    void setPositionOnWorkBench(engine::Vec2) override {}

    // Public so that a test can move the node, or change the height, after the piece has taken the
    // decoration.
    std::shared_ptr<engine::Node> node_;
    float highest_;
    std::vector<float> points_;
};

// A flat decoration that paints a red square in the corner of the texture it is drawn onto.
class PaintingDecoration : public FakeDecoration {
public:
    PaintingDecoration() : FakeDecoration(0) {}
    bool isFlat() const override { return true; }
    void renderOntoTexture(const engine::Texture2D& texture) override {
        // Noted before the target is made, so the test can tell which texture was handed over even
        // when no target comes of it.
        paintedOn = &texture;
        auto target = engine::RenderTarget::create(texture);
        if (!target) return;
        // Binding the target, the scissor box and the clear colour all change GL state that the
        // renderer shares, so the guard is set up ahead of the first of them.
        engine::GLStateGuard keep;
        target->bind();
        // A clear ignores the viewport but obeys the scissor box. Without it the red would cover
        // the whole canvas instead of the 8 by 8 pixels at GL's bottom left, and the pattern
        // copied in could no longer be checked.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 8, 8);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        texture.contentChanged();
    }
    const engine::Texture2D* paintedOn = nullptr;
};

// A failed build is passed on as null, so callers of makePiece assert the piece before using it.
// The limits it sets, 22 and 336, are heights of the middle part, and the stretching test reads
// them back.
class GarmentPieceTest : public testsupport::GarmentFixture {
protected:
    std::shared_ptr<GarmentPiece> makePiece(int shape = 0) {
        auto piece =
            GarmentPiece::create(catalogues().upperBodyShapes, 0, true, pattern, shape, 1.0f);
        if (piece) {
            piece->setMinStretchDistance(22);
            piece->setMaxStretchDistance(336);
            piece->setPosition({160, 400});
            scene->addChild(piece);
        }
        return piece;
    }

    // Asks the cache alone. A mask may still be drawing from a texture whose frames are no longer
    // found here, as the test with two sleeves shows.
    bool frameCached(const std::string& name) {
        return director().spriteFrameCache().spriteFrameByName(name) != nullptr;
    }
};

TEST_F(GarmentPieceTest, EveryCutAssemblesTopMiddleAndBottomInPlace) {
    for (const auto* list :
         {&catalogues().upperBodyShapes, &catalogues().armShapes, &catalogues().pantShapes}) {
        const std::vector<std::string>& shapes = *list;
        for (int i = 0; i < int(shapes.size()); ++i) {
            // A stretch of 1.5 instead of makePiece's 1 tells the middle's scaled height from its
            // plain frame height, which would otherwise give the same positions.
            auto piece = GarmentPiece::create(shapes, 0, true, pattern, i, 1.5f);
            ASSERT_TRUE(piece) << shapes[i];
            const std::string& name = shapes[i];
            auto& frames = director().spriteFrameCache();
            EXPECT_TRUE(
                piece->upper()->isFrameDisplayed(frames.spriteFrameByName(name + "Top.png").get()));
            EXPECT_TRUE(piece->lower()->isFrameDisplayed(
                frames.spriteFrameByName(name + "Bottom.png").get()));
            EXPECT_TRUE(piece->upperShadow()) << name << " has shading art";
            const auto& top = *piece->upper();
            const auto& middle = *piece->middle();
            const auto& bottom = *piece->lower();
            // Positions are the parts' upper edges, measured up from the piece's foot. With a top
            // 30 high, a middle of 40 stretched by 1.5 and a bottom of 20, the piece is 110 high:
            // the top stands at 110, the middle at 80 and the bottom at 20, which reaches down to
            // 0.
            EXPECT_FLOAT_EQ(top.position().y, piece->contentSize().height) << name;
            EXPECT_FLOAT_EQ(middle.position().y, top.position().y - top.contentSize().height)
                << name;
            EXPECT_FLOAT_EQ(middle.scaleY(), 1.5f) << name;
            EXPECT_NEAR(bottom.position().y,
                        middle.position().y - middle.contentSize().height * 1.5f, 1e-3)
                << name;
            EXPECT_NEAR(bottom.position().y - bottom.contentSize().height, 0, 1e-3)
                << name << ": the cut fills the piece down to its foot";
        }
    }
}

TEST_F(GarmentPieceTest, TapsCycleThroughEveryCutAndAnnounceEachChange) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    EXPECT_FLOAT_EQ(piece->scaleX(), GarmentPiece::kPieceScale);
    EXPECT_EQ(piece->anchorPoint(), engine::Vec2(0.5f, 1));
    for (int tap = 1; tap <= 10; ++tap) {
        piece->animateToNextShape();
        // Read before any time passes, so the index has to move with the tap itself and not at the
        // end of the change. The tenth tap wraps round to cut 0.
        EXPECT_EQ(piece->currentShape(), tap % 10);
        host->stepSeconds(0.3);
    }
    EXPECT_EQ(notifications.countOf(GarmentPiece::kShapeSwapNotification), 10u);
    EXPECT_EQ(sound.played.size(), 10u);
    for (const auto& effect : sound.played) {
        EXPECT_EQ(effect.file, "detail_deco_pickup_soft.caf");
        EXPECT_GE(effect.pitch, 0.85f);
        EXPECT_LT(effect.pitch, 1.15f);
    }
}

TEST_F(GarmentPieceTest, OnlyTheCutShownAndTheOneJustLeftStayLoaded) {
    auto piece = makePiece(3);
    ASSERT_TRUE(piece);
    // The names checked below are cuts 2 to 5: balloon, round, tank and shirt. After this change 3
    // and 4 are loaded; the next one drops 3 and leaves 4 and 5.
    piece->switchToShape(4, true);
    EXPECT_FALSE(frameCached("top_balloonTop.png")) << "cut 2: unloaded (it was never loaded)";
    EXPECT_TRUE(frameCached("top_roundTop.png")) << "cut 3: the one just left stays";
    EXPECT_TRUE(frameCached("top_tankTop.png"));
    piece->switchToShape(5, true);
    EXPECT_FALSE(frameCached("top_roundTop.png"));
    EXPECT_TRUE(frameCached("top_tankTop.png"));
    EXPECT_TRUE(frameCached("top_shirtTop.png"));
}

TEST_F(GarmentPieceTest, CutChangesFreeTheAtlasesOfCutsLeftBehind) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    auto& textures = director().textureCache();
    piece->switchToShape(1, true);
    // Counted after the first change, when two cuts are already in memory, so an atlas that is
    // never freed shows up as growth beyond this number.
    const std::size_t settled = textures.count();
    // The index runs 2 to 9, then 0 to 9, then 0 and 1: twenty changes that end on cut 1 with cut
    // 0 just left. Cut 4 is last shown at change 14, so its atlas has had time to go.
    for (int change = 2; change < 22; ++change) piece->switchToShape(change % 10, true);
    EXPECT_LE(textures.count(), settled + 2) << "twenty changes, two cuts in memory";
    const std::string atlas = game::QKFileUtils::fullName("top_tank.pvr.ccz");
    // An empty name would find no texture either, and the check below would then pass without
    // proving anything.
    ASSERT_FALSE(atlas.empty());
    EXPECT_EQ(textures.textureForKey(engine::TextureCache::fullPath(atlas)), nullptr)
        << "cut 4 was left long ago";
}

TEST_F(GarmentPieceTest, APlainChangeKeepsTheScaleAndRebuildsTheMaskAfterItsWait) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    const auto before = piece->collisionInfo().width;
    piece->switchToShape(8, false);  // the tube top
    host->step();
    EXPECT_EQ(piece->collisionInfo().width, before) << "the mask waits for the change to end";
    EXPECT_FLOAT_EQ(piece->scaleX(), GarmentPiece::kPieceScale);
    EXPECT_FLOAT_EQ(piece->scaleY(), GarmentPiece::kPieceScale);
    host->stepSeconds(0.3);
    EXPECT_GT(piece->collisionInfo().width, 0);
    EXPECT_GT(piece->collisionInfo().height, 0);
}

TEST_F(GarmentPieceTest, StretchingStaysWithinTheLimitsAndTheSoundFollowsTheLength) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    // The limits apply to the middle as stretched, so its frame height is multiplied by its own
    // scale. The scale of the whole piece is left out.
    auto middleHeight = [&] {
        return piece->middle()->contentSize().height * piece->middle()->scaleY();
    };
    // Distances are counted from the height saved here, not from the previous step, so repeating a
    // distance asks for the same length again.
    piece->saveCurrentHeight();
    piece->stretchByDistance(500);
    EXPECT_NEAR(middleHeight(), 336, 1e-3);
    ASSERT_FALSE(sound.sources.empty());
    auto source = sound.sources.back();
    // Pitch falls as the cloth grows: 0.65 at the upper limit, 1.4 at the lower one.
    EXPECT_NEAR(source->pitch(), 0.65f, 1e-4);
    EXPECT_TRUE(source->isLooping());
    piece->stretchByDistance(-1000);
    EXPECT_NEAR(middleHeight(), 22, 1e-3);
    EXPECT_NEAR(source->pitch(), 1.4f, 1e-4);
    // The step from 336 down to 22 is 314 points. Divided by 35 that would be almost 9, so the
    // gain is held at its ceiling of 0.7.
    EXPECT_NEAR(source->gain(), 0.7f, 1e-4) << "a fast drag is loud";

    // The gain follows the step: 10 points -> 10/35, 0 -> 0.1 at least.
    const float start = piece->currentHeight();
    // Taking off the saved height turns a wanted length into a distance. If 100 had been saved,
    // the distance would be -68 and the length 32; the last step stopped at 22, so this one covers
    // 10 points and the gain is about 0.286.
    piece->stretchByDistance(32 - start);  // 10 points longer than the last step
    EXPECT_NEAR(source->gain(), 10.f / 35, 1e-4);
    // The same distance asks for 32 again, a step of 0, and the gain rests on its floor instead of
    // going silent.
    piece->stretchByDistance(32 - start);
    EXPECT_NEAR(source->gain(), 0.1f, 1e-4);

    // No step for 0.15 s: the sound stops.
    host->stepSeconds(0.2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(piece->stretchSound());
}

TEST_F(GarmentPieceTest, ATapDuringAStretchStopsTheStretchSound) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    piece->saveCurrentHeight();
    piece->stretchByDistance(40);
    ASSERT_FALSE(sound.sources.empty());
    const auto source = sound.sources.back();
    ASSERT_TRUE(source->isPlaying());
    piece->animateToNextShape();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(piece->stretchSound());
    // Well past the 0.15 s after which an idle stretch sound ends, so a timer left over from the
    // stretch has had its chance to interfere.
    host->stepSeconds(0.5);
    EXPECT_FALSE(source->isPlaying());
    // The tap's own effect is recorded in sound.played, so a second entry here would mean that the
    // stretch sound had been started again.
    EXPECT_EQ(sound.sources.size(), 1u);
}

TEST_F(GarmentPieceTest, TheBounceEndsWhereItStartedAndASecondEndWaitsForIt) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    piece->saveCurrentHeight();
    piece->stretchByDistance(40);
    // Taken after the stretch, because the bounce has to settle at the new length and not at the
    // one the piece had before.
    const float lowerY = piece->lower()->position().y;
    piece->stretchEnded();
    EXPECT_TRUE(piece->isAnimatingStretch());
    // The change of length is announced as the bounce starts; no time has passed yet.
    EXPECT_EQ(notifications.countOf(GarmentPiece::kLengthChangedNotification), 1u);
    piece->stretchEnded();
    EXPECT_EQ(notifications.countOf(GarmentPiece::kLengthChangedNotification), 1u)
        << "a second end during the bounce is ignored";
    host->stepSeconds(0.4);
    EXPECT_FALSE(piece->isAnimatingStretch());
    EXPECT_NEAR(piece->lower()->position().y, lowerY, 1e-3);
}

TEST_F(GarmentPieceTest, ABounceStoppedHalfWayDoesNotLeaveLaterBouncesMiscounted) {
    auto piece = makePiece(0);
    ASSERT_TRUE(piece);
    auto bounce = [&] {
        piece->saveCurrentHeight();
        piece->stretchByDistance(20);
        piece->stretchEnded();
    };
    // Only the bottom's half of the bounce reports its end; then a tap clears the bounce.
    bounce();
    host->stepSeconds(0.1);
    // The middle's action is cut off before it can report, while the bottom's runs to its end, so
    // the bounce is left with one report of the two it waits for.
    piece->middle()->stopAllActions();
    host->stepSeconds(0.3);
    piece->animateToNextShape();
    host->stepSeconds(0.3);
    // Repeated because a leftover report can let one bounce look right and upset the next. Each
    // must still be running straight after it starts and be over 0.4 s later.
    for (int i = 0; i < 3; ++i) {
        bounce();
        EXPECT_TRUE(piece->isAnimatingStretch());
        host->stepSeconds(0.4);
        EXPECT_FALSE(piece->isAnimatingStretch()) << "bounce " << i << " never ended";
    }
}

TEST_F(GarmentPieceTest, UnsetLimitsOrAMissingCutNeitherStretchNorCrash) {
    testsupport::CapturedLog log;
    // Built without makePiece, so neither stretch limit has been set.
    auto piece = GarmentPiece::create(catalogues().upperBodyShapes, 0, false, pattern, 0, 1.0f);
    ASSERT_TRUE(piece);
    const float scale = piece->middle()->scaleY();
    piece->saveCurrentHeight();
    piece->stretchByDistance(50);
    piece->stretchByDistance(60);
    EXPECT_FLOAT_EQ(piece->middle()->scaleY(), scale);
    // A refused stretch is silent as well: no source is created, and the two calls share a single
    // line in the log.
    EXPECT_TRUE(sound.sources.empty());
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) {
                                return l.find("cannot stretch") != std::string::npos;
                            }),
              1);
}

TEST_F(GarmentPieceTest, MissingArtLeavesThosePartsBlankWithOneLinePerPiece) {
    testsupport::CapturedLog log;
    auto& lines = log.lines;
    auto& frames = director().spriteFrameCache();
    // Blank means that the mask exists but has no cut texture.
    auto blank = [](const std::shared_ptr<game::GarmentMask>& part) { return !part->texture(); };

    struct Case {
        const char* what;
        std::vector<std::string> shapes;
        bool withPattern;
        const char* dropFrame;  // taken out of the cache before the build
        // True where the part is expected to be blank. Without a pattern all three stay false,
        // since the cut's own texture is still found; the loss shows only in the log line.
        bool upper, middle, lower;
    } cases[] = {
        {"no such cut", {"no_such_cut"}, true, nullptr, true, true, true},
        {"no pattern", catalogues().upperBodyShapes, false, nullptr, false, false, false},
        {"one frame gone", catalogues().upperBodyShapes, true, "top_a-shapedMiddle.png", false,
         true, false},
    };
    // Adds a cut's sheet as though its file lacked one frame. (A frame removed by name after
    // the sheet was added would only make the next add read the whole sheet again.)
    const auto addSheetWithout = [&](const std::string& plist, const std::string& gone) {
        const std::string key = game::QKFileUtils::fullName(plist);
        auto sheet = engine::SpriteFrameCache::sheetReader()(engine::TextureCache::fullPath(key));
        // A failed assertion returns from this lambda alone, and the test goes on with whatever
        // the cache then holds.
        ASSERT_TRUE(sheet) << plist;
        ASSERT_TRUE(frames.addSpriteFramesWithFile(key));
        // Fetched while the full sheet is still cached, because the frames are looked up by name.
        // Any frame leads to the atlas, so the first is used unless it is the one to drop, and
        // then the last.
        auto atlas =
            frames
                .spriteFrameByName(sheet->frames.front().name == gone ? sheet->frames.back().name
                                                                      : sheet->frames.front().name)
                ->texture;
        // The full sheet has to go first, or the dropped frame would still be found in the cache.
        // The thinned sheet returns under the same key, so it passes for the real file.
        frames.removeSpriteFramesFromFile(key);
        std::erase_if(sheet->frames, [&](const auto& f) { return f.name == gone; });
        frames.addSpriteFrames(*sheet, atlas, key);
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count below covers one piece: its build and its first
        // drawn frame together.
        lines.clear();
        if (c.dropFrame) addSheetWithout("top_a-shaped.plist", c.dropFrame);
        auto piece =
            GarmentPiece::create(c.shapes, 0, true, c.withPattern ? pattern : nullptr, 0, 1.0f);
        ASSERT_TRUE(piece) << c.what;
        EXPECT_EQ(blank(piece->upper()), c.upper) << c.what;
        EXPECT_EQ(blank(piece->middle()), c.middle) << c.what;
        EXPECT_EQ(blank(piece->lower()), c.lower) << c.what;
        scene->addChild(piece);
        host->step();  // draws what it has
        EXPECT_EQ(lines.size(), 1u) << c.what;
        piece->removeFromParent();
        // The thinned sheet must not stay behind under the real file's key, where a later piece
        // would pick it up.
        if (c.dropFrame)
            frames.removeSpriteFramesFromFile(game::QKFileUtils::fullName("top_a-shaped.plist"));
    }

    // A cut change to a cut with a frame gone shows nothing there, not the last cut's art.
    auto piece = makePiece(3);
    ASSERT_TRUE(piece);
    // Put in place before the change, so that the change to cut 4 finds this sheet instead of
    // reading the file.
    addSheetWithout("top_tank.plist", "top_tankBottom.png");
    lines.clear();
    piece->switchToShape(4, false);
    EXPECT_TRUE(blank(piece->lower()));
    EXPECT_FALSE(blank(piece->upper()));
    EXPECT_EQ(lines.size(), 1u);
    host->stepSeconds(0.3);
    EXPECT_EQ(lines.size(), 1u) << "the mask rebuilt after the change says nothing more";
}

TEST_F(GarmentPieceTest, HitMaskAnswersOnlyInsideItsCells) {
    auto piece = makePiece(7);  // the tee
    ASSERT_TRUE(piece);
    // Builds the mask at once, so no time has to be stepped before asking it.
    piece->initCollisionMap();
    const auto& mask = piece->collisionInfo();
    // Guards the checks below: on a mask of one or two cells the centre would fall on or beside
    // the border.
    ASSERT_GT(mask.width, 2);
    // A coordinate under 1 counts as outside. The other one is kept at 5 in both checks, so that x
    // is tested first and then y.
    EXPECT_FALSE(piece->collisionForPoint({0.9f, 5}));
    EXPECT_FALSE(piece->collisionForPoint({5, 0.5f}));
    EXPECT_TRUE(piece->collisionForPoint({mask.width / 2.f, mask.height / 2.f}))
        << "the middle of the shirt is cloth";
    EXPECT_FALSE(piece->collisionForPoint({float(mask.width + 5), 10}));
}

TEST_F(GarmentPieceTest, TwoSleevesShareACatalogueWithoutPullingArtFromUnderEachOther) {
    auto left = makePiece(2);
    auto right = makePiece(2);
    ASSERT_TRUE(left && right);
    const auto texture = right->upper()->texture();
    // This change still keeps cut 2 as the one just left; it takes the next change to unload it.
    left->switchToShape(3, false);
    left->switchToShape(4, false);  // unloads cut 2 from the caches
    EXPECT_FALSE(frameCached("top_balloonTop.png"));
    // Dropping a cut from the caches must not end its texture's life while another piece's masks
    // refer to it.
    ASSERT_EQ(right->upper()->texture(), texture);
    EXPECT_TRUE(glIsTexture(texture->name())) << "the right sleeve still draws its atlas";
    host->step();
}

TEST_F(GarmentPieceTest, APieceGetsACanvasOfItsOwnOnlyWhenSomethingIsPaintedOnIt) {
    // Two sleeves wearing one opaque pattern.
    engine::Image blue;
    blue.width = 320;
    blue.height = 480;
    // Red is as low as 40 here, so a single channel is enough to tell the plain pattern from the
    // painted square, which has 255.
    for (int i = 0; i < 320 * 480; ++i) blue.pixels.insert(blue.pixels.end(), {40, 120, 200, 255});
    pattern = engine::Texture2D::fromImage(blue, director().glState());
    auto left = makePiece();
    auto right = makePiece();
    ASSERT_TRUE(left && right);
    // Compares which texture object each part wears, not what the pixels look like.
    auto shown = [](const GarmentPiece& piece) {
        return std::vector<const engine::Texture2D*>{piece.upper()->pattern().get(),
                                                     piece.middle()->pattern().get(),
                                                     piece.lower()->pattern().get()};
    };
    const std::vector<const engine::Texture2D*> plain(3, pattern.get());
    EXPECT_FALSE(left->paintCanvasIfMade()) << "nothing painted yet: no canvas";
    EXPECT_EQ(shown(*left), plain);

    // The first call makes the canvas and puts it on all three parts together; paintCanvasIfMade
    // merely reports one that exists and gives null otherwise.
    const auto canvas = left->paintCanvas();
    ASSERT_TRUE(canvas);
    EXPECT_NE(canvas, pattern);
    EXPECT_EQ(shown(*left), std::vector<const engine::Texture2D*>(3, canvas.get()));
    EXPECT_EQ(canvas->pixelsWide(), pattern->pixelsWide());
    EXPECT_EQ(canvas->pixelsHigh(), pattern->pixelsHigh());
    EXPECT_EQ(shown(*right), plain) << "the other sleeve still wears the plain pattern";
    EXPECT_FALSE(right->paintCanvasIfMade());
    ASSERT_TRUE(right->paintCanvas());
    EXPECT_NE(right->paintCanvasIfMade(), canvas);

    auto flat = std::make_shared<PaintingDecoration>();
    left->addFlatDecoration(flat);
    // A flat decoration is painted while it is being added, with no frame stepped in between.
    EXPECT_EQ(flat->paintedOn, canvas.get());

    // The canvas is the pattern with the paint over it; the other sleeve and the pattern itself
    // are untouched.
    auto read = [](const engine::Texture2D& texture) {
        engine::GLStateGuard keep;
        return engine::RenderTarget::create(texture)->readPixels();
    };
    const auto painted = read(*canvas);
    // The square fills GL rows 0 to 7, counted from the bottom, while this picture counts from the
    // top. In a height of 480, row 477 is GL row 2, well inside the square.
    const auto* corner = painted.pixel(2, painted.height - 3);  // rows come top first
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    const auto* elsewhere = painted.pixel(100, 100);
    EXPECT_EQ(std::vector<int>(elsewhere, elsewhere + 4), (std::vector<int>{40, 120, 200, 255}))
        << "the pattern was copied in";
    EXPECT_EQ(read(*right->paintCanvasIfMade()).pixel(2, painted.height - 3)[0], 40)
        << "the other sleeve is untouched";
    EXPECT_EQ(read(*pattern).pixel(2, painted.height - 3)[0], 40) << "the pattern is untouched";

    // A second canvas would lose the paint already on the first, so the piece has to go on using
    // the same one.
    left->addFlatDecoration(std::make_shared<PaintingDecoration>());
    EXPECT_EQ(left->paintCanvasIfMade(), canvas) << "made once";
    EXPECT_EQ(left->decorations().size(), 2u);
}

TEST_F(GarmentPieceTest, RaisedDecorationsOffTheClothFallAllOfThem) {
    auto piece = makePiece(7);
    ASSERT_TRUE(piece);
    piece->initCollisionMap();
    std::vector<std::shared_ptr<FakeDecoration>> off;
    // Two that fall, next to each other in the list: removing entries while walking it could
    // easily skip the second.
    for (int i = 0; i < 2; ++i) {
        // At 1000 the height gives no reason to fall, so the place on the cloth alone decides.
        auto d = std::make_shared<FakeDecoration>(1000);
        d->node_->setPosition({-50, -50});  // nowhere near the cloth
        piece->addChild(d->node_);
        piece->addDecoration(d);
        off.push_back(d);
    }
    auto on = std::make_shared<FakeDecoration>(1000);
    on->node_->setPosition({piece->contentSize().width / 2, piece->contentSize().height / 2});
    piece->addChild(on->node_);
    piece->addDecoration(on);

    // Without animation the nodes leave the piece and the list within this call.
    piece->checkIfDecorationsShouldFallOff(false);
    ASSERT_EQ(piece->decorations().size(), 1u);
    EXPECT_EQ(piece->decorations()[0], on);
    EXPECT_EQ(off[0]->node_->parent(), nullptr);
    EXPECT_EQ(off[1]->node_->parent(), nullptr);

    // Animated: it moves to the piece's parent and leaves the list as its fall starts.
    on->highest_ = -1000;  // below the hem after the next stretch step
    // Changing the height does nothing by itself; the stretch step makes the piece look at its
    // decorations again, and this time the fall is animated.
    piece->saveCurrentHeight();
    piece->stretchByDistance(1);
    host->step();
    EXPECT_TRUE(piece->decorations().empty());
    EXPECT_EQ(on->node_->parent(), scene.get());
    // Long enough for the whole fall, after which the node takes itself out of the scene.
    host->stepSeconds(2.1);
    EXPECT_EQ(on->node_->parent(), nullptr);
}

TEST_F(GarmentPieceTest, AFallingDecorationOutlivesItsPiece) {
    auto piece = makePiece(7);
    ASSERT_TRUE(piece);
    auto falling = std::make_shared<FakeDecoration>(-1000);
    piece->addChild(falling->node_);
    piece->addDecoration(falling);
    piece->makeDecorationFallOff(falling, true);
    // The node changes parent within the call, before any frame, so removing the piece next does
    // not take it along.
    ASSERT_EQ(falling->node_->parent(), scene.get());

    // Freed before the fall's first step, which used to reach back into it.
    std::weak_ptr<GarmentPiece> gone = piece;
    piece->removeFromParent();
    piece.reset();
    // The scene's hold and the test's own are both gone by now, so this proves that the waiting
    // fall does not keep the piece alive. The steps that follow run without it.
    ASSERT_TRUE(gone.expired());
    host->stepSeconds(2.1);
    EXPECT_EQ(falling->node_->parent(), nullptr) << "it still falls and leaves";
}

}  // namespace
