#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "hosts/common/LinuxServices.h"
#include "hosts/headless/HeadlessHost.h"
#include "tools/preview_support/PreviewOptions.h"

namespace tools {

// A headless game for a preview tool to draw into: the host, the platform services and the
// resource readers, for as long as this object lives.
class PreviewHost {
public:
    // Null when no GL context can be made. `bundle` overrides where the art is read from.
    static std::unique_ptr<PreviewHost> create(const platform::DeviceProfile& profile,
                                               const std::string& bundle = "");
    // A tool's start: reads its command line into `options` (`extra` takes the tool's own
    // options) and makes the host for the device named there. Null, having said why on stderr,
    // with the tool's exit status in `status`: 2 for a wrong command line or device, 1 when no
    // GL context can be made.
    static std::unique_ptr<PreviewHost> start(int argc, char** argv, const char* outName,
                                              PreviewOptions& options, int& status,
                                              const PreviewOptions::Extra& extra = {});
    ~PreviewHost();

    hosts::HeadlessHost& host() { return *host_; }
    engine::Director& director() { return host_->director(); }

    // Runs `scene` (an empty one when null) and draws its first frame.
    std::shared_ptr<engine::Scene> runScene(std::shared_ptr<engine::Scene> scene = nullptr);
    // Reads a sprite sheet from the bundle by its resolved name; false when it is missing.
    bool loadSheet(const std::string& name);

private:
    explicit PreviewHost(std::unique_ptr<hosts::HeadlessHost> host, const std::string& bundle);

    std::unique_ptr<hosts::HeadlessHost> host_;
    hosts::LinuxServices services_;
};

}  // namespace tools
