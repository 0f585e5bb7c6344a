/*
 * Gives GL tests their surroundings and the means to look at results and play input. SetUp builds
 * the temporary bundle, the host and the services in that order, since the services point into the
 * host's run loop and the files. Taps go through the host as touches, with frames stepped in
 * between.
 */
#include "tests/support/GLTest.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

// Attaches the texture to a throwaway framebuffer to read it back, then restores the caller's
// framebuffer binding.
engine::Image readTexture(const engine::Texture2D& texture) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    engine::Image image;
    image.width = texture.pixelsWide();
    image.height = texture.pixelsHigh();
    image.pixels.resize(std::size_t(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    return image;
}

std::string shotPath(const std::string& name) {
    if (const char* dir = std::getenv("DRESSUP_TEST_SHOTS"); dir && *dir) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return std::string(dir) + "/" + name;
    }
    // Made on the first call that gets here and shared by later ones, so equal names give the same
    // path.
    static const TempDir run;
    return run.file(name);
}

void GLTest::SetUp() {
    ASSERT_FALSE(temp.path().empty()) << "cannot make a temporary folder";
    device = profile();
    host = hosts::HeadlessHost::create(device);
    ASSERT_TRUE(host) << "no headless OpenGL ES context";
    files = std::make_unique<platform::RootedFiles>(temp.path(), temp.file("bundle"));
    platform::Files::makeFolders(files->bundlePath());
    services = std::make_unique<platform::ScopedServices>(
        platform::Services{&host->runLoop(), &notifications, &defaults, files.get(), &device});
}

void GLTest::useBuiltBundle() {
    const char* bundle = std::getenv("DRESSUP_BUNDLE");
    // A failed assertion returns from this helper only; the calling test goes on unless it checks.
    ASSERT_TRUE(bundle && *bundle) << "DRESSUP_BUNDLE is not set (run the tests through ctest)";
    // The installed services hold a raw pointer to the old files, so they go before it is
    // replaced.
    services.reset();
    files = std::make_unique<platform::RootedFiles>(temp.path(), bundle);
    services = std::make_unique<platform::ScopedServices>(
        platform::Services{&host->runLoop(), &notifications, &defaults, files.get(), &device});
}

void GLTest::tapView(engine::Vec2 view, int held, int after) {
    host->touchBegan(1, view.x, view.y);
    if (held > 0) host->step(held);
    host->touchEnded(1, view.x, view.y);
    if (after > 0) host->step(after);
}

void GLTest::tapWorld(engine::Vec2 world, int held, int after) {
    // Flips y: in a window 480 points high, world y 100 becomes view y 380.
    tapView({world.x, director().winSize().height - world.y}, held, after);
}

void GLTest::TearDown() {
    host.reset();
    services.reset();
}

}  // namespace testsupport
