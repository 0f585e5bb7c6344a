#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/photos/PhotoPicker.h"

namespace platform {

class RunLoop;

// A photo library without a window: a request waits until someone (a script step, the monkey,
// a test) answers it with a file or a cancel. Answers reach the asker through the run loop.
class ScriptedPhotoPicker : public PhotoPicker {
public:
    explicit ScriptedPhotoPicker(RunLoop& runLoop) : runLoop_(runLoop) {}
    // A request still waiting when the picker goes is dropped unanswered: only the end of the
    // program destroys it.
    ~ScriptedPhotoPicker() override = default;

    // A new request while one waits closes the older one with nothing first, so each asker
    // hears exactly once.
    void pick(const PickerAnchor& anchor,
              std::function<void(std::optional<std::string>)> done) override;

    // Whether a request waits for its answer.
    bool pending() const { return bool(done_); }
    // The anchor of the latest request.
    const PickerAnchor& anchor() const { return anchor_; }
    // How many requests were made.
    int requests() const { return requests_; }

    // Answers the waiting request with `path` (nothing: a cancel); false when none waits.
    bool answer(std::optional<std::string> path);

private:
    RunLoop& runLoop_;
    std::function<void(std::optional<std::string>)> done_;
    PickerAnchor anchor_;
    int requests_ = 0;
};

}  // namespace platform
