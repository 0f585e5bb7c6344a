/*
 * Takes a preview tool from its command line to a running headless host. The arguments are parsed,
 * turned into a device profile and only then used to make the host, stopping at the first failure.
 * Scenes and sprite sheets afterwards go through that host's director.
 */
#include "tools/preview_support/PreviewHost.h"

#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/QKFileUtils.h"

namespace tools {

std::unique_ptr<PreviewHost> PreviewHost::create(const platform::DeviceProfile& profile,
                                                 const std::string& bundle) {
    auto host = hosts::HeadlessHost::create(profile);
    if (!host) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<PreviewHost> preview(new PreviewHost(std::move(host), bundle));
    engine::installResourceFormats();
    return preview;
}

std::unique_ptr<PreviewHost> PreviewHost::start(int argc, char** argv, const char* outName,
                                                PreviewOptions& options, int& status,
                                                const PreviewOptions::Extra& extra) {
    // Set ahead of the steps it covers, so each early return already carries its exit status.
    status = 2;
    if (!options.parse(argc, argv, outName, extra)) return nullptr;
    const auto profile = options.profile();
    if (!profile) return nullptr;
    status = 1;
    auto preview = create(*profile);
    if (preview) status = 0;
    return preview;
}

// services_ is built from host_, so host_ must stay declared first; it is then also destroyed
// last.
PreviewHost::PreviewHost(std::unique_ptr<hosts::HeadlessHost> host, const std::string& bundle)
    : host_(std::move(host)), services_(host_->runLoop(), host_->profile(), bundle) {}

PreviewHost::~PreviewHost() = default;

std::shared_ptr<engine::Scene> PreviewHost::runScene(std::shared_ptr<engine::Scene> scene) {
    if (!scene) scene = engine::Scene::create();
    director().runWithScene(scene);
    host_->step();
    return scene;
}

bool PreviewHost::loadSheet(const std::string& name) {
    const std::string file = game::QKFileUtils::fullName(name);
    return !file.empty() && director().spriteFrameCache().addSpriteFramesWithFile(file);
}

}  // namespace tools
