#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/input/Touch.h"
#include "platform/runloop/RunLoop.h"

namespace engine {

class GestureRecognizer;
class GestureView;

// Continuous gestures go Possible -> Began -> Changed... -> Ended or Cancelled; a discrete one
// (a tap) goes straight from Possible to Ended, which is then read as "recognised".
enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// How far (points) a finger may wander before a tap or a long press fails; a pan begins past
// it, and pinches and rotations once a finger has travelled as far.
inline constexpr float kGestureMovementThreshold = 10;

// The answers a recogniser asks for. Not owned by the recogniser: clear it before it goes.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked once, when the recogniser would leave Possible; false makes it fail.
    virtual bool shouldBegin(GestureRecognizer&) { return true; }
    // Asked for each new finger before the recogniser sees it.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    // Two recognisers run together when either one's delegate says so.
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
};

// The common part of the recognisers: state, targets, delegate, require-to-fail, the fingers
// it follows. Recognisers live in shared pointers and are fed by the GestureView they are
// attached to; all of it runs on the main thread.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    GestureState state() const { return state_; }
    // Actions run in the order they were added, on every reported state.
    void addTarget(Action action);
    void setDelegate(GestureRecognizerDelegate* delegate) { delegate_ = delegate; }
    GestureRecognizerDelegate* delegate() const { return delegate_; }
    // This recogniser leaves Possible only once `other` has failed, and fails if it recognises.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);
    // Disabling a running recogniser cancels it; a disabled one gets no new touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    GestureView* view() const { return view_; }

    // The fingers it follows, in the order they came down; none once a continuous gesture has
    // ended, the lifted fingers of the last tap for a recognised tap.
    std::size_t numberOfTouches() const { return touches_.size(); }
    // The centroid in view points (origin top left); the last one once the fingers are up.
    Vec2 location() const;
    Vec2 locationOfTouch(std::size_t index) const;

protected:
    GestureRecognizer() = default;

    virtual bool isDiscrete() const { return false; }
    // Whether a new finger joins; asked after the delegate agreed.
    virtual bool wantsTouch(const Touch&) const { return true; }
    // Called after the finger list was updated (an ended finger is already gone; one that
    // ended elsewhere than it last was has moved there first).
    virtual void touchBegan(const Touch&) {}
    virtual void touchMoved(const Touch&) {}
    virtual void touchEnded(const Touch&) {}
    virtual void touchCancelled(const Touch&);
    virtual void resetGesture() {}
    // A tap between its taps: it must outlive the moment all fingers are up.
    virtual bool awaitingMoreTouches() const { return false; }

    bool isRunning() const {
        return state_ == GestureState::Began || state_ == GestureState::Changed;
    }
    const std::vector<Touch>& touches() const { return touches_; }
    Vec2 centroid() const;
    // A discrete gesture recognises once its fingers are up; these are the ones it reports.
    void setRecognizedTouches(std::vector<Touch> touches) {
        recognizedTouches_ = std::move(touches);
    }

    // The recogniser would leave Possible: the view decides (require-to-fail, other
    // recognisers, the delegate) whether it begins, waits or fails.
    void requestRecognition();
    void reportChanged();
    void end();
    void cancel();
    void fail();
    // For the two-finger kinds as a finger lifts: with none left the gesture ends (or fails
    // if it never began); otherwise it reports the change. Call after rebasing.
    void liftedFinger();

    // One pending delayed call on the run loop, gone when the gesture fails, ends or resets.
    void startTimer(double seconds, std::function<void()> fn);
    void stopTimer();

private:
    friend class GestureView;

    void notify(GestureState state);
    void deliverBegan(const Touch& touch);
    void deliverMoved(const Touch& touch);
    void deliverEnded(const Touch& touch, bool cancelled);
    void reset();
    bool waitsFor(const GestureRecognizer& other) const;

    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool pending_ = false;  // wants to begin, waiting for a recogniser it requires to fail
    GestureRecognizerDelegate* delegate_ = nullptr;
    GestureView* view_ = nullptr;
    std::vector<Action> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<Touch> touches_;
    std::vector<Touch> recognizedTouches_;
    std::vector<int> touchIds_;  // every finger of the current gesture, lifted ones too
    Vec2 lastLocation_;
    platform::RunLoop* timerLoop_ = nullptr;
    platform::RunLoop::CallId timer_ = 0;
};

}  // namespace engine
