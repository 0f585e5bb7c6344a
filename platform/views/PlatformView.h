#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/views/AffineTransform.h"
#include "platform/views/Picture.h"

namespace platform {

class PlatformViewLayer;

// A view of the platform's own (a camera preview) in the window, placed in points with the
// origin at the top left and y down. As on a touch platform, a view has a centre in its
// superview, bounds of its own, and a transform applied about its centre; its frame is the
// rectangle the untransformed view covers in the superview. It draws its live picture (if any)
// scaled to fit its bounds, keeping the aspect, then its subviews; hidden, it draws nothing;
// its alpha applies to the whole. Main thread only.
class PlatformView : public std::enable_shared_from_this<PlatformView> {
public:
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    static std::shared_ptr<PlatformView> create(Rect frame);
    explicit PlatformView(Rect frame);
    virtual ~PlatformView();
    PlatformView(const PlatformView&) = delete;
    PlatformView& operator=(const PlatformView&) = delete;

    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    void setBounds(Rect bounds);
    double centerX() const { return centerX_; }
    double centerY() const { return centerY_; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Adds `view` over the other subviews, taking it from wherever it was.
    void addSubview(std::shared_ptr<PlatformView> view);
    // Out of its superview, or out of the window if it stands in the window itself.
    void removeFromSuperview();
    PlatformView* superview() const { return superview_; }
    const std::vector<std::shared_ptr<PlatformView>>& subviews() const { return subviews_; }

    // The window's layer this view shows in, itself or through its superviews; null if none.
    PlatformViewLayer* layer() const;
    bool isInWindow() const { return layer() != nullptr; }

    void setLivePicture(std::shared_ptr<LivePicture> picture);
    const std::shared_ptr<LivePicture>& livePicture() const { return picture_; }

    // Called when the view enters (true) or leaves (false) the window, by itself or with a
    // superview. Kept until removed with the id.
    using WindowListener = std::function<void(bool inWindow)>;
    int addWindowListener(WindowListener listener);
    void removeWindowListener(int id);

private:
    friend class PlatformViewLayer;

    void changed();
    void tellWindow(bool inWindow);
    void detach();

    Rect bounds_;
    double centerX_ = 0, centerY_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    AffineTransform transform_;
    PlatformView* superview_ = nullptr;
    PlatformViewLayer* layer_ = nullptr;  // set while it stands in the window itself
    std::vector<std::shared_ptr<PlatformView>> subviews_;
    std::shared_ptr<LivePicture> picture_;
    std::vector<std::pair<int, WindowListener>> listeners_;
    int nextListener_ = 1;
};

// The window's layer of platform views, under the game's transparent GL view. The hosts
// show what it holds (the window as widgets, headless in screenshots); tests read it.
class PlatformViewLayer {
public:
    PlatformViewLayer() = default;
    virtual ~PlatformViewLayer();
    PlatformViewLayer(const PlatformViewLayer&) = delete;
    PlatformViewLayer& operator=(const PlatformViewLayer&) = delete;

    // Puts `view` behind every other view of the layer, taking it from wherever it was.
    void addAtBack(std::shared_ptr<PlatformView> view);
    void remove(PlatformView& view);
    void removeAll();
    // Back to front.
    const std::vector<std::shared_ptr<PlatformView>>& views() const { return views_; }
    // Goes up with every change to the views or their geometry.
    std::uint64_t changeCount() const { return changes_; }

protected:
    // For the hosts: the view just entered or is about to leave; something changed.
    virtual void viewAdded(PlatformView& /*view*/) {}
    virtual void viewRemoving(PlatformView& /*view*/) {}
    virtual void viewsChanged() {}

private:
    friend class PlatformView;
    void changed();

    std::vector<std::shared_ptr<PlatformView>> views_;
    std::uint64_t changes_ = 0;
};

}  // namespace platform
