/*
 * Routes fingers to the attached recognisers and arbitrates between them. touches() records which
 * fingers are down and delivers them; when a recogniser asks to start, recognitionRequested() lets
 * it begin, leaves it pending or fails it. A failure or a detachment sends the pending ones
 * through the same check again. When no finger is down, settle() resets those with nothing left to
 * wait for. Actions and delegates can change the list midway, so the loops that may call them run
 * over copies and test attached() again.
 */
#include "engine/input/GestureView.h"

#include <algorithm>

namespace engine {

GestureView::GestureView(TouchDispatcher& dispatcher) : dispatcher_(dispatcher) {
    dispatcher_.addHandler(this);
}

GestureView::~GestureView() {
    dispatcher_.removeHandler(this);
    for (auto& r : recognizers_) {
        r->reset();
        // Recognisers are shared and may outlive the view, so their raw pointer back to it is
        // cleared.
        r->view_ = nullptr;
    }
}

void GestureView::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer || attached(*recognizer)) return;
    if (GestureView* other = recognizer->view_) other->removeGestureRecognizer(recognizer);
    recognizer->reset();
    recognizer->view_ = this;
    recognizers_.push_back(recognizer);
}

void GestureView::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer || !attached(*recognizer)) return;
    auto keep = recognizer;
    std::erase(recognizers_, recognizer);
    recognizer->reset();
    recognizer->view_ = nullptr;
    // Whoever waited for it to fail need not wait any more.
    releasePending();
    settle();
}

void GestureView::touches(TouchPhase phase, const std::vector<Touch>& touches) {
    for (const Touch& t : touches) {
        if (phase == TouchPhase::Began) {
            down_.insert(t.id);
        } else if (!down_.count(t.id)) {
            continue;  // came down before this view existed
        }
        for (const auto& r : std::vector(recognizers_)) {
            if (!attached(*r)) continue;
            switch (phase) {
                case TouchPhase::Began:
                    r->deliverBegan(t);
                    break;
                case TouchPhase::Moved:
                    r->deliverMoved(t);
                    break;
                case TouchPhase::Ended:
                    r->deliverEnded(t, false);
                    break;
                case TouchPhase::Cancelled:
                    r->deliverEnded(t, true);
                    break;
            }
        }
        // Erased only after delivery: until then settle() returns early, so an action that
        // disables a recogniser cannot cause a reset in mid-delivery.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) down_.erase(t.id);
    }
    settle();
}

GestureView::Requirement GestureView::requirementsOf(const GestureRecognizer& r) const {
    Requirement result = Requirement::Clear;
    for (const auto& weak : r.requiredToFail_) {
        auto other = weak.lock();
        // Gone, detached or switched off: it can no longer recognise, as good as failed.
        if (!other || !other->view_ || !other->enabled_) continue;
        switch (other->state_) {
            case GestureState::Possible:
                // One that follows no finger and waits for nothing is not part of this gesture.
                if (!other->touches_.empty() || other->pending_ || other->awaitingMoreTouches()) {
                    // The loop goes on, since a later requirement may already block.
                    result = Requirement::Waiting;
                }
                break;
            case GestureState::Began:
            case GestureState::Changed:
            case GestureState::Ended:
                return Requirement::Blocked;
            case GestureState::Cancelled:
            case GestureState::Failed:
                break;
        }
    }
    return result;
}

bool GestureView::simultaneous(GestureRecognizer& a, GestureRecognizer& b) const {
    return (a.delegate_ && a.delegate_->shouldRecognizeSimultaneously(a, b)) ||
           (b.delegate_ && b.delegate_->shouldRecognizeSimultaneously(b, a));
}

void GestureView::recognitionRequested(GestureRecognizer& r) {
    auto keep = r.weak_from_this().lock();
    switch (requirementsOf(r)) {
        case Requirement::Waiting:
            // It stays Possible; releasePending() brings it back here.
            r.pending_ = true;
            return;
        case Requirement::Blocked:
            r.fail();
            return;
        case Requirement::Clear:
            break;
    }
    r.pending_ = false;
    if (r.isDiscrete() && !r.recognizedTouches_.empty()) {
        // The fingers of a discrete gesture are up and off the list, so the stored ones go back
        // for its actions to read.
        r.touches_ = std::move(r.recognizedTouches_);
        r.recognizedTouches_.clear();
    }
    const auto others = recognizers_;
    // The first to recognise wins.
    for (const auto& other : others) {
        // Only a running gesture stands in the way here; one that has ended does not.
        if (other.get() != &r && attached(*other) && other->isRunning() &&
            !simultaneous(r, *other)) {
            r.fail();
            return;
        }
    }
    if (r.delegate_ && !r.delegate_->shouldBegin(r)) {
        r.fail();
        return;
    }
    // The delegate may have detached or switched it off meanwhile.
    if (!attached(r) || !r.enabled_ || r.state_ != GestureState::Possible) return;
    // Taken before the others are told, so that whatever their failure releases sees this
    // one already running.
    const GestureState reported = r.isDiscrete() ? GestureState::Recognized : GestureState::Began;
    r.state_ = reported;
    if (r.isDiscrete()) r.stopTimer();
    for (const auto& other : others) {
        if (other.get() == &r || !attached(*other)) continue;
        // One that requires r to fail loses even if a delegate allows both together.
        if (!other->waitsFor(r) && simultaneous(r, *other)) continue;
        if (other->state_ == GestureState::Possible) {
            other->fail();
        } else if (other->isRunning()) {
            other->cancel();
        }
    }
    dispatcher_.cancelTargetedTouches(r.touchIds_);
    // Actions run by the cancels above may have cancelled, reset or detached r; then nothing is
    // reported.
    if (r.state_ == reported && attached(r)) r.notify(reported);
}

void GestureView::recognizerFailed(GestureRecognizer&) {
    releasePending();
}

void GestureView::releasePending() {
    for (const auto& r : std::vector(recognizers_)) {
        // A nested call may already have settled later entries, hence the test on each. The flag
        // is cleared first because recognitionRequested() sets it again if the wait goes on.
        if (attached(*r) && r->pending_ && r->state_ == GestureState::Possible) {
            r->pending_ = false;
            recognitionRequested(*r);
        }
    }
}

void GestureView::settle() {
    if (!down_.empty()) return;
    // Done before the resets, so that a waiting recogniser whose requirements have cleared still
    // gets to recognise.
    releasePending();
    for (const auto& r : std::vector(recognizers_)) {
        if (!attached(*r)) continue;
        // For example, one waiting for a tap that is between its taps stays pending, and both
        // survive until a later settle().
        if (r->state_ == GestureState::Possible && (r->pending_ || r->awaitingMoreTouches())) {
            continue;
        }
        r->reset();
    }
}

}  // namespace engine
