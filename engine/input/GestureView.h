#pragma once

#include <memory>
#include <set>
#include <vector>

#include "engine/input/GestureRecognizer.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

// The surface gesture recognisers are attached to: it takes every touch from the dispatcher,
// feeds the attached recognisers in the order they were attached and settles which of them
// may recognise. A recognised gesture takes its fingers away from the targeted handlers
// (menus). The dispatcher must outlive the view.
class GestureView : public TouchHandler {
public:
    explicit GestureView(TouchDispatcher& dispatcher);
    ~GestureView() override;
    GestureView(const GestureView&) = delete;
    GestureView& operator=(const GestureView&) = delete;

    // Attaches at the end (a recogniser on another view leaves that one); it sees only fingers
    // that come down from now on.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    // Detaching is silent: a running gesture just stops, without a callback.
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }

    void touches(TouchPhase phase, const std::vector<Touch>& touches) override;

private:
    friend class GestureRecognizer;
    enum class Requirement { Clear, Waiting, Blocked };

    void recognitionRequested(GestureRecognizer& recognizer);
    void recognizerFailed(GestureRecognizer& recognizer);
    void releasePending();
    // Once every finger is up, each recogniser starts again from Possible.
    void settle();
    Requirement requirementsOf(const GestureRecognizer& recognizer) const;
    bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
    bool attached(const GestureRecognizer& recognizer) const { return recognizer.view_ == this; }

    TouchDispatcher& dispatcher_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::set<int> down_;
};

}  // namespace engine
