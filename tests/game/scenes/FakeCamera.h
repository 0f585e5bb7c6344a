/*
 * Gives tests a camera they control: whether it has an input, which presets it offers and when a
 * still is answered. FakeCapture makes a session from its own switches and copies the session's
 * shared pointers, through which the test reads the running flag and calls the waiting callbacks.
 * A session takes the switches when it is made, so set them before newSession().
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/camera/CaptureSession.h"
#include "platform/views/PlatformView.h"

namespace testsupport {

// A camera that answers stills when the test says: each still asked for waits in `pending`.
class FakeSession : public platform::CaptureSession {
public:
    FakeSession(bool input, bool offersFullHd) : input_(input), offersFullHd_(offersFullHd) {}
    bool hasInput() const override { return input_; }
    bool canSetPreset(platform::CapturePreset preset) const override {
        return offersFullHd_ || preset != platform::CapturePreset::hd1080();
    }
    bool setPreset(platform::CapturePreset preset) override {
        // A refused preset leaves the earlier one in place.
        if (!canSetPreset(preset)) return false;
        preset_ = preset;
        return true;
    }
    platform::CapturePreset preset() const override { return preset_; }
    const std::shared_ptr<platform::PlatformView>& previewView() const override { return view_; }
    void startRunning() override { *running_ = true; }
    void stopRunning() override { *running_ = false; }
    bool isRunning() const override { return *running_; }
    // The callback is kept uncalled, so several stills can wait at once, in the order they were
    // asked for.
    void captureStill(StillDone done) override { pending->push_back(std::move(done)); }

    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
    std::shared_ptr<std::vector<StillDone>> pending = std::make_shared<std::vector<StillDone>>();

private:
    bool input_;
    bool offersFullHd_;
    platform::CapturePreset preset_;
    std::shared_ptr<platform::PlatformView> view_ = platform::PlatformView::create({0, 0, 1, 1});
};

// Makes FakeSessions and keeps hold of the last one's running flag and pending stills, which
// outlive the session.
class FakeCapture : public platform::CameraCapture {
public:
    std::unique_ptr<platform::CaptureSession> newSession() override {
        auto session = std::make_unique<FakeSession>(withInput, offersFullHd);
        // These pointers move on to each new session; copy them first if an earlier session's flag
        // or stills are still needed.
        running = session->running_;
        pending = session->pending;
        view = session->previewView();
        if (live) view->setLivePicture(live);
        return session;
    }
    bool withInput = true;
    bool offersFullHd = true;
    // What the previews show, when set.
    std::shared_ptr<platform::LivePicture> live;
    std::shared_ptr<bool> running;
    std::shared_ptr<std::vector<platform::CaptureSession::StillDone>> pending;
    std::shared_ptr<platform::PlatformView> view;
};

}  // namespace testsupport
