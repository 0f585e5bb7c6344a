#include "engine/nodes/Scene.h"

#include "engine/Director.h"

namespace engine {

std::shared_ptr<Scene> Scene::create() {
    auto scene = std::make_shared<Scene>();
    if (auto* director = Director::current()) scene->setContentSize(director->winSize());
    return scene;
}

}  // namespace engine
