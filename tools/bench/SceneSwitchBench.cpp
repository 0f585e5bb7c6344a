// Measures a scene switch through the loading screen: from the tap on one scene to the first
// frame drawn of the next (under the loading screen's cross-fade) and to the next scene
// standing alone, on the virtual clock of the headless host and in wall time. The two scenes
// preload real garment atlases of the bundle, one of them shared, as the game's scenes do.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/app/LoadingLayer.h"
#include "game/render/QKAsyncTextureLoader.h"
#include "game/render/QKFileUtils.h"
#include "hosts/common/LinuxServices.h"
#include "hosts/common/MallocTuning.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Files.h"
#include "platform/notifications/NotificationCenter.h"
#include "tools/bench/BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// When the incoming scene's layer first drew and when it stood alone.
struct Marks {
    // Compared by address only, and never dereferenced. It is null from the reset before a tap
    // until the maker builds the next layer, so during that time no layer on stage matches it.
    const void* incoming = nullptr;
    // Seconds on the run loop's clock; -1 means not reached yet. main steps frames until
    // shownVirtual leaves -1.
    double firstDrawVirtual = -1, shownVirtual = -1;
    // Hold a real time only once the virtual mark beside them has been set.
    Clock::time_point firstDrawWall, shownWall;
};

// A heavy scene's layer: its atlases preloaded, a sprite of each atlas once finished, the
// atlases unloaded when it goes.
class BenchLayer : public engine::Layer, public game::LoadTexturesDelegate {
public:
    // The layer owns its list of names but only refers to marks and loop, so both must outlive it.
    BenchLayer(std::vector<std::string> textures, Marks& marks, platform::RunLoop& loop)
        : textures_(std::move(textures)), marks_(marks), loop_(loop) {}
    ~BenchLayer() override { game::QKAsyncTextureLoader::unloadTextures(textures_); }

    void preloadTexturesWithTarget(const std::shared_ptr<game::PreloadTarget>& target) override {
        loader_.preloadTextures(textures_, target);
    }
    // Looks the atlases up in the cache and loads nothing itself, so it has to run after the
    // preload has finished.
    void postInit() override {
        auto& cache = engine::Director::current()->textureCache();
        float x = 40;
        for (const auto& name : textures_) {
            auto texture = cache.textureForKey(
                engine::TextureCache::fullPath(game::QKFileUtils::fullName(name)));
            // An atlas that isn't cached leaves no gap, since x moves on only after a sprite is
            // added: five found atlases stand at x 40, 100, 160, 220 and 280.
            if (!texture) continue;
            auto sprite = engine::Sprite::createWithTexture(texture);
            sprite->setScale(0.25f);
            sprite->setPosition({x, 240});
            addChild(sprite);
            x += 60;
        }
    }
    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override {
        Layer::draw(renderer, transform);
        // Draw runs again each frame, so the test for a negative mark keeps only the first time.
        // The address test shuts out the outgoing layer, which has the same class and may still be
        // drawing.
        if (marks_.incoming == this && marks_.firstDrawVirtual < 0) {
            marks_.firstDrawVirtual = loop_.now();
            marks_.firstDrawWall = Clock::now();
        }
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        if (marks_.incoming != this) return;
        // Setting this ends main's wait once the current step returns, so the wall time below is
        // filled in before main reads it.
        marks_.shownVirtual = loop_.now();
        marks_.shownWall = Clock::now();
    }

private:
    std::vector<std::string> textures_;
    Marks& marks_;
    platform::RunLoop& loop_;
    game::QKAsyncTextureLoader loader_;
};

// The atlas file the bundle has for a garment cut.
std::string atlasOf(const std::string& base) {
    // The compressed atlas wins when the lookup finds it: "top_tank" gives "top_tank.pvr.ccz",
    // otherwise "top_tank.png". The PNG name is returned without a lookup.
    const std::string pvr = base + ".pvr.ccz";
    return game::QKFileUtils::fullName(pvr).empty() ? base + ".png" : pvr;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first so that the host's and the textures' allocations already run under the tuning.
    hosts::tuneMallocForPixels();
    int switches = 10, scale = 2;
    std::string device = "phone";
    std::string bundle = hosts::executableDir() + "/../../bundle";
    // An empty variable counts as unset. The arguments are read afterwards, so --bundle overrides
    // it.
    if (const char* env = std::getenv("DRESSUP_BUNDLE"); env && *env) bundle = env;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value so the loop doesn't read it as an option. With no value left it
        // gives an empty string, which as a scale becomes 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--device") {
            device = next();
        } else if (a == "--scale") {
            scale = std::atoi(next().c_str());
        } else if (a == "--bundle") {
            bundle = next();
        } else if (std::atoi(a.c_str()) > 0) {
            // Takes whatever atoi reads as above zero, so "5x" means 5, while "0" or an unknown
            // option ends in the usage text.
            switches = std::atoi(a.c_str());
        } else {
            std::fprintf(stderr, "usage: %s [SWITCHES] [--device D] [--scale S] [--bundle DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto profile = platform::DeviceProfile::named(device, scale);
    if (!profile) {
        std::fprintf(stderr, "unknown device or scale\n");
        return 2;
    }
    auto host = hosts::HeadlessHost::create(*profile);
    if (!host) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    // Taking an error code keeps a filesystem failure in create_directories here and remove_all at
    // the end from throwing.
    std::error_code error;
    const auto documents = std::filesystem::temp_directory_path() / "dressup-bench-scene-switch";
    std::filesystem::create_directories(documents, error);
    platform::NotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::RootedFiles files(documents.string(), bundle);
    platform::DeviceProfile deviceProfile = *profile;
    // Holds the addresses of the locals above. Being declared after them, it is destroyed before
    // them.
    platform::ScopedServices services(
        platform::Services{&host->runLoop(), &notifications, &defaults, &files, &deviceProfile});
    engine::installResourceFormats();
    // One known file stands for the whole bundle, so a wrong path stops here and not in the middle
    // of a switch.
    if (!platform::Files::exists(files.bundleFile("loading.plist"))) {
        std::fprintf(stderr, "no bundle at %s (build first, or pass --bundle)\n", bundle.c_str());
        return 1;
    }

    // The dressing room and the workbench as the bench sees them: a few garment atlases each,
    // the shirt's shared between them.
    auto& loop = host->runLoop();
    Marks marks;
    const std::vector<std::string> room{atlasOf("top_tank"), atlasOf("top_tank_shadows"),
                                        atlasOf("pants_tight"), atlasOf("pants_tight_shadows"),
                                        atlasOf("sleeve_rolledUp")};
    const std::vector<std::string> bench{atlasOf("top_tank"), atlasOf("top_tee"),
                                         atlasOf("pants_baggy"), atlasOf("sleeve_bishop"),
                                         atlasOf("skirt_tulip")};
    auto maker = [&](const std::vector<std::string>& textures) {
        // The factory runs later, once per switch, after maker has returned. It carries its own
        // copy of the list but refers to main's marks and loop.
        return [&, textures](const game::LoadingLayer::SceneRequest&) {
            auto layer = std::make_shared<BenchLayer>(textures, marks, loop);
            // Arms the marks for this layer before it is handed over, and so before its first
            // draw.
            marks.incoming = layer.get();
            return layer;
        };
    };
    game::LoadingLayer::registerScene(game::LoadingLayer::kDressingRoom, maker(room));
    game::LoadingLayer::registerScene(game::LoadingLayer::kWorkBench, maker(bench));

    auto& director = host->director();
    // Gives the first tap a scene to replace.
    director.runWithScene(engine::Scene::create());
    host->step();
    bool toBench = false;
    auto tap = engine::TapGestureRecognizer::create();
    // Reads toBench when the tap fires, so the loop has to set it before sending the touch.
    tap->addTarget([&](engine::GestureRecognizer&) {
        constexpr engine::Color4B white{255, 255, 255, 255};
        auto loading =
            toBench ? game::LoadingLayer::transitionToWorkBenchWithColor(white, true)
                    : game::LoadingLayer::transitionToDressingRoomWithColor(white, true, false);
        // Fades to the loading scene over 0.3 s, which counts towards both measured times.
        director.replaceScene(engine::TransitionFade::create(0.3f, loading, {255, 255, 255}));
    });
    director.gestureView().addGestureRecognizer(tap);

    std::vector<double> firstVirtual, firstWall, shownVirtual, shownWall, longestFrame, frames;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    // With 10 switches this runs 11 times. Even runs go to the dressing room and odd ones to the
    // workbench, so the ten counted runs split five and five.
    for (int s = 0; s <= switches; ++s) {  // the first switch warms up and is not counted
        // Must precede the tap: it disarms the layer still on stage and puts the times back to -1.
        marks = Marks{};
        toBench = s % 2 == 1;
        // Both clocks are read before the touch, so handling the tap is part of the result.
        const double tapVirtual = loop.now();
        const auto tapWall = Clock::now();
        host->touchBegan(1, 160, 240);
        host->touchEnded(1, 160, 240);
        double longest = 0;
        int frame = 0;
        // The cap turns a switch that hangs into an error. At 1/60 s a frame it allows about 1,667
        // virtual seconds.
        for (; frame < 100000 && marks.shownVirtual < 0; ++frame) {
            const auto start = Clock::now();
            host->step();
            longest = std::max(longest, ms(Clock::now() - start));
        }
        if (marks.shownVirtual < 0) {
            std::fprintf(stderr, "switch %d never finished\n", s);
            return 1;
        }
        if (s == 0) continue;
        longestFrame.push_back(longest);
        frames.push_back(frame);
        // Seconds to milliseconds: a difference of 0.5 is stored as 500.
        firstVirtual.push_back((marks.firstDrawVirtual - tapVirtual) * 1000);
        shownVirtual.push_back((marks.shownVirtual - tapVirtual) * 1000);
        firstWall.push_back(ms(marks.firstDrawWall - tapWall));
        shownWall.push_back(ms(marks.shownWall - tapWall));
    }
    // Teardown happens while the host, services and marks still exist, because the layers refer to
    // marks and loop and unload their atlases as they go. The extra step lets the director act on
    // end().
    director.gestureView().removeGestureRecognizer(tap);
    director.end();
    host->step();
    std::filesystem::remove_all(documents, error);

    // Each median is taken over both directions together, and each figure on its own, so the
    // numbers printed need not come from the same switch.
    std::printf(
        "scene switch through the loading screen, %s@%d, %zu+%zu atlases, %d switches "
        "(median)\n",
        device.c_str(), scale, room.size(), bench.size(), switches);
    std::printf("  tap to first frame of the next scene: %.1f ms virtual, %.1f ms wall\n",
                bench::median(firstVirtual), bench::median(firstWall));
    std::printf("  tap to the next scene alone:          %.1f ms virtual, %.1f ms wall\n",
                bench::median(shownVirtual), bench::median(shownWall));
    // Frames run back to back here, so the virtual clock counts the frames drawn while the
    // atlases load (1/60 s each); the longest frame is how long the main thread ever stalled.
    std::printf("  frames drawn per switch: %.0f; longest frame: %.1f ms wall\n",
                bench::median(frames), bench::median(longestFrame));
    return 0;
}
