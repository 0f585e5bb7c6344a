/*
 * Keeps a tree of views whose roots may stand in a window's layer. A view hangs from a superview
 * or from a layer, not both, and layer() climbs to the root to find the window. The setters for
 * geometry and appearance end in changed(), which counts the change on that layer and calls its
 * hook. Moving a view detaches it from its old place first, and listeners hear of it when the view
 * enters or leaves a layer.
 */
#include "platform/views/PlatformView.h"

#include <algorithm>
#include <utility>

namespace platform {

std::shared_ptr<PlatformView> PlatformView::create(Rect frame) {
    return std::make_shared<PlatformView>(frame);
}

PlatformView::PlatformView(Rect frame) {
    bounds_ = {0, 0, frame.width, frame.height};
    centerX_ = frame.x + frame.width / 2;
    centerY_ = frame.y + frame.height / 2;
}

PlatformView::~PlatformView() {
    // Nothing that stands in the window is freed (its superview or the layer holds it), so
    // the subviews left behind were not in the window either.
    for (auto& view : subviews_) view->superview_ = nullptr;
}

// Derived from the centre and size, so setBounds() resizes about the centre: a frame at x 10 and
// 100 wide has its centre at 60, and widened to 200 it starts at x -40.
PlatformView::Rect PlatformView::frame() const {
    return {centerX_ - bounds_.width / 2, centerY_ - bounds_.height / 2, bounds_.width,
            bounds_.height};
}

// The origin of the bounds is left as it was; only their size follows the frame.
void PlatformView::setFrame(Rect frame) {
    centerX_ = frame.x + frame.width / 2;
    centerY_ = frame.y + frame.height / 2;
    bounds_.width = frame.width;
    bounds_.height = frame.height;
    changed();
}

void PlatformView::setBounds(Rect bounds) {
    bounds_ = bounds;
    changed();
}

void PlatformView::setHidden(bool hidden) {
    hidden_ = hidden;
    changed();
}

void PlatformView::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    changed();
}

void PlatformView::setTransform(const AffineTransform& transform) {
    transform_ = transform;
    changed();
}

void PlatformView::addSubview(std::shared_ptr<PlatformView> view) {
    if (!view || view.get() == this) return;
    for (const PlatformView* up = superview_; up; up = up->superview_) {
        if (up == view.get()) return;  // a view cannot go inside itself
    }
    // Both are read before detach(), which cuts the links that layer() climbs. A move within the
    // window is therefore silent for listeners, though the layer still counts it.
    const bool wasInWindow = view->isInWindow();
    PlatformViewLayer* oldLayer = view->layer();
    view->detach();
    if (oldLayer) oldLayer->changed();
    view->superview_ = this;
    subviews_.push_back(view);
    const bool inWindow = isInWindow();
    if (wasInWindow != inWindow) view->tellWindow(inWindow);
    changed();
}

void PlatformView::removeFromSuperview() {
    // The superview or layer may hold the last reference, and detach() drops it; this one keeps
    // the view alive until its listeners have been told.
    auto keep = weak_from_this().lock();
    PlatformViewLayer* oldLayer = layer();
    detach();
    if (!oldLayer) return;
    tellWindow(false);
    oldLayer->changed();
}

PlatformViewLayer* PlatformView::layer() const {
    const PlatformView* view = this;
    while (view->superview_) view = view->superview_;
    return view->layer_;
}

void PlatformView::setLivePicture(std::shared_ptr<LivePicture> picture) {
    picture_ = std::move(picture);
    changed();
}

int PlatformView::addWindowListener(WindowListener listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void PlatformView::removeWindowListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void PlatformView::changed() {
    if (PlatformViewLayer* l = layer()) l->changed();
}

void PlatformView::tellWindow(bool inWindow) {
    // A listener may let go of the view, so it is held until the loops end. The lock gives null,
    // rather than throwing, for a view no shared_ptr owns.
    auto keep = weak_from_this().lock();
    // A listener may remove itself or others.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        if (listener) listener(inWindow);
    }
    // Copied because a listener further down may add or remove subviews during the walk.
    const auto subviews = subviews_;
    for (const auto& view : subviews) view->tellWindow(inWindow);
}

void PlatformView::detach() {
    if (superview_) {
        auto& siblings = superview_->subviews_;
        superview_ = nullptr;
        std::erase_if(siblings, [this](const auto& view) { return view.get() == this; });
    }
    if (layer_) {
        PlatformViewLayer* l = std::exchange(layer_, nullptr);
        // The hook runs while the layer's list still holds the view, but the view's own layer() is
        // already null.
        l->viewRemoving(*this);
        std::erase_if(l->views_, [this](const auto& view) { return view.get() == this; });
    }
}

PlatformViewLayer::~PlatformViewLayer() {
    removeAll();
}

void PlatformViewLayer::addAtBack(std::shared_ptr<PlatformView> view) {
    if (!view) return;
    // Also true for a view nested deeper in this layer; bringing it up to the layer itself tells
    // its listeners nothing.
    const bool wasHere = view->layer() == this;
    PlatformViewLayer* oldLayer = view->layer();
    view->detach();
    if (oldLayer && oldLayer != this) {
        view->tellWindow(false);
        oldLayer->changed();
    }
    views_.insert(views_.begin(), view);
    view->layer_ = this;
    viewAdded(*view);
    if (!wasHere) view->tellWindow(true);
    changed();
}

void PlatformViewLayer::remove(PlatformView& view) {
    if (view.layer_ == this) view.removeFromSuperview();
}

void PlatformViewLayer::removeAll() {
    while (!views_.empty()) {
        // The copy keeps the view alive through its removal, which takes it out of the list and so
        // lets the loop end.
        auto view = views_.back();
        view->removeFromSuperview();
    }
}

void PlatformViewLayer::changed() {
    ++changes_;
    viewsChanged();
}

}  // namespace platform
