#pragma once

#include <functional>

#include "platform/views/Picture.h"

namespace platform {

// The platform view a corner tile lives in: an image button over the game, placed in the
// root view's points (origin top left, y down). The window host makes it a widget above the
// GL area; headless it is a record drawn into screenshots; tests record what it was told.
class QKTileView {
public:
    struct Frame {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Frame&) const = default;
    };
    using TapHandler = std::function<void()>;

    virtual ~QKTileView() = default;
    virtual void setFrame(const Frame& frame) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setTouchable(bool touchable) = 0;
    // A picture that is no picture clears the tile's.
    virtual void setImage(const Picture& image) = 0;
    // Called on a tap that ends inside the button while it is touchable.
    virtual void setTapHandler(TapHandler handler) = 0;
};

}  // namespace platform
