#pragma once

#include <memory>

#include "engine/base/Geometry.h"

namespace engine {
class LayerColor;
class Node;
class Sprite;
}  // namespace engine

namespace game {

class ShelfItemPattern;
class WorkBenchLayer;

// The workbench's first-visit lesson and its shelf hint. On the first visit of the first run
// the bench is locked under a dark veil (no recogniser, no back button); the lesson slides the
// shelf to its first page, then two hands take the striped print, drag it onto the board,
// pinch and turn it and let it go, and the controls come back. On later visits of that run,
// until the child has paged the shelf, the shelf slides left and back once. Owned by the bench;
// leaving it cancels every step still to come. Main thread only.
class WorkBenchTutorial {
public:
    enum class Kind { None, Lesson, ShelfHint };

    // The lesson's landmarks, in seconds after it starts.
    static constexpr float kPageSeconds = 0.7f;  // of the slide, per shelf page
    static constexpr float kHandsStart = 5.9f;
    static constexpr float kDrop = kHandsStart + 11.1f;
    static constexpr float kControlsBack = kHandsStart + 11.6f;
    static constexpr float kControlsShown = kHandsStart + 12.1f;
    // The lesson's print: the sixth swatch of the first page.
    static constexpr int kLessonPrintIndex = 5;
    static constexpr std::uint8_t kVeilOpacity = 180;
    static constexpr int kVeilZ = 11;
    static constexpr int kHandNodeZ = 20;

    // What this visit shows, from the launch count and the game state.
    static Kind due();

    explicit WorkBenchTutorial(WorkBenchLayer& bench);
    ~WorkBenchTutorial();
    WorkBenchTutorial(const WorkBenchTutorial&) = delete;
    WorkBenchTutorial& operator=(const WorkBenchTutorial&) = delete;

    // Hides and disables the controls, switches the recognisers off, lays the veil and shows
    // the shelf's last page. Before the scene fades in.
    void lock();
    // Runs the lesson on a locked bench; once per run.
    void showFirstTimeHints();
    // The shelf slides left and back, ending where it started.
    void scrollShelf();
    // Stops every step still to come; what has happened stays.
    void cancel();

    bool locked() const { return locked_; }
    bool finished() const { return finished_; }
    const std::shared_ptr<engine::LayerColor>& blackLayer() const { return blackLayer_; }
    const std::shared_ptr<engine::Node>& handNode() const { return handNode_; }
    const std::shared_ptr<engine::Sprite>& hand1() const { return hand1_; }
    const std::shared_ptr<engine::Sprite>& hand2() const { return hand2_; }
    const std::shared_ptr<engine::Sprite>& blink1() const { return blink1_; }
    const std::shared_ptr<engine::Sprite>& blink2() const { return blink2_; }
    const std::shared_ptr<ShelfItemPattern>& lessonPrint() const { return print_; }

private:
    struct Hand;

    void setRecognizersEnabled(bool enabled);
    void startHands();
    void buildHands();
    void tap(Hand& hand);
    void release(Hand& hand);
    void letGo(Hand& hand, engine::Vec2 by);
    void pinch(const char* sound, float gain, float scale, float seconds);
    void drop();
    void handBackControls();
    void fadeControlsIn();

    WorkBenchLayer& bench_;
    std::shared_ptr<engine::LayerColor> blackLayer_;
    std::shared_ptr<engine::Node> handNode_;
    std::shared_ptr<engine::Sprite> hand1_, hand2_, blink1_, blink2_;
    std::shared_ptr<ShelfItemPattern> print_;
    std::unique_ptr<Hand> first_, second_;
    bool locked_ = false;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace game
