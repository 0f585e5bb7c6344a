#pragma once

#include <memory>

#include "engine/nodes/Scene.h"

namespace engine {

class LayerColor;
class RenderTexture;

// A timed change from the running scene to another. When the transition starts, the incoming
// scene gets onEnter; when it ends, the outgoing scene gets onExit (and cleanup), the incoming
// gets onEnterTransitionDidFinish, the incoming becomes the running scene and the outgoing one
// is released, all in that one step.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    const std::shared_ptr<Scene>& inScene() const { return in_; }
    const std::shared_ptr<Scene>& outScene() const { return out_; }
    float duration() const { return duration_; }

    // Called by the director as it makes this the running scene.
    void setOutScene(std::shared_ptr<Scene> out) { out_ = std::move(out); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override {}
    void onExit() override;
    void cleanup() override;

protected:
    TransitionScene(float duration, std::shared_ptr<Scene> in);
    float progress() const;
    // The outgoing scene as it stood at the transition's first frame, drawn once into a
    // texture: the scene on its way out is not drawn again every frame. Null when there is no
    // outgoing scene or no texture could be made.
    RenderTexture* outSnapshot();

private:
    void step(float dt);
    void finish();

    float duration_;
    float elapsed_ = 0;
    bool finished_ = false;
    std::shared_ptr<Scene> in_;
    std::shared_ptr<Scene> out_;
    std::shared_ptr<RenderTexture> outSnapshot_;
    bool snapshotTaken_ = false;
};

// Fades the outgoing scene (its snapshot) to a colour (black unless told), then the incoming
// one in from it.
class TransitionFade : public TransitionScene {
public:
    static std::shared_ptr<TransitionFade> create(float duration, std::shared_ptr<Scene> scene,
                                                  Color3B colour = {0, 0, 0});
    TransitionFade(float duration, std::shared_ptr<Scene> scene, Color3B colour);
    void visit(Renderer& renderer, const Mat4& parentTransform) override;

private:
    std::shared_ptr<LayerColor> veil_;
};

// Blends from the outgoing scene (its snapshot) to the incoming one, which goes on moving
// under it.
class TransitionCrossFade : public TransitionScene {
public:
    static std::shared_ptr<TransitionCrossFade> create(float duration,
                                                       std::shared_ptr<Scene> scene);
    TransitionCrossFade(float duration, std::shared_ptr<Scene> scene);
    void visit(Renderer& renderer, const Mat4& parentTransform) override;
};

}  // namespace engine
