/*
 * Builds a named scene the size of the director's window, or of default size without a director.
 */
#include "engine/nodes/Scene.h"

#include "engine/Director.h"

namespace engine {

std::shared_ptr<Scene> Scene::create(std::string name) {
    auto scene = std::make_shared<Scene>();
    scene->setName(std::move(name));
    if (auto* director = Director::current()) scene->setContentSize(director->winSize());
    return scene;
}

}  // namespace engine
