#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Scene.h"
#include "game/app/VideoPlayerDelegate.h"

namespace game {

// The first scene of a launch: white, with the intro movie over it; when the movie ends, is
// skipped by a tap or cannot be played at all, it cross-fades to the scene built for after
// it (the title screen).
class IntroMovie : public engine::Scene, public VideoPlayerDelegate {
public:
    static constexpr float kHandOverTime = 0.3f;

    // Starts the movie at once. On a tablet at content scale 2 the "-hd2" variant of the file
    // is played.
    static std::shared_ptr<IntroMovie> sceneWithMovieFile(const std::string& file,
                                                          std::shared_ptr<engine::Scene> next);
    IntroMovie() = default;
    ~IntroMovie() override;
    void initWithMovieFile(const std::string& file, std::shared_ptr<engine::Scene> next);

    void movieStartsPlaying() override {}
    void moviePlaybackCancelled() override { moviePlaybackFinished(); }
    void moviePlaybackFinished() override;
    // The device turned: the movie follows on a tablet.
    void orientationChanged(int orientation);

    // The file name as played, after the device's variant.
    static std::string movieFileForDevice(const std::string& file);
    const std::shared_ptr<engine::Scene>& nextScene() const { return next_; }
    bool handedOver() const { return handedOver_; }

private:
    std::shared_ptr<engine::Scene> next_;
    bool handedOver_ = false;
};

}  // namespace game
