#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/gl/GLProgram.h"
#include "engine/gl/GLStateCache.h"

namespace engine {

// Named shader programs. The engine's own programs are made on first use; the game adds its
// programs under its own names.
class ShaderCache {
public:
    static constexpr const char* kPositionTextureColor = "PositionTextureColor";
    static constexpr const char* kPositionColor = "PositionColor";

    explicit ShaderCache(GLStateCache& state) : state_(state) {}

    std::shared_ptr<GLProgram> program(const std::string& name);
    // Whether a program was added under `name`; unlike program(), never logs or builds.
    bool has(const std::string& name) const { return programs_.count(name) != 0; }
    void add(const std::string& name, std::shared_ptr<GLProgram> program);
    void clear() { programs_.clear(); }

private:
    std::shared_ptr<GLProgram> makeBuiltIn(const std::string& name);

    GLStateCache& state_;
    std::map<std::string, std::shared_ptr<GLProgram>> programs_;
};

}  // namespace engine
