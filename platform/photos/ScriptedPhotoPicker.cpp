/*
 * Holds at most one waiting callback, which answer() takes out and posts to the main loop.
 */
#include "platform/photos/ScriptedPhotoPicker.h"

#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

void ScriptedPhotoPicker::pick(const PickerAnchor& anchor,
                               std::function<void(std::optional<std::string>)> done) {
    if (done_) answer(std::nullopt);
    anchor_ = anchor;
    done_ = std::move(done);
    ++requests_;
    logDebug("Photos", "The photo library waits for a pick");
}

bool ScriptedPhotoPicker::answer(std::optional<std::string> path) {
    if (!done_) return false;
    auto done = std::move(done_);
    // Emptied explicitly, since a move alone does not promise it and pending() reads this. The
    // request is closed before its callback runs, so that callback may pick again.
    done_ = nullptr;
    logDebug("Photos", "The photo library answers %s", path ? path->c_str() : "nothing");
    runLoop_.postToMain([done = std::move(done), path = std::move(path)] {
        if (done) done(path);
    });
    return true;
}

}  // namespace platform
