#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/base/Registrations.h"

namespace engine {

class Action;
class Renderer;

// A node of the scene graph: a transform, a size and ordered children. Children are owned by
// their parent; the parent pointer is a back reference.
class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kInvalidTag = -1;

    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }

    // Transform
    Vec2 position() const { return position_; }
    virtual void setPosition(Vec2 p) { position_ = p; }
    Vec2 anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(Vec2 a) { anchorPoint_ = a; }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    bool ignoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    // Degrees, clockwise positive.
    float rotation() const { return rotation_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }

    // Appearance
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    std::uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    Color3B color() const { return color_; }
    virtual void setColor(Color3B c) { color_ = c; }
    // With cascading on, children draw with their opacity (colour) multiplied by this node's.
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    // What the node draws with after cascading, as of the last visit.
    std::uint8_t displayedOpacity() const { return displayedOpacity_; }
    Color3B displayedColor() const { return displayedColor_; }
    // The node's place in the last drawn frame (higher is drawn later, so on top); 0 if never.
    long drawOrder() const { return drawOrder_; }

    // Tree
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    int zOrder() const { return zOrder_; }
    Node* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, int z);
    void addChild(std::shared_ptr<Node> child, int z, int tag);
    // A new z order for a child already added; it goes above its siblings of equal z.
    void reorderChild(Node* child, int z);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    std::shared_ptr<Node> childByTag(int tag) const;
    bool isRunning() const { return running_; }

    // Runs `fn` with each frame's dt (or once per `interval`) while the node runs: paused while
    // it is off stage, stopped for good by cleanup.
    void schedule(std::function<void(float)> fn, float interval = 0);
    // A named function: scheduling the same key again only changes its interval.
    void schedule(const std::string& key, std::function<void(float)> fn, float interval = 0);
    void unschedule(const std::string& key);
    void unscheduleAll();

    // Actions: started now if the node runs, otherwise when it enters; paused while it is off
    // stage, stopped for good by cleanup.
    std::shared_ptr<Action> runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    std::shared_ptr<Action> getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // What the node registers with the world: gesture recognisers on the director's view
    // (attached while the node runs), notification observers and delayed calls. All of it
    // ends when the node is cleaned up (removed with cleanup, its scene replaced) or freed.
    Registrations& registrations();

    // Life cycle; overrides call the base version.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();

    // Conversions between this node's space, its parent's and the world's.
    Mat4 nodeToParentTransform() const;
    Mat4 nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Where the node's position lies in the world: through its parent's transform, or as it is
    // for a node without a parent.
    Vec2 worldPosition() const;
    Rect boundingBox() const;

    // Drawing: visit() draws this node and its children in z order (negative z below
    // the node itself); draw() draws the node alone.
    virtual void visit(Renderer& renderer, const Mat4& parentTransform);
    virtual void draw(Renderer& /*renderer*/, const Mat4& /*transform*/) {}

protected:
    // Every change of the parent goes through here: adding, removing, and the parent's end.
    virtual void setParent(Node* parent) { parent_ = parent; }
    void sortChildrenIfNeeded();
    // Calls `fn` on each child, safe against children added or removed meanwhile.
    void forEachChild(const std::function<void(Node&)>& fn);
    // Works out the displayed opacity and colour from the parent's; visit() calls it.
    void updateDisplayedValues();

private:
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    std::uint8_t displayedOpacity_ = 255;
    Color3B displayedColor_;
    long drawOrder_ = 0;
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    unsigned arrival_ = 0;
    unsigned nextArrival_ = 0;
    bool childrenSorted_ = true;
    bool running_ = false;
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    std::unique_ptr<Registrations> registrations_;
};

}  // namespace engine
