#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "platform/log/Log.h"

namespace hosts {

class HeadlessHost;
struct MonkeyTargets;

// A seeded random player: taps, drags, flicks, long presses, pinches, rotations and several
// fingers at once, at random moments (during transitions, lessons and loading screens too),
// part of them aimed at what is on screen so that every scene is reached and left again and
// again. While it plays it checks that the game holds up: no log line but the expected ones,
// every texture, sprite frame and sound back to what it was at each showing of a fixed scene,
// memory that does not grow, and no scene that keeps it in for longer than a lesson lasts.
class Monkey {
public:
    struct Options {
        int gestures = 0;
        std::uint32_t seed = 0;
        // How long a scene may keep the monkey in while it looks for a way out.
        double stuckSeconds = 30;
        // The scene at each showing of which the caches must hold no more than at its first.
        std::string fixedScene = "Title";
        // The second half's peak resident set may exceed the first half's by this share of it
        // plus kMemorySlackBytes.
        double memoryMargin = 0.1;
        // Whether the game is meant to log this line (platform::isExpectedLogLine: anything
        // under a warning, and the expected warnings); any other fails the run.
        std::function<bool(const platform::LogRecord& line)> expectedLogLine;
        // The buttons of the platform views over the game that take taps now (the promotion
        // tile, when a service shows one), in view points: aimed at like the scene's own.
        std::function<std::vector<engine::Rect>()> buttonsOverTheGame{};
    };

    static constexpr std::size_t kMemorySlackBytes = 16u << 20;

    // Takes the log over from now on (so the launch's lines are checked too); gives it back
    // when it goes.
    Monkey(HeadlessHost& host, Options options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Where the names of the sounds loaded now come from (the sound engine may come later).
    void setLoadedSounds(std::function<std::vector<std::string>()> names) {
        loadedSounds_ = std::move(names);
    }

    // Plays every gesture. False as soon as a check fails; failure() says which and why.
    bool play();
    const std::string& failure() const { return failure_; }
    // The figures of the run: gestures, scenes shown and how often, memory.
    std::string summary() const;

    enum class Gesture { Tap, Drag, Flick, LongPress, Pinch, Rotate, Fingers };
    static constexpr std::size_t kGestureKinds = 7;
    static const char* gestureName(Gesture gesture);

private:
    // One finger of a gesture: down at frame `begin`, up at frame `end`, where `at` says
    // (for t from 0 to 1 over its life) in view points.
    struct Finger {
        int begin = 0;
        int end = 1;
        std::function<engine::Vec2(float t)> at;
    };
    struct Caches {
        std::vector<std::string> textures;
        std::size_t spriteFrames = 0;
        std::vector<std::string> sounds;
    };
    struct LogCapture;

    void gesture();
    // A child at a text field on screen (the parental gate's year): a few keys, digits
    // mostly, and now and then the enter button.
    void typeKeys();
    // Answers the photo library the game opened: a picture or a cancel.
    void answerPhotoPicker();
    // A small picture of random stripes in the monkey's own temporary folder.
    std::string makePhoto();
    void tapWayOut(const MonkeyTargets& targets);
    void perform(const std::vector<Finger>& fingers);
    void wait(int frames);
    void frame();
    void sceneShown(const std::string& name);
    void checkCaches();
    void checkStuck();
    void checkLog();
    void checkMemory();
    void fail(const std::string& check, const std::string& detail);
    void remember(std::string line);

    engine::Vec2 somewhere(const MonkeyTargets& targets);
    engine::Vec2 anywhere(float beyond = 0);
    static engine::Vec2 inside(const engine::Rect& rect, std::mt19937& random);
    float uniform(float low, float high);
    int frames(double low, double high);
    bool chance(double p);

    HeadlessHost& host_;
    Options options_;
    std::mt19937 random_;
    std::shared_ptr<LogCapture> log_;
    std::function<std::vector<std::string>()> loadedSounds_;

    std::array<int, kGestureKinds> gestures_{};
    int played_ = 0;
    std::map<std::string, int> visits_;
    // Gestures begun and virtual seconds spent in each scene.
    std::map<std::string, int> gesturesIn_;
    std::map<std::string, double> secondsIn_;
    double shownAt_ = 0;
    unsigned shown_ = 0;
    std::string scene_;
    double leaveAt_ = 0;
    bool leaving_ = true;
    double leavingSince_ = 0;
    std::vector<engine::Vec2> triedWaysOut_;
    std::optional<Caches> firstCaches_;
    std::vector<std::size_t> memory_;  // resident bytes after each gesture
    std::deque<std::string> recent_;   // the last gestures, as script lines where they fit
    std::chrono::steady_clock::time_point started_;
    std::string failure_;
    std::string photoFolder_;  // made on the first picture, removed with the monkey
    int photos_ = 0;
};

}  // namespace hosts
