#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Files.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// A texture's pixels in GL row order (row 0 is the texture's first row, v = 0), as stored.
engine::Image readTexture(const engine::Texture2D& texture);

// Where a test's picture `name` goes: into the folder DRESSUP_TEST_SHOTS names, when it is set,
// to be looked at afterwards; otherwise into a temporary folder of the run, removed at its end.
// Never into the working folder.
std::string shotPath(const std::string& name);

// A test with a current headless GL context, a director for the given device profile and the
// platform's test doubles installed: a virtual run loop, an in-memory user defaults store and
// files rooted in a temporary folder (the bundle is its "bundle" subfolder).
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual platform::DeviceProfile profile() const {
        return *platform::DeviceProfile::named("phone", 1);
    }

    engine::Director& director() { return host->director(); }
    // Steps frames until `done()` holds. Atlases decode on real threads, which a loaded machine
    // can hold up for a long while, so the bound is a generous stretch of real time, not a
    // count of frames. Returns whether `done()` came true.
    template <typename Done>
    bool stepUntil(Done done, double seconds = 120) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host->step();
        }
        return true;
    }
    // Points the bundle at the one the build generated (shaders, art) instead of the empty
    // temporary one.
    void useBuiltBundle();
    std::string bundleFile(const std::string& name) const { return temp.file("bundle/" + name); }

    // The running scene's first child that is a `Layer`; null when there is none.
    template <typename Layer>
    std::shared_ptr<Layer> runningLayer() {
        const auto& scene = director().runningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->children()) {
            if (auto layer = std::dynamic_pointer_cast<Layer>(child)) return layer;
        }
        return nullptr;
    }
    // A tap of one finger at a point of the view (points, origin top left) or of the world
    // (origin bottom left): `held` frames are stepped while the finger is down, `after` once it
    // is lifted.
    void tapView(engine::Vec2 view, int held = 0, int after = 0);
    void tapWorld(engine::Vec2 world, int held = 0, int after = 0);

    TempDir temp;
    std::unique_ptr<hosts::HeadlessHost> host;
    platform::RecordingNotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    std::unique_ptr<platform::RootedFiles> files;
    std::unique_ptr<platform::ScopedServices> services;
    platform::DeviceProfile device;
};

}  // namespace testsupport
