// The frame budget of the game's main road, headless: the title, the character menu, the
// dressing room with the figure idling and the workbench with a print held up full size. Per
// scene it reports the median and 95th percentile of the whole frame (update, draw and
// glFinish) and of our own part (update and the draw calls we submit, without waiting for the
// rasteriser), and the CPU time of the whole frame over all the process's threads (the
// rasteriser's among them), the figure that follows the machine's load least. Beside each it
// puts the floor: what filling the scene's pixels costs on the same context, one opaque screen
// plus the blended screens the scene fills, timed in the same run. Then the time from launch
// to the title's first frame (the movie skipped by a tap), from a tap on a character card to
// the dressing room's first frame, and the peak resident set with where it goes and which
// stretch of the road reached it. The machine's load is printed beside the figures.
//
// The game is played as a child would, with taps and drags on the headless host, as a
// returning player (no lessons). Each device runs in a process of its own, so that each peak
// memory figure is that device's alone; `--malloc both` runs each device with the C library's
// allocator settings and then with the game's, side by side.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "game/app/AppDelegate.h"
#include "game/scenes/CharacterMenu.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/MainMenuLayer.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/workbench/ShelfItemPattern.h"
#include "hosts/common/LinuxServices.h"
#include "hosts/common/MallocTuning.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/HeadlessMovieView.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraQuery.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "tools/bench/BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of all the process's threads so far, in ms.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time of the calling thread alone.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The machine's load average over the last minute.
std::string loadAverage() {
    std::string load = "?";
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        char text[64] = "";
        if (std::fscanf(file, "%63s", text) == 1) load = text;
        std::fclose(file);
    }
    return load;
}

struct Options {
    int frames = 300;
    std::string bundle;
    // Each device once with the game's allocator settings, or also once with the C library's
    // own, before it (--malloc both).
    std::vector<bool> tunedMalloc{true};
};

struct SceneFigures {
    std::string name;
    std::vector<double> own, whole, cpu;
    float drawCalls = 0, quads = 0;  // a frame's, on average
    float screensFilled = 0;         // the quads' area in screens: what the rasteriser fills
};

// The headless window hands itself over as the game's window and director.
class BenchLaunch : public game::AppHost {
public:
    explicit BenchLaunch(hosts::HeadlessHost& host) : host_(host) {}
    void makeWindow() override {}
    engine::Director* makeDirector() override { return &host_.director(); }

private:
    hosts::HeadlessHost& host_;
};

// Whether the frame drawn now shows the scene `name`, alone or coming in through a transition.
bool drawsScene(const engine::Scene* scene, const std::string& name) {
    if (!scene) return false;
    if (scene->name() == name) return true;
    const auto* transition = dynamic_cast<const engine::TransitionScene*>(scene);
    return transition && drawsScene(transition->inScene().get(), name);
}

template <typename T>
T* findNode(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (const auto& child : node->children()) {
        if (auto* found = findNode<T>(child.get())) return found;
    }
    return nullptr;
}

class Road {
public:
    Road(hosts::HeadlessHost& host, hosts::HeadlessMovieView& movie) : host_(host) {
        host_.setTouchOverlay([&movie](engine::TouchPhase phase, float, float) {
            if (phase == engine::TouchPhase::Began) return movie.touchBegan();
            if (phase == engine::TouchPhase::Ended) movie.touchEnded();
            if (phase == engine::TouchPhase::Cancelled) movie.touchCancelled();
            return true;
        });
    }

    engine::Director& director() { return host_.director(); }

    // One frame as the host steps it, timed in two parts. Paced, frames start no faster than
    // a 60 Hz display shows them, so real threads (the loading screen's) take real time.
    struct Timing {
        double own, whole, cpu;
    };
    Timing frame(bool paced = false) {
        if (paced) {
            const auto now = Clock::now();
            if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
            nextFrame_ = std::max(now, nextFrame_) +
                         std::chrono::microseconds(long(hosts::HeadlessHost::kFrameDt * 1e6));
        }
        host_.makeCurrent();
        const double cpuStart = cpuMs();
        const auto start = Clock::now();
        director().mainLoop(hosts::HeadlessHost::kFrameDt);
        const auto submitted = Clock::now();
        glFinish();
        const auto finished = Clock::now();
        const double cpuEnd = cpuMs();
        host_.runLoop().advance(hosts::HeadlessHost::kFrameDt);
        return {ms(submitted - start), ms(finished - start), cpuEnd - cpuStart};
    }

    void frames(int count, bool paced = false) {
        for (int i = 0; i < count; ++i) frame(paced);
    }
    void seconds(double s) { frames(int(s / hosts::HeadlessHost::kFrameDt + 0.5)); }

    // Steps until the scene stands alone on screen; false after `limit` virtual seconds.
    bool waitForScene(const std::string& name, double limit = 30) {
        const double until = host_.runLoop().now() + limit;
        while (director().shownSceneName() != name) {
            if (host_.runLoop().now() > until) {
                std::fprintf(stderr, "bench: the %s scene never showed\n", name.c_str());
                return false;
            }
            frame(true);
        }
        return true;
    }

    // The view point (origin top left) of a node's centre.
    engine::Vec2 viewPoint(const engine::Node& node) {
        const engine::Size size = node.contentSize();
        const engine::Vec2 world = node.convertToWorldSpace({size.width / 2, size.height / 2});
        return {world.x, director().winSize().height - world.y};
    }

    void touchDown(engine::Vec2 p) { host_.touchBegan(0, p.x, p.y); }
    void touchMove(engine::Vec2 p) { host_.touchMoved(0, p.x, p.y); }
    void touchUp(engine::Vec2 p) { host_.touchEnded(0, p.x, p.y); }
    // A tap: the finger rests one frame. Answers when it lifted.
    Clock::time_point tap(engine::Vec2 p) {
        touchDown(p);
        frame(true);
        touchUp(p);
        return Clock::now();
    }

    // The scene's frames as they are drawn (only what changed), then the same number drawn
    // whole, side by side.
    std::vector<SceneFigures> measure(const std::string& name, int count) {
        std::vector<SceneFigures> both{measureFrames(name, count)};
        director().setTracksDamage(false);
        both.push_back(measureFrames(name + " (whole)", count));
        director().setTracksDamage(true);
        return both;
    }

    SceneFigures measureFrames(const std::string& name, int count) {
        SceneFigures figures{name, {}, {}, {}, 0, 0, 0};
        frames(3);  // first-use costs go before counting
        for (int i = 0; i < count; ++i) {
            const Timing t = frame();
            figures.own.push_back(t.own);
            figures.whole.push_back(t.whole);
            figures.cpu.push_back(t.cpu);
            figures.screensFilled += director().renderer().targetsFilled() / float(count);
            figures.drawCalls += float(director().renderer().drawCalls()) / float(count);
            figures.quads += float(director().renderer().quadsDrawn()) / float(count);
        }
        return figures;
    }

    template <typename T>
    T* layer() {
        return findNode<T>(director().runningScene().get());
    }

private:
    hosts::HeadlessHost& host_;
    Clock::time_point nextFrame_ = Clock::now();
};

struct MemoryMark {
    std::string where;
    long rssKiB;
    std::uint64_t textureBytes;
    std::size_t textures;
};

MemoryMark memoryAt(const std::string& where) {
    return {where, bench::statusKiB("VmRSS"), engine::Texture2D::liveBytes(),
            engine::Texture2D::liveCount()};
}

// The peak resident set of each stretch of the road: the kernel's peak is set back to the
// resident set now at the start of each, so a stretch's peak is its own, switches included.
class PeakByStretch {
public:
    void begin(std::string name) {
        end();
        if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
            resets_ = std::fputs("5", file) >= 0;
            resets_ = std::fclose(file) == 0 && resets_;
        } else {
            resets_ = false;
        }
        current_ = std::move(name);
    }
    void end() {
        if (current_.empty()) return;
        peaks_.emplace_back(std::move(current_), bench::statusKiB("VmHWM"));
        current_.clear();
    }
    // Without the kernel's reset each figure is the peak so far.
    bool resets() const { return resets_; }
    const std::vector<std::pair<std::string, long>>& peaks() const { return peaks_; }
    long highest() const {
        long top = 0;
        for (const auto& [name, kib] : peaks_) top = std::max(top, kib);
        return top;
    }

private:
    std::string current_;
    std::vector<std::pair<std::string, long>> peaks_;
    bool resets_ = true;
};

// What filling pixels costs on this context: a screen drawn opaque (after the clear every
// frame makes) and each further screen blended over it, both with a screen-sized texture drawn
// 1:1 as the scenes' art is, medians in ms of wall and CPU time.
struct FillCost {
    double opaqueWall = 0, opaqueCpu = 0, blendedWall = 0, blendedCpu = 0;

    // The floor of a frame that fills `screens` screens: one opaque, the rest blended.
    double wall(float screens) const {
        return opaqueWall + std::max(screens - 1, 0.f) * blendedWall;
    }
    double cpu(float screens) const { return opaqueCpu + std::max(screens - 1, 0.f) * blendedCpu; }
};

FillCost measureFill(hosts::HeadlessHost& host, int frames) {
    auto& director = host.director();
    host.makeCurrent();
    const engine::Size points = director.winSize();
    const engine::Size pixels = director.winSizeInPixels();
    engine::Image image;
    image.width = int(pixels.width);
    image.height = int(pixels.height);
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = std::uint8_t((i * 2654435761u) >> 24);
    }
    auto texture = engine::Texture2D::fromImage(std::move(image), director.glState());
    if (!texture) return {};
    const engine::Color4B white{255, 255, 255, 255};
    const engine::V2F_C4B_T2F quad[4] = {{{0, 0}, white, 0, 1},
                                         {{points.width, 0}, white, 1, 1},
                                         {{0, points.height}, white, 0, 0},
                                         {{points.width, points.height}, white, 1, 0}};
    auto& renderer = director.renderer();
    auto time = [&](int blended) {
        std::vector<double> wall, cpu;
        for (int i = 0; i < frames + 3; ++i) {
            host.makeCurrent();
            const double cpuStart = cpuMs();
            const auto start = Clock::now();
            director.glState().invalidate();
            glViewport(0, 0, GLsizei(pixels.width), GLsizei(pixels.height));
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            renderer.setProjection(
                engine::Mat4::orthographic(0, points.width, 0, points.height, -1024, 1024));
            renderer.drawQuad(engine::Mat4::identity(), quad, texture.get(),
                              engine::BlendFunc::opaque());
            for (int b = 0; b < blended; ++b) {
                renderer.drawQuad(engine::Mat4::identity(), quad, texture.get());
            }
            renderer.flush();
            glFinish();
            if (i < 3) continue;  // first-use costs go before counting
            wall.push_back(ms(Clock::now() - start));
            cpu.push_back(cpuMs() - cpuStart);
        }
        return std::pair{bench::median(wall), bench::median(cpu)};
    };
    constexpr int kBlended = 4;
    const auto [opaqueWall, opaqueCpu] = time(0);
    const auto [layersWall, layersCpu] = time(kBlended);
    return {opaqueWall, opaqueCpu, std::max(layersWall - opaqueWall, 0.0) / kBlended,
            std::max(layersCpu - opaqueCpu, 0.0) / kBlended};
}

double mib(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// The texture cache's largest entries, by pixel bytes.
void printLargestTextures(engine::Director& director, int count) {
    std::multimap<std::uint64_t, std::string, std::greater<>> bySize;
    director.textureCache().forEach([&](const std::string& key, const engine::Texture2D& t) {
        const auto bytes = std::uint64_t(t.pixelsWide()) * std::uint64_t(t.pixelsHigh()) * 4;
        bySize.emplace(bytes, std::filesystem::path(key).filename().string() + " " +
                                  std::to_string(t.pixelsWide()) + "x" +
                                  std::to_string(t.pixelsHigh()));
    });
    for (const auto& [bytes, what] : bySize) {
        if (count-- <= 0) break;
        std::printf("      %6.1f MiB  %s\n", mib(double(bytes)), what.c_str());
    }
}

int runDevice(const platform::DeviceProfile& profile, const Options& options, bool tunedMalloc) {
    if (tunedMalloc) hosts::tuneMallocForPixels();
    const auto launched = Clock::now();
    const double cpuStart = cpuMs();
    // The game's log lines are kept, not written while frames are timed; a failed run shows
    // them.
    std::vector<std::string> logLines;
    platform::setLogSink([&logLines](const std::string& line) { logLines.push_back(line); });
    std::vector<MemoryMark> memory{memoryAt("before the GL context (code and libraries)")};
    PeakByStretch peaks;
    peaks.begin("launch to the title built");
    const std::string loadAtStart = loadAverage();
    // Settings and documents of their own: the player's stay untouched. HOME stays as it is:
    // GStreamer's plugin registry depends on it, and a new HOME has the registry rescanned and
    // rewritten on every launch, which no player sees.
    std::string home = (std::filesystem::temp_directory_path() / "dressup-bench-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        std::fprintf(stderr, "bench: no temporary home\n");
        return 1;
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        setenv(variable, home.c_str(), 1);
    }

    auto host = hosts::HeadlessHost::create(profile);
    if (!host) {
        std::fprintf(stderr, "bench: no headless GL context\n");
        return 1;
    }
    memory.push_back(memoryAt("GL context made"));
    // Where the launch goes: the wall time and the CPU time of all threads at the end of each
    // of its steps. The CPU time follows the machine's load least.
    struct LaunchStep {
        std::string step;
        double wall, cpu;
    };
    const double launchedCpu = cpuStart;
    auto launchStep = [&](const char* step) -> LaunchStep {
        return {step, ms(Clock::now() - launched), cpuMs() - launchedCpu};
    };
    std::vector<LaunchStep> launchSteps{launchStep("the GL context")};
    hosts::HeadlessMovieView movie(host->runLoop());
    Road road(*host, movie);
    int status = 0;
    std::vector<SceneFigures> scenes;
    double launchMs = -1, launchCpuMs = -1, switchMs = -1, switchVirtualMs = -1, switchCpuMs = -1,
           switchMainCpuMs = -1;
    std::map<std::string, long> resident;
    long peakKiB = 0;
    {
        hosts::LinuxServices services(host->runLoop(), profile, options.bundle, &movie);
        platform::CameraQuery::setProbe({});
        // A returning player: no first-visit lessons stand in the way.
        if (auto* defaults = platform::Services::current().defaults) {
            defaults->setInteger("number_of_launches", 10);
        }
        launchSteps.push_back(launchStep("the platform services"));
        BenchLaunch launch(*host);
        game::AppDelegate app({.host = &launch,
                               .crashReporter = &services.crashReporter(),
                               .attribution = &services.attribution(),
                               .settings = &services.settings()});
        host->makeCurrent();
        app.didFinishLaunching();
        app.didBecomeActive();
        memory.push_back(memoryAt("launched: the title built, before a frame"));
        launchSteps.push_back(launchStep("the launch, the title built"));
        peaks.begin("the intro, the title");

        auto run = [&]() -> bool {
            // The intro: skipped by a tap as soon as it shows.
            road.frame();
            launchSteps.push_back(launchStep("the intro's first frame"));
            road.tap({profile.widthPoints / 2.f, profile.heightPoints / 2.f});
            while (!drawsScene(road.director().runningScene().get(), "Title")) {
                if (ms(Clock::now() - launched) > 60000) return false;
                road.frame();
            }
            launchMs = ms(Clock::now() - launched);
            launchCpuMs = cpuMs() - launchedCpu;
            if (!road.waitForScene("Title")) return false;
            road.seconds(3);  // the title drops in and the button settles
            memory.push_back(memoryAt("title"));
            for (auto& s : road.measure("title", options.frames)) scenes.push_back(std::move(s));

            auto* title = road.layer<game::MainMenuLayer>();
            if (!title || !title->playButton()) return false;
            peaks.begin("to the character menu, the menu");
            road.tap(road.viewPoint(*title->playButton()));
            if (!road.waitForScene("CharacterMenu")) return false;
            road.seconds(3);  // the cards are dealt
            memory.push_back(memoryAt("character menu"));
            for (auto& s : road.measure("character menu", options.frames))
                scenes.push_back(std::move(s));

            auto* menu = road.layer<game::CharacterMenu>();
            if (!menu || menu->cards().empty()) return false;
            peaks.begin("a card to the dressing room (loading)");
            const double tapVirtual = host->runLoop().now();
            const double tapCpu = cpuMs(), tapMainCpu = threadCpuMs();
            const auto tapped = road.tap(road.viewPoint(*menu->cards().front()));
            while (!drawsScene(road.director().runningScene().get(), "DressingRoom")) {
                if (ms(Clock::now() - tapped) > 60000) return false;
                road.frame(true);
            }
            switchMs = ms(Clock::now() - tapped);
            switchVirtualMs = (host->runLoop().now() - tapVirtual) * 1000;
            switchCpuMs = cpuMs() - tapCpu;
            switchMainCpuMs = threadCpuMs() - tapMainCpu;
            if (!road.waitForScene("DressingRoom")) return false;
            road.seconds(2);
            memory.push_back(memoryAt("dressing room"));
            peaks.begin("the dressing room's frames");
            for (auto& s : road.measure("dressing room", options.frames))
                scenes.push_back(std::move(s));

            auto* room = road.layer<game::DressingRoomLayer>();
            if (!room || !room->parts().detailViewMenu ||
                room->parts().detailViewMenu->children().empty())
                return false;
            peaks.begin("the room to the workbench");
            road.tap(road.viewPoint(*room->parts().detailViewMenu->children().front()));
            if (!road.waitForScene("WorkBench")) return false;
            road.seconds(1);
            auto* bench = road.layer<game::WorkBenchLayer>();
            if (!bench || !bench->shelf()) return false;
            peaks.begin("the workbench, a print lifted");
            const auto& pages = bench->shelf()->shelfPages();
            const int page = bench->shelf()->currentPage();
            std::shared_ptr<game::ShelfItemPattern> print;
            if (page >= 0 && page < int(pages.size())) {
                for (const auto& item : pages[std::size_t(page)]->shelfItems()) {
                    print = std::dynamic_pointer_cast<game::ShelfItemPattern>(item);
                    if (print) break;
                }
            }
            if (!print) return false;
            // Lifted off the shelf and held still over the board.
            const engine::Vec2 from = road.viewPoint(*print);
            const engine::Vec2 to{profile.widthPoints / 2.f, profile.heightPoints * 0.4f};
            road.touchDown(from);
            road.frame();
            for (int i = 1; i <= 20; ++i) {
                const float t = i / 20.f;
                road.touchMove(from + (to - from) * t);
                road.frame();
            }
            road.seconds(1);
            if (!print->scaledToFullSize()) {
                std::fprintf(stderr, "bench: the print did not grow to full size\n");
                return false;
            }
            memory.push_back(memoryAt("workbench, a print lifted"));
            resident = bench::residentByMapping();
            for (auto& s : road.measure("workbench, print lifted", options.frames))
                scenes.push_back(std::move(s));
            road.touchUp(to);
            road.frames(2);
            return true;
        };
        if (!run()) {
            std::fprintf(stderr, "bench: the road stopped on %s@%d\n", profile.name.c_str(),
                         profile.scale);
            status = 1;
            for (const auto& line : logLines) std::fprintf(stderr, "%s\n", line.c_str());
        }
        // The fill measurement's own texture does not count in the road's peak.
        peaks.end();
        peakKiB = peaks.highest();
        const FillCost fill = measureFill(*host, std::min(options.frames, 60));
        std::printf(
            "%s@%d (%dx%d pixels), malloc %s, %d frames a scene, load %s at the start, %s now; "
            "ms:\n",
            profile.name.c_str(), profile.scale, profile.widthPixels(), profile.heightPixels(),
            tunedMalloc ? "tuned" : "as the C library has it", options.frames, loadAtStart.c_str(),
            loadAverage().c_str());
        std::printf(
            "  fill: an opaque screen %.2f wall %.2f CPU, each blended screen %.2f wall %.2f CPU\n",
            fill.opaqueWall, fill.opaqueCpu, fill.blendedWall, fill.blendedCpu);
        std::printf("  %-24s %7s %7s %7s %7s %7s %7s %7s %7s %5s %5s %7s\n", "scene", "own med",
                    "own p95", "wallmed", "wallp95", "floor", "CPU med", "floorCPU", "x floor",
                    "draws", "quads", "screens");
        // Each scene's floor is that of its whole frame (the row after it).
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            const auto& s = scenes[i];
            const float screens = scenes[i | 1].screensFilled;
            const double cpu = bench::median(s.cpu), floorCpu = fill.cpu(screens);
            std::printf(
                "  %-24s %7.3f %7.3f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %5.1f %5.0f %7.2f\n",
                s.name.c_str(), bench::median(s.own), bench::percentile(s.own, 0.95),
                bench::median(s.whole), bench::percentile(s.whole, 0.95), fill.wall(screens), cpu,
                floorCpu, floorCpu > 0 ? cpu / floorCpu : 0.0, s.drawCalls, s.quads,
                s.screensFilled);
        }
        std::printf(
            "  launch to the title's first frame (movie skipped): %.0f ms wall, %.0f ms CPU; "
            "after\n",
            launchMs, launchCpuMs);
        for (const auto& [step, wall, cpu] : launchSteps) {
            std::printf("    %-40s %6.0f ms wall %6.0f ms CPU\n", step.c_str(), wall, cpu);
        }
        std::printf(
            "  tap on a card to the dressing room's first frame: %.0f ms wall at 60 Hz "
            "(%.0f ms of frames), %.0f ms CPU, %.0f ms of it the main thread's\n",
            switchMs, switchVirtualMs, switchCpuMs, switchMainCpuMs);
        std::printf("  memory along the road (resident, live textures):\n");
        for (const auto& m : memory) {
            std::printf("    %-44s %7.1f MiB  %3zu textures %6.1f MiB\n", m.where.c_str(),
                        m.rssKiB / 1024.0, m.textures, mib(double(m.textureBytes)));
        }
        std::printf("    resident at the workbench by mapping, largest first:\n");
        std::multimap<long, std::string, std::greater<>> byRss;
        for (const auto& [name, kib] : resident) byRss.emplace(kib, name);
        int shown = 0;
        for (const auto& [kib, name] : byRss) {
            if (shown++ == 8) break;
            std::printf("      %6.1f MiB  %s\n", kib / 1024.0, name.c_str());
        }
        std::printf("    largest textures in the cache now:\n");
        printLargestTextures(road.director(), 8);
        host->makeCurrent();
        app.willTerminate();
    }
    std::printf("  peak resident set by stretch of the road%s:\n",
                peaks.resets() ? "" : " (the peak so far: the kernel kept its peak)");
    for (const auto& [stretch, kib] : peaks.peaks()) {
        std::printf("    %-44s %7.1f MiB\n", stretch.c_str(), kib / 1024.0);
    }
    std::printf("  peak resident set: %.1f MiB\n", peakKiB / 1024.0);
    std::error_code error;
    std::filesystem::remove_all(home, error);
    platform::setLogSink({});
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::pair<std::string, int>> devices;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--device") {
            const std::string device = next();
            devices.emplace_back(device, 2);
        } else if (a == "--scale" && !devices.empty()) {
            devices.back().second = std::atoi(next().c_str());
        } else if (a == "--bundle") {
            options.bundle = next();
        } else if (a == "--frames") {
            options.frames = std::atoi(next().c_str());
        } else if (a == "--malloc" && i + 1 < argc) {
            const std::string mode = next();
            if (mode == "both") {
                options.tunedMalloc = {false, true};
            } else {
                options.tunedMalloc = {mode != "default"};
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N] [--device D [--scale S]]... [--bundle DIR]\n"
                         "          [--malloc tuned|default|both]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.frames <= 0) options.frames = 300;
    if (devices.empty()) devices = {{"phone", 2}, {"tablet", 2}};
    if (options.bundle.empty()) {
        const char* env = std::getenv("DRESSUP_BUNDLE");
        options.bundle = env && *env ? env : hosts::executableDir() + "/../../bundle";
    }

    int status = 0;
    const bool oneRun = devices.size() == 1 && options.tunedMalloc.size() == 1;
    for (const auto& [name, scale] : devices) {
        const auto profile = platform::DeviceProfile::named(name, scale);
        if (!profile) {
            std::fprintf(stderr, "unknown device %s at scale %d\n", name.c_str(), scale);
            return 2;
        }
        for (const bool tuned : options.tunedMalloc) {
            if (oneRun) return runDevice(*profile, options, tuned);
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                const int result = runDevice(*profile, options, tuned);
                std::fflush(stdout);
                _exit(result);
            }
            int childStatus = 0;
            if (child < 0 || waitpid(child, &childStatus, 0) < 0 || !WIFEXITED(childStatus) ||
                WEXITSTATUS(childStatus) != 0) {
                status = 1;
            }
        }
    }
    return status;
}
