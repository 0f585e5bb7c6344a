/*
 * Shows one scene giving way to another over a set time. onEnter() starts the incoming scene and
 * schedules step(); once the elapsed time reaches the duration, finish() shuts down the outgoing
 * scene and reports the incoming one to the director. The subclasses supply the drawing, based on
 * progress() and a snapshot of the outgoing scene taken once, on first request. When the
 * transition is left early, onExit() and cleanup() are passed on to both scenes.
 */
#include "engine/nodes/Transition.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

namespace engine {

TransitionScene::TransitionScene(float duration, std::shared_ptr<Scene> in)
    : duration_(std::max(duration, 0.f)), in_(std::move(in)) {
    if (auto* director = Director::current()) setContentSize(director->winSize());
}

TransitionScene::~TransitionScene() = default;

float TransitionScene::progress() const {
    // A zero duration counts as complete, which also avoids a division by zero.
    return duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.f, 1.f) : 1.f;
}

RenderTexture* TransitionScene::outSnapshot() {
    if (snapshotTaken_) return outSnapshot_.get();
    // Set before the attempt, so a failed snapshot is not tried again every frame.
    snapshotTaken_ = true;
    auto* director = Director::current();
    if (!out_ || !director) return nullptr;
    const Size win = director->winSize();
    outSnapshot_ = RenderTexture::create(int(win.width), int(win.height));
    if (!outSnapshot_) return nullptr;
    outSnapshot_->beginWithClear({0, 0, 0, 0});
    outSnapshot_->visitNode(*out_);
    outSnapshot_->end();
    return outSnapshot_.get();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (in_) in_->onEnter();
    schedule([this](float dt) { step(dt); });
}

void TransitionScene::step(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_) finish();
}

void TransitionScene::finish() {
    // Set before any callback, so this class's onExit() and cleanup() leave the two scenes alone
    // from here on.
    finished_ = true;
    unscheduleAll();
    // Keep this transition alive to the end of the step: the director lets go of it here.
    auto self = std::static_pointer_cast<TransitionScene>(shared_from_this());
    auto out = std::move(out_);
    if (out) {
        out->onExit();
        out->cleanup();
    }
    if (in_) in_->onEnterTransitionDidFinish();
    Node::onExit();
    if (auto* director = Director::current()) director->transitionFinished(this, in_);
    out.reset();  // the outgoing scene is released in this same step
}

void TransitionScene::onExit() {
    // Ended before it finished (the director ended or another scene replaced it).
    Node::onExit();
    // finish() has already shut down the outgoing scene, and the incoming one must keep running.
    if (finished_) return;
    if (out_) out_->onExit();
    if (in_) in_->onExit();
}

void TransitionScene::cleanup() {
    Node::cleanup();
    if (finished_) return;
    if (out_) out_->cleanup();
    if (in_) in_->cleanup();
    out_.reset();
}

std::shared_ptr<TransitionFade> TransitionFade::create(float duration, std::shared_ptr<Scene> scene,
                                                       Color3B colour) {
    if (!scene) return nullptr;
    return std::make_shared<TransitionFade>(duration, std::move(scene), colour);
}

TransitionFade::TransitionFade(float duration, std::shared_ptr<Scene> scene, Color3B colour)
    : TransitionScene(duration, std::move(scene)),
      veil_(LayerColor::create({colour.r, colour.g, colour.b, 0})) {}

void TransitionFade::visit(Renderer& renderer, const Mat4& parentTransform) {
    const float t = progress();
    // First half: the outgoing scene darkens; second half: the incoming one appears.
    if (t < 0.5f) {
        // Without a snapshot the outgoing scene is drawn live.
        if (auto* snapshot = outSnapshot()) {
            snapshot->visit(renderer, parentTransform);
        } else if (outScene()) {
            outScene()->visit(renderer, parentTransform);
        }
    } else if (inScene()) {
        inScene()->visit(renderer, parentTransform);
    }
    // Rises to 1 at the halfway point, hiding the switch of scenes, then falls: t = 0.25 and t =
    // 0.75 both give 0.5, an opacity of 128.
    const float veil = t < 0.5f ? t * 2 : (1 - t) * 2;
    veil_->setOpacity(std::uint8_t(std::clamp(veil, 0.f, 1.f) * 255 + 0.5f));
    veil_->visit(renderer, parentTransform);
}

std::shared_ptr<TransitionCrossFade> TransitionCrossFade::create(float duration,
                                                                 std::shared_ptr<Scene> scene) {
    if (!scene) return nullptr;
    return std::make_shared<TransitionCrossFade>(duration, std::move(scene));
}

TransitionCrossFade::TransitionCrossFade(float duration, std::shared_ptr<Scene> scene)
    : TransitionScene(duration, std::move(scene)) {}

void TransitionCrossFade::visit(Renderer& renderer, const Mat4& parentTransform) {
    // The incoming scene below, drawn live, the outgoing one fading out over it. The snapshot
    // is taken before anything of this frame is drawn.
    auto* snapshot = outSnapshot();
    if (inScene()) inScene()->visit(renderer, parentTransform);
    // With nothing to fade out, the incoming scene simply shows in full.
    if (!snapshot) return;
    snapshot->sprite()->setOpacity(std::uint8_t((1 - progress()) * 255 + 0.5f));
    snapshot->visit(renderer, parentTransform);
}

}  // namespace engine
