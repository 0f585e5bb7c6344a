// Draws N moving sprites from one atlas with our engine on the headless host and reports
// frames per second and CPU time per frame, after the same untimed warm-up as SFML's.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "hosts/headless/HeadlessHost.h"
#include "tools/bench/BenchScene.h"

// Runs the three sprite counts one after the other on one host and one atlas texture, each with a
// new scene. Exits with 2 on bad arguments and 1 when no context can be had.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    const int cell = argc > 2 ? std::atoi(argv[2]) : 16;  // disc size in pixels
    if (frames <= 0 || cell < 2 || cell > 256) {
        std::fprintf(stderr, "usage: %s [FRAMES] [DISC_PIXELS]\n", argv[0]);
        return 2;
    }
    auto profile = *platform::DeviceProfile::named("phone", 2);  // 640x960 pixels
    auto host = hosts::HeadlessHost::create(profile);
    if (!host) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    auto& director = host->director();
    // Must come before glGetString, which needs a current context.
    host->makeCurrent();
    std::printf(
        "# ours: OpenGL ES through EGL (surfaceless, headless) into a frame buffer "
        "object: %s, %s\n",
        reinterpret_cast<const char*>(glGetString(GL_VERSION)),
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    engine::Image atlas;
    // Four cells a side, as makeAtlas lays them out: 64 by 64 pixels for the default disc of 16.
    atlas.width = atlas.height = 4 * cell;
    atlas.pixels = bench::makeAtlas(cell);
    auto texture = director.textureCache().addImage("bench-atlas", atlas);

    for (int count : {1000, 10000, 50000}) {
        auto movers = bench::makeMovers(count);
        auto scene = engine::Scene::create();
        std::vector<engine::Sprite*> sprites;
        const float cellPoints = cell / 2.f;  // content scale 2
        for (const auto& m : movers) {
            // The engine takes rectangles in points, half the pixel numbers: cell 6 of 16-pixel
            // discs is column 2, row 1, hence {16, 8, 8, 8}.
            const engine::Rect rect{(m.cell % 4) * cellPoints, (m.cell / 4) * cellPoints,
                                    cellPoints, cellPoints};
            auto sprite = engine::Sprite::createWithTexture(texture, rect);
            // Plain pointers for the frame loop; they own nothing and rely on the scene holding
            // the sprites as its children.
            sprites.push_back(sprite.get());
            scene->addChild(sprite);
        }
        // Takes the place of the previous count's scene, so its sprites are not drawn into this
        // measurement.
        director.replaceScene(scene);
        auto frame = [&] {
            bench::move(movers, 1.f / 60);
            for (std::size_t i = 0; i < movers.size(); ++i) {
                // Movers live in pixels, so both coordinates are halved into points: (300, 500)
                // becomes (150, 250). Here y is not flipped, unlike in the SFML bench.
                sprites[i]->setPosition({movers[i].x / 2, movers[i].y / 2});
            }
            host->step();
            // Makes the frame's time include the GPU's work, as in the SFML bench.
            glFinish();
        };
        // These frames move the discs too, so the timed run starts from positions already
        // advanced, by the same number of steps in both benches.
        for (int f = 0; f < bench::kWarmUpFrames; ++f) frame();

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::cpuSeconds();
        for (int f = 0; f < frames; ++f) frame();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = bench::cpuSeconds() - cpuStart;
        std::printf("ours %d sprites of %d px: %.1f fps, %.2f ms CPU per frame, %u draw calls\n",
                    count, cell, frames / wall, cpu * 1000 / frames,
                    director.renderer().drawCalls());
    }
    return 0;
}
