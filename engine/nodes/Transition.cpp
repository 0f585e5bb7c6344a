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
    return duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.f, 1.f) : 1.f;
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
    const auto& shown = t < 0.5f ? outScene() : inScene();
    if (shown) shown->visit(renderer, parentTransform);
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
    auto* director = Director::current();
    if (!director) return;
    const Size win = director->winSize();
    if (!inTexture_) {
        inTexture_ = RenderTexture::create(int(win.width), int(win.height));
        outTexture_ = RenderTexture::create(int(win.width), int(win.height));
    }
    if (!inTexture_ || !outTexture_) {
        if (inScene()) inScene()->visit(renderer, parentTransform);
        return;
    }
    auto paint = [](RenderTexture& target, const std::shared_ptr<Scene>& scene) {
        target.beginWithClear({0, 0, 0, 0});
        if (scene) target.visitNode(*scene);
        target.end();
    };
    paint(*inTexture_, inScene());
    paint(*outTexture_, outScene());
    // The incoming scene below, the outgoing one fading out over it.
    inTexture_->sprite()->setOpacity(255);
    inTexture_->visit(renderer, parentTransform);
    outTexture_->sprite()->setOpacity(std::uint8_t((1 - progress()) * 255 + 0.5f));
    outTexture_->visit(renderer, parentTransform);
}

}  // namespace engine
