/*
 * Keeps the scene tree: parents own their children through shared pointers, and children point
 * back without owning. onEnter and onExit spread down the tree and resume or pause each node's
 * schedules and actions, which live in the director's scheduler and action manager under the
 * node's address. visit() draws the tree from the top, working out each node's displayed colour,
 * opacity and transform before it goes on to the children. Child order is sorted lazily, so
 * changes to it only mark the list.
 */
#include "engine/nodes/Node.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/gl/Renderer.h"

namespace engine {

namespace {
// Null when there is no current director; the callers then skip their work, so nodes can be built
// and destroyed without one.
Scheduler* scheduler() {
    auto* director = Director::current();
    return director ? &director->scheduler() : nullptr;
}

ActionManager* actions() {
    auto* director = Director::current();
    return director ? &director->actionManager() : nullptr;
}
}  // namespace

Node::~Node() {
    registrations_.reset();
    // The scheduler and the action manager know this node by its address, so entries left behind
    // would point at a dead node.
    unscheduleAll();
    if (auto* a = actions()) a->removeAllActionsFromTarget(this);
    // A child may outlive its parent when someone else holds it, and its back pointer must not
    // dangle.
    for (auto& child : children_) child->setParent(nullptr);
}

void Node::addChild(std::shared_ptr<Node> child) {
    addChild(std::move(child), 0);
}

void Node::addChild(std::shared_ptr<Node> child, int z) {
    if (!child) return;
    // Read before the move: the order in which arguments are evaluated is not fixed, and child
    // might already be empty.
    const int tag = child->tag_;
    addChild(std::move(child), z, tag);
}

void Node::addChild(std::shared_ptr<Node> child, int z, int tag) {
    // A child that already has a parent is ignored, not moved over; it must be removed from there
    // first.
    if (!child || child.get() == this || child->parent_) return;
    child->setParent(this);
    child->zOrder_ = z;
    child->tag_ = tag;
    child->arrival_ = nextArrival_++;
    children_.push_back(child);
    childrenSorted_ = false;
    // Under a running parent the child enters at once; otherwise it waits for the parent's own
    // onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = z;
    // A fresh arrival number puts the child last among those with the same z, even if its z did
    // not change.
    child->arrival_ = nextArrival_++;
    childrenSorted_ = false;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    auto keep = *it;  // stays alive through its exit hooks
    if (running_) keep->onExit();
    // Without cleanup the node keeps its schedules and actions, paused, and they resume when it
    // enters again.
    if (cleanup) keep->cleanup();
    keep->setParent(nullptr);
    children_.erase(it);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The list is emptied before the exit hooks run, so a hook that removes a sibling finds
    // nothing to remove and the walk over the old list stays valid.
    auto old = std::move(children_);
    children_.clear();
    for (auto& child : old) {
        if (running_) child->onExit();
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
}

// Looks at direct children only and returns the first match in the current list order.
std::shared_ptr<Node> Node::childByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

void Node::schedule(std::function<void(float)> fn, float interval) {
    auto* s = scheduler();
    if (!s) return;
    s->schedule(this, std::move(fn), interval);
    // A node off stage may schedule ahead of time: the entry stays paused until onEnter resumes
    // the target. runAction does the same by adding its action paused.
    if (!running_) s->pauseTarget(this);
}

void Node::schedule(const std::string& key, std::function<void(float)> fn, float interval) {
    auto* s = scheduler();
    if (!s) return;
    s->schedule(this, key, std::move(fn), interval);
    if (!running_) s->pauseTarget(this);
}

void Node::unschedule(const std::string& key) {
    if (auto* s = scheduler()) s->unschedule(this, key);
}

void Node::unscheduleAll() {
    if (auto* s = scheduler()) s->unscheduleAll(this);
}

std::shared_ptr<Action> Node::runAction(std::shared_ptr<Action> action) {
    if (!action) return nullptr;
    if (auto* a = actions()) a->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (auto* a = actions()) a->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (auto* a = actions()) a->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (auto* a = actions()) a->removeActionByTag(tag, this);
}

std::shared_ptr<Action> Node::getActionByTag(int tag) const {
    auto* a = actions();
    return a ? a->getActionByTag(tag, const_cast<Node*>(this)) : nullptr;
}

std::size_t Node::numberOfRunningActions() const {
    auto* a = actions();
    return a ? a->numberOfRunningActionsInTarget(const_cast<Node*>(this)) : 0;
}

Registrations& Node::registrations() {
    // Made on first use and told whether the node is running now; onEnter and onExit keep that
    // state current from then on.
    if (!registrations_) registrations_ = std::make_unique<Registrations>(running_);
    return *registrations_;
}

void Node::forEachChild(const std::function<void(Node&)>& fn) {
    // A snapshot: a child may remove itself or a sibling, or add one, during the walk. One
    // removed before its turn is skipped; one added waits for the next walk.
    for (const auto& child : std::vector(children_)) {
        if (child->parent_ == this) fn(*child);
    }
}

void Node::onEnter() {
    // Set before the walk, so a child added during it is entered by addChild, while the snapshot
    // keeps it from being entered twice.
    running_ = true;
    if (auto* s = scheduler()) s->resumeTarget(this);
    if (auto* a = actions()) a->resumeTarget(this);
    if (registrations_) registrations_->setAttached(true);
    forEachChild([](Node& child) { child.onEnter(); });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild([](Node& child) { child.onEnterTransitionDidFinish(); });
}

void Node::onExit() {
    // Cleared first, so a child added during the walk below is not entered.
    running_ = false;
    if (auto* s = scheduler()) s->pauseTarget(this);
    if (auto* a = actions()) a->pauseTarget(this);
    if (registrations_) registrations_->setAttached(false);
    forEachChild([](Node& child) { child.onExit(); });
}

void Node::cleanup() {
    unscheduleAll();
    stopAllActions();
    if (registrations_) registrations_->clear();
    forEachChild([](Node& child) { child.cleanup(); });
}

// With position (100, 50), size 40 by 20 and anchor (0.5, 0.5), the anchor is (20, 10) in points
// and the corner lands at (80, 40). When the anchor is ignored for position, the corner lands at
// (100, 50) instead. In both cases rotation and scale turn about the anchor.
Mat4 Node::nodeToParentTransform() const {
    // translate(position) * rotate * scale * translate(-anchorInPoints)
    const Vec2 anchorInPoints{anchorPoint_.x * contentSize_.width,
                              anchorPoint_.y * contentSize_.height};
    Vec2 pos = position_;
    if (ignoreAnchor_) pos = pos + anchorInPoints;
    return Mat4::translation(pos.x, pos.y) * Mat4::rotationZ(rotation_) *
           Mat4::scale(scaleX_, scaleY_) * Mat4::translation(-anchorInPoints.x, -anchorInPoints.y);
}

Mat4 Node::nodeToWorldTransform() const {
    Mat4 t = nodeToParentTransform();
    // Each ancestor's transform goes on the left, so a point passes through the node's own
    // transform first and the root's last.
    for (Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverted().transformPoint(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().transformPoint(local);
}

Vec2 Node::worldPosition() const {
    // position_ is already in the parent's space, so the node's own transform must not be applied
    // to it.
    return parent_ ? parent_->convertToWorldSpace(position_) : position_;
}

Rect Node::boundingBox() const {
    const Mat4 t = nodeToParentTransform();
    // All four corners are needed, since a rotation can make any of them the outermost: a 40 by 20
    // node turned a quarter circle gives a box 20 wide and 40 high.
    const Vec2 corners[] = {t.transformPoint({0, 0}), t.transformPoint({contentSize_.width, 0}),
                            t.transformPoint({0, contentSize_.height}),
                            t.transformPoint({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void Node::sortChildrenIfNeeded() {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

// Relies on the parent's displayed values being current, which visit() ensures by going from
// parent to child. Opacity 128 under a parent displayed at 128 gives 128 * 128 / 255 = 64, rounded
// down; 255 under it gives exactly 128.
void Node::updateDisplayedValues() {
    displayedOpacity_ = opacity_;
    displayedColor_ = color_;
    if (!parent_) return;
    if (parent_->cascadeOpacity_) {
        displayedOpacity_ = std::uint8_t(unsigned(opacity_) * parent_->displayedOpacity_ / 255);
    }
    if (parent_->cascadeColor_) {
        const Color3B p = parent_->displayedColor_;
        displayedColor_ = {std::uint8_t(unsigned(color_.r) * p.r / 255),
                           std::uint8_t(unsigned(color_.g) * p.g / 255),
                           std::uint8_t(unsigned(color_.b) * p.b / 255)};
    }
}

void Node::visit(Renderer& renderer, const Mat4& parentTransform) {
    // Hides the whole subtree; its draw orders and displayed values stay as they were at the last
    // visit.
    if (!visible_) return;
    updateDisplayedValues();
    const Mat4 transform = parentTransform * nodeToParentTransform();
    sortChildrenIfNeeded();
    // Walks a snapshot, as forEachChild does, so that each child is held for its visit.
    const std::vector<std::shared_ptr<Node>> walk = children_;
    std::size_t i = 0;
    // Children with negative z are drawn behind this node. Sorting has put them first, so the
    // second loop simply goes on from where this one stops, starting with z 0.
    for (; i < walk.size() && walk[i]->zOrder_ < 0; ++i) {
        if (walk[i]->parent_ == this) walk[i]->visit(renderer, transform);
    }
    // Taken just before the node draws, so a higher number means it was drawn later. Menu returns
    // it as its touch order.
    drawOrder_ = renderer.nextDrawOrder();
    draw(renderer, transform);
    for (; i < walk.size(); ++i) {
        if (walk[i]->parent_ == this) walk[i]->visit(renderer, transform);
    }
}

}  // namespace engine
