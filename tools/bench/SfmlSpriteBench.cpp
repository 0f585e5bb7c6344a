// The same scene as SpriteBench, drawn with SFML's sprites into an offscreen render texture:
// the yardstick for our renderer. Needs a display (run it under xvfb-run).
#include <GL/gl.h>

#include <SFML/Graphics.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tools/bench/BenchScene.h"

// Each sprite count gets its own movers and sprites, while the atlas texture is shared by all of
// them. Bad arguments exit with 2, a missing render texture with 1.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    const int cell = argc > 2 ? std::atoi(argv[2]) : 16;  // disc size in pixels
    // atoi turns text that is no number into 0, so it is refused here as well. The upper bound
    // keeps the atlas at 1024 pixels a side.
    if (frames <= 0 || cell < 2 || cell > 256) {
        std::fprintf(stderr, "usage: %s [FRAMES] [DISC_PIXELS]\n", argv[0]);
        return 2;
    }
    sf::RenderTexture target;
    if (!target.create(bench::kWidth, bench::kHeight)) {
        std::fprintf(stderr, "SFML: no render texture (is there a display?)\n");
        return 1;
    }
    // The GL queries below need a current context.
    target.setActive(true);
    // A non-zero frame buffer bound: SFML draws into a frame buffer object, as ours does.
    GLint framebuffer = 0;
    glGetIntegerv(0x8CA6, &framebuffer);  // GL_FRAMEBUFFER_BINDING
    std::printf("# sfml: desktop OpenGL through GLX into %s: %s, %s\n",
                framebuffer != 0 ? "a frame buffer object" : "a pixel buffer",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    sf::Image atlasImage;
    const auto pixels = bench::makeAtlas(cell);
    atlasImage.create(4 * cell, 4 * cell, pixels.data());
    sf::Texture atlas;
    atlas.loadFromImage(atlasImage);
    atlas.setSmooth(true);  // our sprites sample linearly too

    for (int count : {1000, 10000, 50000}) {
        auto movers = bench::makeMovers(count);
        std::vector<sf::Sprite> sprites;
        sprites.reserve(movers.size());
        for (const auto& m : movers) {
            // The cell number is split into column and row: cell 6 at 16 pixels is column 2, row
            // 1, so its rectangle starts at (32, 16).
            sf::Sprite sprite(atlas,
                              sf::IntRect((m.cell % 4) * cell, (m.cell / 4) * cell, cell, cell));
            // With the origin at the centre, a position places the middle of the disc.
            sprite.setOrigin(cell / 2.f, cell / 2.f);
            sprites.push_back(sprite);
        }
        auto frame = [&] {
            bench::move(movers, 1.f / 60);
            target.clear(sf::Color::Transparent);
            for (std::size_t i = 0; i < movers.size(); ++i) {
                // SFML's y runs downwards, so the mover's height is flipped: y = 0 lands on the
                // bottom edge.
                sprites[i].setPosition(movers[i].x, bench::kHeight - movers[i].y);
                target.draw(sprites[i]);
            }
            target.display();
            // Waits until the GPU is done; otherwise the clock would measure only the queueing of
            // commands.
            glFinish();
        };
        for (int f = 0; f < bench::kWarmUpFrames; ++f) frame();

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::cpuSeconds();
        for (int f = 0; f < frames; ++f) frame();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = bench::cpuSeconds() - cpuStart;
        // 60 frames in 0.5 s of wall time and 0.3 s of CPU time print as 120.0 fps and 5.00 ms.
        std::printf("sfml %d sprites of %d px: %.1f fps, %.2f ms CPU per frame\n", count, cell,
                    frames / wall, cpu * 1000 / frames);
    }
    return 0;
}
